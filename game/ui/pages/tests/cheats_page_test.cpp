// The cheats page on the built-in content: its cheat list and texts from FrontEnd.pak, a code
// accepted only from the keyboard's DONE key, each code's effect and popup, and a damaged list.
#include "game/ui/pages/qv_pages_cheats.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_component.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class FakeKeyboard : public engine::UIComponent, public QvTextEntryKeyboard {
public:
    bool cursorOnDoneKey() const override { return onDone; }
    int keyModeCount() const override { return 2; }
    int keyMode() const override { return 0; }
    void setKeyMode(int) override {}
    const char* text() const override { return typed.c_str(); }
    void setText(const char* text) override { typed = text ? text : ""; }
    bool onDone = false;
    std::string typed;
};

class TestCheats : public QvCheats {
public:
    using QvCheats::QvCheats;
    void useKeyboard(engine::UIComponent* keyboard) { keyboard_ = keyboard; }
};

class CheatsPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[Popup]\nlayer = x\n[Cheat Codes]\nlayer = x\n");
        ASSERT_EQ(ui.loadPages(cfg), 1);
        page = dynamic_cast<QvCheats*>(ui.findPage(QvCheats::PageName));
        ASSERT_NE(page, nullptr) << "the factory builds the cheats page";
        targets.settings = &settings;
        targets.profile = &profile;
        page->targets = &targets;
        ui.pushPage("Main", 0);
        ui.pushPage(QvCheats::PageName, 0);
        ui.tick(0);
    }
    // The stack changes at the next tick.
    std::string top() {
        ui.tick(0);
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? p->name() : "";
    }
    std::string text(const char* id) { return ui.findTextTable("FRONTEND")->getText(id); }
    void answerPopup() {
        auto* popup = dynamic_cast<QvPagePopup*>(ui.findPage(QvPagePopup::PageName));
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->listeners().size(), 1u);
        popup->listeners()[0]->onPopupResult(popup, QvPagePopup::ResultMessage);
        ui.tick(0);
    }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
    QvCheats* page = nullptr;
    QvSettings settings;
    QvProfile profile;
    QvCheatTargets targets;
};

TEST_F(CheatsPage, TheBuiltInListOffersEveryEffectWithATextOfTheTable) {
    const QvCheatList& list = page->cheats();
    ASSERT_EQ(list.cheats.size(), 16u);
    for (const QvCheat& cheat : list.cheats) {
        EXPECT_LE(cheat.key.size(), std::size_t(QvCheats::MaxCodeLength)) << cheat.effect;
        page->enter(cheat.key.c_str());
        EXPECT_EQ(page->lastDescription(), text(cheat.display.c_str())) << cheat.effect;
        EXPECT_EQ(page->lastDescription().find("STR_"), std::string::npos) << "no id shown raw";
        EXPECT_EQ(page->lastTitle(), text("STR_CODE") + ": " + cheat.key);
        answerPopup();
    }
}

TEST_F(CheatsPage, AMatchAppliesItsEffectAndShowsThePopupUntilAnswered) {
    ASSERT_NE(page->enter("opengates"), nullptr) << "keys match without regard to case";
    EXPECT_EQ(settings.unlockEverything, 1);
    EXPECT_EQ(top(), QvPagePopup::PageName);
    EXPECT_EQ(page->inputEnabled, 0);
    EXPECT_EQ(text("STR_DYN_CHEAT_TITLE"), text("STR_CODE") + ": OPENGATES");
    EXPECT_EQ(text("STR_DYN_CHEAT_DESC"), text("STR_CHEAT_EVERYTHING"));
    auto* popup = dynamic_cast<QvPagePopup*>(ui.findPage(QvPagePopup::PageName));
    EXPECT_EQ(popup->buttonCount(), 1);
    EXPECT_EQ(popup->resultOf(0), QvPagePopup::ResultMessage);
    EXPECT_EQ(popup->buttonText(0), text("STR_OK"));
    answerPopup();
    EXPECT_EQ(top(), QvCheats::PageName);
    EXPECT_EQ(page->inputEnabled, 1);
    EXPECT_TRUE(popup->listeners().empty());

    // Twice the points cheat: two million, and no further than the limit.
    for (int i = 0; i < 2; ++i) {
        page->enter("BIGWALLET");
        answerPopup();
    }
    EXPECT_EQ(profile.storePoints, 2000000);
    profile.storePoints = QvProfile::MaxStorePoints - 1;
    page->enter("BigWallet");
    answerPopup();
    EXPECT_EQ(profile.storePoints, QvProfile::MaxStorePoints);
}

TEST_F(CheatsPage, UnknownAndRefusedCodesAreIncorrectAndChangeNothing) {
    for (const char* code : {"grubsly", "GRUBSLY", "", "OPENGATE", "OPENGATESX"}) {
        EXPECT_EQ(page->enter(code), nullptr) << code;
        EXPECT_EQ(page->lastTitle(), text("STR_INCORRECT_CHEAT_TITLE")) << code;
        EXPECT_EQ(page->lastDescription(), text("STR_INCORRECT_CHEAT_DESC")) << code;
        EXPECT_EQ(top(), QvPagePopup::PageName);
        answerPopup();
    }
    EXPECT_EQ(settings.unlockEverything, 0);
    EXPECT_EQ(profile.storePoints, 0);
}

TEST_F(CheatsPage, OnlyTheDoneKeyOrAClickAcceptsTheCode) {
    FakeKeyboard keyboard;
    TestCheats own(ui);
    own.targets = &targets;
    own.useKeyboard(&keyboard);
    engine::ParamFile list;
    list.loadText(
        "[Cheats]\ncheat = Everything\n[Everything]\nKey = open\nUnlockDisplay = STR_CHEAT_EVERYTHING\n");
    ASSERT_TRUE(own.loadCheatList(list));
    keyboard.typed = "leftover";
    own.beginShow();
    EXPECT_EQ(keyboard.typed, "") << "every visit starts empty";
    keyboard.typed = "OPEN";
    own.onAccept(nullptr);
    EXPECT_EQ(settings.unlockEverything, 0) << "the cursor is not on DONE";
    EXPECT_NE(top(), QvPagePopup::PageName);
    own.fromMouse = true;
    own.onAccept(nullptr);
    EXPECT_EQ(settings.unlockEverything, 1) << "a click accepts wherever the cursor is";
    answerPopup();
    settings.unlockEverything = 0;
    own.fromMouse = false;
    keyboard.onDone = true;
    own.onAccept(nullptr);
    EXPECT_EQ(settings.unlockEverything, 1);
    EXPECT_EQ(own.lastDescription(), text("STR_CHEAT_EVERYTHING"));
    answerPopup();
}

TEST_F(CheatsPage, ADamagedListTracesWhyAndOffersNoCheat) {
    std::vector<std::string> lines;
    platform::setTraceSink(
        [&](platform::TraceLevel, std::string_view, std::string_view line) { lines.emplace_back(line); });
    TestCheats own(ui);
    engine::ParamFile damaged;
    damaged.loadText("[Cheats]\ncheat = Everything\ncheat = Missing\n[Everything]\nKey = open\n");
    EXPECT_FALSE(own.loadCheatList(damaged));
    platform::setTraceSink(nullptr);
    EXPECT_TRUE(own.cheats().cheats.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("CheatCodes.txt"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Missing"), std::string::npos) << lines[0];
    own.targets = &targets;
    EXPECT_EQ(own.enter("open"), nullptr);
    answerPopup();
    EXPECT_EQ(settings.unlockEverything, 0);
}

// A key far longer than the title holds is cut at the title's room, not past it.
TEST_F(CheatsPage, ALongKeyIsCutToTheTitle) {
    TestCheats own(ui);
    own.targets = &targets;
    const std::string key(259, 'K');
    engine::ParamFile list;
    list.loadText("[Cheats]\ncheat = Nothing\n[Nothing]\nKey = " + key + "\nUnlockDisplay = \"AS IT IS\"\n");
    ASSERT_TRUE(own.loadCheatList(list));
    ASSERT_NE(own.enter(key.c_str()), nullptr);
    EXPECT_EQ(own.lastTitle().size(), QvCheats::TitleCapacity);
    EXPECT_EQ(own.lastTitle(), (text("STR_CODE") + ": " + key).substr(0, QvCheats::TitleCapacity));
    EXPECT_EQ(own.lastDescription(), "AS IT IS") << "a literal text stands";
    EXPECT_EQ(text("STR_DYN_CHEAT_TITLE"), own.lastTitle());
    answerPopup();
}

} // namespace
} // namespace game
