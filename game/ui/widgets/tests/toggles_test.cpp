#include "game/ui/widgets/qv_ui_toggles.h"

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_list_container.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <string>

namespace game {
namespace {

class Toggles : public testing::WidgetTest {
protected:
    // Options A, B, C, ... with those switched off.
    void fill(QvUITextToggle& t, int count, std::initializer_list<int> off = {}) {
        t.allocateOptions(count);
        for (int i = 0; i < count; ++i)
            t.setOptionText(i, std::string(1, char('A' + i)));
        t.setAllOptionsEnabled(1);
        for (int i : off)
            t.setOptionEnabled(i, 0);
        t.selectIndex(0);
        t.leftRightSound = audio.findSound("LeftRight");
    }
    QvUIDynamicTextToggle toggle;
};

TEST_F(Toggles, SteppingSkipsTheOptionThatIsOffAndWraps) {
    fill(toggle, 3, {1});
    toggle.selected = 1;
    press(toggle, engine::UIListContainer::InputRight);
    EXPECT_EQ(toggle.getSelectedIndex(), 2);
    EXPECT_EQ(toggle.getDisplayText(), "C");
    char shown[80];
    toggle.getText(shown);
    EXPECT_STREQ(shown, "C");
    press(toggle, engine::UIListContainer::InputRight);
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
    press(toggle, engine::UIListContainer::InputLeft);
    EXPECT_EQ(toggle.getSelectedIndex(), 2);
    EXPECT_EQ(played("LeftRight"), 3);

    // Without wrap the ends hold, silently.
    toggle.allowWrap = 0;
    press(toggle, engine::UIListContainer::InputRight);
    EXPECT_EQ(toggle.getSelectedIndex(), 2);
    toggle.selectIndex(0);
    press(toggle, engine::UIListContainer::InputLeft);
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
    EXPECT_EQ(played("LeftRight"), 3);
    // Up and down do nothing to a horizontal toggle, nor anything to one not selected.
    press(toggle, engine::UIListContainer::InputUp);
    toggle.selected = 0;
    press(toggle, engine::UIListContainer::InputRight);
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
}

TEST_F(Toggles, AVerticalToggleGoesUpToTheNextOption) {
    fill(toggle, 3);
    toggle.horizontal = 0;
    toggle.focused = 1;
    press(toggle, engine::UIListContainer::InputUp);
    EXPECT_EQ(toggle.getSelectedIndex(), 1);
    press(toggle, engine::UIListContainer::InputDown);
    press(toggle, engine::UIListContainer::InputDown);
    EXPECT_EQ(toggle.getSelectedIndex(), 2);
    press(toggle, engine::UIListContainer::InputRight);
    EXPECT_EQ(toggle.getSelectedIndex(), 2);
}

TEST_F(Toggles, ASelectionNeverRestsOnAnOptionThatIsOff) {
    fill(toggle, 4);
    toggle.defaultIndex = 2;
    toggle.setOptionEnabled(1, 0);
    toggle.selectIndex(1);
    EXPECT_EQ(toggle.getSelectedIndex(), 2); // the default
    toggle.setOptionEnabled(2, 0);
    EXPECT_EQ(toggle.getSelectedIndex(), 3); // the next one
    toggle.selectIndex(1);
    EXPECT_EQ(toggle.getSelectedIndex(), 0); // the first enabled
    toggle.selectIndex(99);
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
    toggle.allowWrap = 0;
    toggle.selectIndex(3);
    toggle.setOptionEnabled(3, 0);
    EXPECT_EQ(toggle.getSelectedIndex(), 0); // no wrap: the first enabled
    toggle.selectIndexOrFirstEnabled(2);
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
    toggle.setOptionEnabledByText("c", 1);
    toggle.selectIndexOrFirstEnabled(2);
    EXPECT_EQ(toggle.getSelectedIndex(), 2);
    EXPECT_EQ(toggle.countEnabledOptions(), 2);
}

TEST_F(Toggles, SearchesOnBadDataStopAfterOneRound) {
    // Every option off, stepping from everywhere, including the -1 of the first-enabled search.
    for (int wrap = 0; wrap < 2; ++wrap) {
        QvUIDynamicTextToggle t;
        fill(t, 3);
        t.allowWrap = wrap;
        t.selectIndex(1);
        t.setAllOptionsEnabled(0);
        t.step(+1);
        t.step(-1);
        t.selectFirstEnabled();
        t.selectIndex(0);
        t.ensureSelectionEnabled();
        t.selectRandom();
        t.setOptionEnabled(1, 0);
        EXPECT_EQ(t.getSelectedIndex(), 1) << wrap;
        EXPECT_EQ(t.countEnabledOptions(), 0);
    }
    // No options at all.
    QvUIDynamicTextToggle empty;
    empty.step(+1);
    empty.selectFirstEnabled();
    empty.selectIndex(3);
    empty.selectRandom();
    empty.ensureSelectionEnabled();
    empty.refresh();
    EXPECT_EQ(empty.countEnabledOptions(), 0);
    EXPECT_STREQ(empty.getSelectedText(), "");
}

TEST_F(Toggles, ARandomPickIsAlwaysAnEnabledOption) {
    fill(toggle, 5, {0, 2, 4});
    QvUIRandom::shared().seed(7);
    bool seen[5] = {};
    for (int i = 0; i < 200; ++i) {
        toggle.selectRandom();
        ASSERT_TRUE(toggle.isOptionEnabled(toggle.getSelectedIndex()));
        seen[toggle.getSelectedIndex()] = true;
    }
    EXPECT_TRUE(seen[1] && seen[3]);
}

TEST_F(Toggles, TheCallersTextsAndTextsByName) {
    const char* const texts[] = {"Easy", "Hard", nullptr};
    toggle.setOptions(texts, 3);
    EXPECT_EQ(toggle.countEnabledOptions(), 3);
    toggle.selectByText("HARD");
    EXPECT_TRUE(toggle.isSelectedText("hard"));
    toggle.selectByDisplayText("easy");
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
    toggle.selectByText("Nope");
    EXPECT_EQ(toggle.getSelectedIndex(), 0);
    EXPECT_STREQ(toggle.optionText(2), "");
    // Owned texts cannot be written into the caller's array.
    toggle.setOptionText(0, "Changed");
    EXPECT_STREQ(texts[0], "Easy");
    toggle.allocateOptions(2);
    toggle.setOptionText(1, std::string(400, 'x'));
    EXPECT_EQ(std::string(toggle.optionText(1)).size(), 255u);
    EXPECT_EQ(toggle.countEnabledOptions(), 0);
}

TEST_F(Toggles, ALayerFileGivesTheOptionsAndTheDefault) {
    engine::UIFileSection plain{"Plain", {}};
    plain.add("Type", "QvUITextToggle").add("Option", "STR_A").add("Option", "STR_B").add("Default", "str_b");
    plain.add("AllowWrap", "0")
        .add("Horizontal", "0")
        .add("ListenToUser1", "0")
        .add("LeftRightSound", "Nope");
    engine::UIFileSection dynamic{"Dynamic", {}};
    dynamic.add("Type", "QvUIDynamicTextToggle")
        .add("Option", "One")
        .add("Option", "Two")
        .add("Default", "Three");
    engine::UIFileSection bare{"Bare", {}};
    bare.add("Type", "QvUIDynamicTextToggle");
    auto layer = loadLayer({root({"Plain", "Dynamic", "Bare"}), plain, dynamic, bare});
    auto* p = dynamic_cast<QvUITextToggle*>(layer->findComponent("Plain"));
    auto* d = dynamic_cast<QvUIDynamicTextToggle*>(layer->findComponent("Dynamic"));
    auto* b = dynamic_cast<QvUIDynamicTextToggle*>(layer->findComponent("Bare"));
    ASSERT_TRUE(p && d && b);
    EXPECT_EQ(p->getType(), 10);
    EXPECT_EQ(p->optionCount(), 2);
    EXPECT_EQ(p->getSelectedIndex(), 1);
    EXPECT_EQ(p->defaultIndex, 1);
    EXPECT_EQ(p->allowWrap, 0);
    EXPECT_EQ(p->horizontal, 0);
    EXPECT_EQ(p->listenToUser1, 0);
    EXPECT_EQ(p->leftRightSound, 0);
    // A plain toggle shows its ids' texts: no table holds these, so nothing raw shows.
    EXPECT_EQ(p->getDisplayText(), "");
    EXPECT_EQ(d->getSelectedIndex(), 0);
    EXPECT_EQ(d->getDisplayText(), "One");
    EXPECT_NE(d->leftRightSound, 0);
    EXPECT_EQ(b->optionCount(), 0);
}

TEST_F(Toggles, TheArrowsFollowTheJustificationAndTheSelection) {
    struct Case {
        int justification;
        float left, right;
    } cases[] = {{0, 96, 154}, {2, 46, 104}, {1, 71, 129}, {3, 96, 154}};
    for (const Case& c : cases) {
        float left = 0, right = 0;
        QvUIArrowText::arrowPositions(c.justification, 100, 50, &left, &right);
        EXPECT_EQ(left, c.left) << c.justification;
        EXPECT_EQ(right, c.right) << c.justification;
    }
    engine::UIFileSection left{"Left Arrow", {{"Type", "UIIconComponent"}}};
    engine::UIFileSection right{"Right Arrow", {{"Type", "UIIconComponent"}}};
    auto arrows =
        loadLayer<QvTextArrowsLayer>({root({"Left Arrow", "Right Arrow"}), left, right}, "TextArrows");
    layers["TextArrows"] = arrows.get();
    fill(toggle, 2);
    toggle.setSelected(1);
    EXPECT_EQ(arrows->findComponent("Left Arrow")->visible, 1);
    toggle.setVisible(0);
    EXPECT_EQ(arrows->findComponent("Right Arrow")->visible, 0);
    EXPECT_EQ(toggle.visible, 1);
    toggle.setVisible(1);
    toggle.setSelected(0);
    EXPECT_EQ(arrows->findComponent("Left Arrow")->visible, 0);
    // Hiding a toggle that is not selected leaves the arrows to the one that is.
    toggle.setVisible(1);
    EXPECT_EQ(arrows->findComponent("Left Arrow")->visible, 0);
}

} // namespace
} // namespace game
