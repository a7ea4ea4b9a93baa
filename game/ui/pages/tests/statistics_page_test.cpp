// The statistics page over a layer of its components: the three categories chosen with left
// and right, each row's text and value from the statistics record, cut to their room, and no
// switch while the rows slide.
#include "game/ui/pages/qv_pages_statistics.h"

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "game/ui/widgets/tests/widget_fixture.h"

#include <string>

namespace game {
namespace {

class Record : public QvStatisticsSource {
public:
    void statistic(int index, std::string& text, std::string& value) const override {
        ++asks;
        text = index == 5 ? std::string(60, 'T') : "STAT " + std::to_string(index);
        value = index == 5 ? std::string(30, '9') : std::to_string(index * 10);
    }
    mutable int asks = 0;
};

class StatsPage : public QvPageGameStats {
public:
    using QvPageGameStats::QvPageGameStats;
    void useLayer(engine::UILayer* layer) {
        mainLayer_ = layer;
        findComponents();
    }
};

class Statistics : public testing::WidgetTest {
protected:
    static constexpr int Rows = 6;
    void SetUp() override {
        WidgetTest::SetUp();
        engine::UIFileSection section{"Statistics",
                                      {{"Type", "QvUIDynamicScrollingList"}, {"ScrollSpeed", "5"}}};
        std::vector<engine::UIFileSection> sections{root({"Statistics", "Statistic Header Value"})};
        for (int i = 1; i <= Rows; ++i) {
            const std::string n = std::to_string(i);
            section.add("component", "Row " + n);
            sections.push_back(engine::UIFileSection{"Row " + n, {{"Type", "UIContainer"}}}
                                   .add("component", "Statistic Text " + n)
                                   .add("component", "Statistic Value " + n));
            sections.push_back({"Statistic Text " + n, {{"Type", "UITextComponent"}}});
            sections.push_back({"Statistic Value " + n, {{"Type", "UITextComponent"}}});
        }
        sections.push_back(section);
        engine::UIFileSection header{"Statistic Header Value", {{"Type", "QvUITextToggle"}}};
        header.add("Option", "STR_CAREER").add("Option", "STR_RACING").add("Option", "STR_FREESTYLE");
        sections.push_back(header);
        layer = loadLayer(sections);
        page.source = &record;
        page.useLayer(layer.get());
        list = dynamic_cast<QvUIDynamicScrollingList*>(layer->findComponent("Statistics"));
        toggle = dynamic_cast<QvUITextToggle*>(layer->findComponent("Statistic Header Value"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(toggle, nullptr);
    }
    std::string shown(const std::string& name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(layer->findComponent(name));
        char out[256] = {};
        if (t) t->getText(out);
        return out;
    }
    void input(int code) {
        engine::UIInputEvent e;
        e.addCode(code, engine::UIInputPressed);
        page.onInputPressed(&e);
    }

    std::unique_ptr<engine::UILayer> layer;
    Record record;
    StatsPage page{ui};
    QvUIDynamicScrollingList* list = nullptr;
    QvUITextToggle* toggle = nullptr;
};

TEST_F(Statistics, EachCategoryListsItsOwnRunOfStatistics) {
    const struct { int category, first, count; } cases[] = {{0, 0, 12}, {1, 12, 12}, {2, 24, 6}};
    for (const auto& c : cases) {
        page.showCategory(c.category);
        EXPECT_EQ(page.firstStatistic(), c.first);
        EXPECT_EQ(page.statisticCount(), c.count);
        EXPECT_EQ(list->itemCount(), c.count);
        EXPECT_EQ(shown("Statistic Text 2"), "STAT " + std::to_string(c.first)) << "row 1 shows item 0";
        EXPECT_EQ(shown("Statistic Value 2"), std::to_string(c.first * 10));
    }
    page.showCategory(7);
    EXPECT_EQ(page.statisticCount(), 6) << "out of range is the last";
}

// The header is not the selected row (the list takes the focus): the page steps it.
TEST_F(Statistics, RightAndLeftStepTheHeaderAndItsCategory) {
    EXPECT_EQ(page.firstStatistic(), 0);
    input(QvCodeRight);
    EXPECT_EQ(toggle->getSelectedIndex(), 1);
    EXPECT_EQ(page.firstStatistic(), 12);
    input(QvCodeRight);
    EXPECT_EQ(page.firstStatistic(), 24);
    EXPECT_EQ(list->itemCount(), 6) << "the freestyle category lists exactly six";
    input(QvCodeLeft);
    EXPECT_EQ(page.firstStatistic(), 12);
}

TEST_F(Statistics, NoSwitchWhileTheRowsSlide) {
    page.showCategory(0);
    // Held down at the last data row, the rows start to slide.
    engine::UIUser::Binding& held = ui.getUser(0)->binding(0, 0);
    held.code = QvCodeDown;
    held.down = 1;
    list->selected = 1;
    for (int i = 0; i < Rows; ++i)
        press(*list, QvCodeDown);
    held.down = 0;
    ASSERT_NE(list->progress(), 0.0f);
    input(QvCodeRight);
    EXPECT_EQ(toggle->getSelectedIndex(), 0);
    EXPECT_EQ(page.firstStatistic(), 0);
}

TEST_F(Statistics, TextsAndValuesAreCutToTheirRoom) {
    page.showCategory(0);
    page.formatRow(nullptr, 0, 5);
    EXPECT_EQ(shown("Statistic Text 1"), std::string(QvPageGameStats::TextCapacity, 'T'));
    EXPECT_EQ(shown("Statistic Value 1"), std::string(QvPageGameStats::ValueCapacity, '9'));
    // Past the category, or without a record: empty rows, nothing asked.
    const int asks = record.asks;
    page.formatRow(nullptr, 0, 12);
    EXPECT_EQ(record.asks, asks);
    EXPECT_EQ(shown("Statistic Text 1"), "");
}

} // namespace
} // namespace game
