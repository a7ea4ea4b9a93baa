// The vehicle pool of the race world, at its least: it makes a vehicle by the factory name
// the race's setup names ("QvBuggy", "QvBaja", "QvSandRail", "QvGolfCart", "QvMonsterTruck",
// "QvPlane", "QvHeli").
#pragma once

#include <cstdint>

namespace game {

class QvVehicle;

class QvVehiclePool {
public:
    using Factory = QvVehicle* (*)();
    struct Entry {
        const char* name;
        Factory make;
        // The vehicle type it makes (the type the placement then gives it).
        std::int32_t vehicleType;
    };

    // A new vehicle of the name (any case), with one reference the caller owns; null for a
    // name that is not listed.
    static QvVehicle* AllocVehicle(const char* name);
    // The listed entry of the name, or null.
    static const Entry* find(const char* name);
    static int entryCount();
    static const Entry& entry(int i);
};

} // namespace game
