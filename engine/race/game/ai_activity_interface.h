// What a computer driver needs of the activity its vehicle takes part in: which kind of
// activity it is, so that the driver races, runs through waypoints or roams. The game's
// activities implement it.
#pragma once

#include <cstdint>

namespace engine {

// Kinds of activity types.
enum AIActivityKind : std::int32_t {
    AIActivityRace = 0,     // types 0 to 11
    AIActivityScore = 1,    // types 12 to 16
    AIActivityFreeRide = 2, // type 17
};

class AIActivityInterface {
public:
    AIActivityInterface() = default;
    AIActivityInterface(const AIActivityInterface&) = delete;
    AIActivityInterface& operator=(const AIActivityInterface&) = delete;
    virtual ~AIActivityInterface() = default;

    // 0 to 17; 4, 5 (hill climb) and 10 are raced through waypoints.
    virtual std::int32_t getActivityType() = 0;
    virtual std::int32_t getActivityKind(std::int32_t type) = 0;
};

} // namespace engine
