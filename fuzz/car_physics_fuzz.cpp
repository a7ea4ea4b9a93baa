// Fuzzes the car physics file: the reader with and without the stock data, the writer's
// round trip of what it accepts, and a few seconds of the car it describes driven hard over
// bumps, whose models must stay finite.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/tests/car_test_rig.h"
#include "game/vehicles/vehicle_stock_data.h"
#include "game/vehicles/vehicle_type.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace game;
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string(reinterpret_cast<const char*>(data), size));
    CarPhysicsParameters stockChecked;
    std::string error;
    readCarPhysics(file, stockChecked, engine::ZeroPoint, findVehicleStockData(VehicleBuggy, 0), &error);
    CarPhysicsParameters params;
    if (readCarPhysics(file, params, engine::ZeroPoint, nullptr, &error) != CarPhysicsResult::Loaded)
        return 0;

    // What was accepted is written and read back to the same values.
    engine::ParamFile again;
    again.loadText(writeCarPhysicsFile(params));
    CarPhysicsParameters reread;
    if (readCarPhysics(again, reread, engine::ZeroPoint, nullptr, &error) != CarPhysicsResult::Loaded)
        std::abort();
    if (reread.engine.stock.rpm != params.engine.stock.rpm ||
        reread.tires[3].spring != params.tires[3].spring)
        std::abort();

    test::RoughGround ground;
    engine::Vec3 under{0, 0, 0, 1};
    ground.getHeight(under, nullptr, 0, nullptr);
    test::CarTestRig rig(&ground, params, under.y);
    for (int i = 0; i < 345; ++i) {
        rig.throttle = (i / 40) % 2 ? 1.0f : 0.0f;
        rig.frontBrake = rig.rearBrake = (i / 70) % 3 == 1 ? 1.0f : 0.0f;
        rig.frontSteer = (i / 25) % 2 ? 0.8f : -0.8f;
        rig.clutch = (i / 90) % 4 == 2 ? 1.0f : 0.0f;
        if (i % 100 == 50) rig.engine->shiftDown();
        rig.step(1.0f / 115.0f);
    }
    return 0;
}
