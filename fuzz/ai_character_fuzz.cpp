// Fuzzes the AI character file: a vehicle of each kind the reader treats apart (bike,
// biplane, helicopter, buggy) reads a few characters of it into a driver, which then
// steers a still vehicle for a few steps.
#include "fuzz/data_fuzz_support.h"

#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/game/qv_vehicle_ai_interface.h"

namespace {

using namespace engine;

// A vehicle standing still on flat ground.
class StillVehicle : public QvVehicleAIInterface {
public:
    StillVehicle() : QvVehicleAIInterface(nullptr, 0) {}
    std::int32_t readState() override {
        driverRecord->position = Vec3{0, 20, 0, 1};
        driverRecord->velocity = Vec3{0, 0, 10, 0};
        driverRecord->speed = 10.0f;
        return 1;
    }
    std::int32_t groundHeightAt(Vec3& point, Vec3*) override {
        point.y = 0.0f;
        return 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PakWriter writer;
    writer.add("data\\AIChrctr.aip", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    for (std::int32_t type : {AIVehicleBike, AIVehicleBiplane, AIVehicleHelicopter, AIVehicleBuggy}) {
        StillVehicle vehicle;
        QvVehicleAIClass* driver = vehicle.createAI(type, AIModeRace);
        for (std::int32_t index : {1, 4, 10, 0})
            vehicle.loadCharacter(index);
        driver->desiredDirection = Vec3{1, 0, 0, 0};
        for (int step = 0; step < 3; ++step) {
            driver->tick(0.02f);
            driver->avoidObstacles(driver->position, driver->desiredDirection, driver->desiredDirection,
                                   driver->targetSpeed + 1.0f, driver->targetSpeed);
        }
    }
    return 0;
}
