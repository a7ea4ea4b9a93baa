#include "engine/ui/ui_mouse.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "platform/os/messages.h"

#include <cmath>

namespace engine {

namespace {

bool pageIs(const UIPage* page, const char* name) {
    return page && sameUIName(page->name(), name);
}

// Navigation action kinds to pad buttons; -1 keeps the previous id.
std::int32_t navigationButton(int kind) {
    static constexpr std::int32_t Buttons[] = {0, 1, 2, 3, 12, 6, 7};
    return kind >= 0 && kind < 7 ? Buttons[kind] : -1;
}

} // namespace

UIMouse::UIMouse(UIManager& manager, UIMouseGameLayer& game) : manager_(manager), game_(game) {
    manager_.setMouse(this);
}

UIMouse::~UIMouse() {
    if (manager_.mouse() == this) manager_.setMouse(nullptr);
}

int UIMouse::onMessage(const platform::Message& message, std::uint32_t elapsedMs, std::uint32_t now) {
    keyHoldOff -= std::int32_t(std::min<std::uint32_t>(elapsedMs, 1u << 30));
    if (keyHoldOff < -(1 << 30)) keyHoldOff = -1;
    // Unsigned difference: a time stamp from before a wrap still counts as long ago.
    if (!mouseEnabled && now - game_.lastInputTime() > ReenableAfterMs) mouseEnabled = 1;
    // A mouse turned off leaves the movies' buttons alone.
    if (!mouseEnabled) manager_.clearPointer();
    const bool clicked = true, moved = false;
    switch (message.message) {
    case platform::WM_KEYDOWN:
        keyHoldOff = KeyHoldOffMs;
        return 0;
    case platform::WM_MOUSEMOVE:
        mouseX = float(platform::lParamLow(message.lParam));
        mouseY = float(platform::lParamHigh(message.lParam));
        if (!mouseEnabled || keyHoldOff >= 0) return 0;
        updatePointer();
        return handleUIMouse(&moved);
    case platform::WM_LBUTTONDOWN:
        mouseX = float(platform::lParamLow(message.lParam));
        mouseY = float(platform::lParamHigh(message.lParam));
        if (!mouseEnabled) return 0;
        leftDown = true;
        updatePointer();
        return 0;
    case platform::WM_LBUTTONUP: {
        mouseX = float(platform::lParamLow(message.lParam));
        mouseY = float(platform::lParamHigh(message.lParam));
        leftDown = false;
        if (!mouseEnabled) return 0;
        updatePointer();
        const int r = handleUIMouse(&clicked);
        setCursor(CursorDown, false);
        return r;
    }
    case platform::WM_RBUTTONUP: {
        mouseX = float(platform::lParamLow(message.lParam));
        mouseY = float(platform::lParamHigh(message.lParam));
        if (!mouseEnabled) return 0;
        rightClickPending = 1;
        const int r = handleUIMouse(&moved);
        rightClickPending = 0;
        return r;
    }
    default:
        return 0;
    }
}

int UIMouse::onWheel(float notches) {
    if (!mouseEnabled || !std::isfinite(notches) || notches == 0.0f) return 0;
    UIPage* page = manager_.getTopPage(0);
    if (!page || !page->enabled || !page->visible || !game_.menuList(page)) return 0;
    inject(notches > 0.0f ? ButtonPrevious : ButtonNext);
    return 1;
}

void UIMouse::onCursorFrame() {
    if (cursorState != CursorDown) {
        downFrames_ = 0;
        return;
    }
    if (++downFrames_ > DownFrames) {
        downFrames_ = 0;
        const bool moved = false;
        handleUIMouse(&moved);
    }
}

void UIMouse::interfacePosition(float& uiX, float& uiY) const {
    const float sw = screenWidth > 0 && std::isfinite(screenWidth) ? screenWidth : 640.0f;
    const float sh = screenHeight > 0 && std::isfinite(screenHeight) ? screenHeight : 480.0f;
    uiX = mouseX * 640.0f / sw;
    uiY = mouseY * 480.0f / sh;
}

void UIMouse::updatePointer() {
    float x = 0, y = 0;
    interfacePosition(x, y);
    manager_.setPointer(x, y, leftDown);
}

void UIMouse::setCursor(std::int32_t state, bool force) {
    if (!force && cursorState != CursorUp) return;
    cursorState = state;
}

void UIMouse::inject(std::int32_t button) {
    injectedButton_ = button;
    injectedPending_ = 1;
}

bool UIMouse::takeInjectedPress(std::int32_t* button) {
    if (!injectedPending_) return false;
    injectedPending_ = 0;
    if (button) *button = injectedButton_;
    return true;
}

int UIMouse::testNavigation(float uiX, float uiY) {
    UIMouseNavigation* nav = game_.navigation();
    if (!nav) return 0;
    int hit = 0;
    for (int i = 0; i < nav->buttonCount(); ++i) {
        UIComponent* b = nav->button(i);
        if (!b) continue;
        float x = 0, y = 0;
        b->getPosition(&x, &y);
        const float w = b->getWidth(), h = b->getHeight();
        // Buttons are anchored at their right edge.
        const float bx = x + 1.0f, by = y - 10.0f;
        if (!(bx - w <= uiX && uiX < bx && by <= uiY && uiY < by + h)) continue;
        hit = 1;
        if (clickFlag_) {
            const std::int32_t id = navigationButton(nav->actionKind(i));
            if (id >= 0) injectedButton_ = id;
            injectedPending_ = 1;
            setCursor(CursorDown, true);
        } else {
            setCursor(CursorOver, true);
        }
    }
    return hit;
}

int UIMouse::testClickArea(float uiX, float uiY, float x, float y1, float y2, float w, float h,
                           std::int32_t id) {
    if (!(x < uiX && uiX < x + w)) return 0;
    if (y1 < uiY && uiY < y1 + h)
        injectedButton_ = id;
    else if (y2 < uiY && uiY < y2 + h)
        injectedButton_ = id + 1;
    else
        return 0;
    if (clickFlag_) {
        injectedPending_ = 1;
        setCursor(CursorDown, true);
    } else {
        setCursor(CursorOver, true);
    }
    return 1;
}

int UIMouse::testKeyboard(UIMouseKeyboard* keyboard, float uiX, float uiY) {
    if (!keyboard) return 0;
    for (int r = 0; r < keyboard->rowCount(); ++r)
        for (int k = 0; k < keyboard->keyCount(r); ++k) {
            const UIMouseRect rect = keyboard->keyRect(r, k);
            if (uiX < rect.x || uiX >= rect.x + rect.w || uiY < rect.y || uiY >= rect.y + rect.h) continue;
            keyboard->selectKey(r, k);
            keyboard->refresh();
            if (clickFlag_) inject(ButtonAccept);
            return 1;
        }
    return 0;
}

void UIMouse::moveSelection(UIContainer* list, int index) {
    UIComponent* item = list->getChild(index);
    if (!item) return;
    // On a page of two lists the other one gives up its selection first.
    if (UIContainer* other = list == currentList_     ? secondaryList_
                             : list == secondaryList_ ? currentList_
                                                      : nullptr)
        for (int k = 0; k < other->childCount(); ++k)
            other->getChild(k)->setSelected(0);
    auto* menu = dynamic_cast<UIListContainer*>(list);
    // Selects one child of the list alone.
    auto selectOnly = [list, menu](int i) {
        if (menu) {
            menu->setSelectedIndex(i);
            return;
        }
        for (int k = 0; k < list->childCount(); ++k)
            if (k != i) list->getChild(k)->setSelected(0);
        list->getChild(i)->setSelected(1);
    };
    // The list's own navigation walks the last step, with its sounds.
    if (list->getChild(index - 1)) {
        selectOnly(index - 1);
        inject(ButtonNext);
    } else if (list->getChild(index + 1)) {
        selectOnly(index + 1);
        inject(ButtonPrevious);
    }
    selectOnly(index);
}

int UIMouse::testBesideList(UIPage* page, UIContainer* list, float uiX, float uiY) {
    if (clickFlag_ && pageIs(page, "Control Mappings") && game_.pageAreaClicked(page, uiX, uiY)) return 0;
    if (game_.pageKind(page) == ListKeyboardPageKind) {
        UIMouseKeyboard* keyboard = game_.keyboard(page);
        if (keyboard && keyboard->visible()) {
            if (rightClickPending) {
                inject(ButtonBack);
                rightClickPending = 0;
                return 0;
            }
            if (testKeyboard(keyboard, uiX, uiY)) return 0;
        }
    }
    // The arrows step the list the way the pad's presses do.
    const int arrow = game_.scrollArrowAt(page, list, uiX, uiY);
    if (arrow != 0) {
        if (clickFlag_) inject(arrow < 0 ? ButtonPrevious : ButtonNext);
        return 1;
    }
    return -1;
}

int UIMouse::testList(UIPage* page, UIContainer* list, float uiX, float uiY, int depth) {
    if (!list || depth > UIContainer::MaxDepth) return 0;
    for (int i = 0; i < list->childCount(); ++i) {
        UIComponent* item = list->getChild(i);
        if (!item->enabled) continue;
        // The fifth entry of the championships list is not the mouse's.
        if (i == 4 && pageIs(page, "Championships")) return 0;
        if (auto* box = dynamic_cast<UIContainer*>(item); box && !dynamic_cast<UIListContainer*>(list)) {
            if (testList(page, box, uiX, uiY, depth + 1)) return 1;
            continue;
        }
        if (!item->selectable || !item->focusable || !item->isVisibleInTree()) continue;
        UIRect r;
        item->getBounds(&r);
        float ox = 0, oy = 0, px = 0, py = 0;
        item->getScreenPosition(&ox, &oy);
        item->getPosition(&px, &py);
        // Bounds are in the item's parent space; the screen position adds the parents'.
        const float left = float(r.left) + ox - px, top = float(r.top) + oy - py;
        const float right = float(r.right) + ox - px, bottom = float(r.bottom) + oy - py;
        if (uiX < left || uiX > right || uiY < top || uiY > bottom) continue;
        if (game_.itemAreaHit(page, item, uiX, uiY, clickFlag_ != 0)) return 1;
        UIComponent* current = list->findSelectedChild();
        if (!current && secondaryList_ && list != secondaryList_)
            current = secondaryList_->findSelectedChild();
        if (current != item) {
            moveSelection(list, i);
            return 1;
        }
        if (clickFlag_ && !onStuntMappings_) {
            // These items go back rather than accept.
            const bool back = (i == 0 && pageIs(page, "Juke Box")) ||
                              (i == 1 && pageIs(page, "Network Vehicle Filter Search"));
            inject(back ? ButtonBack : ButtonAccept);
        }
        return 1;
    }
    return 0;
}

int UIMouse::handleUIMouse(const bool* clicked) {
    clickFlag_ = clicked && *clicked ? 1 : 0;
    UIPage* page = manager_.getTopPage(0);
    if (!page) return 0;
    float uiX = 0, uiY = 0;
    interfacePosition(uiX, uiY);
    setCursor(CursorUp, true);
    int result = testNavigation(uiX, uiY);
    onStuntMappings_ = pageIs(page, "stunt mappings config");
    if (onStuntMappings_ && !clickFlag_) {
        onStuntMappings_ = false;
        return 1;
    }
    result = handlePage(page, uiX, uiY, result);
    onStuntMappings_ = false;
    currentList_ = secondaryList_ = nullptr;
    return result;
}

int UIMouse::handlePage(UIPage* page, float uiX, float uiY, int result) {
    if (!page->enabled || !page->visible) return result;

    if (game_.pageKind(page) == KeyboardPageKind) {
        if (rightClickPending) {
            inject(ButtonBack);
            rightClickPending = 0;
        }
        return testKeyboard(game_.keyboard(page), uiX, uiY) ? 1 : result;
    }
    if (pageIs(page, "network chat")) {
        if (testClickArea(uiX, uiY, 550, 201, 328, 16, 16, 6)) return 1;
        if (rightClickPending) {
            inject(ButtonBack);
            rightClickPending = 0;
        }
        return testKeyboard(game_.keyboard(page), uiX, uiY) ? 1 : result;
    }
    if (pageIs(page, "World Ranking Page"))
        return testClickArea(uiX, uiY, 516, 136, 152, 14, 10, 8) ? 1 : result;
    if (pageIs(page, "Combo Ranking Page") || pageIs(page, "Stunt Ranking Page"))
        return testClickArea(uiX, uiY, 586, 136, 152, 14, 10, 8) ? 1 : result;
    if ((pageIs(page, "Best Lap Ranking Page") || pageIs(page, "Race Time Ranking Page")) &&
        testClickArea(uiX, uiY, 575, 143, 159, 14, 10, 8))
        return 1;
    if (pageIs(page, "National Standings"))
        return clickFlag_ && game_.pageAreaClicked(page, uiX, uiY) ? 1 : result;

    currentList_ = game_.menuList(page);
    if (!currentList_) return result;
    secondaryList_ = game_.secondaryList(page);
    int hit = testBesideList(page, currentList_, uiX, uiY);
    if (hit < 0) {
        hit = testList(page, currentList_, uiX, uiY, 0);
        if (!hit && secondaryList_) hit = testList(page, secondaryList_, uiX, uiY, 0);
    }
    setCursor(hit == 1 ? CursorOver : CursorUp, false);
    return hit ? 1 : result;
}

} // namespace engine
