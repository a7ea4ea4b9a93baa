#include "game/ui/pages/qv_pages_settings.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace game {
namespace {

constexpr const char* SplitOptions[] = {"STR_VALUE_HORIZONTAL", "STR_VALUE_VERTICAL"};
constexpr const char* OnOff[] = {"STR_VALUE_ON", "STR_VALUE_OFF"};
constexpr const char* Units[] = {"STR_VALUE_US_STANDARD", "STR_VALUE_METRIC"};

// The page with the test's toggles and menu list in place of its layer's.
class TestGameSettings : public QvGameSettingsPage {
public:
    using QvGameSettingsPage::QvGameSettingsPage;
    void give(std::array<QvUITextToggle, ToggleCount>& toggles, engine::UIListContainer* list) {
        for (int i = 0; i < ToggleCount; ++i)
            toggles_[std::size_t(i)] = &toggles[std::size_t(i)];
        menuList_ = list;
    }
};

class GameSettingsPage : public ::testing::Test {
protected:
    void SetUp() override {
        qvPagesServices() = {};
        qvPagesServices().profile = &profile;
        toggles[0].setOptions(SplitOptions, 2);
        toggles[2].setOptions(Units, 2);
        for (int i : {1, 3, 4, 5})
            toggles[std::size_t(i)].setOptions(OnOff, 2);
        for (int i = 0; i < 3; ++i) {
            rows[i].setName(rowNames[i]);
            list.addChild(&rows[i]);
        }
        page.give(toggles, &list);
    }
    void TearDown() override {
        page.give(toggles, nullptr);
        for (auto& row : rows)
            list.removeChild(&row);
        qvPagesServices() = {};
    }
    std::string shown(int toggle) const { return toggles[std::size_t(toggle)].getSelectedText(); }

    QvSettings settings;
    QvProfile profile;
    QvUIManager ui;
    TestGameSettings page{ui};
    std::array<QvUITextToggle, QvGameSettingsPage::ToggleCount> toggles;
    engine::UIListContainer list;
    engine::UIComponent rows[3];
    const char* rowNames[3] = {"Split Screen Setting", "Ecosystem Collision Setting",
                               "Measurement System Setting"};
};

TEST_F(GameSettingsPage, EachToggleShowsWhatIsStored) {
    profile.splitHorizontal = 1;
    settings.ecosystemCollision = 0;
    settings.setMetric(true);
    settings.hayBaleReplacement = 1;
    settings.brakeGyro = 0;
    settings.gasGyro = 1;
    page.loadSettings();
    EXPECT_EQ(shown(0), "STR_VALUE_HORIZONTAL");
    EXPECT_EQ(shown(1), "STR_VALUE_OFF");
    EXPECT_EQ(shown(2), "STR_VALUE_METRIC");
    EXPECT_EQ(shown(3), "STR_VALUE_ON");
    EXPECT_EQ(shown(4), "STR_VALUE_OFF");
    EXPECT_EQ(shown(5), "STR_VALUE_ON");
    profile.splitHorizontal = 0;
    settings.setMetric(false);
    page.loadSettings();
    EXPECT_EQ(shown(0), "STR_VALUE_VERTICAL");
    EXPECT_EQ(shown(2), "STR_VALUE_US_STANDARD");
}

TEST_F(GameSettingsPage, AWidescreenDisplayForcesTheVerticalSplit) {
    profile.splitHorizontal = 1;
    int mode = 2;
    qvPagesServices().displayMode = [&] { return mode; };
    page.loadSettings();
    EXPECT_EQ(shown(0), "STR_VALUE_VERTICAL");
    EXPECT_FALSE(toggles[0].isOptionEnabled(0));
    EXPECT_EQ(toggles[0].selectable, 0);
    EXPECT_EQ(list.selectedIndex(), 1);
    // Stepping cannot reach the horizontal split.
    toggles[0].step(1);
    EXPECT_EQ(shown(0), "STR_VALUE_VERTICAL");
    page.saveSettings();
    EXPECT_EQ(settings.splitOrientation, 1);
    EXPECT_EQ(profile.splitHorizontal, 0);
    // Another display gives the choice back.
    mode = 0;
    profile.splitHorizontal = 1;
    page.loadSettings();
    EXPECT_TRUE(toggles[0].isOptionEnabled(0));
    EXPECT_EQ(shown(0), "STR_VALUE_HORIZONTAL");
}

TEST_F(GameSettingsPage, AcceptStoresEveryToggle) {
    toggles[0].selectByText("STR_VALUE_HORIZONTAL");
    toggles[1].selectByText("STR_VALUE_OFF");
    toggles[2].selectByText("STR_VALUE_METRIC");
    toggles[3].selectByText("STR_VALUE_OFF");
    toggles[4].selectByText("STR_VALUE_ON");
    toggles[5].selectByText("STR_VALUE_ON");
    page.saveSettings();
    EXPECT_EQ(settings.splitOrientation, 0);
    EXPECT_EQ(profile.splitHorizontal, 1);
    EXPECT_EQ(settings.ecosystemCollision, 0);
    EXPECT_TRUE(settings.isMetric());
    EXPECT_STREQ(settings.speedUnit, "kph");
    EXPECT_EQ(settings.hayBaleReplacement, 0);
    EXPECT_EQ(settings.brakeGyro, 1);
    EXPECT_EQ(settings.gasGyro, 1);
    toggles[2].selectByText("STR_VALUE_US_STANDARD");
    page.saveSettings();
    EXPECT_FALSE(settings.isMetric());
}

TEST(GameSettingsValues, OptionsNameTheirValues) {
    struct Case {
        const char* text;
        int split;
        bool flag;
    };
    for (const Case c :
         {Case{"STR_VALUE_HORIZONTAL", 0, true}, Case{"Vertical", 1, true}, Case{"horizontal", 0, true},
          Case{"STR_VALUE_OFF", 2, false}, Case{"str_value_off", 2, false}, Case{"", 2, true},
          Case{nullptr, 2, true}, Case{"STR_VALUE_ON", 2, true}}) {
        EXPECT_EQ(QvGameSettingsPage::splitOfOption(c.text), c.split) << (c.text ? c.text : "null");
        EXPECT_EQ(QvGameSettingsPage::flagOfOption(c.text), c.flag) << (c.text ? c.text : "null");
    }
}

} // namespace
} // namespace game
