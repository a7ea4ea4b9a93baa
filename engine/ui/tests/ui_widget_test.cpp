// The text widgets, their multi-state looks, multi-line texts and lists, loaded from layer
// files through the factory.
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "ui_widget_fixture.h"

namespace engine {
namespace {

using test::Inf;
using test::NaN;
using test::Widgets;

TEST_F(Widgets, TheFactoryMakesEveryTypeByNameWithoutCase) {
    struct Case {
        const char* name;
        int type;
    };
    const Case cases[] = {{"Icon", UITypeIcon},           {"Plain", UITypeIcon}, {"Title", UITypeText},
                          {"Item", UITypeMultiStateText}, {"Badge", UITypeIcon}, {"Lines", UITypeComponent},
                          {"Menu", UITypeList},           {"Picture", UITypeBlt}};
    for (const Case& c : cases) {
        UIComponent* w = ui.findLayer("Panel")->findComponent(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->getType(), c.type) << c.name;
    }
    // An unknown type makes nothing, and the layer still loads the rest.
    EXPECT_EQ(ui.findLayer("Panel")->findComponent("Ghost"), nullptr);
    EXPECT_EQ(makeWidget("UIContainer"), nullptr);
    EXPECT_NE(makeWidget("uicursorcomponent"), nullptr);
    // A picture that is missing leaves an empty component.
    EXPECT_EQ(get<UIBltComponent>("Picture")->texture(), nullptr);
}

TEST_F(Widgets, TextsShowTheirEntryAndCutOnlyWithAWidth) {
    auto* title = get<UITextComponent>("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title->line().text(), "Slot text to write over");
    EXPECT_FLOAT_EQ(title->getWidth(), 23 * 6.0f);
    EXPECT_FLOAT_EQ(title->getHeight(), 12.0f);
    // Width 0: a long text is never cut but by the capacity.
    title->setTextRaw("A text that is much longer than sixty pixels");
    EXPECT_EQ(std::strchr(title->line().text(), '.'), nullptr);

    auto* cut = get<UITextComponent>("Cut");
    ASSERT_NE(cut->getFontStyle(), nullptr);
    EXPECT_STREQ(cut->line().text(), "A very ...");
    EXPECT_LE(cut->getWidth(), 60.0f);
    // The entry keeps its whole text: only what is shown is cut.
    EXPECT_STREQ(cut->getEntryText(), "A very long menu entry that goes on");

    // A text longer than any buffer: at most 79 characters are taken before the cut.
    const std::string huge(5000, 'x');
    cut->setText(huge.c_str());
    EXPECT_STREQ(cut->line().text(), "xxxxxxx...");
    cut->maxWidth = 1000000;
    cut->setTextRaw(huge.c_str());
    EXPECT_EQ(cut->line().length(), std::min(79, cut->line().capacity()));
    cut->setText(nullptr);
    EXPECT_STREQ(cut->line().text(), "");
}

TEST_F(Widgets, SetTextWritesTheEntryAndSetTextRawDoesNot) {
    auto* title = get<UITextComponent>("Title");
    title->setTextRaw("Go");
    EXPECT_STREQ(title->line().text(), "Go");
    EXPECT_STREQ(menu()->getText("ID_SLOT"), "Slot text to write over");
    title->setText("Race");
    EXPECT_STREQ(menu()->getText("ID_SLOT"), "Race");
    char out[UITextComponent::CutBufferSize];
    title->getText(out);
    EXPECT_STREQ(out, "Race");

    title->setTextById("ID_TWO");
    EXPECT_STREQ(title->line().text(), "Two\n\nWords");
    title->setTextFromEntry(0);
    EXPECT_STREQ(title->line().text(), "Play");
    title->setTextFromEntry(-1);
    title->setTextFromEntry(1 << 30);
    EXPECT_STREQ(title->line().text(), "Play");

    // Binding another string shows it at once; an unknown name binds entry 0.
    title->setTextId("ID_LONG");
    EXPECT_STREQ(title->line().text(), "A very long menu entry that goes on");
    title->setTextId("NO_SUCH_ID");
    EXPECT_EQ(title->stringId(), 0);
}

TEST_F(Widgets, ADisabledTextHearsNoTableChangeAndCatchesUpWhenEnabled) {
    auto* title = get<UITextComponent>("Title");
    title->setEnabled(0);
    menu()->setText(5, "Changed");
    ui.refreshStyles("MENU");
    ui.render3D();
    EXPECT_STREQ(title->line().text(), "Slot text to write over");
    title->setEnabled(1);
    EXPECT_STREQ(title->line().text(), "Changed");
}

TEST_F(Widgets, TextContentErrorsLeaveAWorkingComponent) {
    // An unknown string selects entry 0; an unknown font leaves the text without one.
    auto* unknown = get<UITextComponent>("Unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->stringId(), 0);
    EXPECT_FLOAT_EQ(unknown->getWidth(), 0.0f);
    // No text style: the game may still set the text directly.
    auto* loose = get<UITextComponent>("Loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->getTextStyle(), nullptr);
    loose->setText("Direct");
    EXPECT_STREQ(loose->line().text(), "Direct");
    EXPECT_STREQ(loose->getEntryText(), "");
}

TEST_F(Widgets, MultiStateTextLooksAndTheUnselectableRules) {
    auto* item = get<UIMultiStateTextComponent>("Item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getColor(), 0xFF0A0A0Au);
    item->setFocused(1);
    EXPECT_EQ(item->getColor(), 0xFFFFFF00u);
    item->setFocused(0);
    // Disabling makes it unselectable and shows that look.
    item->setEnabled(0);
    EXPECT_EQ(item->selectable, 0);
    EXPECT_EQ(item->getColor(), 0x805A5A5Au);
    // Selecting an unselectable text shows the selected look but leaves the flag.
    item->setSelected(1);
    EXPECT_EQ(item->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(item->selected, 0);
    item->setEnabled(1);
    item->setSelected(1);
    EXPECT_EQ(item->selected, 1);
    // A state colour applies at once only to the look shown.
    item->setStateColor(UILookFocused, 0xFF000001u);
    EXPECT_EQ(item->getColor(), 0xFFFFFFFFu);
    item->setStateColor(UILookSelected, 0xFF000002u);
    EXPECT_EQ(item->getColor(), 0xFF000002u);
    item->setStateColor(7, 0);
    item->setStateColor(-1, 0);
    EXPECT_EQ(item->getColor(), 0xFF000002u);
}

TEST_F(Widgets, MultiLineTextsSplitWrapAndCountTheirLines) {
    auto* lines = get<UIMultiLineTextComponent>("Lines");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->lineCount(), 3);
    // Two words between two line breaks: the empty part is skipped.
    EXPECT_EQ(lines->linesUsed(), 2);
    EXPECT_STREQ(lines->lineAt(1).text(), "Words");
    EXPECT_FLOAT_EQ(lines->getHeight(), 40.0f);
    // More parts than lines: the first three; a part longer than a line is cut to it.
    lines->setText("a\nb\nc\nd\n0123456789abcdefXYZ");
    EXPECT_EQ(lines->linesUsed(), 3);
    EXPECT_STREQ(lines->lineAt(2).text(), "c");
    lines->setText("0123456789abcdefXYZ");
    EXPECT_STREQ(lines->lineAt(0).text(), "0123456789abcdef");
    // An empty text, and none at all, fill nothing.
    lines->setText("");
    EXPECT_EQ(lines->linesUsed(), 0);
    EXPECT_FLOAT_EQ(lines->getHeight(), 0.0f);
    lines->setText(nullptr);
    EXPECT_EQ(lines->linesUsed(), 0);

    // Word wrap to 100 pixels (16 characters): as many lines as the wrap gives, up to four.
    auto* wrapped = get<UIMultiLineTextComponent>("Wrapped");
    EXPECT_EQ(wrapped->linesUsed(), 3);
    EXPECT_STREQ(wrapped->lineAt(0).text(), "A very long menu");
    EXPECT_STREQ(wrapped->lineAt(2).text(), "on");
    for (int i = 0; i < wrapped->linesUsed(); ++i)
        EXPECT_LE(wrapped->lineAt(i).width(), 100.0f) << i;
    const std::string many(2000, 'w');
    wrapped->setText((many + " " + many).c_str());
    EXPECT_EQ(wrapped->linesUsed(), 4);

    // Without "MaxNumberOfLines": one more than the entry's non-empty lines (CR LF as one).
    auto* counted = get<UIMultiLineTextComponent>("Counted");
    EXPECT_EQ(counted->lineCount(), 4);
    EXPECT_EQ(counted->linesUsed(), 3);
    EXPECT_STREQ(counted->lineAt(2).text(), "Three");
}

// A text without an id shows what the game writes into it and nothing else: it writes no entry
// of its table, and neither a change of the table nor its page shown again (another page over
// it and gone, the text switched off and on) takes the game's text away. A text with an id
// shows its entry through all of that, and an id given later makes a text follow that entry.
TEST_F(Widgets, OnlyATextWithAnIdFollowsAnEntry) {
    struct Case {
        const char* name;
        const char* id; // the entry it follows, or none
    };
    const Case cases[] = {{"Note", nullptr},    {"A", nullptr},      {"Free", nullptr},
                          {"Title", "ID_SLOT"}, {"Item", "ID_PLAY"}, {"Lines", "ID_TWO"}};
    const auto shown = [this](const char* name) -> std::string {
        if (auto* t = get<UITextComponent>(name)) return t->line().text();
        auto* lines = get<UIMultiLineTextComponent>(name);
        return lines && lines->linesUsed() > 0 ? lines->lineAt(0).text() : "";
    };
    // The first line of an entry, as a multi-line text shows it.
    const auto entryLine = [this](const char* id) {
        const std::string text = menu()->getText(id);
        return text.substr(0, text.find('\n'));
    };
    const auto changeTable = [this](const char* to) {
        for (int i = 0; i < menu()->entryCount(); ++i)
            menu()->setText(i, (to + std::to_string(i)).c_str());
        ui.refreshStyles("MENU");
        ui.render3D();
    };
    const char* const written = "888 points";
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Case& c : cases)
            EXPECT_EQ(shown(c.name), c.id ? entryLine(c.id) : written) << c.name;
        for (int i = 0; i < menu()->entryCount(); ++i)
            EXPECT_STRNE(menu()->text(i), written) << "entry " << i;
    };
    for (const Case& c : cases) {
        if (c.id) continue;
        if (auto* t = get<UITextComponent>(c.name))
            t->setText(written);
        else
            get<UIMultiLineTextComponent>(c.name)->setText(written);
    }
    check("written");
    changeTable("Changed ");
    check("the table changed");
    // Another page over it while the table changes again, then gone.
    ASSERT_EQ(ui.pushPage("Over", 0), 1);
    ui.tick(0);
    ASSERT_EQ(ui.getTopPage(0), ui.findPage("Over"));
    changeTable("Again ");
    ui.popPage(0, 0, nullptr);
    ui.tick(0);
    ASSERT_EQ(ui.getTopPage(0), ui.findPage("Main"));
    check("the page shown again");
    for (const Case& c : cases) {
        ui.findLayer("Panel")->findComponent(c.name)->setEnabled(0);
        ui.findLayer("Panel")->findComponent(c.name)->setEnabled(1);
    }
    check("switched off and on");

    // Given an id, a text shows its entry at once and follows it from then on.
    auto* note = get<UITextComponent>("Note");
    auto* free = get<UIMultiLineTextComponent>("Free");
    note->setTextId("ID_LONG");
    free->setTextId("ID_THREE");
    EXPECT_EQ(shown("Note"), entryLine("ID_LONG"));
    EXPECT_EQ(shown("Free"), entryLine("ID_THREE"));
    changeTable("Last ");
    EXPECT_EQ(shown("Note"), "Last 1");
    EXPECT_EQ(shown("Free"), "Last 3");

    // Without an entry to size it, a text holds what the cut buffer holds.
    const std::string full(UITextComponent::CutBufferSize - 1, 'n');
    auto* row = get<UIMultiStateTextComponent>("B");
    row->setText(full.c_str());
    EXPECT_EQ(row->line().text(), full);
}

TEST_F(Widgets, BottomJustifiedBlocksGrowUpwardAndFreeTextsWriteNoEntry) {
    auto* lines = get<UIMultiLineTextComponent>("Lines");
    UITextComponentLayout layout("Lines");
    layout.x = 10;
    layout.y = 200;
    layout.verticalJustification = 2;
    lines->applyLayout(&layout);
    lines->setText("one\ntwo\nthree");
    float x = 0, y = 0;
    lines->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 10.0f);
    EXPECT_FLOAT_EQ(y, 200.0f + 10.0f - 40.0f);
    EXPECT_FLOAT_EQ(lines->lineAt(2).y, y + 40.0f);

    // No "TextID": no text subscription and no table entry written.
    auto* free = get<UIMultiLineTextComponent>("Free");
    EXPECT_EQ(free->stringId(), -1);
    EXPECT_EQ(free->lineCount(), 1);
    free->setText("Loose words");
    EXPECT_STREQ(free->lineAt(0).text(), "Loose words");
    for (int i = 0; i < menu()->entryCount(); ++i)
        EXPECT_STRNE(menu()->text(i), "Loose words") << i;
}

TEST_F(Widgets, MultiStateMultiLineTextsColourEveryLineByTheirLook) {
    auto* notes = get<UIMultiStateMultiLineTextComponent>("Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->getType(), UITypeMultiStateMultiLineText);
    ASSERT_EQ(notes->linesUsed(), 3);
    auto allLines = [notes](std::uint32_t color) {
        for (int i = 0; i < notes->lineCount(); ++i)
            if (notes->lineAt(i).color != color) return false;
        return true;
    };
    EXPECT_TRUE(allLines(0xFF010101u));
    notes->setFocused(1);
    EXPECT_TRUE(allLines(0xFF020202u));
    notes->setSelected(1);
    EXPECT_TRUE(allLines(0xFFFFFF00u));
    // Selecting again re-applies the look even without a change of the flag.
    notes->setColor(0);
    notes->setSelected(1);
    EXPECT_TRUE(allLines(0xFFFFFF00u));
    notes->setSelected(0);
    notes->setFocused(0);
    notes->setSelectable(0);
    EXPECT_TRUE(allLines(0xFF030303u));
    notes->setSelected(1);
    EXPECT_EQ(notes->selected, 0);
    EXPECT_TRUE(allLines(0xFF030303u));
}

UIInputEvent inputOf(std::int32_t code) {
    UIInputEvent e;
    e.addCode(code, UIInputPressed);
    return e;
}

TEST_F(Widgets, ListsMoveTheirSelectionPastItemsThatCannotTakeIt) {
    auto* list = get<UIListContainer>("Menu");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(list->getChild(1)->selected, 1);
    list->setFocused(1);
    struct Case {
        int start, wrap, type, code;
        std::vector<int> disabled;
        int end;
    };
    const Case cases[] = {
        {2, 1, UIListContainer::UpDown, UIListContainer::InputDown, {}, 0},
        {2, 0, UIListContainer::UpDown, UIListContainer::InputDown, {}, 2},
        {0, 1, UIListContainer::UpDown, UIListContainer::InputUp, {}, 2},
        {0, 0, UIListContainer::UpDown, UIListContainer::InputUp, {}, 0},
        {0, 1, UIListContainer::UpDown, UIListContainer::InputDown, {1}, 2},
        {0, 1, UIListContainer::UpDown, UIListContainer::InputDown, {1, 2}, 0},
        {0, 0, UIListContainer::UpDown, UIListContainer::InputDown, {1, 2}, 0},
        {1, 1, UIListContainer::UpDown, UIListContainer::InputLeft, {}, 1},
        {1, 1, UIListContainer::LeftRight, UIListContainer::InputDown, {}, 1},
        {1, 1, UIListContainer::LeftRight, UIListContainer::InputRight, {}, 2},
        {1, 1, UIListContainer::LeftRight, UIListContainer::InputLeft, {}, 0},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i)
            list->getChild(i)->setEnabled(1);
        list->init("Menu", c.type, c.wrap);
        list->setSelectedIndex(c.start);
        for (int d : c.disabled)
            list->getChild(d)->setEnabled(0);
        UIInputEvent e = inputOf(c.code);
        list->onInputPressed(&e);
        EXPECT_EQ(list->selectedIndex(), c.end) << c.start << " " << c.code << " wrap " << c.wrap;
        int selectedCount = 0;
        for (int i = 0; i < 3; ++i)
            selectedCount += list->getChild(i)->selected;
        EXPECT_LE(selectedCount, 1);
    }
    for (int i = 0; i < 3; ++i)
        list->getChild(i)->setEnabled(1);

    // Neither focused nor selected: no move.
    list->init("Menu", UIListContainer::UpDown, 1);
    list->setSelectedIndex(0);
    list->setFocused(0);
    list->setSelected(0);
    UIInputEvent down = inputOf(UIListContainer::InputDown);
    list->onInputPressed(&down);
    EXPECT_EQ(list->selectedIndex(), 0);

    // Selection past the end, by name and by component.
    list->setSelectedIndex(3);
    list->setSelectedIndex(-1);
    EXPECT_EQ(list->selectedIndex(), 0);
    list->selectByName("c");
    EXPECT_EQ(list->isSelectedNamed("C"), 1);
    list->selectByName("nothing");
    list->selectComponent(list);
    list->selectComponent(nullptr);
    EXPECT_EQ(list->selectedIndex(), 2);
}

TEST_F(Widgets, ListKeysAreExactAndEmptyListsStayCalm) {
    EXPECT_EQ(get<UIListContainer>("Row")->navigationType, UIListContainer::LeftRight);
    EXPECT_EQ(get<UIListContainer>("Row")->allowWrap, 0);
    // Written in lower case, "LeftRight" is not recognised.
    EXPECT_EQ(get<UIListContainer>("Lower")->navigationType, UIListContainer::UpDown);

    auto* empty = get<UIListContainer>("Empty");
    EXPECT_EQ(empty->childCount(), 0);
    EXPECT_EQ(empty->getSelectedComponent(), nullptr);
    EXPECT_EQ(empty->isSelectedNamed("A"), 0);
    empty->setFocused(1);
    for (std::int32_t code : {52, 53, 54, 55}) {
        UIInputEvent e = inputOf(code);
        empty->onInputPressed(&e);
    }
    empty->onInputPressed(nullptr);
    EXPECT_EQ(empty->selectedIndex(), 0);
}

} // namespace
} // namespace engine
