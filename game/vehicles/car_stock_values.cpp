#include "game/vehicles/car_stock_values.h"

#include "engine/core/data/param_file.h"

#include <cmath>
#include <cstdio>

namespace game {
namespace {

bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

bool finiteOrFail(const char* section, const char* key, float value, std::string* error) {
    if (std::isfinite(value)) return true;
    return fail(error, std::string("[") + section + "] " + key + " is not a finite number");
}

bool readCount(engine::ParamFile& file, const char* key, int lowest, int highest, int& out,
               std::string* error) {
    file.readBool(key, 0, &out);
    if (out >= lowest && out <= highest) return true;
    return fail(error, "[Engine] " + std::string(key) + " " + std::to_string(out) + " is outside " +
                           std::to_string(lowest) + " to " + std::to_string(highest));
}

bool readNumbered(engine::ParamFile& file, const char* format, int n, float& out, std::string* error) {
    char key[32];
    std::snprintf(key, sizeof key, format, n);
    file.readFloat(key, 0.0f, &out);
    return finiteOrFail("Engine", key, out, error);
}

} // namespace

bool readCarStockValues(engine::ParamFile& file, CarStockValues& values, std::string* error) {
    file.selectSection("Engine");
    if (!readCount(file, "NumberOfRPMPoints", 1, CarStockValues::MaxRPMPoints, values.pointCount, error))
        return false;
    values.rpm.assign(static_cast<std::size_t>(values.pointCount), 0.0f);
    values.hp.assign(static_cast<std::size_t>(values.pointCount), 0.0f);
    for (int n = 1; n <= values.pointCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        if (!readNumbered(file, "RPM%d", n, values.rpm[i], error) ||
            !readNumbered(file, "HP%d", n, values.hp[i], error))
            return false;
    }
    if (!readCount(file, "NumberOfGears", 1, CarStockValues::MaxGears, values.gearCount, error)) return false;
    values.gearRatios.assign(static_cast<std::size_t>(values.gearCount), 0.0f);
    for (int n = 1; n <= values.gearCount; ++n)
        if (!readNumbered(file, "GearRatio%d", n, values.gearRatios[static_cast<std::size_t>(n - 1)], error))
            return false;
    file.readFloat("FinalGearRatio", 0.0f, &values.finalGearRatio);
    if (!finiteOrFail("Engine", "FinalGearRatio", values.finalGearRatio, error)) return false;
    static const char* const clutchKeys[3] = {"ClutchTorqueScaleTime", "MaxClutchTorqueScaleSpeed",
                                              "MaxClutchTorqueScale"};
    for (int i = 0; i < 3; ++i) {
        file.getFloat(clutchKeys[i], &values.clutchScale[i]);
        if (!finiteOrFail("Engine", clutchKeys[i], values.clutchScale[i], error)) return false;
    }
    file.selectSection("Preload");
    file.getFloat("MaxPreload", &values.maxPreload);
    return finiteOrFail("Preload", "MaxPreload", values.maxPreload, error);
}

} // namespace game
