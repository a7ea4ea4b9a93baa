#include "game/ui/widgets/qv_ui_keyboard.h"

#include "engine/ui/ui_event.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/qv_ui_layouts.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <string>

namespace game {
namespace {

class Keyboard : public testing::WidgetTest {
protected:
    // Three rows: letters, a short row, and a space bar of four cells, erase and done.
    QvUIVisualKeyboard* make(std::vector<std::pair<std::string, std::string>> extra = {},
                             bool withLayout = true) {
        engine::UIFileSection kb{"Keys",
                                 {{"Type", "QvUIVisualKeyboard"}, {"NumKeyRows", "3"}, {"KeyRowSize", "6"}}};
        kb.add("Mode0", "ABCDEF").add("Mode0", "GHI").add("Mode0", "SSSSBD");
        kb.add("SKey0", "").add("SKey0", "").add("SKey0", "******");
        for (auto& e : extra)
            kb.add(e.first, e.second);
        layer = loadLayer({root({"Keys"}), kb});
        auto* k = dynamic_cast<QvUIVisualKeyboard*>(layer->findComponent("Keys"));
        EXPECT_NE(k, nullptr);
        engine::UIFileSection grid{"Grid", {{"NumRows", "3"}, {"DefaultRowSize", "6"}, {"RowSize", "2, 3"}}};
        grid.add("Element", "Key").add("Space", "Space");
        engine::ParamFile cfg;
        loadParams(cfg, {grid, {"Key", {{"Spacing", "20, 20"}}}}, "Grid");
        layout = std::make_unique<QvUIVisualKeyboardLayout>("Grid");
        layout->load(cfg);
        if (k) {
            if (withLayout) k->applyLayout(layout.get());
            k->focused = 1;
        }
        return k;
    }
    void TearDown() override {
        qvUIInputLatches().enter = false;
        qvSetKeyboardRightClick(false);
        WidgetTest::TearDown();
    }
    std::unique_ptr<engine::UILayer> layer;
    std::unique_ptr<QvUIVisualKeyboardLayout> layout;
};

TEST_F(Keyboard, TheKeysOfARowAndItsSpecialRow) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->getType(), 19);
    EXPECT_EQ(k->keyAt(0, 0, 2).character, 'C');
    EXPECT_EQ(k->keyAt(0, 2, 1).character, ' ');
    EXPECT_EQ(k->keyAt(0, 2, 4).kind, QvUIVisualKeyboard::Erase);
    EXPECT_EQ(k->keyAt(0, 2, 5).kind, QvUIVisualKeyboard::Done);
    EXPECT_EQ(k->keyAt(0, 1, 4).kind, QvUIVisualKeyboard::Empty); // beyond the row's text
    EXPECT_EQ(k->keyAt(3, 0, 0).kind, QvUIVisualKeyboard::Empty);
    EXPECT_EQ(k->textArraySize, 80);
    EXPECT_EQ(k->maxLength, 80);
}

TEST_F(Keyboard, TheFirstKeyAfterActivationReplacesTheText) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->setText("OLDNAME");
    k->onActivate();
    press(*k, QvCodeAccept);
    EXPECT_STREQ(k->getText(), "A");
    press(*k, QvCodeAccept);
    EXPECT_STREQ(k->getText(), "AA");
    EXPECT_EQ(played("KeyPress"), 2);
    // An erase first keeps the rest of the old text.
    k->setText("OLD");
    k->onActivate();
    k->eraseCharacter();
    press(*k, QvCodeAccept);
    EXPECT_STREQ(k->getText(), "OLA");
}

TEST_F(Keyboard, TheTextIsBoundedByTheFieldEverywhere) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    for (int i = 0; i < 100; ++i)
        k->typeCharacter('x');
    EXPECT_EQ(std::string(k->getText()).size(), 78u);
    EXPECT_EQ(played("KeyError"), 22);
    k->setText(std::string(200, 'y').c_str());
    EXPECT_EQ(std::string(k->getText()).size(), 78u);
    k->typeCharacter('z');
    EXPECT_EQ(std::string(k->getText()).size(), 78u);
    // A shorter maximum, and a field of two characters holds none.
    k->setText("");
    k->setMaxLength(3);
    for (int i = 0; i < 5; ++i)
        k->typeCharacter('x');
    EXPECT_STREQ(k->getText(), "xxx");
    auto* tiny = make({{"TextArraySize", "1"}});
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->textArraySize, 2);
    tiny->typeCharacter('a');
    tiny->setText("abc");
    EXPECT_STREQ(tiny->getText(), "");
}

TEST_F(Keyboard, EraseOnAnEmptyTextIsAnError) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->eraseCharacter();
    EXPECT_EQ(played("KeyError"), 1);
    EXPECT_EQ(played("KeyErase"), 0);
    k->typeCharacter('a');
    k->row = 2;
    k->column = 4;
    press(*k, QvCodeAccept);
    EXPECT_STREQ(k->getText(), "");
    EXPECT_EQ(played("KeyErase"), 1);
    // Done types nothing; the page sees it.
    k->column = 5;
    press(*k, QvCodeAccept);
    EXPECT_TRUE(k->isCursorOnDone());
}

TEST_F(Keyboard, AWideKeyIsCrossedInOneMove) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->row = 2;
    k->column = 0;
    press(*k, QvCodeRight);
    EXPECT_EQ(k->column, 4);
    EXPECT_EQ(played("LeftRight"), 1);
    press(*k, QvCodeLeft);
    EXPECT_EQ(k->column, 3);
    // Without wrap an edge holds, silently.
    k->allowHorizWrap = 0;
    k->column = 5;
    press(*k, QvCodeRight);
    EXPECT_EQ(k->column, 5);
    EXPECT_EQ(played("LeftRight"), 2);
}

TEST_F(Keyboard, AShortRowClampsTheColumnAndBackUpRestoresIt) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->column = 5;
    press(*k, QvCodeDown);
    EXPECT_EQ(k->row, 1);
    EXPECT_EQ(k->column, 2);
    press(*k, QvCodeUp);
    EXPECT_EQ(k->row, 0);
    EXPECT_EQ(k->column, 5);
    EXPECT_EQ(played("UpDown"), 2);
    // Up from the top wraps to the bottom row.
    press(*k, QvCodeUp);
    EXPECT_EQ(k->row, 2);
}

TEST_F(Keyboard, ThreeModesAlternateBetweenTheFirstTwo) {
    auto* k = make({{"NumKeyModes", "3"}});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->keyModeCount(), 3);
    // From a controller, Y leaves the mode alone; from a right click it shifts.
    press(*k, QvCodeButtonY);
    EXPECT_EQ(k->keyMode(), 0);
    qvSetKeyboardRightClick(true);
    std::vector<int> modes;
    for (int i = 0; i < 4; ++i) {
        press(*k, QvCodeButtonY);
        modes.push_back(k->keyMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 0, 1, 0}));
    k->selectKeyMode(2);
    EXPECT_EQ(k->nextKeyMode(), 1);
    k->selectKeyMode(7);
    EXPECT_EQ(k->keyMode(), 2);
}

TEST_F(Keyboard, APasswordShowsOneAsteriskPerCharacter) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->passwordMode = 1;
    k->setText("secret");
    EXPECT_EQ(k->shownText(), "******");
    k->setText(std::string(70, 'p').c_str());
    EXPECT_EQ(k->shownText(), std::string(49, '*'));
}

TEST_F(Keyboard, NamesThatBecomeFoldersTakeOnlyTheSaveNameCharacters) {
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->nameEntry = 1;
    for (const char c : std::string("A/B:C*D?E<F>G|H.I\\J\"K"))
        k->typeCharacter(c);
    EXPECT_STREQ(k->getText(), "ABCDEFGHIJK");
    EXPECT_EQ(played("KeyError"), 10);
}

TEST_F(Keyboard, ThePCKeyboardTypesIntoTheKeyboardThatIsShown) {
    qvHandleTypedCharacter('x', nullptr); // none shown
    auto* k = make();
    ASSERT_NE(k, nullptr);
    k->setVisible(1);
    EXPECT_EQ(qvActiveKeyboard(), k);
    auto lettersOnly = [](std::int32_t c) { return c >= 'a' && c <= 'z'; };
    for (const int c : {int('h'), int('i'), int('!'), 300, -5})
        qvHandleTypedCharacter(c, lettersOnly);
    EXPECT_STREQ(k->getText(), "hi");
    qvHandleTypedCharacter(8, lettersOnly);
    EXPECT_STREQ(k->getText(), "h");
    EXPECT_FALSE(k->isCursorOnDone());
    qvHandleTypedCharacter(13, lettersOnly);
    EXPECT_TRUE(k->isCursorOnDone());
    k->setVisible(0);
    EXPECT_EQ(qvActiveKeyboard(), nullptr);
    qvHandleTypedCharacter('z', nullptr);
    EXPECT_STREQ(k->getText(), "h");
}

// A page's keyboard without a layout of its own (the content's): the cursor walks the rows as
// written, reaches Done, and the text entry page sees it through its keyboard interface; shown
// again, the keyboard starts on its first key.
TEST_F(Keyboard, WithoutALayoutTheCursorWalksTheWrittenRowsToDone) {
    auto* k = make({}, false);
    ASSERT_NE(k, nullptr);
    QvTextEntryKeyboard* entry = k;
    EXPECT_EQ(entry->keyModeCount(), 1);
    k->setVisible(1);
    press(*k, QvCodeRight);
    press(*k, QvCodeAccept);
    EXPECT_STREQ(entry->text(), "B");
    press(*k, QvCodeDown);
    press(*k, QvCodeDown); // the space bar's row, the column kept
    EXPECT_FALSE(entry->cursorOnDoneKey());
    press(*k, QvCodeLeft); // wraps to the row's last key
    press(*k, QvCodeLeft);
    press(*k, QvCodeRight);
    EXPECT_TRUE(entry->cursorOnDoneKey()) << k->row << "," << k->column;
    entry->setText("NAME");
    EXPECT_STREQ(k->getText(), "NAME");
    k->setVisible(0);
    k->setVisible(1);
    EXPECT_EQ(k->row, 0);
    EXPECT_EQ(k->column, 0);
    // A layout that names no rows leaves the grid as it was; one that names rows takes over.
    engine::UIFileSection none{"None", {{"NumRows", "0"}, {"Element", "Key"}}};
    engine::ParamFile cfg;
    loadParams(cfg, {none, {"Key", {}}}, "None");
    QvUIVisualKeyboardLayout empty("None");
    empty.load(cfg);
    k->applyLayout(&empty);
    EXPECT_EQ(k->rowCount, 3);
    k->applyLayout(layout.get());
    EXPECT_EQ(k->rowSizes, layout->rowSizes);
}

TEST_F(Keyboard, KeysWithoutAnyKeyEndTheirSearches) {
    engine::UIFileSection kb{"Keys",
                             {{"Type", "QvUIVisualKeyboard"}, {"NumKeyRows", "2"}, {"KeyRowSize", "3"}}};
    kb.add("Mode0", "EEE").add("Mode0", "EEE").add("SKey0", "***").add("SKey0", "***");
    layer = loadLayer({root({"Keys"}), kb});
    auto* k = dynamic_cast<QvUIVisualKeyboard*>(layer->findComponent("Keys"));
    ASSERT_NE(k, nullptr);
    engine::UIFileSection grid{"Grid", {{"NumRows", "2"}, {"DefaultRowSize", "3"}, {"Element", "Key"}}};
    engine::ParamFile cfg;
    loadParams(cfg, {grid, {"Key", {}}}, "Grid");
    QvUIVisualKeyboardLayout l("Grid");
    l.load(cfg);
    k->applyLayout(&l);
    k->selectKeyMode(0);
    k->focused = 1;
    for (int code : {QvCodeRight, QvCodeLeft, QvCodeUp, QvCodeDown, QvCodeAccept})
        press(*k, code);
    EXPECT_STREQ(k->getText(), "");
    // A grid with no rows at all.
    QvUICursorGrid bare;
    bare.focused = 1;
    for (int code : {QvCodeRight, QvCodeDown})
        press(bare, code);
    EXPECT_EQ(bare.row, 0);
}

} // namespace
} // namespace game
