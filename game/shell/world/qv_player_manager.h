// The race world's player list, and the pool of packet recorders the ghosts and the replays
// record into.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/player_manager.h"

#include <cstdint>
#include <vector>

namespace engine {
class NetworkModulePacketRecorder;
class PacketRecorderSession;
} // namespace engine

namespace game {

class QvPlayer;
class QvVehicle;
struct QvActivityInfo;

class QvPlayerManager : public engine::PlayerManager {
public:
    explicit QvPlayerManager(bool active = true);
    ~QvPlayerManager() override;

    // The process's manager while one exists (the last made).
    static QvPlayerManager* current();

    // True when every local player races in the activity of the definition; a race without
    // local players gives true.
    bool allLocalPlayersIn(const QvActivityInfo* info) const;

    // A ghost player (type 3) on the vehicle, added to the list: what the ghost race plays its
    // recording through. The vehicle stays its maker's; null without one.
    QvPlayer* addGhostPlayer(QvVehicle* vehicle, std::int32_t slot);
};

class QvPacketRecorderPool : public engine::GameObject {
public:
    // The bytes the world gives each recorder: the whole budget split between the local
    // players (a race without one keeps the whole of it).
    static constexpr std::uint32_t RecordBudget = 400000;
    static std::uint32_t recordSizeFor(std::int32_t localPlayers);
    // The longest packet a recorder keeps.
    static constexpr std::uint32_t PacketSize = 1024;

    explicit QvPacketRecorderPool(bool active = true);
    ~QvPacketRecorderPool() override;

    static QvPacketRecorderPool* current();

    // count recorders made free, each recording size bytes into the session.
    void setup(engine::PacketRecorderSession* session, std::int32_t count, std::uint32_t size);
    // A free recorder, or a new one when none is and createIfEmpty; null in network play (it
    // records through the session's own) or when none can be had.
    engine::NetworkModulePacketRecorder* acquire(bool createIfEmpty);
    void release(engine::NetworkModulePacketRecorder* recorder);
    using engine::GameObject::release;

    // Set while a network race runs.
    bool networkPlay = false;
    std::uint32_t recordSize() const { return recordSize_; }
    std::size_t freeCount() const { return free_.size(); }
    std::size_t inUseCount() const { return inUse_.size(); }

private:
    engine::NetworkModulePacketRecorder* make();

    engine::PacketRecorderSession* session_ = nullptr;
    std::uint32_t recordSize_ = 0x40000;
    std::vector<engine::NetworkModulePacketRecorder*> free_;  // children of the pool
    std::vector<engine::NetworkModulePacketRecorder*> inUse_; // children of the pool
};

} // namespace game
