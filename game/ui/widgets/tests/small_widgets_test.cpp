#include "game/ui/widgets/qv_ui_small_widgets.h"

#include "engine/ui/ui_event.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <climits>
#include <limits>
#include <string>

namespace game {
namespace {

class SmallWidgets : public testing::WidgetTest {
protected:
    template <class W> W* load(engine::UIFileSection section) {
        const std::string name = section.name;
        layer = loadLayer({root({name}), section});
        return dynamic_cast<W*>(layer->findComponent(name));
    }
    std::unique_ptr<engine::UILayer> layer;
};

TEST_F(SmallWidgets, TheSpinnerStepsWithinItsBoundsOrWraps) {
    auto* s = load<QvUISpinner>({"Laps", {{"Type", "QvUISpinner"}, {"Default", "100"}, {"Suffix", " laps"}}});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getType(), 10);
    EXPECT_EQ(s->value, 100);
    EXPECT_EQ(s->shownText(), "100 laps");
    s->selected = 1;
    press(*s, QvCodeRight);
    EXPECT_EQ(s->value, 100);
    EXPECT_EQ(played("LeftRight"), 0);
    press(*s, QvCodeLeft);
    EXPECT_EQ(s->value, 95);
    EXPECT_EQ(played("LeftRight"), 1);
    s->allowWrap = 1;
    s->setValue(100, 0);
    press(*s, QvCodeRight);
    EXPECT_EQ(s->value, 0);
    press(*s, QvCodeLeft);
    EXPECT_EQ(s->value, 100);
    // A vertical spinner goes up with up; a spinner not selected does nothing.
    s->horizontal = 0;
    s->setValue(50, 0);
    press(*s, QvCodeUp);
    EXPECT_EQ(s->value, 55);
    s->selected = 0;
    press(*s, QvCodeUp);
    EXPECT_EQ(s->value, 55);
}

TEST_F(SmallWidgets, AValueOutOfRangeBecomesTheDefault) {
    QvUISpinner s;
    s.defaultValue = 20;
    s.setValue(150, 0);
    EXPECT_EQ(s.value, 20);
    EXPECT_EQ(s.getDisplayedValue(), 20);
    s.setValue(-5, 0);
    EXPECT_EQ(s.value, 20);
    s.setValue(150, 1);
    EXPECT_EQ(s.value, 150);
    // A default outside the bounds is brought within them; crossed bounds: the upper wins.
    s.defaultValue = 500;
    s.setValue(-1, 0);
    EXPECT_EQ(s.value, 100);
    s.min = 60;
    s.max = 40;
    s.setValue(0, 0);
    EXPECT_EQ(s.value, 40);
    // Stepping past the extremes of an integer stays put.
    s.min = INT_MIN;
    s.max = INT_MAX;
    s.interval = INT_MAX;
    s.setValue(INT_MAX - 1, 0);
    s.selected = 1;
    press(s, QvCodeRight);
    EXPECT_EQ(s.value, INT_MAX - 1);
}

TEST_F(SmallWidgets, TheNaughtStringShowsAtTheMinimum) {
    QvUISpinner s;
    s.prefix = "x";
    s.naughtString = "Off";
    s.setValue(0, 0);
    EXPECT_EQ(s.shownText(), "Off");
    EXPECT_EQ(s.getDisplayedValue(), 0);
    s.setShowNaughtString(0);
    EXPECT_EQ(s.shownText(), "x0");
    s.setValue(-15, 1);
    EXPECT_EQ(s.shownText(), "x-15");
    EXPECT_EQ(s.getDisplayedValue(), -15);
    s.prefix = std::string(79, 'p');
    s.setValue(35, 0);
    EXPECT_EQ(s.shownText().size(), 79u);
}

TEST_F(SmallWidgets, TheCheckBoxFlipsWithButtonYOnly) {
    auto* box = load<QvUICheckBox>({"Box",
                                    {{"Type", "QvUICheckBox"},
                                     {"Material", "Plain"},
                                     {"CheckedMaterial", "Ticked"},
                                     {"SelectedColor", "255,0,0,255"}}});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), 1);
    EXPECT_EQ(box->materialName(), "Plain");
    box->setSelected(1);
    EXPECT_EQ(box->getColor(), 0xFFFF0000u);
    press(*box, QvCodeAccept);
    EXPECT_EQ(box->checked, 0);
    press(*box, QvCodeButtonY);
    EXPECT_EQ(box->checked, 1);
    EXPECT_EQ(box->materialName(), "Ticked");
    EXPECT_EQ(played("KeyShift"), 1);
    press(*box, QvCodeButtonY);
    EXPECT_EQ(box->materialName(), "Plain");
    box->setChecked(1);
    EXPECT_EQ(played("KeyShift"), 2);
    box->setSelected(0);
    EXPECT_EQ(box->getColor(), 0xFFFFFFFFu);
    press(*box, QvCodeButtonY);
    EXPECT_EQ(box->checked, 1);
    // An unselectable box takes the colour but not the selection.
    box->selectable = 0;
    box->setSelected(1);
    EXPECT_EQ(box->selected, 0);
}

TEST_F(SmallWidgets, TheTimerStopsAtItsLimit) {
    QvUITimer t;
    t.update(5);
    EXPECT_EQ(t.elapsed, 0);
    t.start();
    for (int i = 0; i < 100; ++i)
        t.update(0.05f);
    EXPECT_EQ(t.elapsed, 3);
    EXPECT_EQ(t.timeText(), "00:03.00 / 00:03.00");
    t.update(std::numeric_limits<float>::quiet_NaN());
    t.update(-1);
    EXPECT_EQ(t.elapsed, 3);
    t.reset();
    EXPECT_EQ(t.timeText(), "--:--.-- / 00:03.00");
}

TEST_F(SmallWidgets, TheIconStripRunsLeftForEver) {
    engine::UIFileSection strip{"Ticker", {{"Type", "QvUIScrollingIconComponent"}}};
    auto* s = load<QvUIScrollingIconComponent>(strip);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->childCount(), 2);
    engine::UIFileSection section{"Ticker",
                                  {{"X", "50"},
                                   {"Y", "30"},
                                   {"Width", "200"},
                                   {"Height", "20"},
                                   {"ScrollTime", "4"},
                                   {"Margin", "10"},
                                   {"ResetOnStart", "1"}}};
    engine::ParamFile cfg;
    loadParams(cfg, {section}, "Ticker");
    QvUIScrollingIconLayout layout("Ticker");
    layout.load(cfg);
    EXPECT_FLOAT_EQ(layout.speed, 160);
    s->applyLayout(&layout);
    float x = 0, y = 0, w = 0, h = 0;
    s->iconA()->getSize(&w, &h);
    s->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(y, 30);
    s->iconB()->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, w + 10);
    s->onActivate();
    s->getPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 640);
    float lowest = 1e9f;
    for (int frame = 0; frame < 600; ++frame) {
        s->update(1.0f / 30);
        s->getPosition(&x, &y);
        lowest = std::min(lowest, x);
    }
    EXPECT_GE(lowest, -(w + 10) - 160.0f / 30 - 0.01f);
    // A long frame is caught up in one go.
    s->update(1000);
    s->update(0);
    s->getPosition(&x, &y);
    EXPECT_GT(x, -(w + 10) - 0.01f);
}

TEST(ScrollingIconLayout, ABadScrollTimeKeepsTheDefault) {
    for (const char* t : {"0", "-3", "nan", "inf"}) {
        engine::ParamFile cfg;
        cfg.loadText(std::string("[S]\nScrollTime = ") + t + "\n");
        cfg.selectSection("S");
        QvUIScrollingIconLayout layout("S");
        layout.load(cfg);
        EXPECT_FLOAT_EQ(layout.speed, 64) << t;
    }
}

} // namespace
} // namespace game
