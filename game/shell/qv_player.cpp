#include "game/shell/qv_player.h"

#include "game/vehicles/qv_vehicle.h"

namespace game {

QvPlayer::QvPlayer(std::int32_t effectiveType, bool active) : Player(active), effectiveType_(effectiveType) {}

QvPlayer::~QvPlayer() = default;

void QvPlayer::bindVehicle(QvVehicle* vehicle) {
    vehicle_ = vehicle;
    if (!vehicle) return;
    addListener(vehicle);
    addInputReceiver(vehicle);
    connectReceivers();
    const std::int32_t type =
        effectiveType_ == LocalHuman ? QvVehicle::PlayerLocal : QvVehicle::PlayerComputer;
    vehicle->setPlayer(this, type, type);
}

} // namespace game
