#include "game/shell/world/qv_player.h"

#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity.h"
#include "game/vehicles/qv_vehicle.h"

#include <array>

namespace game {

QvPlayer::QvPlayer(std::int32_t effectiveType, bool active) : Player(active), effectiveType_(effectiveType) {}

namespace {

std::array<std::uint8_t, QvPlayer::MaxSlots>& stuntActivityTable() {
    static std::array<std::uint8_t, QvPlayer::MaxSlots> table{};
    return table;
}

void setStuntActivity(std::int32_t slot, bool on) {
    if (slot >= 0 && slot < QvPlayer::MaxSlots)
        stuntActivityTable()[static_cast<std::size_t>(slot)] = on ? 1 : 0;
}

} // namespace

// The world takes its players out of their activities before either goes.
QvPlayer::~QvPlayer() = default;

bool QvPlayer::inStuntActivity(std::int32_t slot) {
    return slot >= 0 && slot < MaxSlots && stuntActivityTable()[static_cast<std::size_t>(slot)] != 0;
}

std::int32_t QvPlayer::leaveVehicle() {
    if (!vehicle_) return 1;
    removeInputReceiver(vehicle_);
    removeListener(vehicle_);
    vehicle_->setPlayer(nullptr, vehicle_->basePlayerType, vehicle_->effectivePlayerType);
    vehicle_ = nullptr;
    return 1;
}

std::int32_t QvPlayer::enterActivity(QvActivity* activity) {
    if (!activity || activity == activity_) return 1;
    if (activity_) leaveActivity(activity_);
    if (!activity->addParticipant(this)) return 0;
    activity_ = activity;
    const std::int32_t type = activity->info ? activity->info->type : ActivityNone;
    setStuntActivity(slot, type == 5 || type == 6);
    return 1;
}

std::int32_t QvPlayer::leaveActivity(QvActivity* activity) {
    if (!activity) return 1;
    activity->removeParticipant(this);
    if (activity == activity_) {
        activity_ = nullptr;
        setStuntActivity(slot, false);
    }
    return 1;
}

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
