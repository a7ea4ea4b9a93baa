#include "game/ui/widgets/qv_ui_lists.h"

#include "game/ui/core/qv_page.h"

#include "engine/ui/ui_event.h"
#include "game/ui/widgets/qv_ui_layouts.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <string>

namespace game {
namespace {

using testing::RecordingCursorLayer;

// A row that counts the events it is handed.
class Row : public engine::UIComponent {
public:
    void onInputPressed(engine::UIInputEvent*) override { ++events; }
    void setPosition(float x, float y) override {
        x_ = x;
        y_ = y;
    }
    void getPosition(float* x, float* y) const override {
        *x = x_;
        *y = y_;
    }
    int events = 0;

private:
    float x_ = 0, y_ = 0;
};

class Lists : public testing::WidgetTest {
protected:
    void build(QvUIList& list, int count) {
        rows.resize(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            rows[std::size_t(i)] = std::make_unique<Row>();
            rows[std::size_t(i)]->setName("Row " + std::to_string(i + 1));
            list.addChild(rows[std::size_t(i)].get());
        }
        list.setSelectedIndex(0);
        list.selected = 1;
        list.leftRightSound = audio.findSound("LeftRight");
        list.upDownSound = audio.findSound("UpDown");
    }
    std::vector<std::unique_ptr<Row>> rows;
};

TEST_F(Lists, DownSkipsTheRowsThatCannotBeSelectedWithOneSound) {
    QvUIListContainer list;
    build(list, 4);
    rows[1]->selectable = 0;
    rows[2]->enabled = 0;
    press(list, QvCodeDown);
    EXPECT_EQ(list.selectedIndex(), 3);
    EXPECT_EQ(list.changed, 1);
    EXPECT_EQ(played("UpDown"), 1);
    EXPECT_EQ(played("LeftRight"), 0);
    EXPECT_EQ(rows[3]->events, 1);
    EXPECT_EQ(list.countSelectable(), 2);
    EXPECT_EQ(list.getSelectableItem(1), rows[3].get());
    EXPECT_EQ(list.getSelectableItem(2), nullptr);
    // At the end without wrap: no move, no sound, the row still hears it.
    list.allowWrap = 0;
    press(list, QvCodeDown);
    EXPECT_EQ(list.changed, 0);
    EXPECT_EQ(played("UpDown"), 1);
    EXPECT_EQ(rows[3]->events, 2);
}

TEST_F(Lists, ALockedListIgnoresEverything) {
    QvUIListContainer list;
    build(list, 3);
    list.setInputLocked(1);
    press(list, QvCodeDown);
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_EQ(rows[0]->events, 0);
    EXPECT_TRUE(plays.empty());
    list.setInputLocked(0);
    press(list, QvCodeDown);
    EXPECT_EQ(list.selectedIndex(), 1);
}

TEST_F(Lists, ASidewaysListHandsUpAndDownToItsRow) {
    engine::UIFileSection listSection{"Options", {}};
    listSection.add("Type", "QvUIListContainer")
        .add("NavigationType", "LeftRight")
        .add("component", "Toggle");
    listSection.add("component", "Other");
    engine::UIFileSection toggleSection{"Toggle", {}};
    toggleSection.add("Type", "QvUIDynamicTextToggle")
        .add("Horizontal", "0")
        .add("Option", "A")
        .add("Option", "B");
    engine::UIFileSection other{"Other", {{"Type", "UITextComponent"}}};
    auto layer = loadLayer({root({"Options"}), listSection, toggleSection, other});
    auto* list = dynamic_cast<QvUIListContainer*>(layer->findComponent("Options"));
    auto* toggle = dynamic_cast<QvUIDynamicTextToggle*>(layer->findComponent("Toggle"));
    ASSERT_TRUE(list && toggle);
    EXPECT_EQ(list->getType(), 7);
    list->setSoundSwitches(true, true);
    list->selected = 1;
    press(*list, QvCodeUp);
    EXPECT_EQ(list->selectedIndex(), 0);
    EXPECT_EQ(toggle->getSelectedIndex(), 1);
    EXPECT_EQ(played("UpDown"), 0);
    EXPECT_EQ(played("LeftRight"), 1); // the toggle's own
    press(*list, QvCodeRight);
    EXPECT_EQ(list->selectedIndex(), 1);
    EXPECT_EQ(played("LeftRight"), 2);
}

TEST_F(Lists, TheBoxCursorSoundsSidewaysInputsOnce) {
    auto box = loadLayer<RecordingCursorLayer>({root({})}, "CursorBox");
    layers["CursorBox"] = box.get();
    QvUIListContainer list;
    build(list, 3);
    list.setSoundSwitches(true, true);
    // Up-down list, a sideways input: no move, the box sounds it.
    press(list, QvCodeRight);
    EXPECT_EQ(played("LeftRight"), 1);
    // A move sounded by the box rule sounds once.
    list.navigationType = engine::UIListContainer::LeftRight;
    press(list, QvCodeRight);
    EXPECT_EQ(list.selectedIndex(), 1);
    EXPECT_EQ(played("LeftRight"), 2);
    // The box hidden: a sideways move of a sideways list sounds, an up-down list's is silent.
    box->setVisible(0);
    list.setSoundSwitches(false, true);
    press(list, QvCodeRight);
    EXPECT_EQ(played("LeftRight"), 2);
}

TEST_F(Lists, ArrangeStacksTheSelectableRows) {
    QvUIListContainer list;
    build(list, 4);
    for (auto& r : rows)
        r->setPosition(7, 99);
    rows[1]->selectable = 0;
    list.arrange(20, 1);
    float x = 0, y = 0;
    rows[2]->getPosition(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 20);
    rows[3]->getPosition(&x, &y);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(rows[1]->visible, 0);
    EXPECT_EQ(rows[3]->visible, 1);
    rows[0]->selectable = 0;
    list.selectFirstSelectable();
    EXPECT_EQ(list.selectedIndex(), 2);
}

TEST_F(Lists, TheListLayoutsCursorFollowsTheSelection) {
    auto cursor = loadLayer<RecordingCursorLayer>({root({})}, "Cursor");
    layers["Cursor"] = cursor.get();
    engine::UIFileSection layoutSection{"Menu", {{"Cursor", "Bar"}}};
    engine::UIFileSection bar{"Bar", {{"Layer", "Cursor"}}};
    engine::ParamFile cfg;
    loadParams(cfg, {layoutSection, bar}, "Menu");
    QvUIListLayout layout("Menu");
    layout.load(cfg);
    QvUIListContainer list;
    build(list, 3);
    for (int i = 0; i < 3; ++i)
        rows[std::size_t(i)]->setPosition(0, float(10 * i));
    list.applyLayout(&layout);
    list.refresh();
    ASSERT_EQ(cursor->placements.size(), 1u);
    press(list, QvCodeDown);
    ASSERT_EQ(cursor->placements.size(), 2u);
    EXPECT_EQ(cursor->placements[1].y, 10);
    list.setVisible(0);
    EXPECT_EQ(cursor->isVisible(), 0);
    // Nothing selectable: the cursor stays where it was.
    for (auto& r : rows)
        r->selectable = 0;
    list.setVisible(1);
    list.refresh();
    EXPECT_EQ(cursor->placements.size(), 2u);
}

std::vector<engine::UIFileSection> graphSections(const char* n1, const char* n2, const char* n3) {
    engine::UIFileSection state{"Grid", {}};
    state.add("Type", "QvUIListState").add("N", "3").add("N1", n1).add("N2", n2).add("N3", n3);
    state.add("E1", "One").add("E2", "Two").add("E3", "Three");
    for (const char* c : {"One", "Two", "Three"})
        state.add("component", c);
    std::vector<engine::UIFileSection> s{testing::WidgetTest::root({"Grid"}), state};
    for (const char* c : {"One", "Two", "Three"})
        s.push_back({c, {{"Type", "UITextComponent"}}});
    return s;
}

TEST_F(Lists, TheFocusGraphPassesANodeThatCannotBeSelected) {
    auto layer = loadLayer(graphSections("*, 2, *, *", "1, 3, *, *", "2, *, *, *"));
    auto* grid = dynamic_cast<QvUIListState*>(layer->findComponent("Grid"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->nodeCount(), 3);
    grid->upDownSound = audio.findSound("UpDown");
    EXPECT_TRUE(grid->isSelectedNamed("One"));
    layer->findComponent("Two")->selectable = 0;
    press(*grid, QvCodeDown);
    EXPECT_EQ(grid->current(), 2);
    EXPECT_TRUE(grid->isSelectedNamed("Three"));
    EXPECT_EQ(played("UpDown"), 1);
    press(*grid, QvCodeUp);
    EXPECT_EQ(grid->current(), 0);
    // A walk that ends in none: the focus stays, silently.
    press(*grid, QvCodeUp);
    press(*grid, QvCodeLeft);
    EXPECT_EQ(grid->current(), 0);
    EXPECT_EQ(grid->changed, 0);
    EXPECT_EQ(played("UpDown"), 2);
}

TEST_F(Lists, BadGraphsEndTheirWalks) {
    struct Case {
        const char *n1, *n2, *n3;
    } cases[] = {
        {"*, 2, *, *", "*, 3, *, *", "*, 2, *, *"}, // 2 and 3 loop without passing 1
        {"*, 2", "*, 9", ""},                       // a node that is not there, values left out
        {"*, 1, *, *", "", ""},                     // a node its own neighbour
        {"*, abcd, -1, 0", "*, 2, *, *", ""},
    };
    for (const Case& c : cases) {
        auto layer = loadLayer(graphSections(c.n1, c.n2, c.n3));
        auto* grid = dynamic_cast<QvUIListState*>(layer->findComponent("Grid"));
        ASSERT_NE(grid, nullptr);
        layer->findComponent("Two")->selectable = 0;
        layer->findComponent("Three")->selectable = 0;
        for (int code : {QvCodeDown, QvCodeUp, QvCodeLeft, QvCodeRight})
            press(*grid, code);
        EXPECT_EQ(grid->current(), 0) << c.n1 << " " << c.n2;
    }
    // No nodes, and elements that are not there.
    engine::UIFileSection empty{"Grid", {{"Type", "QvUIListState"}, {"N", "0"}}};
    auto layer = loadLayer({root({"Grid"}), empty});
    auto* grid = dynamic_cast<QvUIListState*>(layer->findComponent("Grid"));
    ASSERT_NE(grid, nullptr);
    press(*grid, QvCodeDown);
    EXPECT_EQ(grid->nodeCount(), 0);
    engine::UIFileSection missing{"Grid",
                                  {{"Type", "QvUIListState"}, {"N", "2"}, {"N1", "*, 2"}, {"E1", "Nobody"}}};
    layer = loadLayer({root({"Grid"}), missing});
    grid = dynamic_cast<QvUIListState*>(layer->findComponent("Grid"));
    press(*grid, QvCodeDown);
    EXPECT_EQ(grid->current(), 0);
}

} // namespace
} // namespace game
