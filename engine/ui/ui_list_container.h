// The container behind menus: its children are the items, one of them selected, and the
// direction inputs move the selection along one axis past items that are disabled or not
// selectable, wrapping at the ends when allowed.
#pragma once

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_icon_component.h"

namespace engine {

class UIListContainer : public UIContainer {
public:
    enum : std::int32_t { LeftRight = 0, UpDown = 1 };
    enum : std::int32_t { InputLeft = 52, InputRight = 53, InputUp = 54, InputDown = 55 };

    UIListContainer();
    ~UIListContainer() override;

    void onInputPressed(UIInputEvent* event) override;
    int getType() const override { return UITypeList; }
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    // The list's own operations, in their order.
    virtual void init(const char* name, int navigationType, int allowWrap);
    virtual void selectComponent(UIComponent* child);
    virtual void setSelectedIndex(int index);
    virtual void selectByName(const char* name);

    // Null for an empty list.
    UIComponent* getSelectedComponent() const { return getChild(selectedIndex_); }
    int isSelectedNamed(const char* name) const;
    int selectedIndex() const { return selectedIndex_; }

    std::int32_t navigationType = UpDown;
    std::int32_t allowWrap = 1;

private:
    std::int32_t selectedIndex_ = 0;
};

} // namespace engine
