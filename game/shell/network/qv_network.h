// The network services the game and its races stand on: the session, its shared clock, the
// stack with its link events, the game's network manager and its statistics. Until network
// play arrives they run offline: the session has no connections and delivers nothing, the
// shared clock is the race's own clock with this machine as its master, and the stack never
// comes up. A local race still goes through all of them, as a network race will.
#pragma once

#include "engine/core/game_object.h"
#include "game/shell/activities/qv_activity_networked.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The listener of the network stack: its link-state codes, then an operation the game
// leaves empty.
class NetworkStackCallbacks {
public:
    // The link came up, the stack went idle, the cable was pulled.
    static constexpr std::int32_t LinkUp = 8;
    static constexpr std::int32_t StackIdle = 18;
    static constexpr std::int32_t CableUnplugged = 20;

    virtual ~NetworkStackCallbacks() = default;
    virtual void onNetworkEvent(std::int32_t code, const void* data) = 0;
    virtual void onNetworkIdle() {}
};

// What the stack is started with.
struct NetworkConfig {
    std::string adapter;
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    bool dhcp = true;
};

// The network stack. Offline there is no adapter to bring up: it initialises, but its start
// fails and it never reports a link.
class XboxNetworkStack {
public:
    virtual ~XboxNetworkStack() = default;
    virtual bool initialize() {
        initialized_ = true;
        return true;
    }
    void setCallbacks(NetworkStackCallbacks* listener) { listener_ = listener; }
    NetworkStackCallbacks* callbacks() const { return listener_; }
    // Nonzero when the stack runs with the configuration.
    virtual std::int32_t start(const NetworkConfig&) { return 0; }
    virtual void stop() { running_ = false; }
    bool initialized() const { return initialized_; }
    bool running() const { return running_; }

    // The running stack of the process, or null.
    static XboxNetworkStack* current();
    static void setCurrent(XboxNetworkStack* stack);

protected:
    // Hands a link-state code to the listener.
    void report(std::int32_t code, const void* data = nullptr) {
        if (listener_) listener_->onNetworkEvent(code, data);
    }
    bool running_ = false;

private:
    NetworkStackCallbacks* listener_ = nullptr;
    bool initialized_ = false;
};

// The session the machines of a race share. Offline it has no connections: messages are
// counted and dropped.
class NetworkSession : public engine::GameObject {
public:
    // The game's table of message types.
    static constexpr std::int32_t GameMessageTypes = 59;
    // Flags of queueMessage and sendRawBroadcast.
    static constexpr std::uint32_t Reliable = 0x2;
    static constexpr std::uint32_t RawBroadcast = 0x8;
    static constexpr std::uint32_t Throttled = 0x10;
    // The first byte of a raw datagram.
    static constexpr std::uint8_t RawMarker = 255;

    struct Message {
        std::uint8_t type = 0;
        std::uint8_t length = 0;
        const std::uint8_t* data = nullptr;
    };

    explicit NetworkSession(bool active = true);
    ~NetworkSession() override;

    // The process's session while one exists (the last made).
    static NetworkSession* current();

    void init(std::int32_t messageTypes, std::int32_t options);
    void close();
    bool initialized() const { return messageTypes_ > 0; }
    std::int32_t messageTypes() const { return messageTypes_; }

    void addCallbacks(NetworkSessionCallbacks* listener);
    void removeCallbacks(NetworkSessionCallbacks* listener);
    const std::vector<NetworkSessionCallbacks*>& callbacks() const { return listeners_; }

    // False for a type outside the table or a message longer than its length says.
    bool queueMessage(const Message& message, std::uint32_t flags);
    // Only with RawBroadcast set, and only what fits one datagram.
    bool sendRawBroadcast(const std::uint8_t* data, std::size_t length, std::uint32_t flags);

    // Offline: no connection, and this machine hosts.
    std::int32_t connectionCount() const { return 0; }
    bool isHost() const { return true; }
    // 0 offline (1 LAN, 2 online later).
    std::int32_t networkMode() const { return 0; }

    // The thread that keeps the session alive while a load runs; offline nothing needs it.
    void startServiceThread() { serviceRunning_ = true; }
    void stopServiceThread() { serviceRunning_ = false; }
    bool serviceThreadRunning() const { return serviceRunning_; }

    // What the session was asked to send (offline it goes nowhere).
    std::size_t messagesQueued() const { return queued_; }
    std::size_t reliableQueued() const { return reliable_; }
    std::size_t rawSent() const { return raw_; }

    // The longest datagram.
    static constexpr std::size_t MaxDatagram = 1024;

private:
    std::vector<NetworkSessionCallbacks*> listeners_;
    std::int32_t messageTypes_ = 0;
    std::size_t queued_ = 0;
    std::size_t reliable_ = 0;
    std::size_t raw_ = 0;
    bool serviceRunning_ = false;
};

// The clock the machines of a session share. The host is its own master; offline the time
// is the race's clock as the world gives it.
class NetworkGlobalTime : public engine::GameObject {
public:
    static constexpr float NoLimit = 3.4028235e38f;

    explicit NetworkGlobalTime(bool active = true);
    ~NetworkGlobalTime() override;

    static NetworkGlobalTime* current();

    void bind(NetworkSession* session) { session_ = session; }
    NetworkSession* session() const { return session_; }

    // Seconds: the local time plus the offset to the master's.
    float time() const { return localTime_ + offset_; }
    // The local clock the shared one follows (offline: the race's clock).
    void setLocalTime(float seconds) { localTime_ = seconds; }

    void setLimits(float first, float second) {
        limits_[0] = first;
        limits_[1] = second;
    }
    float limit(int i) const { return limits_[i & 1]; }
    void setTimingValues(float first, float second) {
        timing_[0] = first;
        timing_[1] = second;
    }
    void setSecondTimingValue(float value) { timing_[1] = value; }
    float timingValue(int i) const { return timing_[i & 1]; }

    // -1 on the host.
    std::int32_t masterConnection() const { return master_; }
    // The host is synchronised by definition; a client once it has heard its master.
    bool synchronised() const { return master_ < 0 || synchronised_; }
    float offset() const { return offset_; }
    // A client's synchronisation is forgotten.
    void reset();

private:
    NetworkSession* session_ = nullptr;
    float localTime_ = 0.0f;
    float offset_ = 0.0f;
    float limits_[2] = {NoLimit, NoLimit};
    float timing_[2] = {NoLimit, NoLimit};
    std::int32_t master_ = -1;
    bool synchronised_ = false;
};

// The race's view of the session and its clock, as the networked activities use them.
class QvSessionLink : public QvActivitySession {
public:
    QvSessionLink(NetworkSession& session, NetworkGlobalTime& clock) : session_(session), clock_(clock) {}

    std::int32_t networkMode() const override { return session_.networkMode(); }
    bool isHost() const override { return session_.isHost(); }
    std::int32_t connectionCount() const override { return session_.connectionCount(); }
    float globalTime() const override { return clock_.time(); }
    bool clockSynchronised() const override { return clock_.synchronised(); }
    void send(const std::uint8_t* message, std::size_t size, bool reliable) override;
    void sendRaw(const std::uint8_t* data, std::size_t size, bool reliable) override;
    // Every participant of an offline race plays on this machine.
    std::int32_t connectionOf(const engine::PlayerBase*) const override { return -1; }
    std::int32_t indexOnMachine(const engine::PlayerBase* player) const override;
    void addCallbacks(NetworkSessionCallbacks* listener) override { session_.addCallbacks(listener); }
    void removeCallbacks(NetworkSessionCallbacks* listener) override { session_.removeCallbacks(listener); }
    void setUpClockForRace(bool) override {}
    void setTimingValues(float first, float second) override { clock_.setTimingValues(first, second); }
    void setSecondTimingValue(float value) override { clock_.setSecondTimingValue(value); }
    void resetClock() override { clock_.reset(); }

    NetworkSession& session() const { return session_; }
    NetworkGlobalTime& clock() const { return clock_; }

private:
    NetworkSession& session_;
    NetworkGlobalTime& clock_;
};

// The game's network manager: hosting, joining, the friends and statistics services and the
// records of participants. Offline nothing is hosted or joined; the steps are kept in order
// so that the game's teardown can be followed.
class QvNetManager {
public:
    // The participant records it sends: the full one and the short ones.
    static constexpr std::uint8_t MsgFullParticipant = 18;
    static constexpr std::uint8_t MsgShortParticipant = 19;
    static constexpr std::uint8_t MsgShortParticipantUpdate = 20;
    static constexpr std::size_t FullRecordSize = 140;
    static constexpr std::size_t ShortRecordSize = 80;

    explicit QvNetManager(NetworkSession* session = nullptr) : session_(session) {}
    virtual ~QvNetManager() = default;

    static QvNetManager* current();
    static void setCurrent(QvNetManager* manager);

    virtual void stopHosting() { step("stopHosting"); }
    virtual void destroyHost() { step("destroyHost"); }
    virtual void destroyClient() { step("destroyClient"); }
    virtual void statsLogout() { step("statsLogout"); }
    virtual void destroyFriends() { step("destroyFriends"); }
    virtual void resetServer() { step("resetServer"); }
    virtual void destroyServer() { step("destroyServer"); }
    virtual void shutDownOnline() {
        step("shutDownOnline");
        online = false;
    }
    virtual void updateInviteIcons(std::int32_t value) {
        step(value ? "updateInviteIcons(1)" : "updateInviteIcons(0)");
    }
    // The steps after a lost link.
    virtual void closeAfterLinkLost() { step("closeAfterLinkLost"); }
    virtual void raceStarted() { ++racesStarted; }

    // The participant records: the first three fields are the manager's (version, machine,
    // index); false when there is no session or the record does not fit.
    bool sendFullParticipant(const std::uint8_t* record, std::size_t size);
    bool sendShortParticipant(const std::uint8_t* record, std::size_t size, bool update);

    // The orderly shutdown of the network element of the flows.
    void shutDownNetworkElement(bool hosting);

    bool linkLost = false;
    bool signingIn = false;
    bool signedIn = false;
    bool linkFlags[2] = {false, false};
    bool online = false;
    bool shareNames = true;
    bool onlineServer = false;
    std::int32_t racesStarted = 0;
    // The steps in the order they ran.
    std::vector<std::string> steps;

private:
    void step(const char* name) { steps.emplace_back(name); }
    bool sendRecord(std::uint8_t type, const std::uint8_t* record, std::size_t size, std::size_t expected);
    NetworkSession* session_;
};

// The game's statistics, local and online, bound to the session: a block of 136 bytes, then
// per track of the main list a count and that many records of 148 bytes.
class QvGameStats : public engine::GameObject {
public:
    static constexpr std::size_t HeaderSize = 136;
    static constexpr std::size_t RecordSize = 148;
    // More records than a track could ever hold marks a damaged block.
    static constexpr std::int32_t MaxRecordsPerTrack = 256;

    explicit QvGameStats(bool active = true) : GameObject(active) {}
    void bind(NetworkSession* session) { session_ = session; }
    NetworkSession* session() const { return session_; }

    // The tracks of the main list, each with its records.
    void setTrackCount(std::size_t tracks) { tracks_.resize(tracks); }
    std::size_t trackCount() const { return tracks_.size(); }
    std::vector<std::vector<std::uint8_t>>& records(std::size_t track) { return tracks_[track]; }

    std::size_t saveSize() const;
    // The bytes written, 0 when they do not fit.
    std::size_t save(std::uint8_t* out, std::size_t size) const;
    // The bytes read; 0 for a size of 0, and for a block that is cut short or counts records
    // it cannot hold, which then changes nothing.
    std::size_t load(const std::uint8_t* data, std::size_t size);

    std::uint8_t header[HeaderSize] = {};

private:
    NetworkSession* session_ = nullptr;
    std::vector<std::vector<std::vector<std::uint8_t>>> tracks_;
};

} // namespace game
