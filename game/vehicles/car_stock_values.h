// The values of a car physics file that the integrity test compares with the stock data:
// the power curve, the gears, the launch clutch scale and the preload. Read as the game
// reads them, both by the car's loader and by the build step that makes the stock table.
#pragma once

#include <string>
#include <vector>

namespace engine {
class ParamFile;
}

namespace game {

struct CarStockValues {
    static constexpr int MaxRPMPoints = 64;
    static constexpr int MaxGears = 16;

    int pointCount = 0;
    std::vector<float> rpm;
    std::vector<float> hp;
    int gearCount = 0;
    std::vector<float> gearRatios;
    float finalGearRatio = 0.0f;
    // "ClutchTorqueScaleTime", "MaxClutchTorqueScaleSpeed", "MaxClutchTorqueScale": keys
    // without a default, which a file without them leaves as they were.
    float clutchScale[3] = {};
    // "MaxPreload" of "[Preload]", likewise.
    float maxPreload = 0.0f;
};

// Reads the values from "[Engine]" and "[Preload]". False, with the reason, for a count
// outside its range or a value that is not a finite number; the values are then partly read.
bool readCarStockValues(engine::ParamFile& file, CarStockValues& values, std::string* error);

} // namespace game
