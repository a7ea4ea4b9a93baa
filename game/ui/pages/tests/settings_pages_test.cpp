#include "game/ui/pages/qv_pages_settings.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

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

namespace game {
namespace {

// The controls as a record of texts, values and switches, the focused row given by the test.
class FakeControls : public QvOptionControls {
public:
    std::string text(std::string_view c) const override {
        auto it = texts.find(std::string(c));
        return it == texts.end() ? "" : it->second;
    }
    void setText(std::string_view c, std::string_view t) override {
        if (!disabled.count(std::string(t))) texts[std::string(c)] = t;
    }
    std::int32_t value(std::string_view c) const override {
        auto it = values.find(std::string(c));
        return it == values.end() ? 0 : it->second;
    }
    void setValue(std::string_view c, std::int32_t v) override { values[std::string(c)] = v; }
    void setEnabled(std::string_view n, bool on) override { enabled[std::string(n)] = on; }
    void setTextEnabled(std::string_view, std::string_view t, bool on) override {
        if (on)
            disabled.erase(std::string(t));
        else
            disabled.insert(std::string(t));
    }
    void setLocked(std::string_view, bool) override {}
    std::string focused() const override { return focus; }

    std::map<std::string, std::string> texts;
    std::map<std::string, std::int32_t> values;
    std::map<std::string, bool> enabled;
    std::set<std::string> disabled;
    std::string focus;
};

template <class Page> class WithControls : public Page {
public:
    using Page::Page;
    FakeControls fake;

protected:
    QvOptionControls& controls() override { return fake; }
};

class Modes : public QvDisplayModes {
public:
    int currentBits() const override { return 32; }
    bool supports(int index, int) const override { return index <= 3; }
    bool switchTo(int index) override {
        switches.push_back(index);
        return true;
    }
    std::vector<int> switches;
};

class Registry : public QvDisplayRegistry {
public:
    bool readDword(std::string_view key, std::uint32_t& out) override {
        auto it = values.find(std::string(key));
        if (it == values.end()) return false;
        out = it->second;
        return true;
    }
    void writeDword(std::string_view key, std::uint32_t value) override { values[std::string(key)] = value; }
    std::map<std::string, std::uint32_t> values;
};

class OptionPages : public ::testing::Test {
protected:
    void SetUp() override {
        qvPagesServices() = {};
        qvPagesServices().displayModes = &modes;
        qvPagesServices().displayRegistry = &registry;
        qvPagesServices().applyMix = [this](const QvAudioMix& mix) { heard.push_back(mix); };
        resetMixes(settings);
        settings.resolutionWidth = 800;
        settings.resolutionHeight = 600;
    }
    void TearDown() override { qvPagesServices() = {}; }

    QvSettings settings;
    Modes modes;
    Registry registry;
    std::vector<QvAudioMix> heard;
    QvUIManager ui;
};

TEST_F(OptionPages, VideoBackShowsTheResolutionInUseAndSwitchesNothing) {
    WithControls<QvVideoOptionsFrontEndPage> page(ui);
    page.loadSettings();
    EXPECT_EQ(page.fake.text("Resolution Value"), "STR_800X600");
    // Only the modes the display offers are enabled.
    EXPECT_TRUE(page.fake.disabled.count("STR_1280X1024"));
    EXPECT_FALSE(page.fake.disabled.count("STR_1024X768"));
    page.fake.texts["Resolution Value"] = "STR_1024X768";
    page.fake.focus = "Resolution Container";
    page.onLeftRight(nullptr, 0);
    EXPECT_EQ(page.optionsChanged, 1);
    page.onBack(nullptr);
    EXPECT_EQ(page.fake.text("Resolution Value"), "STR_800X600");
    EXPECT_TRUE(modes.switches.empty());
    EXPECT_EQ(settings.resolutionWidth, 800);
}

TEST_F(OptionPages, VideoAcceptSwitchesOnlyAChangedResolution) {
    WithControls<QvVideoOptionsFrontEndPage> page(ui);
    page.loadSettings();
    page.fake.texts["Shadow Value"] = "STR_OFF";
    page.fake.focus = "Shadow Container";
    page.onLeftRight(nullptr, 0);
    page.saveSettings();
    EXPECT_TRUE(modes.switches.empty());
    EXPECT_EQ(settings.dynamicShadows, 0);
    EXPECT_EQ(registry.values["Settings\\Display\\DynamicShadows"], 0u);
    page.fake.texts["Resolution Value"] = "STR_1024X768";
    page.saveSettings();
    EXPECT_EQ(modes.switches, std::vector<int>{2});
    EXPECT_EQ(settings.resolutionWidth, 1024);
    EXPECT_EQ(registry.values["Settings\\Display\\Resolution"], 2u);
}

TEST_F(OptionPages, AnAudioLevelIsHeardAtOnceAndBackRestoresTheStoredMix) {
    WithControls<QvAudioOptionsFrontEndPage> page(ui);
    settings.currentMix = initFromMix(settings, CustomMix);
    page.loadSettings();
    EXPECT_EQ(page.fake.text("Audio Presets Value"), "STR_AUDIO_CUSTOM_MIX");
    EXPECT_TRUE(page.fake.enabled["Music Setting"]);
    page.fake.values["Music Value"] = 12;
    page.fake.focus = "Music Setting";
    page.onLeftRight(nullptr, 0);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().levels[MixMusic], 12);
    EXPECT_EQ(page.optionsChanged, 1);
    page.onBack(nullptr);
    EXPECT_EQ(heard.back().levels[MixMusic], settings.currentMix.levels[MixMusic]);
    EXPECT_NE(settings.currentMix.levels[MixMusic], 12);
}

TEST_F(OptionPages, AudioAcceptKeepsThePresetOrTheCustomLevels) {
    WithControls<QvAudioOptionsFrontEndPage> page(ui);
    page.loadSettings();
    // A preset: the levels are not selectable and the preset is stored.
    page.fake.texts["Audio Presets Value"] = "STR_AUDIO_ENGINE_MIX";
    page.fake.focus = "Audio Presets Setting";
    page.onLeftRight(nullptr, 0);
    EXPECT_FALSE(page.fake.enabled["Music Setting"]);
    page.saveSettings();
    EXPECT_EQ(settings.currentMix.index, 3);
    // The custom mix stores the levels shown as both mixes.
    page.fake.texts["Audio Presets Value"] = "STR_AUDIO_CUSTOM_MIX";
    page.onLeftRight(nullptr, 0);
    page.fake.values["Crowd Value"] = 33;
    page.saveSettings();
    EXPECT_EQ(settings.currentMix.index, CustomMix);
    EXPECT_EQ(settings.currentMix.levels[MixCrowd], 33);
    EXPECT_EQ(settings.customMix.levels[MixCrowd], 33);
    EXPECT_EQ(heard.back().levels[MixCrowd], 33);
}

} // namespace
} // namespace game
