// The stock physics data of the game's own vehicles, which the integrity test compares the
// loaded physics files with. The table is made at build time from the built-in content's
// car physics files, so that those pass and any changed value fails.
#pragma once

namespace game {

struct CarStockValues;

struct VehicleStockData {
    int vehicleType;
    int vehicleClass;
    int pointCount;
    const float* rpm;
    const float* hp;
    int gearCount;
    const float* gearRatios;
    float finalGearRatio;
    float clutchScale[3];
    float maxPreload;
};

// The eight comparisons of the integrity test, in the order the loader makes them.
enum class StockCheck {
    PointCount = 1,
    RPM = 2,
    HP = 3,
    GearCount = 4,
    GearRatio = 5,
    FinalGearRatio = 6,
    ClutchScale = 7,
    MaxPreload = 8,
};

// The stock data of a type and class, or null when the game has none.
const VehicleStockData* findVehicleStockData(int vehicleType, int vehicleClass);
// Nonzero when the value equals the stock value of the check (index: the point, gear or
// clutch-scale value, from 0); always 0 without stock data or for an index out of range.
int checkStockValue(const VehicleStockData* stock, StockCheck check, int index, float value);
// The eight checks in order over loaded values: 0 at the first mismatch.
int matchesStockData(const VehicleStockData* stock, const CarStockValues& values);

// The answer to a failed test: a message box with the game window's title and an error icon
// that tells the player to reinstall, then the end of the program with exit code 1.
[[noreturn]] void reportModifiedPhysicsData();

// The generated table.
extern const VehicleStockData vehicleStockTable[];
extern const int vehicleStockTableSize;

} // namespace game
