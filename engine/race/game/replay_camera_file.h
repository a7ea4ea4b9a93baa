// The replay camera file an activity names under "CAM_REPLAY": the trackside television
// camera points of the race replay, each with the chase views and screen effects that a cut
// to it may bring (weighted lists of names), and how long a camera is held between cuts.
// The TV camera reads the points and the camera director the lists; the writer makes the
// files for the content and the tests.
#pragma once

#include "engine/race/simple_tv_camera.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ParamFile;

struct ReplayCamera {
    TVCameraPoint point;
    // "name:threshold,...": the chase preset (or "First Person") a cut to the camera shows
    // instead of it, and the screen effect it starts. Empty: none.
    std::string alt;
    std::string fx;
};

struct ReplayCameraFile {
    float minSwitchWait = 3.0f; // seconds a camera is held at least
    float maxSwitchWait = 8.0f; // seconds after which the nearest camera may take over
    std::vector<ReplayCamera> cameras;
};

// The longest "Alt" or "FX" text kept.
inline constexpr int MaxReplayChoiceText = 1022;

// The two hold times: the keys before the first section. 0, with the reason, when one is not
// a finite number.
int readReplaySwitchWaits(ParamFile& file, float& minWait, float& maxWait, std::string* error);
// The camera sections "Camera1", "Camera2"... before the first gap.
int countReplayCameras(ParamFile& file);
// Section "Camera<number>"; a key it lacks gives its default. 0, with the reason, when the
// section is missing or holds a number that is not finite.
int readReplayCamera(ParamFile& file, int number, ReplayCamera& out, std::string* error);
// The whole file; 0, with the reason, for a damaged camera.
int readReplayCameraFile(ParamFile& file, ReplayCameraFile& out, std::string* error);
// The file's text. False, with the reason, for a list a parameter file cannot hold or a
// number that is not finite.
bool writeReplayCameraFile(const ReplayCameraFile& file, std::string& out, std::string* error);

// One entry of a weighted list: chosen when a draw of 0 to 99 is below its threshold (in
// percent, counted up over the list) and below no threshold before it.
struct WeightedChoice {
    std::string name;
    std::int32_t threshold = 100;
};

// The first entry whose threshold is above r; empty when none is.
std::string pickWeighted(std::string_view list, std::int32_t r);
// The list's text, "name:threshold" joined by commas. False, with the reason, for a name
// that is empty or holds a comma or a colon.
bool formatWeightedList(const std::vector<WeightedChoice>& choices, std::string& out, std::string* error);

} // namespace engine
