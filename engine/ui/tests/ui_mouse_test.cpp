// The mouse on the menus, driven by SDL events through the window's message queue, over
// a fake navigation bar, on-screen keyboard and the game layer's page lookups.
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_mouse.h"
#include "platform/input/input_devices.h"
#include "platform/input/key_codes.h"
#include "platform/os/messages.h"
#include "ui_test_support.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace engine {
namespace {

// A button or menu item with a fixed place and size.
class Box : public test::TestWidget {
public:
    Box(float x, float y, float w, float h) : w_(w), h_(h) {
        local_.m[3][0] = x;
        local_.m[3][1] = y;
        bounds = UIRect{int(x), int(y), int(x + w), int(y + h)};
    }
    float getWidth() const override { return w_; }
    float getHeight() const override { return h_; }

private:
    float w_, h_;
};

struct FakeNavigation : UIMouseNavigation {
    std::vector<Box*> buttons;
    std::vector<int> kinds;
    int buttonCount() const override { return int(buttons.size()); }
    int actionKind(int i) const override { return kinds[std::size_t(i)]; }
    UIComponent* button(int i) const override { return buttons[std::size_t(i)]; }
};

// Two rows of three 20 x 20 keys from (100, 300).
struct FakeKeyboard : UIMouseKeyboard {
    int row = -1, key = -1, refreshes = 0;
    int rowCount() const override { return 2; }
    int keyCount(int) const override { return 3; }
    UIMouseRect keyRect(int r, int k) const override {
        return {100.0f + 25.0f * k, 300.0f + 25.0f * r, 20, 20};
    }
    void selectKey(int r, int k) override {
        row = r;
        key = k;
    }
    void refresh() override { ++refreshes; }
    bool visible() const override { return shown; }
    bool shown = true;
};

struct FakeGame : UIMouseGameLayer {
    FakeNavigation nav;
    FakeKeyboard keys;
    UIContainer* list = nullptr;
    UIContainer* second = nullptr;
    std::uint32_t lastInput = 0;
    // The page's own area takes what is left of x 20, the item sub-areas x 280 to 300; the arrows
    // lie above (y < 95) and below (y > 175) the list, between x 200 and 300.
    std::vector<std::string> areaClicks;
    int itemAreaHits = 0;
    UIMouseNavigation* navigation() override { return &nav; }
    int pageKind(const UIPage* page) const override {
        return sameUIName(page->name(), "Keys") ? 18 : sameUIName(page->name(), "Chat List") ? 15 : 0;
    }
    UIMouseKeyboard* keyboard(const UIPage*) override { return &keys; }
    UIContainer* menuList(const UIPage*) override { return list; }
    UIContainer* secondaryList(const UIPage*) override { return second; }
    std::uint32_t lastInputTime() const override { return lastInput; }
    bool pageAreaClicked(const UIPage* page, float x, float) override {
        if (x >= 20) return false;
        areaClicks.push_back(page->name());
        return true;
    }
    bool itemAreaHit(const UIPage*, UIComponent*, float x, float, bool) override {
        if (x < 280 || x > 300) return false;
        ++itemAreaHits;
        return true;
    }
    int scrollArrowAt(const UIPage* page, const UIContainer*, float x, float y) override {
        if (!sameUIName(page->name(), "store") || x < 200 || x > 300) return 0;
        return y < 95 ? -1 : y > 175 ? 1 : 0;
    }
};

struct Mouse : ::testing::Test {
    test::UIFiles files;
    test::FakeUIManager ui;
    FakeGame game;
    std::unique_ptr<UIMouse> mouse;
    std::vector<std::unique_ptr<Box>> boxes;
    UIListContainer list;
    std::uint32_t now = 10000;

    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        files.add("UI\\M.pag", {{"Layers", {{"layer", "Panel, Panel"}}},
                                {"Main", {{"layer", "Panel, Panel"}}},
                                {"Keys", {{"layer", "Panel, Panel"}}},
                                {"network chat", {{"layer", "Panel, Panel"}}},
                                {"World Ranking Page", {{"layer", "Panel, Panel"}}},
                                {"stunt mappings config", {{"layer", "Panel, Panel"}}},
                                {"champ continue", {{"layer", "Panel, Panel"}}},
                                {"Juke Box", {{"layer", "Panel, Panel"}}},
                                {"Network Vehicle Filter Search", {{"layer", "Panel, Panel"}}},
                                {"Championships", {{"layer", "Panel, Panel"}}},
                                {"Control Mappings", {{"layer", "Panel, Panel"}}},
                                {"National Standings", {{"layer", "Panel, Panel"}}},
                                {"Chat List", {{"layer", "Panel, Panel"}}},
                                {"store", {{"layer", "Panel, Panel"}}}});
        files.add("UI\\Panel.lyr", {{"Root", {{"Type", "UIContainer"}}}});
        files.mount();
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_EQ(ui.loadUI("M"), 1);
        // A navigation button of kind 4 whose right edge is at 600, 40 high from y 10.
        game.nav.buttons.push_back(add(599, 20, 80, 40));
        game.nav.kinds.push_back(4);
        // A list of three items, 100 x 20, from (200, 100).
        for (int i = 0; i < 3; ++i)
            list.addChild(add(200, 100.0f + 30.0f * float(i), 100, 20));
        list.init("Menu", UIListContainer::UpDown, 1);
        list.setSelectedIndex(0);
        game.list = &list;
        mouse = std::make_unique<UIMouse>(ui, game);
    }
    void TearDown() override { SDL_Quit(); }
    Box* add(float x, float y, float w, float h) {
        boxes.push_back(std::make_unique<Box>(x, y, w, h));
        return boxes.back().get();
    }
    void show(const char* page) {
        ui.popAllPages(0, 0);
        ui.tick(0);
        ASSERT_EQ(ui.pushPage(page, 0), 1);
        ui.tick(0);
        ASSERT_NE(ui.getTopPage(0), nullptr);
    }
    // SDL events through the window's queue into the mouse, each message 300 ms apart.
    int deliver(std::uint32_t elapsed = 300) {
        platform::MessageQueue queue;
        queue.pump();
        platform::Message m;
        int result = 0;
        while (queue.next(m)) {
            now += elapsed;
            result |= mouse->onMessage(m, elapsed, now);
        }
        return result;
    }
    static void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void release(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void press(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void key() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_A;
        e.key.keysym.sym = SDLK_a;
        SDL_PushEvent(&e);
    }
};

TEST_F(Mouse, HoverMovesTheSelectionAndAClickOnTheSelectedItemAccepts) {
    show("Main");
    move(250, 165); // over item 2
    EXPECT_EQ(deliver(), 1);
    EXPECT_EQ(list.selectedIndex(), 2);
    std::int32_t button = -1;
    // The list's own navigation takes the last step: from the item before, "next".
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonNext);
    EXPECT_FALSE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(mouse->cursorState, UIMouse::CursorOver);

    release(250, 165);
    deliver();
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonAccept);

    // The first item has no item before it: "previous" from the one after.
    move(210, 105);
    deliver();
    EXPECT_EQ(list.selectedIndex(), 0);
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonPrevious);
    // Between the items and off the list: nothing.
    move(250, 125);
    EXPECT_EQ(deliver(), 0);
    EXPECT_FALSE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(mouse->cursorState, UIMouse::CursorUp);
}

TEST_F(Mouse, AMoveSoonAfterAKeyPressIsIgnored) {
    show("Main");
    key();
    move(250, 165);
    EXPECT_EQ(deliver(100), 0);
    EXPECT_EQ(list.selectedIndex(), 0);
    // Once the hold-off has run out, the same move selects.
    move(250, 165);
    move(250, 165);
    deliver(200);
    EXPECT_EQ(list.selectedIndex(), 2);
}

TEST_F(Mouse, ANavigationClickArmsItsButtonAndTheDownCursorReturns) {
    show("Main");
    move(10, 10);
    deliver();
    release(560, 30);
    deliver();
    std::int32_t button = -1;
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, 12);
    EXPECT_EQ(mouse->cursorState, UIMouse::CursorDown);
    for (int frame = 0; frame < UIMouse::DownFrames; ++frame)
        mouse->onCursorFrame();
    EXPECT_EQ(mouse->cursorState, UIMouse::CursorDown);
    mouse->onCursorFrame();
    EXPECT_EQ(mouse->cursorState, UIMouse::CursorOver);
    // The edges: the right edge and the top is outside (anchored right, raised by ten).
    struct Case {
        int x, y;
        int over;
    };
    const Case cases[] = {{520, 10, 1}, {599, 10, 1}, {600, 10, 0}, {519, 10, 0},
                          {560, 9, 0},  {560, 49, 1}, {560, 50, 0}};
    for (const Case& c : cases) {
        move(c.x, c.y);
        deliver();
        EXPECT_EQ(mouse->cursorState == UIMouse::CursorOver, c.over == 1) << c.x << "," << c.y;
    }
}

TEST_F(Mouse, PageRulesKeyboardChatRankingAndStuntMappings) {
    std::int32_t button = -1;
    // The keyboard page: a right release injects "back" once; the key under the mouse is
    // selected, and a click types it.
    show("Keys");
    release(135, 335, SDL_BUTTON_RIGHT);
    deliver();
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonBack);
    EXPECT_EQ(game.keys.row, 1);
    EXPECT_EQ(game.keys.key, 1);
    EXPECT_EQ(mouse->rightClickPending, 0);
    release(155, 305);
    deliver();
    EXPECT_EQ(game.keys.key, 2);
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonAccept);

    // Click areas: the left edge is not inside, the second strip gives the next id.
    show("World Ranking Page");
    struct Case {
        int x, y;
        std::int32_t id; // -1: no hit
    };
    const Case cases[] = {{516, 140, -1}, {517, 140, 8},  {520, 156, 9},
                          {529, 140, 8},  {530, 140, -1}, {520, 150, -1}};
    for (const Case& c : cases) {
        release(c.x, c.y);
        deliver();
        const bool armed = mouse->takeInjectedPress(&button);
        EXPECT_EQ(armed, c.id >= 0) << c.x << "," << c.y;
        if (armed) {
            EXPECT_EQ(button, c.id);
        }
    }

    // Stunt mappings: moves only reach the navigation bar.
    show("stunt mappings config");
    move(250, 165);
    EXPECT_EQ(deliver(), 1);
    EXPECT_EQ(list.selectedIndex(), 0);
}

TEST_F(Mouse, ThePointerReachesTheManagerInInterfaceSpaceWithItsButton) {
    show("Main");
    EXPECT_FALSE(ui.pointer().active);
    mouse->screenWidth = 1280;
    mouse->screenHeight = 960;
    move(100, 50);
    deliver();
    EXPECT_TRUE(ui.pointer().active);
    EXPECT_FLOAT_EQ(ui.pointer().x, 50);
    EXPECT_FLOAT_EQ(ui.pointer().y, 25);
    EXPECT_FALSE(ui.pointer().down);
    // Held from the press to the release, moves included.
    press(200, 100);
    move(210, 100);
    deliver();
    EXPECT_TRUE(ui.pointer().down);
    EXPECT_FLOAT_EQ(ui.pointer().x, 105);
    release(220, 100);
    deliver();
    EXPECT_FALSE(ui.pointer().down);
    EXPECT_FLOAT_EQ(ui.pointer().x, 110);
    // A move within the key hold-off leaves the pointer where it was.
    key();
    move(400, 400);
    deliver(100);
    EXPECT_FLOAT_EQ(ui.pointer().x, 110);
    // The mouse turned off takes the pointer away from the movies.
    mouse->mouseEnabled = 0;
    game.lastInput = now;
    move(300, 300);
    deliver(300);
    EXPECT_FALSE(ui.pointer().active);
}

TEST_F(Mouse, AToppedPageClearsARightClickAndChampContinueTurnsTheMouseOn) {
    show("Main");
    mouse->rightClickPending = 1;
    mouse->mouseEnabled = 0;
    show("Keys");
    EXPECT_EQ(mouse->rightClickPending, 0);
    EXPECT_EQ(mouse->mouseEnabled, 0);
    show("CHAMP CONTINUE");
    EXPECT_EQ(mouse->mouseEnabled, 1);
    // The manager forgets a mouse that goes.
    mouse.reset();
    EXPECT_EQ(ui.mouse(), nullptr);
    show("Main");
}

TEST_F(Mouse, ListRulesOfNamedPages) {
    std::int32_t button = -1;
    const auto clickOn = [&](const char* page, int item) {
        show(page);
        list.setSelectedIndex(item);
        release(250, 105 + 30 * item);
        deliver();
        return mouse->takeInjectedPress(&button) ? button : -1;
    };
    // A click on the selected item accepts it, but these go back; on the stunt mappings
    // page it does nothing.
    EXPECT_EQ(clickOn("Main", 0), UIMouse::ButtonAccept);
    EXPECT_EQ(clickOn("Juke Box", 0), UIMouse::ButtonBack);
    EXPECT_EQ(clickOn("Juke Box", 1), UIMouse::ButtonAccept);
    EXPECT_EQ(clickOn("Network Vehicle Filter Search", 1), UIMouse::ButtonBack);
    EXPECT_EQ(clickOn("Network Vehicle Filter Search", 2), UIMouse::ButtonAccept);
    EXPECT_EQ(clickOn("stunt mappings config", 1), -1);

    // The championships' fifth entry and those after it are not the mouse's.
    UIListContainer longList;
    for (int i = 0; i < 6; ++i)
        longList.addChild(add(400, 100.0f + 30.0f * float(i), 100, 20));
    longList.init("Long", UIListContainer::UpDown, 1);
    longList.setSelectedIndex(0);
    game.list = &longList;
    show("Championships");
    move(450, 195); // item 3
    deliver();
    EXPECT_EQ(longList.selectedIndex(), 3);
    EXPECT_TRUE(mouse->takeInjectedPress(&button));
    for (int y : {225, 255}) { // items 4 and 5
        move(450, y);
        EXPECT_EQ(deliver(), 0);
        EXPECT_EQ(longList.selectedIndex(), 3);
        EXPECT_FALSE(mouse->takeInjectedPress(&button));
    }
    game.list = &list;

    // A page's own area takes clicks before its list; on "Control Mappings" that ends the
    // call as no hit, on "National Standings" as one.
    show("Control Mappings");
    release(10, 105);
    EXPECT_EQ(deliver(), 0);
    show("National Standings");
    release(10, 105);
    EXPECT_EQ(deliver(), 1);
    move(10, 105);
    EXPECT_EQ(deliver(), 0);
    EXPECT_EQ(game.areaClicks, (std::vector<std::string>{"Control Mappings", "National Standings"}));
    EXPECT_FALSE(mouse->takeInjectedPress(&button));

    // An item's sub-area takes the hit before the selection moves.
    show("Main");
    list.setSelectedIndex(0);
    move(290, 165);
    EXPECT_EQ(deliver(), 1);
    EXPECT_EQ(game.itemAreaHits, 1);
    EXPECT_EQ(list.selectedIndex(), 0);

    // The scroll arrows step the list on a click; hovering them only shows them.
    show("store");
    move(250, 90);
    EXPECT_EQ(deliver(), 1);
    EXPECT_FALSE(mouse->takeInjectedPress(&button));
    release(250, 90);
    deliver();
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonPrevious);
    release(250, 180);
    deliver();
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonNext);
}

TEST_F(Mouse, AKeyboardBesideAListAndPagesOfTwoLists) {
    std::int32_t button = -1;
    // A page of kind 15: its keyboard, while it shows, comes before the list, and a right
    // click goes back.
    show("Chat List");
    move(135, 335);
    EXPECT_EQ(deliver(), 0);
    EXPECT_EQ(game.keys.row, 1);
    EXPECT_EQ(game.keys.key, 1);
    release(135, 335, SDL_BUTTON_RIGHT);
    deliver();
    ASSERT_TRUE(mouse->takeInjectedPress(&button));
    EXPECT_EQ(button, UIMouse::ButtonBack);
    EXPECT_EQ(mouse->rightClickPending, 0);
    game.keys.shown = false;
    game.keys.row = game.keys.key = -1;
    move(135, 335);
    deliver();
    EXPECT_EQ(game.keys.row, -1);
    move(250, 165);
    deliver();
    EXPECT_EQ(list.selectedIndex(), 2);

    // Two lists: an item of one takes the selection from the other.
    UIListContainer other;
    for (int i = 0; i < 2; ++i)
        other.addChild(add(400, 100.0f + 30.0f * float(i), 100, 20));
    other.init("Other", UIListContainer::UpDown, 1);
    other.setSelectedIndex(1);
    game.second = &other;
    show("Main");
    move(450, 105);
    EXPECT_EQ(deliver(), 1);
    EXPECT_EQ(other.selectedIndex(), 0);
    EXPECT_EQ(list.findSelectedChild(), nullptr);
    move(250, 135);
    deliver();
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_EQ(other.findSelectedChild(), nullptr);
    game.second = nullptr;
}

TEST_F(Mouse, TheMouseComesBackTwoSecondsAfterTheLastInput) {
    show("Main");
    mouse->mouseEnabled = 0;
    game.lastInput = now;
    move(250, 165);
    deliver(1000);
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(mouse->mouseEnabled, 0);
    move(250, 165);
    deliver(1001);
    EXPECT_EQ(mouse->mouseEnabled, 1);
    EXPECT_EQ(list.selectedIndex(), 2);
    // A screen of another size is scaled to the interface's 640 x 480; a size that is
    // not a number counts as 640 x 480.
    mouse->screenWidth = 1280;
    mouse->screenHeight = 960;
    move(500, 210);
    deliver();
    EXPECT_EQ(list.selectedIndex(), 0);
    mouse->screenWidth = std::numeric_limits<float>::quiet_NaN();
    mouse->screenHeight = 0;
    move(250, 135);
    deliver();
    EXPECT_EQ(list.selectedIndex(), 1);
    // With no page on the stack, nothing.
    ui.popAllPages(0, 0);
    ui.tick(0);
    move(250, 165);
    EXPECT_EQ(deliver(), 0);
}

TEST_F(Mouse, TheWheelStepsThroughTheMenuList) {
    auto devices = platform::InputDevices::create();
    ASSERT_NE(devices, nullptr);
    show("Main");
    struct Case {
        float notches;
        int armed;
        std::int32_t button;
    };
    const Case cases[] = {{1.0f, 1, UIMouse::ButtonPrevious}, {-2.0f, 1, UIMouse::ButtonNext}, {0.0f, 0, -1}};
    for (const Case& c : cases) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = int(c.notches);
        e.wheel.preciseY = c.notches;
        SDL_PushEvent(&e);
        devices->update();
        EXPECT_EQ(mouse->onWheel(devices->mouseInput(platform::MouseWheel)), c.armed) << c.notches;
        std::int32_t button = -1;
        EXPECT_EQ(mouse->takeInjectedPress(&button), c.armed == 1) << c.notches;
        if (c.armed) {
            EXPECT_EQ(button, c.button);
        }
    }
    // Not a number, switched off, or a page without a list: nothing.
    EXPECT_EQ(mouse->onWheel(std::numeric_limits<float>::quiet_NaN()), 0);
    mouse->mouseEnabled = 0;
    EXPECT_EQ(mouse->onWheel(1.0f), 0);
    mouse->mouseEnabled = 1;
    game.list = nullptr;
    EXPECT_EQ(mouse->onWheel(1.0f), 0);
    devices.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace
} // namespace engine
