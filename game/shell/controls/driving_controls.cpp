#include "game/shell/controls/driving_controls.h"

#include "engine/core/input_event.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/control_settings.h"
#include "engine/pc/control_tables.h"
#include "platform/input/direct_input_manager.h"
#include "platform/os/registry_settings.h"

#include <array>
#include <utility>

namespace game {
namespace {

// Read back as this, a value the settings do not hold.
constexpr std::int32_t NotStored = 0x7FFFFFFF;

bool stored(const platform::RegistrySettings* settings, const pc::ControlAction& action, int which) {
    return settings && settings->readInt(pc::actionPath(action, which), NotStored) != NotStored;
}

const pc::ControlAction* actionOfInput(int input) {
    for (const pc::ControlAction& a : pc::ControlActionTable)
        if (a.input == input) return &a;
    return nullptr;
}

} // namespace

void applyDrivingKeys(platform::BindingSet& race, const platform::RegistrySettings* settings) {
    // Keys a driving key takes leave the actions that had them by default.
    for (const pc::ControlAction& a : pc::ControlActionTable)
        for (int slot = 0; slot < 2; ++slot) {
            const platform::Binding b = race.get(a.input, slot);
            if (b.kind != platform::BindingKeyboard || stored(settings, a, slot + 1)) continue;
            for (const DrivingKey& k : DrivingKeys)
                if (k.input != a.input && (b.code == k.first || (k.second && b.code == k.second)))
                    race.set(a.input, slot, platform::BindingNone, -1);
        }
    for (const DrivingKey& k : DrivingKeys) {
        const pc::ControlAction* a = actionOfInput(k.input);
        if (!a) continue;
        const std::pair<int, std::uint16_t> slots[] = {{0, k.first}, {1, k.second}};
        for (const auto& [slot, key] : slots) {
            if (stored(settings, *a, slot + 1)) continue;
            if (key)
                race.set(k.input, slot, platform::BindingKeyboard, key);
            else if (race.get(k.input, slot).kind == platform::BindingKeyboard)
                race.set(k.input, slot, platform::BindingNone, -1);
        }
    }
}

void applyControllerPreset(pc::ControlInterface& controls, int pad, int preset) {
    pc::ActionMap* map = controls.actionMap();
    if (!map) return;
    const auto bind = [&](int action, int button, int slot) {
        map->setBinding(action, button, slot, engine::InputKindController, -1);
    };
    // The buttons each preset moves, by action: the stunts, the pedals and the look back.
    constexpr std::array<int, 8> Actions = {34, 36, 14, 15, 16, 17, 18, 19};
    constexpr std::array<std::array<int, 8>, 6> Presets = {{
        {5, 4, 0, 2, 6, 1, 3, 7},
        {5, 4, 2, 0, 6, 1, 3, 7},
        {5, 7, 0, 2, 4, 1, 3, 6},
        {6, 7, 4, 2, 5, 1, 3, 0},
        {5, 4, 7, 6, 0, 3, 1, 2},
        {5, 4, 7, 0, 6, 3, 1, 2},
    }};
    if (preset >= 0 && preset <= 5)
        for (std::size_t i = 0; i < Actions.size(); ++i)
            bind(Actions[i], Presets[static_cast<std::size_t>(preset)][i], pad);
    bind(22, preset == 3 ? 5 : 6, pad);
    bind(23, preset == 2 || preset == 3 ? 4 : 7, pad);
    constexpr std::pair<int, int> Shared[] = {
        {0, 10}, {1, 11},  {2, 8},   {3, 9},   {4, 12},  {5, 13}, {6, 6},   {7, 15},  {8, 5},
        {9, 8},  {10, 9},  {11, 10}, {12, 11}, {13, 15}, {20, 0}, {21, 2},  {24, 1},  {25, 6},
        {26, 7}, {27, 2},  {28, 0},  {29, 2},  {30, 6},  {31, 7}, {35, 13}, {48, 13}, {39, 3},
        {40, 6}, {41, 6},  {42, 7},  {43, 5},  {44, 4},  {45, 0}, {50, 2},  {47, 14}, {32, 14},
        {33, 7}, {37, 15}, {52, 10}, {53, 11}, {54, 8},  {55, 9}, {56, 0},  {60, 3},  {58, 1},
        {57, 2}, {59, 12}, {64, 7},  {65, 6},  {66, 4},  {67, 5}, {68, 13}, {78, 16}, {79, 16},
    };
    for (const auto& [action, button] : Shared)
        bind(action, button, -1);
}

} // namespace game
