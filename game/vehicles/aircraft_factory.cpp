#include "game/vehicles/aircraft_factory.h"

#include "game/vehicles/qv_vehicle_biplane.h"
#include "game/vehicles/qv_vehicle_helicopter.h"

namespace game {

QvVehicle* createAircraft(std::string_view factoryName) {
    if (factoryName == QvVehicleBiplane::ObjectName) return new QvVehicleBiplane();
    if (factoryName == QvVehicleHelicopter::ObjectName) return new QvVehicleHelicopter();
    return nullptr;
}

} // namespace game
