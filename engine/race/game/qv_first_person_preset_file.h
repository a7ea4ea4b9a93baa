// The helmet camera's preset file "Cam\FPPreset.ini": a section "<layout>Player" for each of
// the six screen layouts ("1", "2h", "2v", "3", "1w", "2x") and a section "General" of the
// roll and look-around filters. The writer makes it for the content and the tests.
#pragma once

#include "engine/race/game/qv_first_person_camera.h"

#include <optional>
#include <string>

namespace engine {

struct QvFirstPersonPresets {
    FirstPersonCamera::Layout layouts[FirstPersonCamera::LayoutCount];
    QvFirstPersonCamera::LayoutSwing swings[FirstPersonCamera::LayoutCount];
    // "ObjectRollFilter" and "YawRateFilter"; without them no "General" section.
    struct General {
        float objectRollFilter = 0.55f;
        float yawRateFilter = 0.85f;
    };
    std::optional<General> general = General{};
};

std::string writeFirstPersonPresetFile(const QvFirstPersonPresets& presets);

} // namespace engine
