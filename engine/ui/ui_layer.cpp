#include "engine/ui/ui_layer.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"

#include <algorithm>

namespace engine {

UILayer::UILayer() = default;

UILayer::~UILayer() {
    // A layer that goes while shown lets go of the styles its widgets listen to first.
    if (root_) root_->disableEvents();
    // In list order: children were listed before their containers.
    for (auto& c : components_)
        c.reset();
}

int UILayer::load(std::string_view name, ParamFile& cfg) {
    setName(name);
    if (cfg.selectSection("General")) {
        const std::string sheet = readUIText(cfg, "StyleSheet", UINone, 79);
        if (!isUINone(sheet)) {
            styleSheet_ = std::make_unique<UIStyleSheet>();
            styleSheet_->load(sheet);
        }
    }
    UIManager* manager = UIManager::instance();
    root_ = manager ? manager->createComponent("Root", cfg, this) : nullptr;
    return root_ ? 1 : 0;
}

void UILayer::setName(std::string_view name) {
    name_.assign(name);
    components_.reserve(16);
}

void UILayer::update(float dt) {
    if (root_ && root_->enabled) root_->update(dt);
}

void UILayer::render() {
    if (root_ && root_->visible) root_->render();
}

void UILayer::onPageActivated() {}
void UILayer::onPageDeactivated() {}

void UILayer::activate() {
    if (UIComponent* r = findComponent("Root")) r->onActivate();
}

void UILayer::deactivate() {
    if (UIComponent* r = findComponent("Root")) r->onDeactivate();
}

void UILayer::enableEvents() {
    if (root_) root_->enableEvents();
}
void UILayer::disableEvents() {
    if (root_) root_->disableEvents();
}
void UILayer::setTopState(int) {}
void UILayer::setEnabled(int on) {
    if (root_) root_->setEnabled(on);
}
int UILayer::isEnabled() const {
    return root_ ? root_->enabled : 0;
}
void UILayer::setVisible(int on) {
    if (root_) root_->setVisible(on);
}
int UILayer::isVisible() const {
    return root_ ? root_->visible : 0;
}

void UILayer::applyLayout(UILayout* layout) {
    if (!layout) return;
    viewport_ = layout->viewport;
    for (auto& component : components_) {
        UIComponentLayout* entry = layout->findLayout(component->name());
        if (!entry) continue;
        if (entry->applyMode == UIApplyOnce) {
            component->applyLayout(entry);
            entry->applyMode = UIApplyNever;
        } else if (entry->applyMode == UIApplyAlways) {
            component->applyLayout(entry);
        }
    }
}

int UILayer::onCursorClick(float, float) {
    return 1;
}

void UILayer::refresh() {
    if (root_) root_->refresh();
}

int UILayer::getType() const {
    return UITypeLayer;
}

UIComponent* UILayer::findComponent(std::string_view name) const {
    for (const auto& c : components_)
        if (sameUIName(c->name(), name)) return c.get();
    return nullptr;
}

void UILayer::addComponent(std::unique_ptr<UIComponent> component) {
    if (component) components_.push_back(std::move(component));
}

bool UILayer::hasComponent(const UIComponent* component) const {
    return std::any_of(components_.begin(), components_.end(),
                       [&](const auto& c) { return c.get() == component; });
}

UIComponent* UILayer::componentAt(int index) const {
    return index >= 0 && index < componentCount() ? components_[std::size_t(index)].get() : nullptr;
}

} // namespace engine
