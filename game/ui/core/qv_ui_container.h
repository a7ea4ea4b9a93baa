// A container whose enabled, visible, focused, selected and selectable states reach every
// child as well as itself.
#pragma once

#include "engine/ui/ui_component.h"

namespace game {

class QvUIContainer : public engine::UIContainer {
public:
    void setEnabled(int on) override {
        UIContainer::setEnabled(on);
        setEnabledAll(on);
    }
    void setVisible(int on) override {
        UIContainer::setVisible(on);
        setVisibleAll(on, 1);
    }
    void setFocused(int on) override {
        UIContainer::setFocused(on);
        setFocusedAll(on);
    }
    void setSelected(int on) override {
        UIContainer::setSelected(on);
        setSelectedAll(on);
    }
    void setSelectable(int on) override {
        UIContainer::setSelectable(on);
        setSelectableAll(on);
    }
};

} // namespace game
