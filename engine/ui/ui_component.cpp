#include "engine/ui/ui_component.h"

#include "engine/core/containers/string_pool.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

// Component.

UIComponent::UIComponent() = default;
UIComponent::~UIComponent() = default;

void UIComponent::onInputPressed(UIInputEvent*) {}
void UIComponent::onInputReleased(UIInputEvent*) {}

void UIName::assign(std::string_view text, StringPool* pool) {
    // A text too long for the pool's counts keeps a copy of its own.
    char* pooled = pool && text.size() < 0x7FFFFFF0u ? pool->alloc(std::int32_t(text.size()), 0) : nullptr;
    if (pooled) {
        if (!text.empty()) std::memcpy(pooled, text.data(), text.size());
        pooled[text.size()] = '\0';
        own_.clear();
        own_.shrink_to_fit();
        text_ = pooled;
        pooled_ = true;
    } else {
        own_.assign(text);
        text_ = own_.c_str();
        pooled_ = false;
    }
    size_ = text.size();
}

void UIComponent::setName(std::string_view name) {
    UIManager* manager = UIManager::instance();
    name_.assign(name, manager ? manager->namePool : nullptr);
    local_ = IdentityMatrix4;
}

void UIComponent::onActivate() {}
void UIComponent::onDeactivate() {}
int UIComponent::isContainer() const {
    return 0;
}

UIComponent* UIComponent::findComponent(std::string_view name) {
    return sameUIName(name_, name) ? this : nullptr;
}

void UIComponent::getSize(float* w, float* h) const {
    if (w) *w = 0.0f;
    if (h) *h = 0.0f;
}
void UIComponent::setSize(float, float) {}
void UIComponent::getBounds(UIRect* out) const {
    if (out) *out = UIRect{};
}
float UIComponent::getWidth() const {
    return 0.0f;
}
float UIComponent::getHeight() const {
    return 0.0f;
}
void UIComponent::getPosition(float* x, float* y) const {
    if (x) *x = 0.0f;
    if (y) *y = 0.0f;
}
void UIComponent::setPosition(float, float) {}

void UIComponent::getScreenPosition(float* x, float* y) const {
    float px = 0.0f, py = 0.0f;
    getPosition(&px, &py);
    if (parent_) {
        float ax = 0.0f, ay = 0.0f;
        parent_->getScreenPosition(&ax, &ay);
        px += ax;
        py += ay;
    }
    if (x) *x = px;
    if (y) *y = py;
}

void UIComponent::refresh() {}

const Matrix4& UIComponent::getTransform() const {
    return local_;
}

void UIComponent::getWorldTransform(Matrix4* out) const {
    if (!out) return;
    if (!parent_) {
        *out = local_;
        return;
    }
    Matrix4 parentWorld;
    parent_->getWorldTransform(&parentWorld);
    multiplyMatrix4(*out, parentWorld, local_);
}

void UIComponent::setTransform(const Matrix4* m) {
    if (m) local_ = *m;
}
void UIComponent::updateWorldTransform(const Matrix4*) {}

void UIComponent::applyLayout(const UIComponentLayout* layout) {
    if (!layout) return;
    // 0 leaves a flag, 1 sets it, 2 clears it; in this order.
    auto apply = [this](std::int32_t field, void (UIComponent::*setter)(int)) {
        if (field == 1 || field == 2) (this->*setter)(field == 1 ? 1 : 0);
    };
    apply(layout->visible, &UIComponent::setVisible);
    apply(layout->enabled, &UIComponent::setEnabled);
    apply(layout->focusable, &UIComponent::setFocusable);
    apply(layout->selectable, &UIComponent::setSelectable);
    apply(layout->focused, &UIComponent::setFocused);
    apply(layout->selected, &UIComponent::setSelected);
}

std::uint32_t UIComponent::getColor() const {
    return 0xFFFFFFFFu;
}
int UIComponent::getAlpha() const {
    return int(getColor() >> 24);
}
void UIComponent::setAlpha(int alpha) {
    const std::uint32_t a = std::uint32_t(std::clamp(alpha, 0, 255));
    setColor((getColor() & 0x00FFFFFFu) | a << 24);
}
void UIComponent::scaleAlpha(float factor) {
    // NaN scales to nothing rather than to an undefined integer.
    const float f = std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f);
    setAlpha(int(float(getAlpha()) * f));
}
void UIComponent::setColor(std::uint32_t) {}
void UIComponent::getColorVector(Vec3* out) const {
    if (out) *out = Vec3{1.0f, 1.0f, 1.0f, 1.0f};
}
void UIComponent::setColorVector(const Vec3*) {}

void UIComponent::setEnabled(int on) {
    enabled = on;
}
void UIComponent::setVisible(int on) {
    visible = on;
    if (on) refresh();
}
void UIComponent::setFocusable(int on) {
    focusable = on;
}
int UIComponent::focus(UIComponent* previous) {
    if (!focusable) return 0;
    setFocused(1);
    if (previous && previous != this) previous->setFocused(0);
    return 1;
}
void UIComponent::setFocused(int on) {
    if (focusable) focused = on;
}
void UIComponent::setSelectable(int on) {
    selectable = on;
}
int UIComponent::select(UIComponent* previous) {
    if (!selectable) return 0;
    setSelected(1);
    if (previous && previous != this) previous->setSelected(0);
    return 1;
}
void UIComponent::setSelected(int on) {
    if (selectable || on == 0) {
        selected = on;
        refresh();
    }
}
void UIComponent::enableEvents() {}
void UIComponent::disableEvents() {}
int UIComponent::getType() const {
    return UITypeComponent;
}
void UIComponent::update(float) {}
void UIComponent::render() {}

int UIComponent::load(std::string_view name, ParamFile&, UILayer*) {
    setName(name);
    return 1;
}

bool UIComponent::isVisibleInTree() const {
    for (const UIComponent* c = this; c; c = c->parent_)
        if (!c->visible) return false;
    return true;
}

// Container.

UIContainer::UIContainer() {
    children_.reserve(8);
}

// The children are the layer's: they may be gone already.
UIContainer::~UIContainer() = default;

void UIContainer::onInputPressed(UIInputEvent* event) {
    for (UIComponent* child : children_)
        child->onInputPressed(event);
}
void UIContainer::onInputReleased(UIInputEvent* event) {
    for (UIComponent* child : children_)
        child->onInputReleased(event);
}
void UIContainer::setName(std::string_view name) {
    UIComponent::setName(name);
    children_.reserve(8);
}
void UIContainer::onActivate() {
    for (UIComponent* child : children_)
        child->onActivate();
}
void UIContainer::onDeactivate() {
    for (UIComponent* child : children_)
        child->onDeactivate();
}

UIComponent* UIContainer::findComponent(std::string_view name) {
    if (sameUIName(name_, name)) return this;
    for (UIComponent* child : children_)
        if (UIComponent* hit = child->findComponent(name)) return hit;
    return nullptr;
}

void UIContainer::getBounds(UIRect* out) const {
    if (!out) return;
    UIRect r{};
    for (const UIComponent* child : children_) {
        UIRect c;
        child->getBounds(&c);
        r.left = std::min(r.left, c.left);
        r.top = std::min(r.top, c.top);
        r.right = std::max(r.right, c.right);
        r.bottom = std::max(r.bottom, c.bottom);
    }
    *out = r;
}

void UIContainer::getPosition(float* x, float* y) const {
    if (x) *x = local_.m[3][0];
    if (y) *y = local_.m[3][1];
}

void UIContainer::setPosition(float x, float y) {
    local_.m[3][0] = x;
    local_.m[3][1] = y;
    local_.m[3][2] = 0.0f;
    if (parent_) {
        Matrix4 parentWorld;
        parent_->getWorldTransform(&parentWorld);
        updateWorldTransform(&parentWorld);
    } else {
        updateWorldTransform(nullptr);
    }
}

void UIContainer::refresh() {
    for (UIComponent* child : children_)
        child->refresh();
}

void UIContainer::setTransform(const Matrix4* m) {
    if (m) local_ = *m;
    updateWorldTransform(nullptr);
}

void UIContainer::updateWorldTransform(const Matrix4* parentWorld) {
    Matrix4 world = local_;
    if (parentWorld) multiplyMatrix4(world, local_, *parentWorld);
    for (UIComponent* child : children_)
        child->updateWorldTransform(&world);
}

void UIContainer::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    if (const auto* c = dynamic_cast<const UIContainerLayout*>(layout)) setPosition(c->x, c->y);
}

void UIContainer::setAlpha(int alpha) {
    UIComponent::setAlpha(alpha);
    for (UIComponent* child : children_)
        child->setAlpha(alpha);
}
void UIContainer::scaleAlpha(float factor) {
    UIComponent::scaleAlpha(factor);
    for (UIComponent* child : children_)
        child->scaleAlpha(factor);
}
void UIContainer::enableEvents() {
    for (UIComponent* child : children_)
        child->enableEvents();
}
void UIContainer::disableEvents() {
    for (UIComponent* child : children_)
        child->disableEvents();
}
void UIContainer::update(float dt) {
    for (UIComponent* child : children_)
        if (child->enabled) child->update(dt);
}
void UIContainer::render() {
    for (UIComponent* child : children_)
        if (child->visible) child->render();
}

int UIContainer::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    UIComponent::setName(name);
    children_.reserve(8);
    local_ = IdentityMatrix4;
    // All values first: creating a child selects other sections.
    const std::vector<std::string> names = readRepeatedValues(cfg, name, "component", 79);
    UIManager* manager = UIManager::instance();
    if (!manager) return 1;
    for (const std::string& childName : names) {
        if (isUINone(childName)) continue;
        UIComponent* child = manager->createChildComponent(*this, childName, cfg, layer);
        if (child) addChild(child);
    }
    return 1;
}

void UIContainer::addChild(UIComponent* child) {
    if (!child || child == this) return;
    if (std::find(children_.begin(), children_.end(), child) == children_.end()) children_.push_back(child);
    child->parent_ = this;
}

void UIContainer::removeChild(UIComponent* child) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) {
        *it = children_.back();
        children_.pop_back();
    }
    child->parent_ = nullptr;
}

void UIContainer::setEnabledAll(int on) {
    enabled = on;
    for (UIComponent* child : children_) {
        if (auto* c = dynamic_cast<UIContainer*>(child))
            c->setEnabledAll(on);
        else
            child->setEnabled(on);
    }
}

void UIContainer::setVisibleAll(int on, int recurse) {
    visible = on;
    if (on) refresh();
    for (UIComponent* child : children_) {
        auto* c = dynamic_cast<UIContainer*>(child);
        if (recurse && c)
            c->setVisibleAll(on, 1);
        else
            child->setVisible(on);
    }
}

void UIContainer::setFocusedAll(int on) {
    if (focusable) focused = on;
    for (UIComponent* child : children_) {
        if (auto* c = dynamic_cast<UIContainer*>(child))
            c->setFocusedAll(on);
        else
            child->setFocused(on);
    }
}

void UIContainer::setSelectedAll(int on) {
    if (selectable || on == 0) {
        selected = on;
        refresh();
    }
    for (UIComponent* child : children_) {
        if (auto* c = dynamic_cast<UIContainer*>(child))
            c->setSelectedAll(on);
        else
            child->setSelected(on);
    }
}

void UIContainer::setSelectableAll(int on) {
    selectable = on;
    for (UIComponent* child : children_) {
        if (auto* c = dynamic_cast<UIContainer*>(child))
            c->setSelectableAll(on);
        else
            child->setSelectable(on);
    }
}

UIComponent* UIContainer::getChild(int index) const {
    return index >= 0 && index < childCount() ? children_[std::size_t(index)] : nullptr;
}

int UIContainer::getChildIndex(std::string_view name) const {
    for (std::size_t i = 0; i < children_.size(); ++i)
        if (sameUIName(children_[i]->name(), name)) return int(i);
    return -1;
}

UIComponent* UIContainer::findSelectedChild() const {
    for (UIComponent* child : children_)
        if (child->selected) return child;
    return nullptr;
}

} // namespace engine
