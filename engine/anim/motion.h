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
};

class Motion {
public:
    enum : std::uint32_t {
        FlagLoops = 0x1,
        // Rotations stored as four 16-bit values; else as four bytes.
        FlagShortRotations = 0x2,
        KnownFlags = FlagLoops | FlagShortRotations,
    };

    bool loops() const { return (flags & FlagLoops) != 0; }

    std::string name;
    float duration = 0.0f;
    std::uint32_t flags = 0;
    std::vector<MotionTrack> tracks;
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
