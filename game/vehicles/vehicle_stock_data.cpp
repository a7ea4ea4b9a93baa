#include "game/vehicles/vehicle_stock_data.h"

#include "engine/core/game.h"
#include "engine/render/loading_icon.h"
#include "game/vehicles/car_stock_values.h"
#include "platform/os/message_box.h"
#include "platform/os/trace.h"

#include <cstdlib>

namespace game {

const VehicleStockData* findVehicleStockData(int vehicleType, int vehicleClass) {
    for (int i = 0; i < vehicleStockTableSize; ++i)
        if (vehicleStockTable[i].vehicleType == vehicleType &&
            vehicleStockTable[i].vehicleClass == vehicleClass)
            return &vehicleStockTable[i];
    return nullptr;
}

int checkStockValue(const VehicleStockData* stock, StockCheck check, int index, float value) {
    if (!stock) return 0;
    switch (check) {
    case StockCheck::PointCount:
        return value == static_cast<float>(stock->pointCount);
    case StockCheck::RPM:
        return index >= 0 && index < stock->pointCount && value == stock->rpm[index];
    case StockCheck::HP:
        return index >= 0 && index < stock->pointCount && value == stock->hp[index];
    case StockCheck::GearCount:
        return value == static_cast<float>(stock->gearCount);
    case StockCheck::GearRatio:
        return index >= 0 && index < stock->gearCount && value == stock->gearRatios[index];
    case StockCheck::FinalGearRatio:
        return value == stock->finalGearRatio;
    case StockCheck::ClutchScale:
        return index >= 0 && index < 3 && value == stock->clutchScale[index];
    case StockCheck::MaxPreload:
        return value == stock->maxPreload;
    }
    return 0;
}

int matchesStockData(const VehicleStockData* stock, const CarStockValues& values) {
    if (!checkStockValue(stock, StockCheck::PointCount, 0, static_cast<float>(values.pointCount))) return 0;
    for (int i = 0; i < values.pointCount; ++i) {
        if (!checkStockValue(stock, StockCheck::RPM, i, values.rpm[static_cast<std::size_t>(i)]) ||
            !checkStockValue(stock, StockCheck::HP, i, values.hp[static_cast<std::size_t>(i)]))
            return 0;
    }
    if (!checkStockValue(stock, StockCheck::GearCount, 0, static_cast<float>(values.gearCount))) return 0;
    for (int i = 0; i < values.gearCount; ++i)
        if (!checkStockValue(stock, StockCheck::GearRatio, i, values.gearRatios[static_cast<std::size_t>(i)]))
            return 0;
    if (!checkStockValue(stock, StockCheck::FinalGearRatio, 0, values.finalGearRatio)) return 0;
    for (int i = 0; i < 3; ++i)
        if (!checkStockValue(stock, StockCheck::ClutchScale, i, values.clutchScale[i])) return 0;
    return checkStockValue(stock, StockCheck::MaxPreload, 0, values.maxPreload);
}

void reportModifiedPhysicsData() {
    const engine::Game* game = engine::Game::instance();
    const char* caption = game && !game->windowTitle.empty() ? game->windowTitle.c_str() : "Kestrun";
    const char* text =
        "PHYSICS data has been modified or is corrupted!\nPlease reinstall original data from game disk.";
    platform::trace(platform::TraceLevel::Error, "Vehicles", "%s", text);
    // The check runs in the middle of a load: the loading icon's thread stops before the
    // message takes the screen and the exit takes the device.
    engine::LoadingIcon::stopRunning();
    platform::showMessageBox(nullptr, text, caption, platform::MessageBoxIcon::Error);
    // A failed check is a failure: the program does not end as if all went well.
    std::exit(1);
}

} // namespace game
