#include "engine/ui/ui_page.h"

#include "engine/core/data/param_file.h"
#include "engine/render/render_target.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"

#include <algorithm>

namespace engine {

// Page.

UIPage::UIPage(UIManager& manager) : manager_(manager) {}
UIPage::~UIPage() = default;

int UIPage::load(std::string_view name, ParamFile& cfg) {
    setName(name);
    layerIndex_.clear();
    layoutIndex_.clear();
    for (const std::string& value : readRepeatedValues(cfg, name, "layer", 259)) {
        const auto [layer, layout] = splitUIPair(value);
        layerIndex_.push_back(manager_.findLayerRow(layer));
        layoutIndex_.push_back(manager_.findLayoutRow(layout));
    }
    if (!cfg.selectSection(name)) return 1;
    auto flags = [&](const char* enabledKey, int enabledDefault, const char* visibleKey, int visibleDefault,
                     const char* eventsKey, int eventsDefault) {
        std::uint8_t out = 0;
        if (readParamInt(cfg, enabledKey, enabledDefault)) out |= UIPageEnabled;
        if (readParamInt(cfg, visibleKey, visibleDefault)) out |= UIPageVisible;
        if (readParamInt(cfg, eventsKey, eventsDefault)) out |= UIPageEvents;
        return out;
    };
    notTopFlags = flags("NotTopEnabled", 1, "NotTopVisible", 1, "NotTopEvents", 0);
    topFlags = flags("TopEnabled", 1, "TopVisible", 1, "TopEvents", 1);
    return 1;
}

void UIPage::setName(std::string_view name) {
    name_.assign(name);
}

void UIPage::onLoaded() {}

UILayer* UIPage::getLayer(int index) const {
    return manager_.layerAt(layerRow(index));
}

UILayout* UIPage::getLayout(int index) const {
    return manager_.layoutAt(layoutRow(index));
}

int UIPage::layerRow(int index) const {
    return index >= 0 && index < layerCount() ? layerIndex_[std::size_t(index)] : -1;
}

int UIPage::layoutRow(int index) const {
    return index >= 0 && index < layerCount() ? layoutIndex_[std::size_t(index)] : -1;
}

void UIPage::render() {
    if (!visible) return;
    RenderTarget* target = manager_.drawByLayer ? RenderTarget::current() : nullptr;
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) {
            layer->render();
            if (target) target->flushQueue();
        }
}

void UIPage::update(float dt) {
    if (!enabled) return;
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->update(dt);
}

void UIPage::activate() {
    topState = 1;
    if (topFlags & UIPageEvents) enableEvents();
    enabled = (topFlags & UIPageEnabled) ? 1 : 0;
    visible = (topFlags & UIPageVisible) ? 1 : 0;
    // Entries that name no loaded layer are passed over.
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) {
            layer->setPage(this);
            layer->applyLayout(getLayout(i));
        }
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->onPageActivated();
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->activate();
    onActivated();
}

void UIPage::deactivate() {
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->deactivate();
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) {
            layer->onPageDeactivated();
            layer->setPage(nullptr);
        }
    enabled = visible = 0;
    disableEvents();
    onDeactivated();
}

void UIPage::enableEvents() {
    if (eventsOn) return;
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->enableEvents();
    eventsOn = 1;
}

void UIPage::disableEvents() {
    if (!eventsOn) return;
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->disableEvents();
    eventsOn = 0;
}

void UIPage::setTopState(int state) {
    topState = state;
    const std::uint8_t flags = state == 0 ? notTopFlags : state == 1 ? topFlags : 0;
    enabled = (flags & UIPageEnabled) ? 1 : 0;
    visible = (flags & UIPageVisible) ? 1 : 0;
    if (flags & UIPageEvents)
        enableEvents();
    else
        disableEvents();
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->setTopState(state);
}

void UIPage::refresh() {
    for (int i = 0; i < layerCount(); ++i)
        if (UILayer* layer = getLayer(i)) layer->refresh();
}

void UIPage::onNotify(int, int) {}
int UIPage::getType() const {
    return UITypePage;
}
bool UIPage::isType(int type) const {
    return type == UITypePage;
}
void UIPage::onActivated() {}
void UIPage::onDeactivated() {}

// Stack.

UIPageStack::UIPageStack(UIManager& manager, int user) : manager_(manager), user_(user) {
    pages_.reserve(16);
    pendingPushes_.reserve(25);
}

UIPageStack::~UIPageStack() = default;

int UIPageStack::render3D() {
    // From the bottom of the stack up: a page draws over the pages under it.
    if (renderOn)
        for (UIPage* page : pages_)
            page->render();
    return GameObject::render3D();
}

void UIPageStack::requestPush(UIPage* page) {
    if (page) pendingPushes_.push_back(page);
}

void UIPageStack::requestPop(int force, const char* name) {
    if (name) {
        markedPage_ = findEffective(name);
        return;
    }
    if (force || pendingPushes_.empty())
        ++pendingPops_;
    else
        pendingPushes_.pop_back();
}

void UIPageStack::requestPopAll(int keepPending) {
    pendingPops_ = count();
    if (!keepPending) pendingPushes_.clear();
}

UIPage* UIPageStack::pageAt(int fromTop) const {
    return fromTop >= 0 && fromTop < count() ? pages_[pages_.size() - 1 - std::size_t(fromTop)] : nullptr;
}

UIPage* UIPageStack::findEffective(std::string_view name) const {
    for (int i = std::min(pendingPops_, count()); i < count(); ++i)
        if (sameUIName(pageAt(i)->name(), name)) return pageAt(i);
    for (UIPage* page : pendingPushes_)
        if (sameUIName(page->name(), name)) return page;
    return nullptr;
}

bool UIPageStack::isOnEffective(const UIPage* page) const {
    if (!page) return false;
    for (int i = std::min(pendingPops_, count()); i < count(); ++i)
        if (pageAt(i) == page) return true;
    return std::find(pendingPushes_.begin(), pendingPushes_.end(), page) != pendingPushes_.end();
}

int UIPageStack::depth(int effective) const {
    if (!effective) return count();
    return std::max(count() - pendingPops_, 0) + pendingPushes();
}

UIPage* UIPageStack::applyPending() {
    UIPage* topped = nullptr;
    const bool overlay = manager_.overlayStack() == user_ && user_ != 0;
    auto reTop = [&]() {
        UIPage* page = nullptr;
        if (overlay) {
            UIPageStack* first = manager_.getPageStack(0);
            page = first ? first->top() : nullptr;
        } else {
            page = top();
        }
        if (page) {
            page->setTopState(1);
            topped = page;
        }
    };

    if (pendingPops_ > 0) {
        for (int n = 0; n < pendingPops_ && !pages_.empty(); ++n) {
            UIPage* page = pages_.back();
            pages_.pop_back();
            page->deactivate();
        }
        if (pendingPushes_.empty()) reTop();
        pendingPops_ = 0;
    }

    if (markedPage_ && isOnEffective(markedPage_)) {
        const std::string name = markedPage_->name();
        const bool wasTop = top() && sameUIName(top()->name(), name);
        for (std::size_t i = pages_.size(); i-- > 0;)
            if (sameUIName(pages_[i]->name(), name)) {
                UIPage* page = pages_[i];
                pages_.erase(pages_.begin() + std::ptrdiff_t(i));
                page->deactivate();
            }
        if (wasTop) {
            if (pendingPushes_.empty() && top()) {
                top()->setTopState(1);
                topped = top();
            }
            pendingPops_ = 0;
        }
    }
    markedPage_ = nullptr;

    for (UIPage* page : pendingPushes_) {
        if (UIPage* current = top()) current->setTopState(0);
        if (overlay)
            if (UIPageStack* first = manager_.getPageStack(0))
                if (UIPage* under = first->top()) under->setTopState(0);
        pages_.push_back(page);
        page->activate();
        topped = page;
    }
    pendingPushes_.clear();
    return topped;
}

void UIPageStack::updatePages(float dt) {
    if (!updateOn) return;
    for (auto it = pages_.rbegin(); it != pages_.rend(); ++it)
        (*it)->update(dt);
}

void UIPageStack::clear() {
    while (!pages_.empty()) {
        UIPage* page = pages_.back();
        pages_.pop_back();
        page->deactivate();
    }
    pendingPops_ = 0;
    pendingPushes_.clear();
    markedPage_ = nullptr;
}

} // namespace engine
