#include "engine/pc/control_settings.h"

#include "engine/pc/control_tables.h"
#include "platform/os/registry_settings.h"

#include <vector>

namespace pc {
namespace {

constexpr const char* AutoConfigPath = "Settings\\AutoConfigInput";
constexpr const char* NoGuid = "00000000-0000-0000-0000-000000000000";
constexpr std::size_t GuidLength = 36;

std::string padIdPath(int number) {
    return "Settings\\Controls\\Gamepads\\PadID" + std::to_string(number);
}

// "%s1", "%s2" and "%s3" of an action; only player 1 is kept.
std::string actionPath(const ControlAction& action, int which) {
    return std::string("Settings\\Controls\\Player1\\") + action.name + std::to_string(which);
}

void set(platform::BindingSet& set, const ControlAction& action, int slot, std::uint32_t value) {
    set.set(action.input, slot, bindingKindOf(value), bindingCodeOf(value));
}

std::uint32_t stored(const platform::BindingSet& set, const ControlAction& action, int slot) {
    const platform::Binding binding = set.get(action.input, slot);
    return bindingValue(binding.kind, binding.code);
}

} // namespace

ControlSettings readControlSettings(const platform::RegistrySettings* settings) {
    auto readInt = [&](const std::string& path, std::uint32_t fallback) {
        return settings
                   ? static_cast<std::uint32_t>(settings->readInt(path, static_cast<std::int32_t>(fallback)))
                   : fallback;
    };
    ControlSettings controls;
    controls.manualPadConfig = readInt(AutoConfigPath, 1) == 0;
    for (int n = 0; n < platform::MaxControllers; ++n) {
        std::string guid = settings ? settings->readString(padIdPath(n + 1), NoGuid) : NoGuid;
        // An identifier too long for its value is no identifier; an empty one names no pad,
        // as all zeros do: read it as the writer writes it.
        if (guid.empty() || guid.size() > GuidLength) guid = NoGuid;
        controls.padGuids[static_cast<std::size_t>(n)] = std::move(guid);
    }
    for (const ControlAction& action : ControlActionTable) {
        set(controls.menu, action, 0, action.menuKey);
        set(controls.race, action, 0, readInt(actionPath(action, 1), action.raceFirstDefault));
        set(controls.race, action, 1, readInt(actionPath(action, 2), action.raceSecondDefault));
        set(controls.menu, action, 1, readInt(actionPath(action, 3), action.menuSecondDefault));
    }
    return controls;
}

bool writeControlSettings(const ControlSettings& controls, platform::RegistrySettings& settings) {
    std::vector<platform::RegistrySettings::Value> values;
    auto number = [&](std::string path, std::uint32_t value) {
        values.push_back({std::move(path), false, static_cast<std::int32_t>(value), {}});
    };
    number(AutoConfigPath, controls.manualPadConfig ? 0 : 1);
    for (int n = 0; n < platform::MaxControllers; ++n) {
        const std::string& guid = controls.padGuids[static_cast<std::size_t>(n)];
        values.push_back({padIdPath(n + 1), true, 0, guid.empty() ? NoGuid : guid});
    }
    for (const ControlAction& action : ControlActionTable) {
        number(actionPath(action, 1), stored(controls.race, action, 0));
        number(actionPath(action, 2), stored(controls.race, action, 1));
        number(actionPath(action, 3), stored(controls.menu, action, 1));
    }
    return settings.writeValues(values);
}

} // namespace pc
