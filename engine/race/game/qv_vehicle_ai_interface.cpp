#include "engine/race/game/qv_vehicle_ai_interface.h"

namespace engine {

QvVehicleAIInterface::~QvVehicleAIInterface() {
    releaseAI();
}

// The driver itself arrives with the computer-driver code; until then a vehicle has none
// and drives itself.
QvVehicleAIClass* QvVehicleAIInterface::createAI(std::int32_t type, std::int32_t /*drivingMode*/) {
    if (driver == nullptr) vehicleType = type;
    return driver;
}

std::int32_t QvVehicleAIInterface::loadCharacter(std::int32_t index) {
    characterIndex = index;
    return 0;
}

void QvVehicleAIInterface::releaseAI() {
    driver = nullptr;
    driverRecord = nullptr;
}

} // namespace engine
