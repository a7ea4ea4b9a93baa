#include "engine/core/game_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace engine {
namespace {

constexpr std::uint8_t ActiveBits = 0x3;

// Passes under way on this thread, and the nodes whose last reference went meanwhile: they
// are freed when the outermost pass ends, as the message bus frees its nodes after a send.
thread_local int passDepth = 0;
thread_local std::vector<GameObject*> releasedDuringPass;

void freeReleasedNodes() {
    while (!releasedDuringPass.empty()) {
        std::vector<GameObject*> nodes;
        nodes.swap(releasedDuringPass);
        for (GameObject* node : nodes)
            node->BaseObject::release();
    }
}

struct PassScope {
    PassScope() { ++passDepth; }
    ~PassScope() {
        if (--passDepth == 0) freeReleasedNodes();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;
};

// Walks the children in order, calling visit on each one accepted; the next sibling
// is taken before the visit so a child may unlink itself, and a node released during the
// walk keeps its memory and its link onwards until the walk is over.
template <typename Accept, typename Visit> void forEachChild(GameObject* first, Accept accept, Visit visit) {
    const PassScope pass;
    for (GameObject* child = first; child;) {
        GameObject* next = child->nextSibling();
        if (!child->isReleased() && accept(*child)) visit(*child);
        child = next;
    }
}

// As forEachChild, but stops at the first child whose answer is nonzero.
template <typename Accept, typename Ask> int firstAnswer(GameObject* first, Accept accept, Ask ask) {
    const PassScope pass;
    for (GameObject* child = first; child;) {
        GameObject* next = child->nextSibling();
        if (!child->isReleased() && accept(*child)) {
            if (const int answer = ask(*child)) return answer;
        }
        child = next;
    }
    return 0;
}

bool drawable(const GameObject& node) {
    return node.isActive() && !node.isKilled();
}
bool tickable(const GameObject& node) {
    return drawable(node) && !node.isPaused();
}

std::string className(const GameObject& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = "class ";
    name += status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

void writeMaskText(std::string& line, std::uint32_t mask) {
    static const char* const texts[] = {
        ", tick while inactive", ", wants tick",  ", wants RenderPre3D", ", wants Render3D",
        ", wants RenderPost3D",  ", wants pause", ", wants lost focus",  ", wants restore",
        ", wants event handler", ", wants keyup", ", wants keydown",     ", wants packet handler",
        ", wants prepare geom",
    };
    if (mask == EventAll) {
        line += " Wants all events";
        return;
    }
    if (mask == 0) {
        line += " Wants nothing";
        return;
    }
    for (unsigned bit = 0; bit < sizeof texts / sizeof texts[0]; ++bit)
        if (mask & (1u << bit)) line += texts[bit];
}

int dumpCounter = 0;

} // namespace

GameObject::HeldReleases::HeldReleases() {
    ++passDepth;
}

GameObject::HeldReleases::~HeldReleases() {
    if (--passDepth == 0) freeReleasedNodes();
}

GameObject::GameObject(bool active) {
    if (active) state_ |= ActiveBits;
}

GameObject::~GameObject() {
    // A node freed after a pass kept only its onward link for the walk.
    if (released_) next_ = nullptr;
    releaseChildren();
    detach();
}

std::int32_t GameObject::release() {
    if (released_) return 0;
    if (getRefCount() == 1) {
        // The node goes: its children go with it, and the tree forgets it first.
        releaseChildren();
        if (passDepth > 0) {
            GameObject* onward = next_;
            detach();
            next_ = onward;
            released_ = true;
            releasedDuringPass.push_back(this);
            return 0;
        }
        detach();
    }
    return BaseObject::release();
}

void GameObject::releaseChildren() {
    // Last sibling first; each child is cut loose before its own release so that a
    // child kept alive by another reference survives unlinked.
    while (GameObject* last = lastChild_) {
        lastChild_ = last->previous_;
        if (last->previous_) {
            last->previous_->next_ = nullptr;
        } else {
            firstChild_ = nullptr;
        }
        last->previous_ = nullptr;
        last->parent_ = nullptr;
        last->release();
    }
}

void GameObject::deactivate() {
    state_ &= static_cast<std::uint8_t>(~ActiveBits);
    onDeactivate();
}

void GameObject::deactivateTree() {
    state_ &= static_cast<std::uint8_t>(~ActiveBits);
    forEachChild(
        firstChild_, [](const GameObject& c) { return !c.isKilled(); },
        [](GameObject& c) { c.deactivateTree(); });
}

void GameObject::activate() {
    state_ |= ActiveBits;
    onActivate();
}

void GameObject::activateTree() {
    state_ |= ActiveBits;
    forEachChild(
        firstChild_, [](const GameObject& c) { return !c.isKilled(); },
        [](GameObject& c) { c.activateTree(); });
}

void GameObject::onDeactivate() {
    forEachChild(
        firstChild_, [](const GameObject& c) { return !c.isKilled(); },
        [](GameObject& c) { c.onDeactivate(); });
}

void GameObject::onActivate() {
    forEachChild(
        firstChild_, [](const GameObject& c) { return !c.isKilled(); },
        [](GameObject& c) { c.onActivate(); });
}

void GameObject::addEventMask(std::uint32_t bits) {
    eventMask_ |= bits;
    recomputeSubtreeMask();
    if (parent_) parent_->propagateMaskUp(subtreeMask_ | eventMask_);
}

void GameObject::removeEventMask(std::uint32_t bits) {
    eventMask_ &= ~bits;
    recomputeSubtreeMask();
    if (parent_) parent_->propagateMaskUp(subtreeMask_ | eventMask_);
}

int GameObject::tickInactive(std::uint32_t argument) {
    if (!(subtreeMask_ & EventTickInactive)) return 1;
    forEachChild(
        firstChild_, [](const GameObject& c) { return tickable(c) && (c.eventMask_ & EventTickInactive); },
        [argument](GameObject& c) { c.tickInactive(argument); });
    return 1;
}

int GameObject::tick(float seconds) {
    if (!(subtreeMask_ & EventTick)) return 1;
    forEachChild(
        firstChild_, [](const GameObject& c) { return tickable(c) && (c.eventMask_ & EventTick); },
        [seconds](GameObject& c) { c.tick(seconds); });
    return 1;
}

// The drawing passes: active, unkilled children whose link wants the pass (paused ones too).
int GameObject::drawPass(std::uint32_t bit, int (GameObject::*pass)()) {
    if (!(subtreeMask_ & bit)) return 1;
    forEachChild(
        firstChild_, [bit](const GameObject& c) { return drawable(c) && (c.eventMask_ & bit); },
        [pass](GameObject& c) { (c.*pass)(); });
    return 1;
}

int GameObject::prepareGeometry() {
    return drawPass(EventPrepareGeometry, &GameObject::prepareGeometry);
}

int GameObject::renderPre3D() {
    return drawPass(EventRenderPre3D, &GameObject::renderPre3D);
}

int GameObject::render3D() {
    return drawPass(EventRender3D, &GameObject::render3D);
}

int GameObject::renderPost3D() {
    return drawPass(EventRenderPost3D, &GameObject::renderPost3D);
}

int GameObject::pause(bool paused) {
    // The node itself always takes the new state, whatever its masks.
    if (paused) {
        state_ |= StatePaused;
    } else {
        state_ &= static_cast<std::uint8_t>(~StatePaused);
    }
    if (!(subtreeMask_ & EventPause)) return 1;
    forEachChild(
        firstChild_, [](const GameObject& c) { return drawable(c) && (c.eventMask_ & EventPause); },
        [paused](GameObject& c) { c.pause(paused); });
    return 1;
}

int GameObject::lostFocus() {
    if (!(subtreeMask_ & EventLostFocus)) return 1;
    forEachChild(
        firstChild_, [](const GameObject& c) { return !c.isKilled(); }, [](GameObject& c) { c.lostFocus(); });
    return 1;
}

int GameObject::restore() {
    if (!(subtreeMask_ & EventRestore)) return 1;
    forEachChild(
        firstChild_, [](const GameObject& c) { return !c.isKilled(); }, [](GameObject& c) { c.restore(); });
    return 1;
}

int GameObject::handleEvent(std::int32_t event) {
    if (!(subtreeMask_ & EventHandler)) return 0;
    return firstAnswer(firstChild_, drawable, [event](GameObject& c) { return c.handleEvent(event); }) ? 1
                                                                                                       : 0;
}

int GameObject::charInput(std::int32_t character) {
    return firstAnswer(firstChild_, drawable, [character](GameObject& c) { return c.charInput(character); });
}

int GameObject::rawKeyDown(std::int32_t virtualKey) {
    return firstAnswer(firstChild_, drawable,
                       [virtualKey](GameObject& c) { return c.rawKeyDown(virtualKey); });
}

int GameObject::keyUp(const InputEvent& event, const ControlState* control) {
    if (!(subtreeMask_ & EventKeyUp)) return 0;
    return firstAnswer(firstChild_, drawable, [&](GameObject& c) { return c.keyUp(event, control); }) ? 1 : 0;
}

int GameObject::keyDown(const InputEvent& event, const ControlState* control) {
    if (!(subtreeMask_ & EventKeyDown)) return 0;
    return firstAnswer(firstChild_, drawable, [&](GameObject& c) { return c.keyDown(event, control); }) ? 1
                                                                                                        : 0;
}

int GameObject::handlePacket(std::int32_t kind, const void* data, std::int32_t size, std::int32_t sender,
                             std::int32_t flags) {
    if (!(subtreeMask_ & EventPacket)) return 0;
    return firstAnswer(
        firstChild_, [](const GameObject& c) { return (c.state_ & StateActiveMirror) && !c.isKilled(); },
        [&](GameObject& c) { return c.handlePacket(kind, data, size, sender, flags); });
}

void GameObject::kill() {
    forEachChild(
        firstChild_, [](const GameObject&) { return true; }, [](GameObject& c) { c.kill(); });
    state_ |= StateKilled;
}

GameObject* GameObject::addChild(GameObject* child, std::uint32_t mask) {
    if (!child) return nullptr;
    GameObject* last = lastChild_;
    if (last) {
        last->next_ = child;
    } else {
        firstChild_ = child;
    }
    child->previous_ = last;
    for (GameObject* node = child; node; node = node->next_) {
        node->parent_ = this;
        lastChild_ = node;
    }
    child->eventMask_ = mask;
    child->propagateMaskUp(child->subtreeMask_);
    return child;
}

void GameObject::unlink() {
    if (previous_) previous_->next_ = next_;
    if (next_) next_->previous_ = previous_;
    if (parent_ && parent_->firstChild_ == this) parent_->firstChild_ = next_;
    if (parent_ && parent_->lastChild_ == this) parent_->lastChild_ = previous_;
}

int GameObject::detach() {
    unlink();
    if (parent_) {
        GameObject* top = parent_;
        while (top->parent_)
            top = top->parent_;
        std::uint32_t mask = 0;
        for (GameObject* child = top->firstChild_; child; child = child->next_)
            mask |= child->recomputeSubtreeMask();
        top->subtreeMask_ = mask;
    }
    parent_ = nullptr;
    previous_ = nullptr;
    next_ = nullptr;
    return 1;
}

int GameObject::insertAfter(GameObject* sibling, std::uint32_t mask) {
    detach();
    previous_ = sibling;
    next_ = sibling->next_;
    if (next_) next_->previous_ = this;
    sibling->next_ = this;
    parent_ = sibling->parent_;
    if (parent_ && parent_->lastChild_ == sibling) parent_->lastChild_ = this;
    eventMask_ = mask;
    if (parent_) parent_->propagateMaskUp(mask | subtreeMask_);
    return 1;
}

int GameObject::insertBefore(GameObject* sibling, std::uint32_t mask) {
    detach();
    next_ = sibling;
    previous_ = sibling->previous_;
    if (previous_) previous_->next_ = this;
    sibling->previous_ = this;
    parent_ = sibling->parent_;
    if (parent_ && parent_->firstChild_ == sibling) parent_->firstChild_ = this;
    eventMask_ = mask;
    if (parent_) parent_->propagateMaskUp(mask | subtreeMask_);
    return 1;
}

void GameObject::propagateMaskUp(std::uint32_t bits) {
    subtreeMask_ |= bits;
    for (GameObject* node = this; node->parent_; node = node->parent_)
        node->parent_->subtreeMask_ |= node->subtreeMask_ | node->eventMask_;
}

std::uint32_t GameObject::recomputeSubtreeMask() {
    std::uint32_t mask = 0;
    for (GameObject* child = firstChild_; child; child = child->next_)
        mask |= child->recomputeSubtreeMask();
    subtreeMask_ = mask;
    return subtreeMask_ | eventMask_;
}

void GameObject::dumpHierarchy(const char* title, std::uint32_t flags, int depth) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path;
    do {
        path = fs::path("data") / ("Hierarchy" + std::to_string(dumpCounter) + ".txt");
        if (!fs::exists(path, error)) break;
        ++dumpCounter;
    } while (true);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    if (title) {
        std::fprintf(file, "GameObject Hierarchy Dump (%s)\r\n", title);
    } else {
        std::fputs("GameObject Hierarchy Dump\r\n", file);
    }
    dumpNode(file, flags, depth);
    std::fclose(file);
}

void GameObject::dumpNode(std::FILE* file, std::uint32_t flags, int depth) const {
    std::string line(static_cast<std::size_t>(depth > 0 ? depth : 0) * 2, ' ');
    if (isActive()) {
        line += className(*this);
    } else {
        if (flags & DumpSkipInactive) return;
        line += "(" + className(*this) + ")";
    }
    char address[32];
    std::snprintf(address, sizeof address, ", 0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(this)));
    line += address;
    if (flags & DumpEventMasks) writeMaskText(line, eventMask_);
    line += "\r\n";
    std::fputs(line.c_str(), file);
    for (const GameObject* child = firstChild_; child; child = child->next_)
        child->dumpNode(file, flags, depth + 1);
}

} // namespace engine
