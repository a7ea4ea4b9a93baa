#include "engine/ui/ui_list_container.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"

#include <algorithm>

namespace engine {

UIListContainer::UIListContainer() {
    selectable = 1;
}

UIListContainer::~UIListContainer() = default;

void UIListContainer::onInputPressed(UIInputEvent* event) {
    if (!event || (!focused && !selected)) return;
    int step = 0;
    const std::int32_t back = navigationType == LeftRight ? InputLeft : InputUp;
    const std::int32_t forward = navigationType == LeftRight ? InputRight : InputDown;
    if (event->hasInput(back, UIInputPressed) || event->hasInput(back, UIInputRepeated))
        step = -1;
    else if (event->hasInput(forward, UIInputPressed) || event->hasInput(forward, UIInputRepeated))
        step = 1;
    if (step == 0) return;
    const int count = childCount();
    if (count == 0) return;
    int index = std::clamp(selectedIndex_, 0, count - 1);
    for (int tries = 0; tries < count; ++tries) {
        index += step;
        if (index >= count) {
            if (!allowWrap) return;
            index = 0;
        } else if (index < 0) {
            if (!allowWrap) return;
            index = count - 1;
        }
        const UIComponent* child = children_[std::size_t(index)];
        if (child->enabled && child->selectable) break;
    }
    setSelectedIndex(index);
}

int UIListContainer::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    UIContainer::load(name, cfg, layer);
    cfg.selectSection(name);
    // Compared exactly: content written in another case keeps the default.
    const std::string type = readUIText(cfg, "NavigationType", "UpDown", 49);
    if (type == "LeftRight") navigationType = LeftRight;
    if (type == "UpDown") navigationType = UpDown;
    int wrap = 1;
    if (hasUIKey(cfg, "AllowWrap") && cfg.readInts("AllowWrap", &wrap, 1) == 1) allowWrap = wrap != 0;
    int first = 0;
    if (hasUIKey(cfg, "SelectedComponentIndex")) cfg.readInts("SelectedComponentIndex", &first, 1);
    setSelectedIndex(first);
    return 1;
}

void UIListContainer::init(const char* name, int type, int wrap) {
    setName(name ? name : "");
    navigationType = type;
    allowWrap = wrap;
    setSelectedIndex(selectedIndex_);
}

void UIListContainer::selectComponent(UIComponent* child) {
    const auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) setSelectedIndex(int(it - children_.begin()));
}

void UIListContainer::setSelectedIndex(int index) {
    if (index >= 0 && index < childCount()) {
        if (UIComponent* old = getChild(selectedIndex_)) old->setSelected(0);
        selectedIndex_ = index;
        children_[std::size_t(index)]->setSelected(1);
    }
    refresh();
}

void UIListContainer::selectByName(const char* name) {
    if (!name) return;
    const int index = getChildIndex(name);
    if (index >= 0) setSelectedIndex(index);
}

int UIListContainer::isSelectedNamed(const char* name) const {
    const UIComponent* c = getSelectedComponent();
    return c && name && sameUIName(c->name(), name) ? 1 : 0;
}

} // namespace engine
