// The record a vehicle sends with every race event (message kind 8), cleared before each:
// who it concerns and what happened. The vehicles fill it; the cameras, the crowd and the
// race sounds below them read it.
#pragma once

#include <cstdint>

namespace engine {

class RaceStatusClass;
struct RacerRecord;
struct TrickRecord;

struct VehicleEventRecord {
    std::int32_t reserved = 0;
    RaceStatusClass* race = nullptr;
    RacerRecord* racer = nullptr;
    RacerRecord* otherRacer = nullptr;
    // Place changed: 1 lost, 0 gained. Stunt ended: 1 landed.
    std::int32_t flag = 0;
    TrickRecord* trick = nullptr;
    float values[3] = {};
};

} // namespace engine
