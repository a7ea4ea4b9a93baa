#include "game/shell/world/qv_player_manager.h"

#include "engine/race/network_module_packet_recorder.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/world/qv_player.h"

#include <algorithm>

namespace game {

namespace {

QvPlayerManager*& managerSlot() {
    static QvPlayerManager* manager = nullptr;
    return manager;
}

QvPacketRecorderPool*& recorderPoolSlot() {
    static QvPacketRecorderPool* pool = nullptr;
    return pool;
}

} // namespace

QvPlayerManager::QvPlayerManager(bool active) : PlayerManager(active) {
    managerSlot() = this;
}

QvPlayerManager::~QvPlayerManager() {
    if (managerSlot() == this) managerSlot() = nullptr;
}

QvPlayerManager* QvPlayerManager::current() {
    return managerSlot();
}

bool QvPlayerManager::allLocalPlayersIn(const QvActivityInfo* info) const {
    for (engine::PlayerBase* p : players()) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        if (!player || player->getEffectivePlayerType() != QvPlayer::LocalHuman) continue;
        if (!player->activity() || player->activity()->info != info) return false;
    }
    return true;
}

QvPlayer* QvPlayerManager::addGhostPlayer(QvVehicle* vehicle, std::int32_t slot) {
    if (!vehicle) return nullptr;
    auto* player = new QvPlayer(QvPlayer::Ghost);
    player->slot = slot;
    player->bindVehicle(vehicle);
    addPlayer(player, engine::EventAll);
    return player;
}

std::uint32_t QvPacketRecorderPool::recordSizeFor(std::int32_t localPlayers) {
    return RecordBudget / static_cast<std::uint32_t>(std::max(localPlayers, 1));
}

QvPacketRecorderPool::QvPacketRecorderPool(bool active) : GameObject(active) {
    recorderPoolSlot() = this;
}

QvPacketRecorderPool::~QvPacketRecorderPool() {
    if (recorderPoolSlot() == this) recorderPoolSlot() = nullptr;
}

QvPacketRecorderPool* QvPacketRecorderPool::current() {
    return recorderPoolSlot();
}

engine::NetworkModulePacketRecorder* QvPacketRecorderPool::make() {
    auto* r = new engine::NetworkModulePacketRecorder();
    if (!r->init(session_, PacketSize, recordSize_, 0)) {
        r->release();
        return nullptr;
    }
    addChild(r, engine::EventTick);
    r->deactivate();
    return r;
}

void QvPacketRecorderPool::setup(engine::PacketRecorderSession* session, std::int32_t count,
                                 std::uint32_t size) {
    session_ = session;
    recordSize_ = size;
    for (std::int32_t i = 0; i < count; ++i)
        if (engine::NetworkModulePacketRecorder* r = make()) free_.push_back(r);
}

engine::NetworkModulePacketRecorder* QvPacketRecorderPool::acquire(bool createIfEmpty) {
    if (networkPlay) return nullptr;
    engine::NetworkModulePacketRecorder* r = nullptr;
    if (!free_.empty()) {
        r = free_.front();
        free_.front() = free_.back();
        free_.pop_back();
    } else if (createIfEmpty) {
        r = make();
    }
    if (!r) return nullptr;
    inUse_.push_back(r);
    r->activate();
    return r;
}

void QvPacketRecorderPool::release(engine::NetworkModulePacketRecorder* recorder) {
    auto it = std::find(inUse_.begin(), inUse_.end(), recorder);
    if (it == inUse_.end()) return;
    *it = inUse_.back();
    inUse_.pop_back();
    free_.push_back(recorder);
    recorder->deactivate();
}

} // namespace game
