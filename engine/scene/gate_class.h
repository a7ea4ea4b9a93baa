// A bounded vertical window that a moving object must pass through (start and finish
// lines, checkpoints, course gates): for one step of an object's movement it tells whether
// the object passed, crossed the plane outside the window, or did not reach it.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <forward_list>

namespace engine {

class GateClass : public GameObject {
public:
    enum : std::uint32_t {
        FlagEnabled = 0x001,
        // Without it the move must run against the normal.
        FlagEitherDirection = 0x004,
        // A crossing left of the centre counts as a miss.
        FlagOneSideOnly = 0x008,
        // No width, height or direction test.
        FlagPlaneOnly = 0x010,
        FlagNoDefaultPass = 0x100,
        FlagSingleUse = 0x200,
    };
    enum Crossing : int { NoCrossing = 0, Passed = 1, Missed = 2, Disabled = 4 };

    struct PassRecord {
        std::uint32_t flags = 0;
        std::uint32_t key1 = 0, key2 = 0, key3 = 0;
    };

    explicit GateClass(bool active = true);

    // Stores the flags and each vector given (null keeps the current one), normalises the
    // lateral axis, stores width and height when given; then the default pass record unless
    // flags has FlagNoDefaultPass.
    void setup(std::uint32_t flagsIn, const Vec3* positionIn, const Vec3* normalIn, const Vec3* lateralIn,
               const float* widthIn, const float* heightIn);
    // ORs flags into the record of the three keys, or puts a new record first; 0 for no flags.
    int addPassFlags(std::uint32_t key1, std::uint32_t key2, std::uint32_t key3, std::uint32_t passFlags);
    // The step from previous to next (either may be null).
    Crossing checkPassage(const Vec3* previous, const Vec3* next);

    const std::forward_list<PassRecord>& passRecords() const { return passRecords_; }

    std::uint32_t flags = 0;
    Vec3 position{0, 0, 0, 1};
    // Not normalised: its length scales the plane test.
    Vec3 normal{0, 0, 0, 1};
    Vec3 lateral{0, 0, 0, 1};
    float width = 0.0f;
    // The highest allowed point above position; the window has no lower limit.
    float height = 0.0f;
    // Kept for the owner.
    float value = 0.0f;
    // Not above 0: unlimited.
    float rangeSquared = -1.0f;

private:
    std::forward_list<PassRecord> passRecords_;
};

} // namespace engine
