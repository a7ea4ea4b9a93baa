// Motion clips and morphs, the key-framed data that characters and animated cameras play: a
// motion holds, per node name, key tables of rotations, translations and fields of view over
// time, and named events at moments of it; a morph holds weight keys of named targets, each
// target a set of vertex offsets. Both are read from our own binary files and shared through
// the motion library by everything that plays them.
#pragma once

#include "engine/core/math/key_cursor.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Motion;

inline constexpr std::size_t MaxMotionName = 63;
inline constexpr std::size_t MaxMotionFileName = 259;
// Every file of the animation library starts with a four-character magic and this version.
inline constexpr char MotionFileMagic[] = "KMTN";
inline constexpr char MorphFileMagic[] = "KMPH";
inline constexpr std::uint32_t AnimFileVersion = 1;

struct MotionTrack {
    // The track at time t: rotations spherically, translations and fields of view linearly
    // between keys, the end key held outside them. False, and out untouched, when the track
    // has no key of that kind. A cursor the caller keeps across calls makes playing through
    // the keys cheap; without one the search starts at the first key.
    bool rotationAt(float t, Quaternion& out, KeyCursor* cursor = nullptr) const;
    bool translationAt(float t, Vec3& out, KeyCursor* cursor = nullptr) const;
    bool fieldOfViewAt(float t, float& out, KeyCursor* cursor = nullptr) const;

    std::string node;
    std::vector<float> rotationTimes;
    std::vector<Quaternion> rotations;
    std::vector<float> translationTimes;
    std::vector<Vec3> translations;
    std::vector<float> fieldOfViewTimes;
    std::vector<float> fieldOfViews; // horizontal, degrees
};

// A named moment of a motion, told to whoever plays it as the moment passes.
struct MotionEvent {
    float time = 0.0f;
    std::string name;
};

class MotionEventListener {
public:
    virtual ~MotionEventListener() = default;
    virtual void onMotionEvent(const Motion& motion, const MotionEvent& event) = 0;
};

class Motion {
public:
    enum : std::uint32_t {
        FlagLoops = 0x1,
        // Rotations stored as four 16-bit values; else as four bytes.
        FlagShortRotations = 0x2,
        // The file holds field-of-view keys per track, and a table of events. The writer
        // sets them from what the motion holds.
        FlagFieldOfView = 0x4,
        FlagEvents = 0x8,
        KnownFlags = FlagLoops | FlagShortRotations | FlagFieldOfView | FlagEvents,
    };

    bool loops() const { return (flags & FlagLoops) != 0; }
    // The first track of the node name, without case; null when none.
    const MotionTrack* findTrack(const char* nodeName) const;
    // Tells the listener of every event after from and up to to, in the table's order;
    // returns how many. Nothing when to is not after from.
    int fireEvents(float from, float to, MotionEventListener& listener) const;

    std::string name;
    float duration = 0.0f;
    std::uint32_t flags = 0;
    std::vector<MotionTrack> tracks;
    // In time order.
    std::vector<MotionEvent> events;
};

struct MorphTarget {
    struct Offset {
        std::uint32_t vertex = 0;
        Vec3 delta{0, 0, 0, 0};
    };
    std::string name;
    std::vector<Offset> offsets;
};

class Morph {
public:
    enum : std::uint32_t { FlagLoops = 0x1, KnownFlags = FlagLoops };

    bool loops() const { return (flags & FlagLoops) != 0; }
    // The weight of every target at time t, linear between keys, held before the first
    // and after the last.
    void weightsAt(float t, std::vector<float>& out) const;

    std::string name;
    float duration = 0.0f;
    std::uint32_t flags = 0;
    std::vector<MorphTarget> targets;
    std::vector<float> keyTimes;
    // keyTimes.size() rows of targets.size() weights.
    std::vector<float> keyWeights;
};

// Each reader fills out only from a whole, sound file; otherwise it returns false with the
// reason in error (when given) and leaves out as it was.
bool readMotionFile(std::span<const std::uint8_t> bytes, Motion& out, std::string* error = nullptr);
bool readMorphFile(std::span<const std::uint8_t> bytes, Morph& out, std::string* error = nullptr);

} // namespace engine
