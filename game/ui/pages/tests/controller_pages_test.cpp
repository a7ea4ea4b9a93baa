#include "game/ui/pages/qv_pages_controller.h"

#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/control_settings.h"
#include "engine/pc/control_tables.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/registry_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using platform::Binding;

constexpr int Keyboard = 16, Mouse = 1, Pad = 2;
constexpr int ForwardRow = 0, BackRow = 1, LeftRow = 2, RightRow = 3, GasRow = 4, BrakeRow = 6;

std::int32_t input(int row) {
    return pc::ControlActionTable[static_cast<std::size_t>(row)].input;
}

platform::BindingSet defaults() {
    return pc::readControlSettings(nullptr).race;
}

// The rows holding a binding in a slot.
std::vector<int> rowsWith(const platform::BindingSet& set, Binding b) {
    std::vector<int> rows;
    for (int row = 0; row < pc::ControlActionCount; ++row)
        for (int slot = 0; slot < 2; ++slot)
            if (set.get(input(row), slot) == b) rows.push_back(row);
    return rows;
}

TEST(BindCapture, AKeyOrMouseButtonDrivesOneActionOnly) {
    for (const int device : {Keyboard, Mouse}) {
        const std::int32_t kind = device == Keyboard ? platform::BindingKeyboard : platform::BindingMouse;
        platform::BindingSet set = defaults();
        // Brake's default key (and a mouse button bound on two rows beforehand).
        const int code = device == Keyboard ? 0x1D : 1;
        if (device == Mouse) {
            set.set(input(BrakeRow), 0, kind, code);
            set.set(input(ForwardRow), 1, kind, code);
        }
        ASSERT_TRUE(qvBindCapture(set, {GasRow, 1, device, code, 0, 0}));
        EXPECT_EQ(set.get(input(GasRow), 1), (Binding{kind, code}));
        EXPECT_EQ(rowsWith(set, {kind, code}), std::vector<int>{GasRow}) << device;
        // The other slot keeps its binding.
        EXPECT_EQ(set.get(input(GasRow), 0), defaults().get(input(GasRow), 0));
    }
}

TEST(BindCapture, ThePauseKeyAndUnknownInputsBindNothing) {
    const platform::BindingSet before = defaults();
    struct Case {
        int device, code, pads;
    };
    for (const Case c : {Case{Keyboard, 0x01, 1}, Case{Pad, 3, 0}, Case{Pad, 0, 1}, Case{Pad, 50, 1},
                         Case{Pad, -4, 1}, Case{7, 0x1D, 1}}) {
        platform::BindingSet set = before;
        EXPECT_FALSE(qvBindCapture(set, {GasRow, 0, c.device, c.code, 0, c.pads}))
            << c.device << " " << c.code;
        if (c.device != Pad) {
            EXPECT_EQ(set, before);
        }
    }
    platform::BindingSet set = before;
    EXPECT_FALSE(qvBindCapture(set, {-1, 0, Keyboard, 0x1D, 0, 1}));
    EXPECT_FALSE(qvBindCapture(set, {pc::ControlActionCount, 0, Keyboard, 0x1D, 0, 1}));
    EXPECT_FALSE(qvBindCapture(set, {GasRow, 2, Keyboard, 0x1D, 0, 1}));
    EXPECT_EQ(set, before);
}

TEST(BindCapture, AnAxisDirectionTakesTheOppositeActionToItsOtherDirection) {
    const std::int32_t pad = platform::BindingController;
    struct Case {
        int row, opposite, code, other;
    };
    for (const Case c : {Case{LeftRow, RightRow, 3, 4}, Case{RightRow, LeftRow, 4, 3},
                         Case{ForwardRow, BackRow, 20, 19}, Case{BackRow, ForwardRow, 1, 2}}) {
        platform::BindingSet set = defaults();
        // The two directions were bound elsewhere: they leave those rows.
        set.set(input(GasRow), 1, pad, c.code);
        set.set(input(BrakeRow), 1, pad, c.other);
        ASSERT_TRUE(qvBindCapture(set, {c.row, 1, Pad, c.code, 0, 2}));
        EXPECT_EQ(set.get(input(c.row), 1), (Binding{pad, c.code}));
        EXPECT_EQ(set.get(input(c.opposite), 1), (Binding{pad, c.other}));
        EXPECT_EQ(rowsWith(set, {pad, c.code}), std::vector<int>{c.row});
        EXPECT_EQ(rowsWith(set, {pad, c.other}), std::vector<int>{c.opposite});
    }
    // A row without an opposite takes the direction alone.
    platform::BindingSet set = defaults();
    ASSERT_TRUE(qvBindCapture(set, {GasRow, 0, Pad, 5, 0, 1}));
    EXPECT_EQ(set.get(input(GasRow), 0), (Binding{pad, 5}));
    EXPECT_TRUE(rowsWith(set, {pad, 6}).empty());
}

TEST(BindCapture, APadButtonTakesThePlayersPadKind) {
    for (const int player : {0, 1}) {
        platform::BindingSet set = defaults();
        set.set(input(BrakeRow), 0, platform::BindingController + 1, 25);
        ASSERT_TRUE(qvBindCapture(set, {GasRow, 0, Pad, 25, player, 2}));
        EXPECT_EQ(set.get(input(GasRow), 0), (Binding{platform::BindingController + player, 25}));
        // The code left every pad's bindings first.
        EXPECT_EQ(rowsWith(set, {platform::BindingController + 1, 25}),
                  player == 1 ? std::vector<int>{GasRow} : std::vector<int>{});
    }
}

class TestMappings : public QvControlMappings {
public:
    using QvControlMappings::QvControlMappings;
    void setList(engine::UIListContainer* list) { menuList_ = list; }
};

template <class Page> class WithList : public Page {
public:
    using Page::Page;
    void setList(engine::UIListContainer* list) { this->menuList_ = list; }
};

class ControlsManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == "Control mappings") return new TestMappings(*this);
        if (name == "Controller Settings") return new WithList<QvControllerSettings>(*this);
        if (name == "Controller Select") return new WithList<QvControllerSelect>(*this);
        if (name == "Options") return new WithList<QvBasicMenuPage>(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

class ControllerPages : public ::testing::Test {
protected:
    void SetUp() override {
        qvPagesServices() = {};
        qvSelectedController().clear();
        controls.raceSet() = pc::readControlSettings(nullptr).race;
        controls.menuSet() = pc::readControlSettings(nullptr).menu;
        qvPagesServices().controls = &controls;
        qvPagesServices().registry = &registry;
        ui.init(1);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText(
            "[Controller Settings]\nType = QvBasicMenuPage\n[Controller Select]\n[Control mappings]\n"
            "[Options]\nType = QvBasicMenuPage\n");
        ui.loadPages(cfg);
        for (int i = 0; i < 3; ++i) {
            lines[i].setName(names[i]);
            list.addChild(&lines[i]);
        }
    }
    void TearDown() override {
        for (auto& line : lines)
            list.removeChild(&line);
        qvPagesServices() = {};
        engine::UIUser::rawCapture = false;
    }
    template <class T> T* page(const char* name) { return dynamic_cast<T*>(ui.findPage(name)); }
    TestMappings* mappings() { return page<TestMappings>("Control mappings"); }

    engine::test::ScratchFolder folder;
    platform::RegistrySettings registry =
        platform::RegistrySettings::atFiles(folder.file("user.reg"), folder.file("machine.reg"));
    pc::XboxControlInterface controls{nullptr};
    ControlsManager ui;
    engine::UIListContainer list;
    engine::UIComponent lines[3];
    const char* names[3] = {"Controller Presets", "Control Mappings", "Stunt Mapping"};
};

TEST_F(ControllerPages, EveryControlsRouteLeadsWhereItsItemSays) {
    auto* settings = page<WithList<QvControllerSettings>>("Controller Settings");
    ASSERT_NE(settings, nullptr);
    settings->setList(&list);
    struct Case {
        int line;
        const char* page;
    };
    // Each item leads to its own page (the presets to the presets, not to the mappings).
    for (const Case c :
         {Case{0, "Controller Presets"}, Case{1, "Control Mappings"}, Case{2, "Stunt Mapping Vehicle"}}) {
        list.setSelectedIndex(c.line);
        qvSelectedController() = "Controller 2";
        settings->chooseNextPage();
        EXPECT_EQ(settings->nextPage, c.page);
        EXPECT_EQ(qvSelectedController(), "Controller 1");
    }
    settings->setList(nullptr);

    // The controller choice leads where the page it came from pointed, and names the
    // controller chosen.
    auto* from = page<WithList<QvBasicMenuPage>>("Options");
    auto* select = page<WithList<QvControllerSelect>>("Controller Select");
    engine::UIListContainer pads;
    engine::UIComponent padLines[2];
    padLines[0].setName("Controller 1");
    padLines[1].setName("Controller 2");
    for (auto& line : padLines)
        pads.addChild(&line);
    from->setList(&list);
    select->setList(&pads);
    select->previousPage = "Options";
    pads.setSelectedIndex(1);
    for (const Case c :
         {Case{0, "Controller Presets"}, Case{1, "Control Mappings"}, Case{2, "Stunt Mapping Vehicle"}}) {
        list.setSelectedIndex(c.line);
        select->chooseNextPage();
        EXPECT_EQ(select->nextPage, c.page);
        EXPECT_EQ(qvSelectedController(), "Controller 2");
    }
    from->setList(nullptr);
    select->setList(nullptr);
    for (auto& line : padLines)
        pads.removeChild(&line);
}

TEST_F(ControllerPages, TheMappingsPageTakesItsPlayerFromTheControllerNamed) {
    struct Case {
        const char* controller;
        int player;
    };
    int player = 0;
    for (const Case c : {Case{"Controller 2", 1}, Case{"Nobody", 1}, Case{"Controller 1", 0}, Case{"", 0}}) {
        qvSelectedController() = c.controller;
        mappings()->beginShow();
        player = mappings()->player;
        EXPECT_EQ(player, c.player) << c.controller;
        EXPECT_FALSE(mappings()->capturing);
    }
}

TEST_F(ControllerPages, ACaptureBindsTheNextPressAndAcceptPastTheEndDropsIt) {
    // No list: the selection is past the end, so the capture binds nothing and eats the press.
    const platform::BindingSet before = controls.raceSet();
    engine::UIInputEvent accept;
    accept.addCode(QvCodeAccept, engine::UIInputPressed);
    mappings()->onInputPressed(&accept);
    EXPECT_TRUE(mappings()->capturing);
    EXPECT_TRUE(engine::UIUser::rawCapture);
    EXPECT_EQ(mappings()->captureRow, -1);
    engine::UIInputEvent key;
    key.deviceKind = Keyboard;
    key.rawButton = 0x1D;
    mappings()->onInputPressed(&key);
    EXPECT_FALSE(mappings()->capturing);
    EXPECT_FALSE(engine::UIUser::rawCapture);
    EXPECT_EQ(controls.raceSet(), before);
    // A capture on a row binds the press to it.
    mappings()->captureRow = GasRow;
    mappings()->capturing = true;
    mappings()->onInputPressed(&key);
    EXPECT_EQ(controls.raceSet().get(input(GasRow), 0), (Binding{platform::BindingKeyboard, 0x1D}));
    EXPECT_TRUE(rowsWith(controls.raceSet(), {platform::BindingKeyboard, 0x1D}) == std::vector<int>{GasRow});
    EXPECT_TRUE(controls.manualPadConfig);
    EXPECT_EQ(mappings()->captureRow, -1);
}

TEST_F(ControllerPages, LeavingTheMappingsWritesEveryActionsThreeValues) {
    controls.manualPadConfig = true;
    controls.raceSet().set(input(GasRow), 1, platform::BindingController, 25);
    mappings()->onHideStarted();
    const platform::RegistrySettings read =
        platform::RegistrySettings::atFiles(folder.file("user.reg"), folder.file("machine.reg"));
    EXPECT_EQ(read.readInt("Settings\\AutoConfigInput", -1), 0);
    int values = 0;
    for (const pc::ControlAction& a : pc::ControlActionTable) {
        const std::string stem = std::string("Settings\\Controls\\Player1\\") + a.name;
        const Binding want[3] = {controls.raceSet().get(a.input, 0), controls.raceSet().get(a.input, 1),
                                 controls.menuSet().get(a.input, 1)};
        for (int which = 0; which < 3; ++which) {
            const std::int32_t stored = read.readInt(stem + std::to_string(which + 1), 0x7EADBEEF);
            EXPECT_EQ(static_cast<std::uint32_t>(stored),
                      pc::bindingValue(want[which].kind, want[which].code))
                << a.name << which + 1;
            values += stored != 0x7EADBEEF;
        }
    }
    EXPECT_EQ(values, 23 * 3);
    EXPECT_EQ(static_cast<std::uint32_t>(read.readInt("Settings\\Controls\\Player1\\GAS2", 0)),
              (3u << 16) | 25u);
}

TEST(ControlMappingsBlink, WhiteAndBlackAlternateEvery512Ms) {
    EXPECT_EQ(QvControlMappings::blinkColor(0), 0xFFFFFFFFu);
    EXPECT_EQ(QvControlMappings::blinkColor(511), 0xFFFFFFFFu);
    EXPECT_EQ(QvControlMappings::blinkColor(512), 0xFF000000u);
    EXPECT_EQ(QvControlMappings::blinkColor(1024), 0xFFFFFFFFu);
    EXPECT_EQ(QvControlMappings::blinkColor(0xFFFFFFFFu), 0xFF000000u);
}

} // namespace
} // namespace game

#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/widgets/qv_ui_toggles.h"

namespace game {
namespace {

constexpr const char* OnOff[] = {"STR_VALUE_ON", "STR_VALUE_OFF"};
constexpr const char* Types[] = {"STR_DRIVING_PRESET", "STR_CAMERA_PRESET", "STR_STUNT_PRESET"};
constexpr const char* Presets[] = {"STR_PRESET_1", "STR_PRESET_2", "STR_PRESET_3"};

class TestPresets : public QvControllerPresets {
public:
    using QvControllerPresets::QvControllerPresets;
    void give(engine::UIListContainer* list) {
        vibration.setOptions(OnOff, 2);
        type.setOptions(Types, 3);
        preset.setOptions(Presets, 3);
        vibration_ = &vibration;
        type_ = &type;
        preset_ = &preset;
        menuList_ = list;
    }
    QvUITextToggle vibration, type, preset;
};

class PresetsManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == "Controller Presets") return new TestPresets(*this);
        if (name == "Controller Select") return new WithList<QvControllerSelect>(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

class PresetsPage : public ::testing::Test {
protected:
    void SetUp() override {
        qvPagesServices() = {};
        qvPagesServices().profile = &profile;
        qvSecondControllerPrefs() = {};
        ui.init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Controller Presets]\n[Controller Select]\n");
        ui.loadPages(cfg);
        for (int i = 0; i < 2; ++i) {
            pads[i].setName(i == 0 ? "Controller 1" : "Controller 2");
            padList.addChild(&pads[i]);
            rows[i].setName(i == 0 ? "Vibration Setting" : "View Preset Type");
            rowList.addChild(&rows[i]);
        }
        select()->setList(&padList);
        presets()->give(&rowList);
        presets()->previousPage = "Controller Select";
    }
    void TearDown() override {
        select()->setList(nullptr);
        presets()->give(nullptr);
        for (int i = 0; i < 2; ++i) {
            padList.removeChild(&pads[i]);
            rowList.removeChild(&rows[i]);
        }
        qvPagesServices() = {};
    }
    TestPresets* presets() { return static_cast<TestPresets*>(ui.findPage("Controller Presets")); }
    WithList<QvControllerSelect>* select() {
        return static_cast<WithList<QvControllerSelect>*>(ui.findPage("Controller Select"));
    }

    QvSettings settings;
    QvProfile profile;
    PresetsManager ui;
    engine::UIListContainer padList, rowList;
    engine::UIComponent pads[2], rows[2];
};

TEST_F(PresetsPage, EachControllerKeepsItsOwnPresets) {
    profile.vibration = 1;
    profile.controllerPreset = 0;
    // The second controller: its own record, the profile untouched.
    padList.setSelectedIndex(1);
    presets()->loadSettings();
    presets()->vibration.selectByText("STR_VALUE_OFF");
    presets()->preset.selectIndex(2);
    presets()->saveSettings();
    EXPECT_EQ(qvSecondControllerPrefs().vibration, 0);
    EXPECT_EQ(qvSecondControllerPrefs().preset, 2);
    EXPECT_EQ(settings.controllerPreset[1], 2);
    EXPECT_EQ(profile.vibration, 1);
    EXPECT_EQ(profile.controllerPreset, 0);
    // The first: the profile's.
    padList.setSelectedIndex(0);
    presets()->loadSettings();
    EXPECT_EQ(std::string(presets()->vibration.getSelectedText()), "STR_VALUE_ON");
    EXPECT_EQ(presets()->preset.getSelectedIndex(), 0);
    presets()->preset.selectIndex(1);
    presets()->saveSettings();
    EXPECT_EQ(profile.controllerPreset, 1);
    EXPECT_EQ(settings.controllerPreset[0], 1);
    EXPECT_EQ(qvSecondControllerPrefs().preset, 2);
    // And the second shows its own again.
    padList.setSelectedIndex(1);
    presets()->loadSettings();
    EXPECT_EQ(std::string(presets()->vibration.getSelectedText()), "STR_VALUE_OFF");
    EXPECT_EQ(presets()->preset.getSelectedIndex(), 2);
}

TEST_F(PresetsPage, ThePictureFollowsTypeAndPresetAndLookingIsNoChange) {
    EXPECT_EQ(QvControllerPresets::pictureName("STR_DRIVING_PRESET", 0), "UI\\Tex\\drivingpresets_1");
    EXPECT_EQ(QvControllerPresets::pictureName("STR_CAMERA_PRESET", 2), "UI\\Tex\\camerapresets_3");
    EXPECT_EQ(QvControllerPresets::pictureName("anything", 1), "UI\\Tex\\stuntpresets_2");
    EXPECT_EQ(QvControllerPresets::pictureName(nullptr, -5), "UI\\Tex\\stuntpresets_1");
    presets()->loadSettings();
    EXPECT_EQ(presets()->picture(), "UI\\Tex\\drivingpresets_1");
    rowList.setSelectedIndex(1);
    presets()->type.selectByText("STR_CAMERA_PRESET");
    presets()->onLeftRight(nullptr, 0);
    EXPECT_EQ(presets()->picture(), "UI\\Tex\\camerapresets_1");
    EXPECT_EQ(presets()->optionsChanged, 0);
    rowList.setSelectedIndex(0);
    presets()->onLeftRight(nullptr, 0);
    EXPECT_EQ(presets()->optionsChanged, 1);
}

} // namespace
} // namespace game
