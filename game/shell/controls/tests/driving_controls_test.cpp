// The race's controls: the keyboard's driving keys where the settings keep none of their own,
// and the pad buttons of the controller presets.
#include "game/shell/controls/driving_controls.h"

#include "engine/core/input_event.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/control_settings.h"
#include "engine/pc/control_tables.h"
#include "platform/input/direct_input_manager.h"
#include "platform/os/registry_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace game {
namespace {

constexpr int Gas = 4, HandBrake = 5, Brake = 6, SteerLeft = 18, WeightForward = 16, CameraUp = 20;
constexpr int Up = 0xC8, W = 0x11, S = 0x1F, Space = 0x39, LeftCtrl = 0x1D, Keypad8 = 0x48, Q = 0x10;

platform::BindingSet defaults() {
    return pc::readControlSettings(nullptr).race;
}

platform::Binding key(std::int32_t code) {
    return {platform::BindingKeyboard, code};
}

TEST(DrivingKeys, ArrowsAndWasdDriveAndWhatTheyHadMovesAside) {
    platform::BindingSet race = defaults();
    ASSERT_EQ(race.get(Gas, 0), key(Space)) << "the bikes' gas is the space bar";
    ASSERT_EQ(race.get(WeightForward, 0), key(Up));
    ASSERT_EQ(race.get(CameraUp, 0), key(W));
    applyDrivingKeys(race, nullptr);
    EXPECT_EQ(race.get(Gas, 0), key(Up));
    EXPECT_EQ(race.get(Gas, 1), key(W));
    EXPECT_EQ(race.get(Brake, 0), key(0xD0));
    EXPECT_EQ(race.get(Brake, 1), key(S));
    EXPECT_EQ(race.get(SteerLeft, 1), key(0x1E));
    EXPECT_EQ(race.get(HandBrake, 0), key(Space));
    EXPECT_EQ(race.get(WeightForward, 0), key(Q)) << "leaning leaves the arrows to the pedals";
    EXPECT_EQ(race.get(CameraUp, 0), key(Keypad8)) << "the camera leaves W, A, S, D";
    // No other input keeps a driving key.
    for (const pc::ControlAction& a : pc::ControlActionTable)
        for (int slot = 0; slot < 2; ++slot) {
            const platform::Binding b = race.get(a.input, slot);
            if (b.kind != platform::BindingKeyboard) continue;
            for (const DrivingKey& k : DrivingKeys) {
                if (k.input != a.input) {
                    EXPECT_TRUE(b.code != k.first && b.code != k.second) << a.name;
                }
            }
        }
}

TEST(DrivingKeys, KeysThePlayerChoseStay) {
    char pattern[] = "/tmp/kestrun-keys-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    platform::RegistrySettings settings =
        platform::RegistrySettings::atFiles(folder / "Kestrun.reg", folder / "machine.reg");
    const pc::ControlAction* gas = nullptr;
    for (const pc::ControlAction& a : pc::ControlActionTable)
        if (a.input == Gas) gas = &a;
    ASSERT_NE(gas, nullptr);
    ASSERT_TRUE(
        settings.writeInt(pc::actionPath(*gas, 1), static_cast<std::int32_t>(pc::bindingValue(1, LeftCtrl))));
    platform::BindingSet race = pc::readControlSettings(&settings).race;
    applyDrivingKeys(race, &settings);
    EXPECT_EQ(race.get(Gas, 0), key(LeftCtrl)) << "the player's own key";
    EXPECT_EQ(race.get(Gas, 1), key(W)) << "the slot the player left is the driving key's";
    EXPECT_EQ(race.get(Brake, 0), key(0xD0));
    std::filesystem::remove_all(folder);
}

TEST(ControllerPresets, EachPresetMovesItsPedalsAndEveryPlayerSharesTheRest) {
    pc::ControlInterface controls;
    ASSERT_EQ(controls.init(), 1);
    const auto button = [&](int action, int pad) {
        return controls.actionMap()->getButtonBinding(action, pad);
    };
    applyControllerPreset(controls, 0, 0);
    EXPECT_EQ(button(14, 0), 0) << "accelerate on A";
    EXPECT_EQ(button(15, 0), 2) << "brake on X";
    EXPECT_EQ(button(24, 0), 1) << "hand brake on B";
    EXPECT_EQ(button(35, 3), 13) << "change camera on back, for every player";
    EXPECT_EQ(button(4, 2), 12) << "pause on start";
    EXPECT_EQ(button(14, 1), -1) << "the preset is only the pad's player's";
    applyControllerPreset(controls, 1, 4);
    EXPECT_EQ(button(14, 1), 7);
    EXPECT_EQ(button(22, 1), 6);
    EXPECT_EQ(button(23, 1), 7);
    applyControllerPreset(controls, 2, 6);
    EXPECT_EQ(button(14, 2), -1) << "a preset above 5 moves no pedals";
    EXPECT_EQ(button(23, 2), 7);
}

} // namespace
} // namespace game
