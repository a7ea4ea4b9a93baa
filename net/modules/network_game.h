// A hosted network game: one host and up to five clients, all connected to each other.
// NetworkGame keeps the six player slots (slot 0 the host), the game's attributes and the
// players' result rows; NetworkHost admits joining machines and tells everybody who is in the
// game; NetworkClient joins a host, learns the other players from it and connects to each.
//
// Join messages travel reliably, so that one lost datagram does not fail a join. A client
// takes notices only from its host and connections only from players the host announced; the
// host admits only connections it gave a slot, relays NAT requests only between players, and
// closes the connection of a player it removed.
#pragma once

#include "net/modules/join_messages.h"
#include "net/modules/network_stack.h"
#include "net/session/network_module.h"
#include "net/session/network_session.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace net {

struct PlayerSlot {
    bool occupied = false;
    bool ready = false; // announced
    bool kicked = false;
    float kickTimer = 0.0f;
    // A client's connection from a player whose notice has not come yet: dropped when it
    // does not come in time.
    float verifyTimer = 0.0f;
    char name[PlayerNameSize] = {};
    std::int32_t nameCount = 0;
    int connection = -1; // -2: this machine
    std::int32_t value = 0;
    NetworkAddress addresses[3]; // public, local, in use
};

struct ResultRow {
    char name[PlayerNameSize] = {};
    std::int32_t key = 0;
    NetworkAddress address;
    std::int32_t slot = -1;
    std::int32_t order = 0;
};

// A pending NAT negotiation: the cookie both sides name, the slot of the player it is for,
// whether this side asked for it (it connects when done), whether it runs, and whether it
// serves this machine's own join.
struct NatRecord {
    std::int32_t cookie = 0;
    std::int32_t slot = -1;
    std::int32_t initiator = 0;
    std::int32_t started = 0;
    std::int32_t join = 0;
};

class NetworkGameListener {
public:
    virtual ~NetworkGameListener() = default;
    virtual void onResultRowChanged(const ResultRow& row) = 0;
};

class NetworkHostListener {
public:
    virtual ~NetworkHostListener() = default;
    virtual void onHostingStarted(int) {}
    // 0 refuses, with a negative result stored.
    virtual int onJoinRequest(int /*slot*/, int /*connection*/, const char* /*name*/, int /*count*/,
                              std::int32_t* /*result*/) {
        return 1;
    }
    virtual void onPlayerLeft(int /*slot*/, int /*connection*/) {}
    virtual void onUnused() {}
    virtual void onHostingStopped(int) {}
};

class NetworkClientListener {
public:
    virtual ~NetworkClientListener() = default;
    virtual void onGameFound() {}
    virtual void onSearchComplete() {}
    virtual void onJoinResult(int /*slot*/, int /*result*/, const char* /*name*/, int /*count*/) {}
    virtual void onPlayerAnnounced(int /*slot*/, const char* /*name*/, int /*count*/) {}
    virtual void onPlayerConnection(int /*slot*/, int /*connection*/, int /*accepted*/) {}
    virtual void onAllPlayersConnected() {}
    virtual void onPlayerLeft(int /*slot*/, int /*connection*/) {}
    virtual void onAttributeChanged(const char* /*name*/, const char* /*value*/) {}
    virtual void onUnused() {}
    virtual void onRemovedByHost(int /*slot*/, int /*code*/) {}
};

class NetworkGame : public NetworkModule, protected SessionListener {
public:
    static constexpr int Slots = 6;
    static constexpr int ResultRows = 20;
    static constexpr float ReplyTime = 5.0f;

    ~NetworkGame() override;
    // Listens to the session and attaches to it.
    virtual void attach(NetworkSession* session);
    void addListener(NetworkGameListener* l) { gameListeners_.push_back(l); }
    void removeListener(NetworkGameListener* l);

    const PlayerSlot& slot(int i) const { return slots_[std::size_t(i)]; }
    int slotOfConnection(int connection) const;
    int occupiedCount() const;
    NetworkGameAttributeList& attributes() { return attributes_; }
    const std::vector<ResultRow>& resultRows() const { return rows_; }
    // The machine's own player.
    void setLocalPlayer(const char* name, std::int32_t value);
    static constexpr std::size_t MaxNatRecords = 8;
    const std::vector<NatRecord>& natRecords() const { return natRecords_; }
    void clearNatRecords();
    int tick(float seconds) override;

protected:
    // The first pending record that does not run yet is offered here by the tick: true when a
    // negotiation started for it (started set), false drops it. The base has no negotiation.
    virtual bool beginNatNegotiation(NatRecord&) { return false; }
    // A NAT-negotiation datagram the session handed up (its magic first).
    virtual void onNatDatagram(const std::uint8_t* /*data*/, std::size_t /*length*/,
                               const NetworkAddress& /*from*/) {}
    // The negotiation for the slot, if one runs or waits, ends unfinished; true when there was one.
    virtual bool cancelNatNegotiation(int slot);
    // False when the records are full or the slot has one already.
    bool addNatRecord(const NatRecord& record);
    void dropNatRecord(std::int32_t cookie);
    NatRecord* natRecordOf(int slot);

    void clearSlot(int i);
    void enterRow(int slot);
    void markRowGone(int slot);
    void sortRows();
    bool sendJoinMessage(int connection, const std::uint8_t* payload, std::size_t length);
    PlayerNotice noticeOf(int slot, std::int32_t kind) const;

    std::array<PlayerSlot, Slots> slots_;
    char localName_[PlayerNameSize] = {};
    std::int32_t localValue_ = 0;
    NetworkGameAttributeList attributes_;
    std::vector<ResultRow> rows_;
    std::int32_t orderCounter_ = 0;
    std::vector<NetworkGameListener*> gameListeners_;
    std::vector<NatRecord> natRecords_;
};

class NetworkHost : public NetworkGame {
public:
    static constexpr float KickGrace = 2.0f;

    ~NetworkHost() override;
    void addListener(NetworkHostListener* l) { listeners_.push_back(l); }
    void removeListener(NetworkHostListener* l);
    bool startHosting(const char* name);
    void stopHosting();
    bool hosting() const { return hosting_; }
    // Tells everybody the player left and the player it was removed, then closes its
    // connection (after a grace that lets the notice arrive). False for no such player.
    bool kickPlayer(const NetworkAddress& address);
    bool isRemoved(const NetworkAddress& address) const;
    int tick(float seconds) override;

protected:
    int onConnectRequest(NetworkSession*, const NetworkAddress& peer, int connection, int cookie) override;
    int onMessage(NetworkSession*, const Message& message, int connection) override;
    void onConnectionLost(NetworkSession*, int connection) override;

private:
    void admit(int slot, int connection, const JoinRequest& request);
    bool hosting_ = false;
    std::vector<NetworkHostListener*> listeners_;
    std::vector<NetworkAddress> removed_;
};

class NetworkClient : public NetworkGame {
public:
    enum JoinState { Idle = 0, WaitingForReply = 1, WaitingForPlayers = 2, Joined = 3 };

    ~NetworkClient() override;
    void addListener(NetworkClientListener* l) { listeners_.push_back(l); }
    void removeListener(NetworkClientListener* l);
    // Connects to the host and asks to join. False while joined or connecting already.
    bool join(const NetworkAddress& host, const char* name);
    void leave();
    int joinState() const { return state_; }
    int localSlot() const { return localSlot_; }
    int hostConnection() const { return hostConnection_; }
    int tick(float seconds) override;

protected:
    int onConnectRequest(NetworkSession*, const NetworkAddress& peer, int connection, int cookie) override;
    int onMessage(NetworkSession*, const Message& message, int connection) override;
    void onConnectResult(NetworkSession*, int connection, bool accepted) override;
    void onConnectionLost(NetworkSession*, int connection) override;
    bool beginNatNegotiation(NatRecord& record) override;
    // Connects the announced player's slot at the address; a failure leaves the game.
    void connectNegotiated(int slot, const NetworkAddress& address);
    std::int32_t newNatCookie();
    // A negotiation this side asked for ended: with success the player's slot connects to
    // the address; a failure leaves the game (the player cannot be reached). A negotiation the
    // other side asked for only ends.
    void onNatComplete(std::int32_t cookie, bool success, const NetworkAddress& address);
    // Set while a negotiation this side asked for runs: the wait for the players holds.
    bool negotiating() const;

private:
    void fail(int result);
    void checkAllConnected();
    void onReply(const JoinReply& reply);
    void onNotice(const PlayerNotice& notice);

    std::vector<NetworkClientListener*> listeners_;
    int state_ = Idle;
    int hostConnection_ = -1;
    int localSlot_ = -1;
    int toAnnounce_ = 0;
    int announced_ = 0;
    float timer_ = 0.0f;
    std::minstd_rand random_{std::random_device{}()};
};

} // namespace net
