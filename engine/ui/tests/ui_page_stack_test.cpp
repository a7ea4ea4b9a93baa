#include "engine/ui/ui_page.h"
#include "engine/ui/ui_user.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A manager with the pages A, B, C and the named text pages, each without layers.
struct Stacks : ::testing::Test {
    test::FakeUIManager ui;
    ParamFile cfg;

    void SetUp() override {
        ui.init(1);
        std::string text;
        std::vector<UIFileSection> sections;
        for (const char* name :
             {"A", "B", "C", "network session name", "Customize Rider", "name or password keyboard"})
            sections.push_back({name, {}});
        sections[1].add("TopEvents", "0");
        sections[2].add("NotTopVisible", "N").add("NotTopEvents", "Y");
        ASSERT_TRUE(writeUIFile(sections, text));
        ASSERT_EQ(cfg.loadText(text), 1);
        ui.loadPages(cfg);
        ASSERT_EQ(ui.getPageCount(), 6);
    }
    std::vector<std::string> tick() {
        ui.log.clear();
        ui.tick(0.016f);
        return ui.log;
    }
    std::string top(int user = 0) {
        UIPage* page = ui.getTopPage(user);
        return page ? page->name() : "";
    }
    using Log = std::vector<std::string>;
};

TEST_F(Stacks, RequestsWaitForTheNextTickThenApplyPopsRemovalPushes) {
    ui.pushPage("A", 0);
    EXPECT_EQ(top(), "");
    EXPECT_TRUE(ui.isPageOnStack("a", 0));
    EXPECT_EQ(tick(), (Log{"A activate"}));
    // One frame: push B, pop (withdraws B), push C, pop forced (pops A), mark nothing.
    ui.pushPage("B", 0);
    ui.popPage(0, 0, nullptr);
    ui.pushPage("C", 0);
    ui.popPage(0, 1, nullptr);
    EXPECT_EQ(ui.getPageStack(0)->depth(1), 1);
    EXPECT_EQ(tick(), (Log{"A deactivate", "C activate"}));
    EXPECT_EQ(top(), "C");
    EXPECT_EQ(ui.getPageStack(0)->count(), 1);
}

TEST_F(Stacks, TwoPushesInOneFrameLeaveTheFirstNotOnTop) {
    ui.pushPage("A", 0);
    ui.pushPage("B", 0);
    EXPECT_EQ(tick(), (Log{"A activate", "A top 0", "B activate"}));
    EXPECT_EQ(top(), "B");
    UIPage* a = ui.findPage("A");
    EXPECT_EQ(a->topState, 0);
    EXPECT_EQ(a->enabled, 1);
    // Popping B gives A the top again; a second and third pop run the stack empty.
    ui.popPage(0, 0, nullptr);
    EXPECT_EQ(tick(), (Log{"B deactivate", "A top 1"}));
    ui.popPage(0, 0, nullptr);
    ui.popPage(0, 0, nullptr);
    EXPECT_EQ(tick(), (Log{"A deactivate"}));
    EXPECT_EQ(top(), "");
    ui.popPage(0, 0, nullptr);
    EXPECT_EQ(tick(), Log{});
}

TEST_F(Stacks, PopAllDropsPendingPushesUnlessKept) {
    ui.pushPage("A", 0);
    ui.pushPage("B", 0);
    tick();
    ui.pushPage("C", 0);
    ui.pushPage("A", 0);
    ui.popAllPages(0, 0);
    EXPECT_EQ(tick(), (Log{"B deactivate", "A deactivate"}));
    EXPECT_EQ(top(), "");
    ui.pushPage("A", 0);
    tick();
    ui.pushPage("B", 0);
    ui.popAllPages(0, 1);
    EXPECT_EQ(tick(), (Log{"A deactivate", "B activate"}));
    EXPECT_EQ(top(), "B");
}

TEST_F(Stacks, RemovalByNameTakesThePageOutAndRetopsWhenItWasOnTop) {
    ui.pushPage("A", 0);
    ui.pushPage("B", 0);
    ui.pushPage("C", 0);
    tick();
    ui.popPage(0, 0, "b");
    EXPECT_EQ(tick(), (Log{"B deactivate"}));
    EXPECT_EQ(top(), "C");
    ui.popPage(0, 0, "C");
    EXPECT_EQ(tick(), (Log{"C deactivate", "A top 1"}));
    // A name not on the stack clears an earlier mark and removes nothing.
    ui.popPage(0, 0, "A");
    ui.popPage(0, 0, "B");
    EXPECT_EQ(tick(), Log{});
    EXPECT_EQ(top(), "A");
    EXPECT_FALSE(ui.isPageOnStack("nothing", 0));
    EXPECT_EQ(ui.pushPage("nothing", 0), 0);
    EXPECT_EQ(ui.pushPage("A", 7), 0);
    EXPECT_EQ(tick(), Log{});
}

TEST_F(Stacks, TopAndNotTopFlagsDecideStateAndEvents) {
    ui.pushPage("B", 0); // TopEvents 0
    tick();
    UIPage* b = ui.findPage("B");
    EXPECT_EQ(b->eventsOn, 0);
    EXPECT_EQ(b->visible, 1);
    ui.pushPage("C", 0);
    tick();
    UIPage* c = ui.findPage("C");
    EXPECT_EQ(c->eventsOn, 1);
    c->setTopState(0); // NotTopVisible N, NotTopEvents Y
    EXPECT_EQ(c->visible, 0);
    EXPECT_EQ(c->enabled, 1);
    EXPECT_EQ(c->eventsOn, 1);
    c->setTopState(2);
    EXPECT_EQ(c->visible, 0);
    EXPECT_EQ(c->enabled, 0);
    EXPECT_EQ(c->eventsOn, 0);
}

TEST_F(Stacks, TheOverlayStackHandsTheTopToStackZero) {
    const int overlay = ui.addPageStack();
    ui.setOverlayStack(overlay);
    ui.pushPage("A", 0);
    tick();
    ui.pushPage("B", overlay);
    EXPECT_EQ(tick(), (Log{"A top 0", "B activate"}));
    ui.pushPage("C", overlay);
    tick();
    ui.popPage(overlay, 0, nullptr);
    // Stack 0's top hears, not the overlay's own new top.
    EXPECT_EQ(tick(), (Log{"C deactivate", "A top 1"}));
    ui.removePageStack(-1);
    EXPECT_EQ(ui.getPageStackCount(), 1);
    EXPECT_EQ(ui.getPageStack(1), nullptr);
}

TEST_F(Stacks, OnlyTheTopOfEachStackUpdatesWhenSwitchedOn) {
    ui.pushPage("A", 0);
    ui.pushPage("C", 0);
    tick();
    auto* a = static_cast<test::RecordingPage*>(ui.findPage("A"));
    auto* c = static_cast<test::RecordingPage*>(ui.findPage("C"));
    const int before = a->updates;
    tick();
    EXPECT_EQ(a->updates, before + 1); // every page of the stack updates; enabled decides the rest
    EXPECT_EQ(c->updates, before + 1);
    ui.setStackUpdate(0, 0);
    tick();
    EXPECT_EQ(c->updates, before + 1);
    ui.stacksUpdateOn = 0;
    ui.setStackUpdate(1, 0);
    tick();
    EXPECT_EQ(c->updates, before + 1);
}

TEST_F(Stacks, TextEntryFollowsThePageGivenTheTop) {
    struct Case {
        const char* page;
        int connectionMode;
        bool fullSet;
        const char* accepted;
        const char* refused;
    };
    const Case cases[] = {
        {"Customize Rider", 0, false, "aZ9 ", "!.-"},
        {"network session name", 2, false, "1.:", "a- "},
        {"network session name", 0, false, "1", ".:a"},
        {"name or password keyboard", 0, false, "a~ .", "!\\"},
        {"name or password keyboard", 0, true, "!\\", "\x7f"},
        {"A", 0, false, "", "a1 "},
    };
    for (const Case& c : cases) {
        ui.connectionMode = c.connectionMode;
        ui.fullCharacterSetRequest = c.fullSet;
        ui.popAllPages(0, 0);
        ui.pushPage(c.page, 0);
        tick();
        for (const char* p = c.accepted; *p; ++p)
            EXPECT_TRUE(ui.acceptsTypedCharacter(*p)) << c.page << " " << *p;
        for (const char* p = c.refused; *p; ++p)
            EXPECT_FALSE(ui.acceptsTypedCharacter(*p)) << c.page << " " << *p;
        EXPECT_FALSE(ui.fullCharacterSetRequest);
    }
}

// The manager hands the tree's key records to its users while keys are on, and knows which
// controllers its active users listen to.
TEST(UIManagerInput, KeysReachTheUsersOnlyWhileSwitchedOn) {
    struct Input : UIInputSource {
        int buttonForAction(int action, int) const override { return action == UICodeAccept ? 5 : -1; }
        bool hasDevice(int) const override { return true; }
        bool isConnected(int) const override { return true; }
        bool isButtonHeld(int, int) const override { return false; }
    } input;
    struct Count : UIInputEventListener {
        int presses = 0, releases = 0;
        void onInputPressed(UIInputEvent*) override { ++presses; }
        void onInputReleased(UIInputEvent*) override { ++releases; }
    } heard;
    test::FakeUIManager ui;
    ui.init(2);
    ui.setInputSource(&input);
    UIUser* user = ui.getUser(1);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(ui.getUser(2), nullptr);
    EXPECT_EQ(user->active, 0);
    user->active = 1;
    user->addInputListener(&heard);
    user->addControllerMask(0x4);
    EXPECT_TRUE(ui.isInputFromUser(2));
    EXPECT_FALSE(ui.isInputFromUser(0));
    EXPECT_FALSE(ui.isInputFromUser(-1));
    EXPECT_FALSE(ui.isInputFromUser(40));
    InputEvent key;
    key.code = 5;
    key.kind = InputKindController;
    key.pad = 2;
    ui.keyDown(key, nullptr);
    ui.keyUp(key, nullptr);
    EXPECT_EQ(heard.presses, 1);
    EXPECT_EQ(heard.releases, 1);
    ui.keysOn = 0;
    ui.keyDown(key, nullptr);
    EXPECT_EQ(heard.presses, 1);
    user->active = 0;
    EXPECT_FALSE(ui.isInputFromUser(2));
}

} // namespace
} // namespace engine
