// Motion clips and morphs, the key-framed data that characters play: a motion holds, per
// node name, key tables of rotations and translations over time; a morph holds weight keys
// of named targets, each target a set of vertex offsets. Both are read from our own binary
// files and shared through the motion library by every character that plays them.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

inline constexpr std::size_t MaxMotionName = 63;
inline constexpr std::size_t MaxMotionFileName = 259;
// Every file of the animation library starts with a four-character magic and this version.
inline constexpr char MotionFileMagic[] = "KMTN";
inline constexpr char MorphFileMagic[] = "KMPH";
inline constexpr std::uint32_t AnimFileVersion = 1;

struct MotionTrack {
    std::string node;
    std::vector<float> rotationTimes;
    std::vector<Quaternion> rotations;
    std::vector<float> translationTimes;
    std::vector<Vec3> translations;
    // Degrees; only motions with field-of-view keys (the animated cameras') have them.
    std::vector<float> fieldOfViewTimes;
    std::vector<float> fieldsOfView;
};

// A named moment of a motion that its player fires when its time passes it.
struct MotionEvent {
    float time = 0.0f;
    std::string name;
};

// A track at one time: what its keys give, each held before its first key and after its
// last; kinds without keys keep what the caller put in.
struct MotionSample {
    Vec3 position{0, 0, 0, 1};
    Quaternion orientation{0, 0, 0, 1};
    float fieldOfView = 0.0f;
};

class Motion {
public:
    enum : std::uint32_t {
        FlagLoops = 0x1,
        // Rotations stored as four 16-bit values; else as four bytes.
        FlagShortRotations = 0x2,
        // Every track has field-of-view keys after its translation keys.
        FlagFieldOfView = 0x4,
        // An event list follows the tracks.
        FlagEvents = 0x8,
        KnownFlags = FlagLoops | FlagShortRotations | FlagFieldOfView | FlagEvents,
    };

    bool loops() const { return (flags & FlagLoops) != 0; }
    // The track of that node name (exactly, or without case), or -1.
    int findTrack(const char* nodeName, int ignoreCase = 0) const;
    // The track's keys at time t: position linear, orientation spherical, field of view
    // linear between keys. False for a track that does not exist.
    bool sample(int track, float t, MotionSample& out) const;
    // Calls fire(event) for every event after from and up to to, in time order. When to is
    // below from the time wrapped: the events after from to the end, then those from 0 to to.
    // Returns how many fired.
    template <typename Fire> int fireEventsBetween(float from, float to, Fire&& fire) const {
        int fired = 0;
        const auto run = [&](float after, float upTo, bool fromStart) {
            for (const MotionEvent& e : events) {
                if ((fromStart ? e.time >= after : e.time > after) && e.time <= upTo) {
                    fire(e);
                    ++fired;
                }
            }
        };
        if (to >= from) {
            run(from, to, false);
        } else {
            run(from, duration, false);
            run(0.0f, to, true);
        }
        return fired;
    }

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
