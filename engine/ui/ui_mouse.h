// The mouse on menus built for game pads: the window's mouse messages are hit-tested
// against the navigation bar, fixed click areas of some pages, the on-screen keyboard and the
// items of the page's menu list, and hovering and clicking become the pad presses that the
// normal input path then carries. The game layer's pages and widgets are reached through
// the narrow interfaces below.
#pragma once

#include <cstdint>

namespace platform {
struct Message;
}

namespace engine {

class UIComponent;
class UIContainer;
class UIManager;
class UIPage;

// The navigation bar of the game layer: its buttons, each with an action kind.
class UIMouseNavigation {
public:
    virtual ~UIMouseNavigation() = default;
    virtual int buttonCount() const = 0;
    virtual int actionKind(int button) const = 0;
    virtual UIComponent* button(int button) const = 0;
};

// A rectangle in the 640 x 480 interface space.
struct UIMouseRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The on-screen keyboard widget: its key grid in interface space and its selection.
class UIMouseKeyboard {
public:
    virtual ~UIMouseKeyboard() = default;
    virtual int rowCount() const = 0;
    virtual int keyCount(int row) const = 0;
    virtual UIMouseRect keyRect(int row, int key) const = 0;
    virtual void selectKey(int row, int key) = 0;
    virtual void refresh() = 0;
    // Pages that keep the keyboard beside their list test it only while it shows.
    virtual bool visible() const { return true; }
};

// What the hit test needs of the game's pages and its global record.
class UIMouseGameLayer {
public:
    virtual ~UIMouseGameLayer() = default;
    virtual UIMouseNavigation* navigation() = 0;
    // The page's kind in the game layer (18 is the on-screen keyboard page).
    virtual int pageKind(const UIPage* page) const = 0;
    virtual UIMouseKeyboard* keyboard(const UIPage* page) = 0;
    // The page's menu list and, on pages with two, the second one; null for none.
    virtual UIContainer* menuList(const UIPage* page) = 0;
    virtual UIContainer* secondaryList(const UIPage* page) = 0;
    // The time stamp of the last input, in milliseconds.
    virtual std::uint32_t lastInputTime() const = 0;
    // A click on a page's own area ("Control Mappings"' mappings, "National Standings"'
    // standings); true when the page took it.
    virtual bool pageAreaClicked(const UIPage*, float, float) { return false; }
    // A page's sub-area of a list item under the mouse (an option's arrows); true when the
    // page took the hit.
    virtual bool itemAreaHit(const UIPage*, UIComponent*, float, float, bool) { return false; }
    // Which scroll arrow of the list is under the mouse: -1 the one above, 1 the one below,
    // 0 none. Only lists with arrows have them ("Game Statistics", "store", "challenge list",
    // "juke box" and lists of type 17).
    virtual int scrollArrowAt(const UIPage*, const UIContainer*, float, float) { return 0; }
};

class UIMouse {
public:
    enum Cursor : std::int32_t { CursorUp = 0, CursorOver = 1, CursorDown = 2 };
    // Injected pad buttons.
    enum : std::int32_t { ButtonAccept = 0, ButtonBack = 3, ButtonPrevious = 8, ButtonNext = 9 };
    static constexpr std::int32_t KeyHoldOffMs = 250;
    static constexpr std::uint32_t ReenableAfterMs = 2000;
    static constexpr int DownFrames = 10;
    static constexpr int KeyboardPageKind = 18;
    // Pages of this kind keep a keyboard widget beside their list.
    static constexpr int ListKeyboardPageKind = 15;

    // The manager knows its mouse while it lives: a page given the top state clears a pending
    // right click, and "champ continue" turns the mouse back on.
    UIMouse(UIManager& manager, UIMouseGameLayer& game);
    ~UIMouse();
    UIMouse(const UIMouse&) = delete;
    UIMouse& operator=(const UIMouse&) = delete;

    // The window's share: every message counts down the key hold-off; key presses reset
    // it; moves and button releases are hit-tested. now is the message time in ms.
    int onMessage(const platform::Message& message, std::uint32_t elapsedMs, std::uint32_t now);
    // The wheel, once a frame with the notches turned since the last (up positive): over a
    // page with a menu list, up steps to the previous item and down to the next.
    int onWheel(float notches);
    // The cursor drawing's share, once a frame: the down image returns after ten frames.
    void onCursorFrame();
    // Hit-tests the mouse position on the top page of user 0; nonzero when it was over
    // something it handled.
    int handleUIMouse(const bool* clicked);

    // The injected press, taken by the next poll of the pad layer: true once per press.
    bool takeInjectedPress(std::int32_t* button);
    bool injectedPending() const { return injectedPending_; }
    std::int32_t injectedButton() const { return injectedButton_; }

    float mouseX = 0, mouseY = 0;
    std::uint8_t mouseEnabled = 1;
    std::int32_t keyHoldOff = KeyHoldOffMs;
    std::uint8_t rightClickPending = 0;
    std::int32_t cursorState = CursorUp;
    // The display size the positions are in.
    float screenWidth = 640.0f, screenHeight = 480.0f;
    // The left button, held between its press and release.
    bool leftDown = false;

private:
    void interfacePosition(float& uiX, float& uiY) const;
    // Hands the position and the button to the manager for the movies' buttons.
    void updatePointer();
    void setCursor(std::int32_t state, bool force);
    void inject(std::int32_t button);
    int testNavigation(float uiX, float uiY);
    int testClickArea(float uiX, float uiY, float x, float y1, float y2, float w, float h, std::int32_t id);
    int testKeyboard(UIMouseKeyboard* keyboard, float uiX, float uiY);
    // Before the items: a page's own area, the keyboard beside a list and the scroll arrows;
    // -1 when none of them took the mouse.
    // Step 5 of a call: the page's own rules by kind and name, then its lists.
    int handlePage(UIPage* page, float uiX, float uiY, int result);
    int testBesideList(UIPage* page, UIContainer* list, float uiX, float uiY);
    int testList(UIPage* page, UIContainer* list, float uiX, float uiY, int depth);
    void moveSelection(UIContainer* list, int index);

    UIManager& manager_;
    UIMouseGameLayer& game_;
    std::uint8_t clickFlag_ = 0;
    // Set for the rest of a call on "stunt mappings config".
    bool onStuntMappings_ = false;
    UIContainer* currentList_ = nullptr;
    UIContainer* secondaryList_ = nullptr;
    std::uint8_t injectedPending_ = 0;
    std::int32_t injectedButton_ = 0;
    int downFrames_ = 0;
};

} // namespace engine
