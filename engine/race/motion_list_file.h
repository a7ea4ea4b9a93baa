// The motion list an animated camera plays (an activity's intro flight, "CAM_CS"): numbered
// sections "Motion<n>", each naming a camera motion of the motion library with an optional
// screen effect and an optional text message at set times. The reader gives one entry; the
// writer makes the files for the content and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ParamFile;

// The screen effects an entry may start.
enum MotionListEffect : std::int32_t {
    MotionListNoEffect = 0,
    MotionListFade = 1,
    MotionListCrossFade = 2,
    MotionListMotionBlur = 4,
    MotionListDepthOfField = 16,
    // Only entries added in code carry it: the file has no name for it.
    MotionListHdrBloom = 32,
};

// The longest message an entry sends.
inline constexpr std::size_t MaxMotionListMessage = 32;

struct MotionListEntry {
    std::string name;       // "Name": the motion's name in the library (default: the section's)
    std::string motionFile; // "MOTfile": the file below the motion folder, without ".MOT"
    std::int32_t effect = MotionListNoEffect;
    // From the motion's start when 0 or more, before its end when negative.
    float effectTime = 0.0f;
    float effectDuration = 0.0f; // seconds
    float effectPercent = 50.0f; // the motion blur's amount
    float messageTime = 0.0f;    // as effectTime
    std::string message;         // at most 32 characters; empty: none
};

// "fade", "crossfade", "motionblur", "depthoffield" without case; anything else none.
std::int32_t motionListEffect(const char* name);
// The name the file gives an effect; null for one it cannot name.
const char* motionListEffectName(std::int32_t effect);

// Section "Motion<number>"; a key it lacks gives its default. 0, with the reason, when the
// section is missing or a time is not a finite number.
int readMotionListEntry(ParamFile& file, int number, MotionListEntry& out, std::string* error);
// Every entry up to the first missing section; 0, with the reason, for a damaged one.
int readMotionListFile(ParamFile& file, std::vector<MotionListEntry>& out, std::string* error);
// The file's text. False, with the reason, for a name or message a parameter file cannot
// hold, a message longer than 32 characters, an effect without a name or a time that is not
// a finite number.
bool writeMotionListFile(const std::vector<MotionListEntry>& entries, std::string& out, std::string* error);

} // namespace engine
