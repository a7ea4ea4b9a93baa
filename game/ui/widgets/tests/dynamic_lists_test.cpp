#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <string>

namespace game {
namespace {

// Keeps the data index each row was last given and the selections reported.
class Recorder : public QvUIDynamicListFormatter {
public:
    void formatRow(engine::UIComponent*, int rowIndex, int dataIndex) override {
        if (rowIndex >= int(rows.size())) rows.resize(std::size_t(rowIndex) + 1, -2);
        rows[std::size_t(rowIndex)] = dataIndex;
    }
    void onSelectionChanged(engine::UIComponent* row, int rowIndex, int dataIndex) override {
        reports.push_back(dataIndex);
        lastRow = row;
        lastRowIndex = rowIndex;
    }
    std::vector<int> rows;
    std::vector<int> reports;
    engine::UIComponent* lastRow = nullptr;
    int lastRowIndex = -2;
};

class DynamicLists : public testing::WidgetTest {
protected:
    // A list of the type with rows "Row 1" .. "Row n" (text components).
    template <class L>
    L* make(const char* type, int rows, std::vector<std::pair<std::string, std::string>> keys = {}) {
        engine::UIFileSection list{"List", {{"Type", type}}};
        for (auto& k : keys)
            list.add(k.first, k.second);
        std::vector<engine::UIFileSection> sections{root({"List"})};
        for (int i = 1; i <= rows; ++i) {
            const std::string n = "Row " + std::to_string(i);
            list.add("component", n);
            sections.push_back({n, {{"Type", "UITextComponent"}}});
        }
        sections.insert(sections.begin() + 1, list);
        layer = loadLayer(sections);
        auto* l = dynamic_cast<L*>(layer->findComponent("List"));
        EXPECT_NE(l, nullptr);
        if (l) {
            l->setFormatter(&recorder);
            l->upDownSound = audio.findSound("UpDown");
            l->selected = 1;
        }
        return l;
    }
    std::unique_ptr<engine::UILayer> layer;
    Recorder recorder;
};

TEST_F(DynamicLists, DownOnTheLastRowScrollsTheWindow) {
    auto* list = make<QvUIDynamicList>("QvUIDynamicList", 4);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getType(), 17);
    list->setItemCount(10);
    EXPECT_EQ(recorder.reports.back(), 0);
    list->setSelectedIndex(3);
    press(*list, QvCodeDown);
    EXPECT_EQ(list->scrollOffset(), 1);
    EXPECT_EQ(list->selectedIndex(), 3);
    EXPECT_EQ(list->getSelectedItemIndex(), 4);
    EXPECT_EQ(played("UpDown"), 1);
    EXPECT_EQ(recorder.reports.back(), 4);
    EXPECT_EQ(recorder.rows, (std::vector<int>{1, 2, 3, 4}));
    // Up on row 0 scrolls back.
    list->setSelectedIndex(0);
    press(*list, QvCodeUp);
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(list->getSelectedItemIndex(), 0);
}

TEST_F(DynamicLists, TheEndWrapsOnlyWhenAllowed) {
    for (int wrap = 0; wrap < 2; ++wrap) {
        auto* list = make<QvUIDynamicList>("QvUIDynamicList", 4, {{"AllowWrap", std::to_string(wrap)}});
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->allowWrap, 0);
        list->setItemCount(10);
        list->selectItem(9);
        EXPECT_EQ(list->scrollOffset(), 6);
        EXPECT_EQ(list->selectedIndex(), 3);
        recorder.reports.clear();
        const int sounds = played("UpDown");
        press(*list, QvCodeDown);
        if (wrap) {
            EXPECT_EQ(list->scrollOffset(), 0);
            EXPECT_EQ(list->selectedIndex(), 0);
            EXPECT_EQ(recorder.reports, std::vector<int>{0});
            EXPECT_EQ(played("UpDown"), sounds + 1);
            // And up from the first item goes to the last.
            press(*list, QvCodeUp);
            EXPECT_EQ(list->getSelectedItemIndex(), 9);
        } else {
            EXPECT_EQ(list->getSelectedItemIndex(), 9);
            EXPECT_TRUE(recorder.reports.empty());
            EXPECT_EQ(played("UpDown"), sounds);
        }
        EXPECT_EQ(list->allowWrap, 0);
    }
}

TEST_F(DynamicLists, RowsBeyondTheItemsHideAndAreNeverSelected) {
    auto* list = make<QvUIDynamicList>("QvUIDynamicList", 5);
    ASSERT_NE(list, nullptr);
    list->setItemCount(3);
    EXPECT_EQ(recorder.rows, (std::vector<int>{0, 1, 2, -1, -1}));
    for (int i = 0; i < 8; ++i) {
        press(*list, QvCodeDown);
        EXPECT_LT(list->selectedIndex(), 3);
    }
    EXPECT_EQ(list->getChild(3)->visible, 0);
    EXPECT_EQ(list->getChild(4)->selectable, 0);
    list->setItemVisible(4, 1);
    list->setVisibleAll(1, 1);
    EXPECT_EQ(list->getChild(4)->visible, 0);
    // No items: every row hidden, nothing selected reported.
    list->setItemCount(0);
    EXPECT_EQ(recorder.reports.back(), -1);
    EXPECT_EQ(recorder.lastRow, nullptr);
    EXPECT_EQ(list->getChild(0)->visible, 0);
    press(*list, QvCodeDown);
    press(*list, QvCodeUp);
    list->selectItem(4);
    list->scrollOneStep(false);
    EXPECT_EQ(list->scrollOffset(), 0);
}

TEST_F(DynamicLists, AShrinkingDataSetKeepsTheWindowOnTheData) {
    auto* list = make<QvUIDynamicList>("QvUIDynamicList", 4);
    ASSERT_NE(list, nullptr);
    list->setItemCount(10);
    list->selectItem(9);
    ASSERT_EQ(list->scrollOffset(), 6);
    list->updateItemCount(7);
    EXPECT_EQ(list->scrollOffset(), 3);
    EXPECT_LT(list->getSelectedItemIndex(), 7);
    EXPECT_EQ(recorder.reports.back(), list->getSelectedItemIndex());
    list->updateItemCount(2);
    EXPECT_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(list->visibleRows(), 2);
    EXPECT_EQ(list->selectedIndex(), 1);
    list->updateItemCount(0);
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(recorder.reports.back(), -1);
    // Growing again from nothing.
    list->updateItemCount(12);
    EXPECT_EQ(list->visibleRows(), 4);
    list->scrollOneStep(false);
    EXPECT_EQ(list->scrollOffset(), 1);
    list->scrollOneStep(true);
    list->scrollOneStep(true);
    EXPECT_EQ(list->scrollOffset(), 0);
}

TEST_F(DynamicLists, AHeldDownKeepsTheRowsMovingWithoutAStop) {
    auto* list = make<QvUIDynamicScrollingList>("QvUIDynamicScrollingList", 6, {{"ScrollSpeed", "5"}});
    ASSERT_NE(list, nullptr);
    list->setItemCount(20);
    EXPECT_EQ(list->scrollOffset(), -1);
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(list->getChild(0)->getAlpha(), 0);
    EXPECT_EQ(list->getChild(1)->getAlpha(), QvUIDynamicScrollingList::RestAlpha);
    // Down moves within the window first, then at the last data row starts a scroll.
    for (int i = 0; i < 3; ++i)
        press(*list, QvCodeDown);
    EXPECT_EQ(list->selectedIndex(), 4);
    EXPECT_EQ(list->progress(), 0);
    engine::UIUser* user = ui.getUser(0);
    ASSERT_NE(user, nullptr);
    engine::UIUser::Binding& held = user->binding(0, 0);
    held.code = QvCodeDown;
    held.down = 1;
    press(*list, QvCodeDown);
    EXPECT_EQ(list->progress(), 1);
    // Thirty frames at 30 a second: five items go by, never resting between them.
    for (int frame = 0; frame < 30; ++frame) {
        list->update(1.0f / 30);
        EXPECT_GT(list->progress(), 0) << frame;
    }
    EXPECT_EQ(list->scrollOffset(), 4);
    held.down = 0;
    for (int frame = 0; frame < 10; ++frame)
        list->update(1.0f / 30);
    EXPECT_EQ(list->progress(), 0);
    EXPECT_EQ(list->scrollOffset(), 5);
    EXPECT_EQ(list->selectedIndex(), list->lastDataRow());
    EXPECT_EQ(list->getSelectedItemIndex(), 9);
    EXPECT_EQ(recorder.reports.back(), 9);
    float x = 0, y = 0;
    list->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(y, 0);
    // At the end of the data a scroll does not start.
    list->setItemCount(4);
    list->setSelectedIndex(list->lastDataRow());
    EXPECT_EQ(list->startScroll(true), 0);
    EXPECT_EQ(list->startScroll(false), 0);
    // A huge frame finishes the scroll in one step.
    list->setItemCount(20);
    list->setSelectedIndex(list->lastDataRow());
    ASSERT_EQ(list->startScroll(true), 1);
    list->update(1000);
    EXPECT_EQ(list->scrollOffset(), 0);
}

TEST_F(DynamicLists, TheTextBoxRepeatsItsTextWithBlankRowsBetween) {
    auto* box = make<QvUIScrollingTextBox>(
        "QvUIScrollingTextBox", 6, {{"ComponentNamePrefix", "Row"}, {"NewLinedText", "One\\nTwo\\nThree"}});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), 12);
    ASSERT_EQ(box->lines().size(), 3u);
    EXPECT_EQ(box->lineCount(), 7);
    EXPECT_EQ(box->progress(), 1); // it starts scrolling at once
    auto rowText = [&](int r) {
        char out[80];
        dynamic_cast<engine::UITextComponent*>(box->getChild(r))->getText(out);
        return std::string(out);
    };
    std::vector<std::string> seen;
    for (int i = 0; i < 16; ++i) {
        box->formatRow(nullptr, 1, i - 2);
        seen.push_back(rowText(1));
    }
    const std::vector<std::string> expected{"Two",   "Three", " ", " ", " ", " ",   "One", "Two",
                                            "Three", " ",     " ", " ", " ", "One", "Two", "Three"};
    EXPECT_EQ(seen, expected);
    // It scrolls by itself and stays within one round of its text.
    for (int frame = 0; frame < 300; ++frame)
        box->update(1.0f / 30);
    EXPECT_GE(box->scrollOffset(), -1);
    EXPECT_LT(box->scrollOffset(), box->lineCount());
    EXPECT_GT(box->progress(), 0);
    box->setText("A\r\nB\n\nC");
    EXPECT_EQ(box->lines(), (std::vector<std::string>{"A", "B", "", "C"}));
    EXPECT_EQ(box->scrollOffset(), -1);
}

} // namespace
} // namespace game
