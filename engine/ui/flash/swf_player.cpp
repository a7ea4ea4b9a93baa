#include "engine/ui/flash/swf_player.h"

#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <strings.h>

namespace ui {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::int16_t toTwips(double pixels) {
    const double t = pixels * 20.0;
    if (!(t == t)) return 0;
    if (t >= 32767.0) return 32767;
    if (t <= -32768.0) return -32768;
    return static_cast<std::int16_t>(t);
}

// Truncation toward zero that gives 0 for what no s32 holds.
std::int32_t truncateToInt(double v) {
    if (!(v == v) || v >= 2147483648.0 || v <= -2147483649.0) return 0;
    return static_cast<std::int32_t>(v);
}

SWFTag* characterOf(const SWFPlayerContext* context, std::uint16_t id) {
    if (!context || !context->movie || id < 1 || id > context->movie->tags.size()) return nullptr;
    return context->movie->tags[id - 1u];
}

// The node's placement with its own matrix link kept pointing at its own copy.
void copyPlacement(SWFDLDepthNode& to, const SWFDLDepthNode& from) {
    to.placement = from.placement;
    to.ownMatrix = from.ownMatrix;
    if (from.placement.matrix == &from.ownMatrix) to.placement.matrix = &to.ownMatrix;
}

SWFDLDepthNode* copyNode(const SWFDLDepthNode& from, SWFDisplayList& list, int nesting) {
    SWFDLDepthNode* node = nullptr;
    if (from.kind() == SWFKindDefineButton) {
        auto* b = new SWFDLDepthNodeButton();
        const auto& src = static_cast<const SWFDLDepthNodeButton&>(from);
        b->state = src.state;
        b->condition = src.condition;
        node = b;
    } else if (from.kind() == SWFKindDefineSprite) {
        auto* s = new SWFDLDepthNodeSprite();
        s->restoreFrom(static_cast<const SWFDLDepthNodeSprite&>(from),
                       static_cast<SWFDLDepthNodeSprite*>(list.owner), list.context, nesting + 1);
        node = s;
    } else {
        node = new SWFDLDepthNode();
    }
    node->depth = from.depth;
    node->characterId = from.characterId;
    node->keep = from.keep;
    node->character = from.character;
    copyPlacement(*node, from);
    return node;
}

} // namespace

void SWFSnapshotDeleter::operator()(SWFDLDepthNodeSprite* node) const {
    delete node;
}

// Variables --------------------------------------------------------------------------

bool SWFVariable::differs(const SWFStackNode& value) const {
    if (type != value.type) return true;
    switch (value.type) {
    case SWFStackNode::String:
        return strcasecmp(text.c_str(), value.text.c_str()) != 0;
    case SWFStackNode::Double:
        return static_cast<double>(number) != value.number;
    case SWFStackNode::Int:
        return integer != value.integer;
    default:
        return false;
    }
}

void SWFVariable::assign(const SWFStackNode& value) {
    text.clear();
    number = 0;
    integer = 0;
    type = value.type;
    if (value.type == SWFStackNode::String)
        text = value.text;
    else if (value.type == SWFStackNode::Double)
        number = static_cast<float>(value.number);
    else if (value.type == SWFStackNode::Int)
        integer = static_cast<std::int16_t>(value.integer & 0xFFFF);
}

bool SWFVariable::toStackValue(SWFStackNode& out) const {
    switch (type) {
    case SWFStackNode::String:
        out.setString(text);
        return true;
    case SWFStackNode::Double:
        out.setDouble(number);
        return true;
    case SWFStackNode::Int:
        out.setInt(integer);
        return true;
    default:
        out.setUndefined();
        return false;
    }
}

void SWFVariable::copyFrom(const SWFVariable& other) {
    type = other.type;
    integer = other.integer;
    number = other.number;
    if (other.type == SWFStackNode::String)
        text = other.text;
    else
        text.clear();
}

// Depth nodes and lists ----------------------------------------------------------------

SWFMatrix& SWFDLDepthNode::editableMatrix() {
    if (placement.matrix != &ownMatrix) {
        ownMatrix = placement.matrix ? *placement.matrix : SWFMatrix{};
        placement.matrix = &ownMatrix;
    }
    return ownMatrix;
}

bool SWFDisplayList::insertAtDepth(SWFDLDepthNode* node, std::uint16_t depth) {
    node->depth = depth;
    node->next = node->previous = nullptr;
    if (!first) {
        first = last = node;
        return true;
    }
    if (last->depth < depth) {
        node->previous = last;
        last->next = node;
        last = node;
        return true;
    }
    for (SWFDLDepthNode* n = first; n; n = n->next) {
        if (n->depth == depth) return false;
        if (n->depth > depth) {
            node->next = n;
            node->previous = n->previous;
            if (n->previous)
                n->previous->next = node;
            else
                first = node;
            n->previous = node;
            return true;
        }
    }
    return false;
}

bool SWFDisplayList::removeAtDepth(std::uint16_t depth) {
    if (!first) return true;
    SWFDLDepthNode* n = findAtDepth(depth);
    if (!n) return false;
    if (n->previous)
        n->previous->next = n->next;
    else
        first = n->next;
    if (n->next)
        n->next->previous = n->previous;
    else
        last = n->previous;
    delete n;
    return true;
}

SWFDLDepthNode* SWFDisplayList::findAtDepth(std::uint16_t depth) const {
    for (SWFDLDepthNode* n = first; n && n->depth <= depth; n = n->next)
        if (n->depth == depth) return n;
    return nullptr;
}

void SWFDisplayList::sweep() {
    for (SWFDLDepthNode* n = first; n;) {
        SWFDLDepthNode* next = n->next;
        if (n->keep == 0) removeAtDepth(n->depth);
        n = next;
    }
}

void SWFDisplayList::clearKeep() {
    for (SWFDLDepthNode* n = first; n; n = n->next)
        n->keep = 0;
}

void SWFDisplayList::clear() {
    while (first) {
        SWFDLDepthNode* n = first;
        first = n->next;
        delete n;
    }
    last = nullptr;
}

SWFDLDepthNodeSprite* SWFDisplayList::findSprite(std::string_view name) const {
    for (SWFDLDepthNode* n = first; n; n = n->next)
        if (n->kind() == SWFKindDefineSprite && n->placement.hasName && n->placement.name == name)
            return static_cast<SWFDLDepthNodeSprite*>(n);
    return nullptr;
}

void SWFDisplayList::stepChildren(int nesting) {
    if (nesting > SWFMaxNesting) return;
    for (SWFDLDepthNode* n = first; n;) {
        // A step may remove later nodes of this list only through their own frames, never
        // this list's, so the next link read after the step is still good.
        SWFDLDepthNode* next = n->next;
        if (n->kind() == SWFKindDefineSprite) {
            auto* s = static_cast<SWFDLDepthNodeSprite*>(n);
            if (s->playing) s->step();
            if (s->list) s->list->stepChildren(nesting + 1);
        }
        n = next;
    }
}

void SWFDisplayList::restoreFrom(const SWFDisplayList& snapshot, SWFDLDepthNodeSprite*, int nesting) {
    clear();
    if (nesting > SWFMaxNesting) return;
    for (const SWFDLDepthNode* n = snapshot.first; n; n = n->next) {
        SWFDLDepthNode* copy = copyNode(*n, *this, nesting);
        copy->previous = last;
        if (last)
            last->next = copy;
        else
            first = copy;
        last = copy;
    }
}

std::size_t SWFDisplayList::size() const {
    std::size_t n = 0;
    for (const SWFDLDepthNode* d = first; d; d = d->next)
        ++n;
    return n;
}

SWFDLDepthNode* newDepthNode(SWFTag* character, std::uint16_t characterId, SWFDisplayList& list) {
    SWFDLDepthNode* node = nullptr;
    const std::uint8_t kind = character ? character->kind : 0;
    if (kind == SWFKindDefineButton) {
        node = new SWFDLDepthNodeButton();
    } else if (kind == SWFKindDefineSprite) {
        auto* s = new SWFDLDepthNodeSprite();
        s->definition = static_cast<SWFTagDefineSprite*>(character);
        s->bindList(list.context, static_cast<SWFDLDepthNodeSprite*>(list.owner));
        node = s;
    } else {
        node = new SWFDLDepthNode();
    }
    node->character = character;
    node->characterId = characterId;
    return node;
}

// Sprite nodes -------------------------------------------------------------------------

SWFDLDepthNodeSprite::~SWFDLDepthNodeSprite() {
    list.reset();
    if (actionModel) actionModel->forget(this);
}

void SWFDLDepthNodeSprite::bindList(SWFPlayerContext* context, SWFDLDepthNodeSprite* parentNode) {
    parent = parentNode;
    if (!list) list = std::make_unique<SWFDisplayList>(context, this);
    if (!actionModel && context) actionModel = context->actionModel;
}

std::int32_t SWFDLDepthNodeSprite::frameCount() const {
    return definition ? static_cast<std::int32_t>(definition->frames.size()) : 0;
}

void SWFDLDepthNodeSprite::step() {
    const std::int32_t t = targetFrame, c = currentFrame;
    if (t == c) {
        targetFrame = c + 1;
        return;
    }
    const std::int32_t count = frameCount();
    // A timeline without frames has nothing to show.
    if (count <= 0 || !list) return;
    previousFrame = c;
    currentFrame = t;
    targetFrame = t + 1;
    std::int32_t delta = t - c;
    if (currentFrame >= count) {
        previousFrame = -1;
        currentFrame = 0;
        targetFrame = 1;
        list->clearKeep();
        delta = 1;
    } else if (delta < 0) {
        previousFrame = -1;
        list->clearKeep();
        delta = currentFrame + 1;
    }
    if (!definition->snapshots.empty() && delta > 1) {
        const SWFDLDepthNodeSprite* best = nullptr;
        for (const auto& s : definition->snapshots)
            if (s->snapshotFrame < currentFrame) best = s.get();
        if (best && best->list) {
            // The node keeps its own placement, name and play state; only what its
            // timeline placed comes from the snapshot.
            list->restoreFrom(*best->list, this);
            previousFrame = best->snapshotFrame;
            targetFrame = currentFrame + 1;
        }
    }
    for (std::int32_t f = previousFrame + 1; f < currentFrame; ++f)
        definition->executeFrame(f, false, *this);
    definition->executeFrame(currentFrame, true, *this);
}

void SWFDLDepthNodeSprite::goTo(bool play) {
    playing = play ? 1 : 0;
    step();
    if (list) list->stepChildren();
}

void SWFDLDepthNodeSprite::stepTree() {
    if (playing) step();
    if (list) list->stepChildren();
}

engine::Matrix4 SWFDLDepthNodeSprite::worldMatrix() const {
    engine::Matrix4 out = placement.matrix ? placement.matrix->toMatrix4() : engine::IdentityMatrix4;
    for (const SWFDLDepthNodeSprite* p = parent; p; p = p->parent)
        if (p->placement.matrix) {
            const engine::Matrix4 m = p->placement.matrix->toMatrix4();
            engine::multiplyMatrix(out, out, m);
        }
    return out;
}

SWFColorTransform SWFDLDepthNodeSprite::worldColour() const {
    SWFColorTransform out;
    if (placement.colorTransform) out = *placement.colorTransform;
    for (const SWFDLDepthNodeSprite* p = parent; p; p = p->parent)
        if (p->placement.colorTransform) out.concat(*p->placement.colorTransform);
    return out;
}

void SWFDLDepthNodeSprite::setPlacementMatrix(const SWFMatrix& matrix) {
    editableMatrix() = matrix;
}

SWFDLDepthNodeSprite* SWFDLDepthNodeSprite::resolvePath(std::string_view path) {
    SWFDLDepthNodeSprite* node = this;
    std::size_t pos = 0;
    if (path.size() >= 2 && path[0] == '_' && path[1] == 'r') {
        SWFDLDepthNodeSprite* root = this;
        while (root->parent)
            root = root->parent;
        node = root;
        pos = std::min<std::size_t>(5, path.size());
    } else if (path.size() >= 2 && path[0] == '_' && path[1] == 'p') {
        node = parent;
        pos = std::min<std::size_t>(7, path.size());
    }
    while (node) {
        if (pos >= path.size() || path[pos] != '.') return node;
        const std::size_t dot = path.find('.', pos + 1);
        if (dot == std::string_view::npos) return node;
        const std::string_view name = path.substr(pos + 1, dot - pos - 1);
        node = node->list ? node->list->findSprite(name) : nullptr;
        pos = dot;
    }
    return nullptr;
}

double SWFDLDepthNodeSprite::getProperty(std::int32_t index) const {
    const SWFPlayerContext* context = list ? list->context : nullptr;
    switch (index) {
    case SWFPropX:
        return placement.matrix ? placement.matrix->tx / 20.0 : 0.0;
    case SWFPropY:
        return placement.matrix ? placement.matrix->ty / 20.0 : 0.0;
    case SWFPropXMouse:
        return context ? context->pointerPosition[0] : 0;
    case SWFPropYMouse:
        return context ? context->pointerPosition[1] : 0;
    default:
        return 0;
    }
}

bool SWFDLDepthNodeSprite::setProperty(double value, std::int32_t index) {
    switch (index) {
    case SWFPropX:
        editableMatrix().tx = toTwips(value);
        break;
    case SWFPropY:
        editableMatrix().ty = toTwips(value);
        break;
    case SWFPropVisible:
        if (list) list->visible = value != 0 ? 1 : 0;
        break;
    case SWFPropRotation:
        if (std::isfinite(value)) {
            SWFMatrix& m = editableMatrix();
            m.rotateSkew0 = m.rotateSkew1 = static_cast<float>(value);
        }
        break;
    default:
        break;
    }
    return true;
}

void SWFDLDepthNodeSprite::startDrag(std::int32_t lockCentre, std::int32_t constrain) {
    if (!drag) drag = std::make_unique<SWFDragRecord>();
    dragging = 1;
    drag->lockCentre = lockCentre;
    drag->constrain = constrain;
}

void SWFDLDepthNodeSprite::endDrag() {
    drag.reset();
    dragging = 0;
}

SWFVariable* SWFDLDepthNodeSprite::findVariable(const char* name) const {
    if (!name) return nullptr;
    for (const auto& [key, v] : variables)
        if (strcasecmp(key.c_str(), name) == 0) return v.get();
    return nullptr;
}

void SWFDLDepthNodeSprite::setVariable(const char* name, const SWFStackNode& value) {
    if (!name) return;
    SWFVariable* v = findVariable(name);
    if (!v) {
        variables.emplace_back(name, std::make_unique<SWFVariable>());
        v = variables.back().second.get();
    }
    v->set(name, value);
}

bool SWFDLDepthNodeSprite::getVariable(const char* name, SWFStackNode& out) const {
    const SWFVariable* v = findVariable(name);
    if (!v) {
        out.setUndefined();
        return false;
    }
    v->toStackValue(out);
    return true;
}

std::int32_t SWFDLDepthNodeSprite::findLabel(std::string_view label) const {
    if (!definition) return 0;
    for (std::size_t i = 0; i < definition->frames.size(); ++i)
        if (definition->frames[i].hasLabel && sameNoCase(definition->frames[i].label, label))
            return static_cast<std::int32_t>(i);
    return 0;
}

void SWFDLDepthNodeSprite::restoreFrom(const SWFDLDepthNodeSprite& snapshot, SWFDLDepthNodeSprite* parentNode,
                                       SWFPlayerContext* context, int nesting) {
    playing = snapshot.playing;
    targetFrame = snapshot.targetFrame;
    currentFrame = snapshot.currentFrame;
    previousFrame = snapshot.previousFrame;
    definition = snapshot.definition;
    actionModel = context ? context->actionModel : nullptr;
    bindList(context, parentNode);
    if (snapshot.list) list->restoreFrom(*snapshot.list, this, nesting);
}

// Frames of a timeline -----------------------------------------------------------------

void SWFTagDefineSprite::executeFrame(std::int32_t frame, bool runActions, SWFDLDepthNodeSprite& node) {
    if (frame < 0 || static_cast<std::size_t>(frame) >= frames.size() || !node.list) return;
    SWFDisplayList& list = *node.list;
    SWFFrame& f = frames[static_cast<std::size_t>(frame)];
    for (SWFTag* tag : f.tags) {
        switch (tag->kind) {
        case SWFKindDoAction:
            if (runActions && node.actionModel)
                node.actionModel->queueBlock(&static_cast<SWFTagDoAction*>(tag)->code, &node);
            break;
        case SWFKindPlaceObject: {
            const auto* place = static_cast<const SWFTagPlaceObject2*>(tag);
            if (place->depth == 0) break;
            SWFDLDepthNode* n = list.findAtDepth(place->depth);
            SWFDLDepthNode* target = nullptr;
            SWFTagData reused;
            bool create = false;
            if (place->move && place->character == 0) {
                if (!n) break;
                n->placement.colorTransform = nullptr;
                target = n;
            } else if (place->move) {
                if (!n) break;
                reused = n->placement;
                reused.colorTransform = nullptr;
                list.removeAtDepth(place->depth);
                create = true;
            } else {
                if (n && n->characterId == place->character) {
                    n->keep = 1;
                    n->placement.colorTransform = nullptr;
                    target = n;
                } else {
                    if (n) list.removeAtDepth(place->depth);
                    create = true;
                }
            }
            if (create) {
                SWFTag* character = characterOf(list.context, place->character);
                target = newDepthNode(character, place->character, list);
                target->placement = reused;
                if (!list.insertAtDepth(target, place->depth)) {
                    delete target;
                    break;
                }
            }
            const SWFTagData& p = place->placement;
            if (p.matrix) target->placement.matrix = p.matrix;
            if (p.colorTransform) target->placement.colorTransform = p.colorTransform;
            if (p.hasName) target->placement.setName(p.name.c_str());
            break;
        }
        case SWFKindPlaceObjectMM: {
            const auto* t = static_cast<const SWFTagPlaceObject2MM*>(tag);
            if (SWFDLDepthNode* n = list.findAtDepth(t->depth)) n->placement.matrix = &t->matrix;
            break;
        }
        case SWFKindPlaceObjectMCX: {
            const auto* t = static_cast<const SWFTagPlaceObject2MCX*>(tag);
            if (SWFDLDepthNode* n = list.findAtDepth(t->depth))
                n->placement.colorTransform = &t->colorTransform;
            break;
        }
        case SWFKindPlaceObjectMMCX: {
            const auto* t = static_cast<const SWFTagPlaceObject2MMCX*>(tag);
            if (SWFDLDepthNode* n = list.findAtDepth(t->depth)) {
                n->placement.matrix = &t->matrix;
                n->placement.colorTransform = &t->colorTransform;
            }
            break;
        }
        case SWFKindRemoveObject:
            list.removeAtDepth(static_cast<const SWFTagRemoveObject2*>(tag)->depth);
            break;
        case SWFKindFrameLabel:
            f.setLabel(static_cast<const SWFTagFrameLabel*>(tag)->label.c_str());
            break;
        default:
            break;
        }
    }
    list.sweep();
}

void SWFTagDefineSprite::buildSnapshots(SWFPlayerContext* context) {
    snapshots.clear();
    SWFDLDepthNodeSprite scratch;
    scratch.definition = this;
    // No model: replays queue nothing.
    scratch.list = std::make_unique<SWFDisplayList>(context, &scratch);
    std::size_t j = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].hasLabel) continue;
        std::string lower = frames[i].label.substr(0, 255);
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("mjfr") == std::string::npos) continue;
        for (; j <= i; ++j)
            executeFrame(static_cast<std::int32_t>(j), false, scratch);
        std::unique_ptr<SWFDLDepthNodeSprite, SWFSnapshotDeleter> snap(new SWFDLDepthNodeSprite());
        snap->definition = this;
        snap->snapshotFrame = static_cast<std::int32_t>(i);
        snap->currentFrame = static_cast<std::int32_t>(i);
        snap->targetFrame = static_cast<std::int32_t>(i + 1);
        // Snapshot nodes belong to no player: they are only copied from.
        snap->list = std::make_unique<SWFDisplayList>(nullptr, snap.get());
        snap->list->restoreFrom(*scratch.list, snap.get());
        snapshots.push_back(std::move(snap));
    }
}

// Action model -------------------------------------------------------------------------

void SWFActionModel::queueBlock(const std::string* code, SWFDLDepthNodeSprite* target) {
    SWFActionBlock b;
    b.length = static_cast<std::uint32_t>(code ? code->size() : 0);
    b.code = code;
    b.target = target;
    queue_.push_back(b);
}

void SWFActionModel::abortCurrent() {
    if (running) running->abort = 1;
}

void SWFActionModel::forget(const SWFDLDepthNodeSprite* target) {
    for (SWFActionBlock* b : outerBlocks_)
        if (b->target == target) {
            b->abort = 1;
            b->target = nullptr;
        }
    const auto kept = std::remove_if(queue_.begin() + static_cast<std::ptrdiff_t>(head_), queue_.end(),
                                     [&](const SWFActionBlock& b) { return b.target == target; });
    queue_.erase(kept, queue_.end());
}

void SWFActionModel::runQueued() {
    // A listener told of a variable may run the queue again from inside a block: every
    // block still running is remembered, so that a node that goes stops each of its blocks.
    SWFActionBlock* outer = running;
    budget_ = ActionBudget;
    while (head_ < queue_.size() && budget_ > 0) {
        SWFActionBlock block = queue_[head_++];
        running = &block;
        outerBlocks_.push_back(&block);
        execute(block);
        outerBlocks_.pop_back();
        running = outer;
    }
    if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
        return;
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(head_));
    head_ = 0;
    platform::trace(platform::TraceLevel::Warning, "Flash",
                    "%zu action blocks wait for the next frame: this frame's actions reached %d",
                    queue_.size(), ActionBudget);
}

void SWFActionModel::release() {
    queue_.clear();
    head_ = 0;
    pool_.clear();
    poolCount_ = 0;
    top_ = 0;
    running = nullptr;
}

SWFStackNode& SWFActionModel::push() {
    if (top_ == slots_.size()) slots_.emplace_back();
    return slots_[top_++];
}

SWFStackNode& SWFActionModel::pop() {
    SWFStackNode& out = operands_[nextOperand_++ % 3];
    if (top_ == 0)
        out.setUndefined();
    else
        std::swap(out, slots_[--top_]);
    return out;
}

double SWFActionModel::toNumber(const SWFStackNode& value) {
    switch (value.type) {
    case SWFStackNode::String:
        return std::strtod(value.text.c_str(), nullptr);
    case SWFStackNode::Bool:
    case SWFStackNode::Int:
        return value.integer;
    case SWFStackNode::Double:
        return value.number;
    default:
        return 0;
    }
}

void SWFActionModel::toText(const SWFStackNode& value, std::string& out) {
    char digits[32];
    switch (value.type) {
    case SWFStackNode::String:
        out = value.text;
        return;
    case SWFStackNode::Bool:
        out = value.integer ? "true" : "false";
        return;
    case SWFStackNode::Int:
        std::snprintf(digits, sizeof digits, "%d", value.integer);
        out = digits;
        return;
    case SWFStackNode::Double:
        std::snprintf(digits, sizeof digits, "%.15g", value.number);
        out = digits;
        return;
    default:
        out.clear();
        return;
    }
}

const std::string& SWFActionModel::textOf(SWFStackNode& value, std::string& scratch) {
    if (value.type == SWFStackNode::String) return value.text;
    toText(value, scratch);
    return scratch;
}

void SWFActionModel::gotoFrame(SWFDLDepthNodeSprite* target, std::int32_t frame, bool play, bool& stop,
                               bool always) {
    if (!target || frame < 0 || (frame == target->currentFrame && !always)) return;
    target->targetFrame = frame;
    target->goTo(play);
    stop = true;
}

namespace {

// The node and variable name of "path.name" (the last dot splits); the name alone is on
// the current target.
SWFDLDepthNodeSprite* splitVariable(SWFDLDepthNodeSprite* current, const std::string& full,
                                    const char*& name) {
    const std::size_t dot = full.rfind('.');
    if (dot == std::string::npos) {
        name = full.c_str();
        return current;
    }
    name = full.c_str() + dot + 1;
    return current ? current->resolvePath(std::string_view(full).substr(0, dot)) : nullptr;
}

std::uint16_t readU16(const std::string& code, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(code[at]) |
                                      static_cast<unsigned char>(code[at + 1]) << 8);
}

} // namespace

void SWFActionModel::execute(SWFActionBlock& block) {
    SWFDLDepthNodeSprite* current = block.target;
    const std::string* codePtr = block.code;
    if (!codePtr || !current) {
        poolCount_ = 0;
        top_ = 0;
        return;
    }
    const std::string& code = *codePtr;
    const std::size_t size = code.size();
    std::size_t pc = 0;
    bool stop = false;
    std::string& s0 = scratch_[0];
    std::string& s1 = scratch_[1];
    std::string& s2 = scratch_[2];
    while (pc < size) {
        const std::uint8_t op = static_cast<std::uint8_t>(code[pc]);
        if (op == 0 || stop || block.abort) break;
        if (--budget_ < 0) {
            ++cut_;
            platform::trace(platform::TraceLevel::Warning, "Flash",
                            "action block cut after %d actions in one frame", ActionBudget);
            break;
        }
        std::size_t payload = pc + 1, length = 0;
        if (op >= 0x80) {
            if (pc + 3 > size) break;
            length = readU16(code, pc + 1);
            payload = pc + 3;
            if (payload + length > size) break;
        }
        std::size_t next = payload + length;
        nextOperand_ = 0;
        current = block.target ? current : nullptr;
        if (!current) break;
        switch (op) {
        case 0x04:
            gotoFrame(current, current->currentFrame + 1, true, stop, true);
            break;
        case 0x05:
            // On the first frame too: the go-to step runs (and plays) and the block stops.
            gotoFrame(current, std::max(0, current->currentFrame - 1), true, stop, true);
            break;
        case 0x06:
            current->playing = 1;
            break;
        case 0x07:
            current->playing = 0;
            break;
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0E:
        case 0x0F:
        case 0x10: {
            const double a = toNumber(pop());
            const double b = toNumber(pop());
            SWFStackNode& r = push();
            switch (op) {
            case 0x0A:
                r.setDouble(b + a);
                break;
            case 0x0B:
                r.setDouble(b - a);
                break;
            case 0x0C:
                r.setDouble(b * a);
                break;
            case 0x0E:
                r.setBool(a == b);
                break;
            case 0x0F:
                r.setBool(b < a);
                break;
            default:
                r.setBool(a != 0 && b != 0);
                break;
            }
            break;
        }
        case 0x12: {
            const double a = toNumber(pop());
            push().setBool(a == 0);
            break;
        }
        case 0x17:
        case 0x26:
            pop();
            break;
        case 0x18: {
            const double a = toNumber(pop());
            push().setInt(truncateToInt(a));
            break;
        }
        case 0x1C: {
            SWFStackNode& a = pop();
            s0 = textOf(a, s1);
            const char* name = nullptr;
            SWFDLDepthNodeSprite* node = splitVariable(current, s0, name);
            SWFStackNode& r = push();
            if (!node || !node->getVariable(name, r) || !r.defined()) r.setString(s0);
            break;
        }
        case 0x1D: {
            SWFStackNode& a = pop();
            SWFStackNode& b = pop();
            s0 = textOf(b, s1);
            const char* name = nullptr;
            if (SWFDLDepthNodeSprite* node = splitVariable(current, s0, name)) node->setVariable(name, a);
            break;
        }
        case 0x21: {
            SWFStackNode& a = pop();
            s0 = textOf(a, s1);
            SWFStackNode& b = pop();
            s0 += textOf(b, s1);
            push().setString(s0);
            break;
        }
        case 0x22: {
            const std::int32_t index = truncateToInt(toNumber(pop()));
            SWFStackNode& b = pop();
            SWFDLDepthNodeSprite* node = current->resolvePath(textOf(b, s1));
            push().setDouble(node ? node->getProperty(index) : 0.0);
            break;
        }
        case 0x23: {
            const double value = toNumber(pop());
            const std::int32_t index = truncateToInt(toNumber(pop()));
            SWFStackNode& c = pop();
            if (SWFDLDepthNodeSprite* node = current->resolvePath(textOf(c, s1)))
                node->setProperty(value, index);
            break;
        }
        case 0x24: {
            const std::int32_t depth = truncateToInt(toNumber(pop()));
            SWFStackNode& b = pop();
            s0 = textOf(b, s1);
            SWFStackNode& c = pop();
            SWFDLDepthNodeSprite* source =
                defaultTarget ? defaultTarget->resolvePath(textOf(c, s2)) : nullptr;
            if (!source || !source->parent || !source->parent->list || depth < 0 || depth > 0xFFFF) break;
            SWFDisplayList& into = *source->parent->list;
            auto* clone = new SWFDLDepthNodeSprite();
            clone->bindList(into.context, source->parent);
            clone->character = source->character;
            clone->definition = source->definition;
            clone->characterId = source->characterId;
            copyPlacement(*clone, *source);
            clone->placement.setName(s0.c_str());
            // A clone onto a taken depth is not shown, and goes at once.
            if (!into.insertAtDepth(clone, static_cast<std::uint16_t>(depth))) delete clone;
            break;
        }
        case 0x27: {
            SWFStackNode& a = pop();
            s0 = textOf(a, s1);
            SWFDLDepthNodeSprite* node =
                s0.empty() ? current : (defaultTarget ? defaultTarget->resolvePath(s0) : nullptr);
            if (!node) break;
            const std::int32_t lock = truncateToInt(toNumber(pop()));
            const std::int32_t constrain = truncateToInt(toNumber(pop()));
            node->startDrag(lock, constrain);
            break;
        }
        case 0x28:
            current->endDrag();
            break;
        case 0x47: {
            SWFStackNode& A = pop();
            SWFStackNode& b = pop();
            if (!A.defined()) {
                if (b.defined()) std::swap(push(), b);
            } else if (!b.defined()) {
                std::swap(push(), A);
            } else if (A.type == SWFStackNode::String && b.type == SWFStackNode::String) {
                s0 = A.text;
                s0 += b.text;
                push().setString(s0);
            } else {
                const double sum = toNumber(A) + toNumber(b);
                SWFStackNode& r = push();
                if (sum == std::floor(sum) && sum >= -2147483648.0 && sum <= 2147483647.0)
                    r.setInt(static_cast<std::int32_t>(sum));
                else
                    r.setDouble(sum);
            }
            break;
        }
        case 0x48:
        case 0x49: {
            SWFStackNode& A = pop();
            SWFStackNode& b = pop();
            bool result = false;
            if (A.type == SWFStackNode::String && b.type == SWFStackNode::String) {
                const int cmp = std::strcmp(A.text.c_str(), b.text.c_str());
                result = op == 0x48 ? cmp < 0 : cmp == 0;
            } else {
                const double x = toNumber(A), y = toNumber(b);
                result = op == 0x48 ? y < x : x == y;
            }
            push().setBool(result);
            break;
        }
        case 0x4A: {
            const double v = toNumber(pop());
            SWFStackNode& r = push();
            if (v == std::floor(v) && v >= 0 && v <= 2147483647.0)
                r.setInt(static_cast<std::int32_t>(v));
            else
                r.setDouble(v);
            break;
        }
        case 0x4E: {
            SWFStackNode& a = pop();
            s0 = textOf(a, s1);
            SWFStackNode& b = pop();
            SWFDLDepthNodeSprite* node = current->resolvePath(textOf(b, s1));
            SWFStackNode& r = push();
            if (!node || !node->getVariable(s0.c_str(), r)) r.setUndefined();
            break;
        }
        case 0x4F: {
            SWFStackNode& a = pop();
            SWFStackNode& b = pop();
            s0 = textOf(b, s1);
            SWFStackNode& c = pop();
            if (SWFDLDepthNodeSprite* node = current->resolvePath(textOf(c, s1)))
                node->setVariable(s0.c_str(), a);
            break;
        }
        case 0x81:
            if (length >= 2) gotoFrame(current, readU16(code, payload), true, stop);
            break;
        case 0x88: {
            if (length < 2) break;
            const std::size_t count = readU16(code, payload);
            std::size_t at = payload + 2;
            poolCount_ = 0;
            for (std::size_t i = 0; i < count && at < next; ++i) {
                const void* end = std::memchr(code.data() + at, 0, next - at);
                if (!end) break;
                const std::size_t n = static_cast<const char*>(end) - (code.data() + at);
                if (poolCount_ == pool_.size()) pool_.emplace_back();
                pool_[poolCount_++].assign(code.data() + at, n);
                at += n + 1;
            }
            break;
        }
        case 0x8B: {
            if (length <= 1) {
                current = block.target;
                break;
            }
            const void* end = std::memchr(code.data() + payload, 0, length);
            const std::size_t n = end ? static_cast<const char*>(end) - (code.data() + payload) : length;
            SWFDLDepthNodeSprite* node = current->resolvePath(std::string_view(code.data() + payload, n));
            // A path to nothing leaves the target as it was.
            if (node) current = node;
            break;
        }
        case 0x8C: {
            const void* end = std::memchr(code.data() + payload, 0, length);
            const std::size_t n = end ? static_cast<const char*>(end) - (code.data() + payload) : length;
            gotoFrame(current, current->findLabel(std::string_view(code.data() + payload, n)), true, stop);
            break;
        }
        case 0x96: {
            std::size_t at = payload;
            while (at < next) {
                const std::uint8_t type = static_cast<std::uint8_t>(code[at++]);
                const std::size_t left = next - at;
                SWFStackNode& v = push();
                switch (type) {
                case 0: {
                    const void* end = std::memchr(code.data() + at, 0, left);
                    const std::size_t n = end ? static_cast<const char*>(end) - (code.data() + at) : left;
                    v.setString(std::string_view(code.data() + at, n));
                    at += end ? n + 1 : n;
                    break;
                }
                case 1: {
                    if (left < 4) {
                        v.setInt(0);
                        at = next;
                        break;
                    }
                    float f = 0;
                    std::memcpy(&f, code.data() + at, 4);
                    v.setInt(truncateToInt(f), 4);
                    at += 4;
                    break;
                }
                case 5:
                    v.setInt(left >= 1 && code[at] != 0 ? 1 : 0);
                    at += left >= 1 ? 1 : 0;
                    break;
                case 6: {
                    if (left < 8) {
                        v.setInt(0);
                        at = next;
                        break;
                    }
                    std::uint32_t hi = 0, lo = 0;
                    std::memcpy(&hi, code.data() + at, 4);
                    std::memcpy(&lo, code.data() + at + 4, 4);
                    const std::uint64_t bits = static_cast<std::uint64_t>(hi) << 32 | lo;
                    double d = 0;
                    std::memcpy(&d, &bits, 8);
                    v.setInt(truncateToInt(d), 4);
                    at += 8;
                    break;
                }
                case 7: {
                    if (left < 4) {
                        v.setInt(0);
                        at = next;
                        break;
                    }
                    std::int32_t i = 0;
                    std::memcpy(&i, code.data() + at, 4);
                    v.setInt(i, 4);
                    at += 4;
                    break;
                }
                case 8: {
                    const std::size_t index = left >= 1 ? static_cast<unsigned char>(code[at]) : poolCount_;
                    at += left >= 1 ? 1 : 0;
                    // An entry beyond the pool reads as undefined.
                    if (index < poolCount_)
                        v.setString(pool_[index]);
                    else
                        v.setUndefined();
                    break;
                }
                case 2:
                case 3:
                case 4:
                    v.setUndefined();
                    break;
                default:
                    v.setInt(0);
                    break;
                }
            }
            break;
        }
        case 0x99:
        case 0x9D: {
            if (length < 2) break;
            const auto offset = static_cast<std::int16_t>(readU16(code, payload));
            bool jump = true;
            if (op == 0x9D) {
                const SWFStackNode& a = pop();
                jump = (a.type == SWFStackNode::Bool || a.type == SWFStackNode::Int) && a.integer == 1;
            }
            if (jump) {
                const std::int64_t to = static_cast<std::int64_t>(next) + offset;
                // A jump outside the block ends it.
                if (to < 0 || to >= static_cast<std::int64_t>(size)) {
                    stop = true;
                    break;
                }
                next = static_cast<std::size_t>(to);
            }
            break;
        }
        case 0x9F: {
            const bool play = length >= 1 && code[payload] != 0;
            SWFStackNode& a = pop();
            const double n = toNumber(a);
            std::int32_t frame = -1;
            if (n != 0 || a.type != SWFStackNode::String)
                frame = truncateToInt(n) - 1;
            else
                frame = current->findLabel(a.text);
            gotoFrame(current, frame, play, stop);
            break;
        }
        default:
            break;
        }
        pc = next;
    }
    poolCount_ = 0;
    top_ = 0;
}

void SWFVariable::set(const char* name, const SWFStackNode& value) {
    const bool changed = differs(value);
    if (changed) assign(value);
    if (watcher && (changed || watcher->variableChangeOnly == 0) && watcher->listener)
        watcher->listener->onVariableChanged(name, *this);
}

// Block player -------------------------------------------------------------------------

void SWFBlockPlayer::init(SWFMovie* m, SWFTagManager* manager, SWFPointerState* pointerState) {
    release();
    movie = m;
    context_.movie = m;
    context_.manager = manager;
    context_.pointerState = pointerState;
    context_.actionModel = &model_;
    if (!m || !m->root) return;
    root_ = std::make_unique<SWFDLDepthNodeSprite>();
    root_->character = m->root.get();
    root_->definition = m->root.get();
    root_->placement.setName("");
    root_->bindList(&context_, nullptr);
    root_->setPlacementMatrix(m->placement);
    context_.root = root_.get();
    model_.bind(root_.get());
    queued_.reserve(static_cast<std::size_t>(m->materials.slotCount()));
}

void SWFBlockPlayer::attachPlayer() {
    if (!movie || !movie->root) return;
    movie->root->buildSnapshots(&context_);
    for (SWFTag* t : movie->tags)
        if (t && t->kind == SWFKindDefineSprite)
            static_cast<SWFTagDefineSprite*>(t)->buildSnapshots(&context_);
}

void SWFBlockPlayer::start() {
    if (!root_) return;
    root_->goTo(true);
    model_.runQueued();
}

bool SWFBlockPlayer::update(float seconds) {
    if (!movie || !root_) return false;
    if (std::isfinite(seconds) && seconds > 0) clock += seconds;
    const float interval = movie->frameRate > 0 ? 1.0f / movie->frameRate : 0;
    if (interval <= 0) {
        clock = 0;
        return true;
    }
    // Sums of frame times drift by float rounding; a thousandth of a frame counts as whole.
    const float slack = interval * 1e-3f;
    std::int32_t steps = 0;
    while (clock + slack >= interval && steps < MaxCatchUpFrames) {
        model_.runQueued();
        root_->stepTree();
        model_.runQueued();
        clock = std::max(0.0f, clock - interval);
        ++steps;
    }
    // A long pause drops the frames beyond the catch-up.
    if (clock + slack >= interval) clock = std::fmod(clock, interval);
    return true;
}

bool SWFBlockPlayer::restart() {
    if (!movie || !root_) return false;
    model_.abortCurrent();
    root_->targetFrame = 0;
    root_->goTo(true);
    model_.runQueued();
    return true;
}

bool SWFBlockPlayer::play() {
    if (!movie || !root_) return false;
    root_->goTo(true);
    model_.runQueued();
    return true;
}

SWFVariable* SWFBlockPlayer::findVariable(const char* name) const {
    return root_ ? root_->findVariable(name) : nullptr;
}

bool SWFBlockPlayer::watchVariable(const char* name) {
    SWFVariable* v = findVariable(name);
    if (!v) return false;
    v->watcher = this;
    return true;
}

SWFTagDefineEditTextDevice* SWFBlockPlayer::findEditText(const char* name) const {
    return movie ? movie->findEditText(name) : nullptr;
}

void SWFBlockPlayer::setPointerPosition(std::int32_t x, std::int32_t y) {
    context_.pointerPosition[0] = x;
    context_.pointerPosition[1] = y;
}

void SWFBlockPlayer::release() {
    // Nodes go first: they take their blocks out of the queue.
    root_.reset();
    model_.release();
    context_.root = nullptr;
    movie = nullptr;
    clock = 0;
    firstDrawDone = 0;
}

// Draw walk ----------------------------------------------------------------------------

namespace {

// Moves a glyph run on by an advance in twips, within what the translation holds.
void advanceRun(SWFMatrix& run, float twips) {
    const double x = static_cast<double>(run.tx) + (std::isfinite(twips) ? twips : 0.0f);
    run.tx = static_cast<std::int16_t>(std::clamp(x, -32768.0, 32767.0));
}

// Whether the point (pixels) lies in one of the button's hit areas as the matrix places it.
bool hitsButton(const SWFPlayerContext* context, const SWFTagDefineButton2& def,
                const engine::Matrix4& matrix, std::int32_t x, std::int32_t y) {
    // In twips.
    const double px = x * 20.0, py = y * 20.0;
    for (const auto& r : def.records) {
        if (!(r.states & SWFTagDefineButton2::StateHitTest)) continue;
        const SWFTag* c = characterOf(context, r.character);
        const SWFBounds* b = nullptr;
        if (c && c->kind == SWFKindDefineShape)
            b = &static_cast<const SWFTagDefineShape3*>(c)->bounds;
        else if (c && c->kind == SWFKindDefineText)
            b = &static_cast<const SWFTagDefineText*>(c)->bounds;
        if (!b) continue;
        engine::Matrix4 at = r.matrix.concatWithMatrix4(&matrix);
        const double sx = at.m[0][0], sy = at.m[1][1];
        const double hw = std::trunc(sx * (static_cast<double>(b->xMax) - b->xMin)) / 2;
        const double hh = std::trunc(sy * (static_cast<double>(b->yMax) - b->yMin)) / 2;
        const double cx = at.m[3][0] * 20.0, cy = at.m[3][1] * 20.0;
        const double halfW = std::trunc(std::fabs(hw)), halfH = std::trunc(std::fabs(hh));
        if (px > cx - halfW && px < cx + halfW && py > cy - halfH && py < cy + halfH) return true;
    }
    return false;
}

} // namespace

const SWFDLDepthNodeButton* SWFBlockPlayer::buttonAt(std::int32_t x, std::int32_t y) const {
    if (!movie || !root_ || !root_->list) return nullptr;
    return buttonIn(*root_->list, root_->worldMatrix(), x, y, 0);
}

const SWFDLDepthNodeButton* SWFBlockPlayer::buttonIn(const SWFDisplayList& list,
                                                     const engine::Matrix4& ownerMatrix, std::int32_t x,
                                                     std::int32_t y, int nesting) const {
    if (list.visible != 1 || nesting > SWFMaxNesting) return nullptr;
    // Later nodes draw over earlier ones: the last hit is the one seen.
    const SWFDLDepthNodeButton* found = nullptr;
    for (const SWFDLDepthNode* n = list.first; n; n = n->next) {
        engine::Matrix4 matrix = ownerMatrix;
        if (n->placement.matrix) matrix = n->placement.matrix->concatWithMatrix4(&ownerMatrix);
        if (n->kind() == SWFKindDefineButton) {
            if (nesting < SWFMaxNesting &&
                hitsButton(&context_, *static_cast<const SWFTagDefineButton2*>(n->character), matrix, x, y))
                found = static_cast<const SWFDLDepthNodeButton*>(n);
        } else if (n->kind() == SWFKindDefineSprite) {
            const auto* sprite = static_cast<const SWFDLDepthNodeSprite*>(n);
            if (sprite->list)
                if (const SWFDLDepthNodeButton* inner = buttonIn(*sprite->list, matrix, x, y, nesting + 1))
                    found = inner;
        }
    }
    return found;
}

bool SWFBlockPlayer::draw() {
    queued_.clear();
    if (!movie || !root_) return false;
    // What the last frame queued and no render queue drew would pile up frame after frame.
    for (std::int32_t i = 0; i < movie->materials.slotCount(); ++i)
        if (SWFMaterial* m = movie->materials.getAt(i); m->entry) m->entry->clear();
    // The root's placement is where the component put the movie.
    if (root_->list) drawList(*root_->list, root_->worldMatrix(), root_->worldColour(), 0);
    for (std::int32_t i = 0; i < movie->materials.slotCount(); ++i) {
        SWFMaterial* m = movie->materials.getAt(i);
        if (m->entry && !m->entry->ranges().empty()) queued_.push_back(m);
    }
    firstDrawDone = 1;
    return true;
}

void SWFBlockPlayer::drawList(SWFDisplayList& list, const engine::Matrix4& ownerMatrix,
                              const SWFColorTransform& ownerColour, int nesting) {
    if (list.visible != 1 || nesting > SWFMaxNesting) return;
    for (SWFDLDepthNode* n = list.first; n; n = n->next) {
        engine::Matrix4 matrix = ownerMatrix;
        if (n->placement.matrix) matrix = n->placement.matrix->concatWithMatrix4(&ownerMatrix);
        SWFColorTransform colour = ownerColour;
        if (n->placement.colorTransform) colour.concat(*n->placement.colorTransform);
        drawNode(list, *n, matrix, colour, nesting);
    }
}

void SWFBlockPlayer::drawNode(SWFDisplayList& list, SWFDLDepthNode& node, const engine::Matrix4& matrix,
                              const SWFColorTransform& colour, int nesting) {
    SWFDrawContext dc{context_.manager,         &movie->materials,          movie->staticMovie != 0, 0, &node,
                      movie->graphics.geometry, movie->graphics.vertexCount};
    switch (node.kind()) {
    case SWFKindDefineShape: {
        auto* shape = static_cast<SWFTagDefineShape3*>(node.character);
        const bool reuse = dc.staticMovie && !shape->shape.changed && node.cached;
        for (auto& r : shape->shape.records) {
            if (reuse)
                r.redraw(dc, -1);
            else
                r.draw(dc, matrix, colour.apply(r.colour), -1);
        }
        if (dc.staticMovie) {
            node.cached = 1;
            shape->shape.changed = 0;
        }
        break;
    }
    case SWFKindDefineText: {
        auto* text = static_cast<SWFTagDefineText*>(node.character);
        if (!text->layout) break;
        dc.staticMovie = false;
        SWFMatrix run = text->layout->runMatrix;
        const SWFRgba c = colour.apply(text->colour);
        for (const auto& g : text->layout->glyphs) {
            if (g.shape) {
                const engine::Matrix4 at = run.concatWithMatrix4(&matrix);
                for (auto& r : const_cast<SWFShape*>(g.shape)->records)
                    r.draw(dc, at, c, -1);
            }
            advanceRun(run, g.advance);
        }
        break;
    }
    case SWFKindDefineEditTextGlyph: {
        auto* field = static_cast<SWFTagDefineEditTextGlyph*>(node.character);
        dc.staticMovie = false;
        const SWFRgba c = colour.apply(field->colour);
        for (const auto& line : field->lines) {
            SWFMatrix run = line.matrix;
            for (const auto& g : line.glyphs) {
                if (g.shape) {
                    const engine::Matrix4 at = run.concatWithMatrix4(&matrix);
                    for (auto& r : const_cast<SWFShape*>(g.shape)->records)
                        r.draw(dc, at, c, field->materialNumber);
                }
                advanceRun(run, g.advance);
            }
        }
        break;
    }
    case SWFKindDefineEditTextDevice: {
        auto* field = static_cast<SWFTagDefineEditTextDevice*>(node.character);
        field->draw(matrix, colour.apply(field->colour), static_cast<float>(dc.renderKey));
        break;
    }
    case SWFKindDefineButton:
        drawButton(list, static_cast<SWFDLDepthNodeButton&>(node), matrix, colour, nesting + 1);
        break;
    case SWFKindDefineSprite: {
        auto& sprite = static_cast<SWFDLDepthNodeSprite&>(node);
        if (sprite.list) drawList(*sprite.list, matrix, colour, nesting + 1);
        break;
    }
    default:
        break;
    }
}

void SWFBlockPlayer::drawButton(SWFDisplayList& list, SWFDLDepthNodeButton& button,
                                const engine::Matrix4& matrix, const SWFColorTransform& colour, int nesting) {
    if (nesting > SWFMaxNesting) return;
    auto* def = static_cast<SWFTagDefineButton2*>(button.character);
    if (!button.buttonList) button.buttonList = std::make_unique<SWFDisplayList>(list.context, list.owner);
    SWFDisplayList& own = *button.buttonList;
    std::uint8_t state =
        hitsButton(&context_, *def, matrix, context_.pointerPosition[0], context_.pointerPosition[1])
            ? SWFTagDefineButton2::StateOver
            : SWFTagDefineButton2::StateUp;
    if (state == SWFTagDefineButton2::StateOver)
        state =
            static_cast<std::uint8_t>(context_.pointerState ? context_.pointerState->pointerButtonState : 0);
    const std::uint8_t old = button.state;
    std::uint32_t condition = button.condition;
    if (state == old) {
        condition = context_.pointerState ? context_.pointerState->keyBits : 0;
    } else if (old == 1 || old == 2 || old == 4) {
        if (old == 1 && state == 2)
            condition = 0x1;
        else if (old == 2 && state == 1)
            condition = 0x2;
        else if (old == 2 && state == 4)
            condition = 0x4;
        else if (old == 4 && state == 2)
            condition = 0x8;
        else
            condition = 0;
    }
    button.state = state;
    button.condition = static_cast<std::uint16_t>(condition);
    auto* holder = list.owner && list.owner->kind() == SWFKindDefineSprite
                       ? static_cast<SWFDLDepthNodeSprite*>(list.owner)
                       : nullptr;
    if (condition != 0 && holder) {
        const std::uint32_t key = condition >> 9 & 0x7F;
        for (const auto& a : def->actions) {
            const std::uint32_t actionKey = a.conditions >> 9 & 0x7F;
            if ((actionKey != 0 && actionKey == key) || (a.conditions & 0x1FF & condition))
                model_.queueBlock(&a.code, holder);
        }
    }
    // The characters of the current state.
    for (const auto& r : def->records) {
        if (!(r.states & button.state)) continue;
        SWFDLDepthNode* n = own.findAtDepth(r.depth);
        if (n && n->characterId == r.character) {
            n->keep = 1;
        } else {
            if (n) own.removeAtDepth(r.depth);
            n = newDepthNode(characterOf(&context_, r.character), r.character, own);
            if (!own.insertAtDepth(n, r.depth)) {
                delete n;
                continue;
            }
        }
        n->placement.matrix = &r.matrix;
        n->placement.colorTransform = &r.colorTransform;
    }
    own.sweep();
    drawList(own, matrix, colour, nesting);
    own.clearKeep();
}

} // namespace ui
