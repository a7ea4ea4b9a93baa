// The race's view of a real message session and its shared clock: what the networked
// activities of the game ask of a session, carried by net's session, with the session's
// messages handed to the game's listeners as they expect them ([type][length][payload]).
// A network game's set-up makes one of these, and the game's races run on it.
#pragma once

#include "game/shell/activities/qv_activity_networked.h"
#include "net/session/global_time.h"
#include "net/session/network_session.h"

#include <unordered_map>
#include <vector>

namespace net {

class GameSessionLink : public game::QvActivitySession, private SessionListener {
public:
    GameSessionLink(NetworkSession& session, NetworkGlobalTime& clock);
    ~GameSessionLink() override;
    GameSessionLink(const GameSessionLink&) = delete;
    GameSessionLink& operator=(const GameSessionLink&) = delete;

    std::int32_t networkMode() const override { return session_.networkMode; }
    bool isHost() const override { return clock_.serverConnection() == -1; }
    std::int32_t connectionCount() const override { return session_.connectionCount(); }
    float globalTime() const override { return float(clock_.getGlobalTime()); }
    bool clockSynchronised() const override { return isHost() || clock_.synced(); }
    void send(const std::uint8_t* message, std::size_t size, bool reliable) override;
    void sendRaw(const std::uint8_t* data, std::size_t size, bool reliable) override;
    std::int32_t connectionOf(const engine::PlayerBase* player) const override;
    std::int32_t indexOnMachine(const engine::PlayerBase* player) const override;
    void addCallbacks(game::NetworkSessionCallbacks* listener) override;
    void removeCallbacks(game::NetworkSessionCallbacks* listener) override;
    void resetClock() override { clock_.resetSync(); }
    std::uint32_t racingMachines() const override { return racingMachines_; }
    std::int32_t hostConnection() const override { return clock_.serverConnection(); }

    // Where a participant plays: the connection of its machine (-1 this one) and its index there.
    void setPlayerMachine(const engine::PlayerBase* player, std::int32_t connection, std::int32_t index);
    // The machine of the racer of a grid slot (0 to 5), for every player the set-up above does
    // not name: its connection and its index there.
    void setSlotMachine(int slot, std::int32_t connection, std::int32_t index = 0);
    // The connections whose machines run every racer of the race themselves (a LAN game's).
    void setRacingMachines(std::uint32_t connections) { racingMachines_ = connections; }
    // Messages the game asked to send that were not whole ([type][length] and that many bytes).
    std::uint64_t refusedSends = 0;

private:
    int onMessage(NetworkSession*, const Message& message, int connection) override;
    int onRawData(NetworkSession*, const std::uint8_t* data, std::size_t length, int connection) override;
    void onConnectionLost(NetworkSession*, int connection) override;
    int onLatency(NetworkSession*, int connection, float milliseconds) override;
    void onPacketSent(NetworkSession*, int connection, const std::uint8_t* data, std::size_t length,
                      bool reliable) override;

    NetworkSession& session_;
    NetworkGlobalTime& clock_;
    std::vector<game::NetworkSessionCallbacks*> listeners_;
    std::unordered_map<const engine::PlayerBase*, std::pair<std::int32_t, std::int32_t>> machines_;
    std::uint8_t message_[2 + 255] = {};
    std::uint32_t racingMachines_ = 0;
    static constexpr int GridSlots = 6;
    std::pair<std::int32_t, std::int32_t> slotMachines_[GridSlots] = {{-1, 0}, {-1, 0}, {-1, 0},
                                                                      {-1, 0}, {-1, 0}, {-1, 0}};
    const std::pair<std::int32_t, std::int32_t>* machineOf(const engine::PlayerBase* player) const;
};

} // namespace net
