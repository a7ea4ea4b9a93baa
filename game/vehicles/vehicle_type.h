// The vehicle types of the game, as the vehicle base, the race and the stock data number them.
#pragma once

namespace game {

enum VehicleType : int {
    VehicleBike = 0,
    VehicleATV = 1,
    VehicleBiplane = 2,
    VehicleHelicopter = 3,
    VehicleBuggy = 4,
    VehicleMonsterTruck = 5,
    VehicleBaja = 6,
    VehicleGolfCart = 7,
    VehicleSandRail = 8,
};

// The four-wheel vehicles by the model name their physics file is named after
// ("Veh\<model>.phy").
struct CarModelName {
    VehicleType type;
    const char* model;
};

inline constexpr CarModelName carModelNames[] = {
    {VehicleBuggy, "Buggy"},       {VehicleMonsterTruck, "MonsterTruck"}, {VehicleBaja, "Baja"},
    {VehicleGolfCart, "GolfCart"}, {VehicleSandRail, "SandRail"},
};

} // namespace game
