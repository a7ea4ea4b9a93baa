// The follow cameras' preset files: numbered sections "<aspect>/<split>/<n>", one per view
// the player can pick, for each display shape and split screen, and for the race camera a
// section "General" of its airborne filters. The reader fills a table of presets; the
// writer makes the files for the content and the tests.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class ParamFile;

// One camera view. Angles are radians here and degrees in the file.
struct FollowPreset {
    Vec3 lookFilters;
    Vec3 positionFilters;
    Vec3 offsetFromBodyPoint; // in the target's frame: x right, y up, z forward
    char name[32] = {};
    float angleY = 0.0f; // pi: behind
    float angleX = 0.0f;
    float followingDistance = 0.0f;
    float fov = 0.0f;
    // Read and kept; nothing drives from them.
    float reverseAngleXOffset = 0.0f;
    float reverseFollowingOffset = 0.0f;
    float reverseLookAheadOffset = 0.0f;
    float forwardReverseSwitchSpeed = 0.0f;
    std::int32_t cycleThruThisPreset = 0;
    std::int32_t filterThisPreset = 0;
    float lookAheadDistance = 0.0f;
    std::int32_t isLookBackCam = 0;
    float swing = 0.0f;
    float lookSwing = 0.0f;
    float minFollowingDistance = 0.0f;
    float maxFollowingDistance = 0.0f;
    float minFov = 0.0f;
    float maxFov = 0.0f;
    float lowSpeedAngleXVelCutoff = 0.0f;
    float lowSpeedAngleXScaleFactor = 0.0f;
};

// The words of a section prefix: the display's aspect class (1 the 4:3 modes, 2 the wide
// ones, 0 others) and the split-screen mode (0 full screen, 1 top and bottom, 2 left and
// right, 3 four views).
const char* followAspectWord(std::int32_t aspectClass);
const char* followSplitWord(std::int32_t splitMode);
// "<aspect>/<split>/".
std::string followSectionPrefix(const char* aspectWord, const char* splitWord);

// How many sections "<prefix>1", "<prefix>2"... the file has before the first gap.
int countFollowPresets(ParamFile& file, const std::string& prefix);
// Reads section "<prefix><n>" into preset; a key the section lacks keeps the preset's value,
// and a missing "Name" gives the section's name. 0, with the reason, when the section is
// missing or a number in it is not finite.
int readFollowPreset(ParamFile& file, const std::string& prefix, int number, FollowPreset& preset,
                     std::string* error);

// The race camera's section "General"; each value is written only when set.
struct RaceCameraGeneral {
    std::optional<float> positionAirborneY; // "Y_Pos_AirborneFilter"
    std::optional<float> lookAirborneY;     // "Y_Look_AirborneFilter"
    std::optional<Vec3> normalFilter;       // "TargetLook_NormalFilter"
    std::optional<Vec3> airborneFilter;     // "TargetLook_AirborneFilter"
    std::optional<float> stabilizerThreshold;
    std::optional<std::int32_t> renderDebugGraphics;
};

// The presets of one display shape and split.
struct FollowPresetLayout {
    std::string aspect = "4x3";
    std::string split = "1p";
    std::vector<FollowPreset> presets;
};

// Every layout the file holds (shapes and splits in the order of their words) and, when
// asked, its "General" section. 0, with the reason, for a damaged preset.
int readFollowPresetFile(ParamFile& file, std::vector<FollowPresetLayout>& layouts,
                         RaceCameraGeneral* general, std::string* error);

// The file's text: the layouts' sections in order, then "General" when given. False, with
// the reason, for a name a parameter file cannot hold or an aspect or split word that is
// not one the reader asks for.
bool writeFollowPresetFile(const std::vector<FollowPresetLayout>& layouts, const RaceCameraGeneral* general,
                           std::string& out, std::string* error);

} // namespace engine
