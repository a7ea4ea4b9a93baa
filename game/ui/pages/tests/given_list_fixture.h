// A page whose menu list the test gives it, kept over the list its own loading finds: the
// stand-in layers of the page tests hold no list of their own.
#pragma once

#include "engine/ui/ui_list_container.h"

namespace game::test {

template <class Page> class WithGivenList : public Page {
public:
    using Page::Page;
    void setList(engine::UIListContainer* list) { given_ = this->menuList_ = list; }
    void onLoaded() override {
        Page::onLoaded();
        this->menuList_ = given_;
    }
    engine::UIListContainer* given_ = nullptr;
};

} // namespace game::test
