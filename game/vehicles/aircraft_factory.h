// The aircraft by the factory names the race world creates vehicles with: the vehicle pool
// asks here for "QvPlane" and "QvHeli".
#pragma once

#include <string_view>

namespace game {

class QvVehicle;

// A new biplane or helicopter (the caller owns its reference), or null for another name.
QvVehicle* createAircraft(std::string_view factoryName);

} // namespace game
