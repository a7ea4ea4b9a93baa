// What a race is set up with until the front end's race setup exists: the track, the
// player's vehicle, the laps and the opponents, and the switches of tests and benchmarks.
#pragma once

#include "game/vehicles/vehicle_type.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// A vehicle the player can take: its name on the command line, the factory name the vehicle
// pool makes it by, its type and the model (and physics) it is made of.
struct QvVehicleKind {
    const char* name;
    const char* factory;
    VehicleType type;
    const char* model;
    // An aircraft takes the track for a free ride.
    bool flies;
};

// The figure every car's driver is drawn with, in the race and in the menus' rider preview.
inline constexpr const char* DriverModelName = "Driver";
// The bundle that holds the driver's figure and ragdoll.
inline constexpr const char* RiderPoolBundleName = "Rider\\RiderPool.res";

inline constexpr QvVehicleKind QvVehicleKinds[] = {
    {"buggy", "QvBuggy", VehicleBuggy, "Buggy", false},
    {"baja", "QvBaja", VehicleBaja, "Baja", false},
    {"sandrail", "QvSandRail", VehicleSandRail, "SandRail", false},
    {"golfcart", "QvGolfCart", VehicleGolfCart, "GolfCart", false},
    {"monstertruck", "QvMonsterTruck", VehicleMonsterTruck, "MonsterTruck", false},
    {"biplane", "QvPlane", VehicleBiplane, "Biplane", true},
    {"helicopter", "QvHeli", VehicleHelicopter, "Helicopter", true},
};

// The kind of a name (without regard to case), or null.
const QvVehicleKind* findVehicleKind(std::string_view name);

struct RaceSetup {
    static constexpr const char* DefaultTrack = "Valley";
    static constexpr int MaxOpponents = 5;

    static constexpr const char* StockFolder = "Env\\";
    static constexpr const char* UserTrackFolder = "UserTracks\\";

    std::string track = DefaultTrack;
    // The folder the track's files lie below: a stock track's, or a user track's.
    std::string envFolder = StockFolder;
    bool userTrack() const { return envFolder == UserTrackFolder; }
    std::string vehicle = "buggy";
    // The activity of the track's list by its name (tests and benchmarks); empty: the first
    // lap race, or the free ride for an aircraft without laps asked for.
    std::string activity;
    // 0: the activity's own.
    std::int32_t laps = 0;
    // -1: 5 in a lap race, none in a free ride.
    std::int32_t opponents = -1;
    // The computer drivers' skill (0 to 100).
    std::int32_t computerSkill = 90;
    // The opponents' names in grid order, from the catalogue's computer riders; an opponent
    // beyond them takes one of the world's own.
    std::vector<std::string> opponentNames;
    // The opponents' vehicles in grid order, by their names; an opponent beyond them, one
    // named by no kind, an aircraft, or any in a race of an aircraft takes the player's.
    std::vector<std::string> opponentVehicles;
    // A network game's grid, the same on every machine: the player's place on it (-1: the
    // back of the grid), the places (a bit each) of racers other machines drive, and the
    // player's name (empty: the game's own).
    std::int32_t localGridSlot = -1;
    // The player's place on an offline grid (-1: the back), as an event's start slots give it.
    std::int32_t playerGridSlot = -1;
    std::uint32_t remoteGridSlots = 0;
    std::string playerName;
    // A computer driver drives the player's vehicle too (tests and benchmarks).
    bool computerDrivesPlayer = false;
    // The races to run before the game ends; 0: one after another for ever.
    std::int32_t races = 0;
    // The results end with a line giving stateHash (tests of the race's determinism).
    bool printStateHash = false;
    // Seconds from the results to the next start.
    float restartDelay = 5.0f;
    // Seconds of race time a lap may take before a race nobody finished ends by itself, and
    // the length of a free ride in a counted run of races.
    float lapTimeLimit = 300.0f;
    float rideTimeLimit = 120.0f;
    // The profile's controller preset, given to every local player's pad once the race has
    // loaded; -1: the pads keep their bindings.
    std::int32_t controllerPreset = -1;
    // The settings' switch of the racers' shadows.
    bool dynamicShadows = true;
};

} // namespace game
