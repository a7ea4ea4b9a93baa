// The base of every race mode: the activity with the start handshake that makes every
// machine of a network session begin its countdown at the same moment of the session's
// clock, the pause and resume exchange, the wait for every machine's results and the removal
// of the participants of a machine that leaves. A game without network play runs the same
// handshake as its own host, on the race's clock.
#pragma once

#include "game/shell/activities/qv_activity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class QvActivitySession;

// The listener through which a network session hands its events and messages to its users.
class NetworkSessionCallbacks {
public:
    virtual ~NetworkSessionCallbacks() = default;
    virtual void onSessionEvent(QvActivitySession*, std::int32_t /*event*/, std::int32_t /*connection*/) {}
    virtual std::int32_t onConnectionLost(QvActivitySession*, std::int32_t /*connection*/) { return 0; }
    virtual std::int32_t onConnectRequest(QvActivitySession*, const void* /*address*/,
                                          std::int32_t /*connection*/, const void* /*data*/) {
        return 0;
    }
    // A session message: its type byte, its length byte and the payload; size is what arrived.
    virtual std::int32_t onMessage(QvActivitySession*, const std::uint8_t* /*message*/, std::size_t /*size*/,
                                   std::int32_t /*connection*/) {
        return 0;
    }
    virtual std::int32_t onRawData(QvActivitySession*, const void* /*data*/, std::size_t /*length*/,
                                   std::int32_t /*connection*/) {
        return 0;
    }
    virtual std::int32_t onUnnamed(void*, void*, void*, void*) { return 0; }
    virtual void onFlush(QvActivitySession*) {}
    virtual void onLatency(QvActivitySession*, std::int32_t /*connection*/, float /*roundTrip*/) {}
    virtual void onRawPacket(std::int32_t /*connection*/, const void* /*data*/, std::size_t /*length*/) {}
    virtual void onSent(QvActivitySession*, std::int32_t /*connection*/, const void* /*data*/,
                        std::size_t /*length*/, bool /*reliable*/) {}
};

// What the networked activity needs of the game's network session and its global clock.
class QvActivitySession {
public:
    virtual ~QvActivitySession() = default;
    // 0 offline, 1 LAN, 2 online.
    virtual std::int32_t networkMode() const = 0;
    virtual bool isHost() const = 0;
    // Connections 0 .. count - 1 (at most MaxConnections are heard).
    virtual std::int32_t connectionCount() const = 0;
    virtual float globalTime() const = 0;
    virtual bool clockSynchronised() const = 0;
    // A message of type byte, length byte and payload to every connection.
    virtual void send(const std::uint8_t* message, std::size_t size, bool reliable) = 0;
    // A raw datagram to every connection.
    virtual void sendRaw(const std::uint8_t* /*data*/, std::size_t /*size*/, bool /*reliable*/) {}
    // The connection a participant plays from (-1: this machine) and its index there.
    virtual std::int32_t connectionOf(const engine::PlayerBase* player) const = 0;
    virtual std::int32_t indexOnMachine(const engine::PlayerBase* player) const = 0;
    virtual void addCallbacks(NetworkSessionCallbacks*) {}
    virtual void removeCallbacks(NetworkSessionCallbacks*) {}
    // The global-time module's set-up for a race and its two timing values.
    virtual void setUpClockForRace(bool /*host*/) {}
    virtual void setTimingValues(float /*first*/, float /*second*/) {}
    virtual void setSecondTimingValue(float /*value*/) {}
    virtual void resetClock() {}
    // The connections (a bit each) whose machines run this race on their own, every racer
    // there too: the host hears each of them before it fixes the start time. None by default.
    virtual std::uint32_t racingMachines() const { return 0; }
    // The host's connection as a client sees it (-1: this machine hosts, or none).
    virtual std::int32_t hostConnection() const { return -1; }
    // Real seconds from any origin, steady: the waits for other machines to load count these,
    // not the race's steps, which a time lapse or a fixed-step run spends in moments.
    virtual double realSeconds() const;
};

// A row of the host's results table: the racer's grid slot, place and laps, its race time
// and best lap.
struct HostResult {
    std::uint8_t slot = 0;
    std::uint8_t place = 0;
    std::uint8_t laps = 0;
    float raceTime = 0.0f;
    float bestLapTime = 0.0f;
};
inline constexpr std::size_t HostResultsMost = 6;
inline constexpr std::size_t HostResultSize = 11;
// A count byte and that many rows.
inline constexpr std::size_t HostResultsLongest = 1 + HostResultsMost * HostResultSize;
// The table on the wire: false (nothing written) for more than six rows, a slot over five or
// twice, a place over six, a time not finite or below 0.
bool writeHostResults(const std::vector<HostResult>& rows, std::uint8_t* out, std::size_t& length);
// The same checks on what arrived, and a length that is exactly the count's.
bool readHostResults(const std::uint8_t* data, std::size_t length, std::vector<HostResult>& rows);

class QvNetworkedActivity : public QvActivity, public NetworkSessionCallbacks {
public:
    enum NetState : std::int32_t {
        NetLoading = 0,
        NetWaiting = 1,
        NetStartTimeFixed = 2,
        NetResultsSent = 3,
        NetResultsComplete = 4,
        NetStarted = 5,
    };
    // A participant's network flags.
    static constexpr std::uint32_t NetLoaded = 0x4;
    static constexpr std::uint32_t NetReady = 0x8;
    static constexpr std::uint32_t NetFinished = 0x10;
    static constexpr std::uint32_t NetTimedOut = 0x20;
    static constexpr std::uint32_t NetHeard = 0x40;
    // Session message types.
    enum SessionMessage : std::uint8_t {
        MsgAskReady = 9,
        MsgReady = 10,
        MsgStartTime = 11,
        MsgPresence = 12,
        MsgResults = 13,
        MsgNetState = 14,
        MsgPause = 15,
        MsgResume = 16,
        MsgComboState = 23,
        MsgPresenceAllHeard = 25,
        // The host's results table, which every machine shows.
        MsgHostResults = 26,
    };

    static constexpr std::int32_t MaxConnections = 6;
    static constexpr float NoTimeOut = 3.4028235e38f;
    // Activity messages of this layer.
    static constexpr std::int32_t MessageStartTimeMissing = 2;
    static constexpr std::int32_t MessageParticipantDropped = 12;
    // A net-state message this soon after a participant joined is a restart in progress.
    static constexpr std::int64_t RejoinQuietMs = 5000;
    // Race seconds the results wait for every machine's, and a client for the host's table.
    // Each machine counts its own race seconds, which run apart under load and time lapse: a
    // client that gave up after five minutes of its own showed its own table while the host's
    // was still coming. It waits while the host is there, up to an hour.
    static constexpr float ResultsTime = 30.0f;
    static constexpr float HostResultsWait = 3600.0f;

    explicit QvNetworkedActivity(std::string_view name);
    ~QvNetworkedActivity() override;

    // The setup with the game's session (null: offline, its own host on the race's clock).
    virtual void setupNetworked(const QvActivityInfo* info, engine::TerrainSurface* ground,
                                QvActivitySession* session);

    void start() override;
    void pause() override;
    void resume() override;
    bool canEnterState(std::int32_t next) const override;
    void onPrepared() override;
    void onCountdown() override;
    void onEnded() override;
    void setStartPose(const engine::Vec3& position, const engine::Vec3& direction) override;
    int tick(float dt) override;
    std::int32_t addParticipant(engine::PlayerBase* player) override;
    std::int32_t removeParticipant(engine::PlayerBase* player) override;
    std::int32_t onRacerFinished(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onRaceOver() override;

    std::int32_t onConnectionLost(QvActivitySession* session, std::int32_t connection) override;
    // The virtual network's messages stay the activity's; these are the session's.
    using QvActivity::onMessage;
    std::int32_t onMessage(QvActivitySession* session, const std::uint8_t* message, std::size_t size,
                           std::int32_t connection) override;

    // Both count their time-outs in real seconds (the tick's real time in a network session,
    // the race's step offline): seconds is that time since the last tick.
    virtual void tickLoading(float seconds);
    virtual void tickWaiting(float seconds);
    virtual void tickStartTime(float dt);
    virtual void tickResults(float dt);
    virtual void sendStartTime();
    virtual void sendPresence();
    // Non-zero when the mode sent data of its own that the start time must wait for.
    virtual std::int32_t sendModeData() { return 0; }
    virtual void sendResults();
    // A results message that the message's checks let through: payload bytes of length.
    virtual void onResultsMessage(const std::uint8_t* payload, std::size_t length, std::int32_t connection);
    virtual void sendReady();
    virtual void sendPause();
    virtual void sendResume();
    virtual void sendNetState();
    // The host: its table of every racer, to every machine. A client: the table it was sent,
    // which its racers take (and keep: the race's own reckoning of them does not overrule it).
    void sendHostResults();
    const std::vector<HostResult>& hostResults() const { return hostResults_; }
    // The host's row of the participant's racer (the host's own once sent, a client's once
    // heard), or null.
    const HostResult* hostResultOf(const engine::PlayerBase* player) const;
    bool hostResultsHeard() const { return hostResultsHeard_; }

    // The session's clock, or offline the race's own.
    float globalTime() const;
    bool isHost() const;
    std::int32_t networkMode() const;
    // In a network race every racer here is this machine's player's (the others are remote):
    // one the computer drives (a player that lets it) must be home before the race is over
    // here, or the race ended once every other machine's racer was.
    bool computerDrivesThePlayer() const override;
    // A participant's network flags (0 for one that is not a participant).
    std::uint32_t netFlagsOf(const engine::PlayerBase* player) const;
    bool everyParticipantHas(std::uint32_t flags) const;
    // Every machine that races on its own was heard, or its connection was lost.
    bool everyMachineHeard() const;
    // A client's host is not among its connections, or its connection was lost.
    bool hostGone() const;

    std::int32_t netState = NetLoading;
    float startTime = 0.0f;
    QvActivitySession* session = nullptr;
    float startDelay = 0.0f;
    float announceTimer = 0.0f;
    // Real seconds left: of the wait for every machine to load (then to be ready), and of a
    // client's wait for the start time.
    float loadTimer = 60.0f;
    float lobbyTimer = 73.0f;
    float resultsTimer = ResultsTime;
    std::int32_t prepared = 0;
    std::int32_t announced = 0;
    std::array<std::uint8_t, MaxConnections> connectionReady{};
    std::int32_t pausedEffectFlag = 0;
    // When the last participant joined, by the multimedia clock.
    std::int64_t lastJoinMs = 0;

protected:
    struct NetRecord {
        engine::PlayerBase* player;
        std::uint32_t flags;
    };
    std::vector<NetRecord> netRecords_;
    // This machine's racers held by its network pause, the others racing on.
    std::vector<QvVehicle*> held_;
    void releaseHeld();
    // A message of the type with the payload to every connection; nothing offline.
    void sendMessage(std::uint8_t type, const void* payload, std::size_t length, bool reliable);
    void sendTime(std::uint8_t type, float time, bool reliable);
    // Whether the participant plays from the connection.
    bool playsFrom(const engine::PlayerBase* player, std::int32_t connection) const;
    void setFlagsOfConnection(std::int32_t connection, std::uint32_t flags);
    void removeParticipantsOf(std::int32_t connection, bool announceEach, bool keepFinished = false);
    bool isRemote(const engine::PlayerBase* player) const;

private:
    void applyHostResults();
    std::vector<HostResult> hostResults_;
    bool hostResultsHeard_ = false;
    bool hostResultsSent_ = false;
    float offlineClock_ = 0.0f;
    // The session's real time at the last tick (negative: none yet).
    double lastRealSeconds_ = -1.0;
    std::uint32_t lostMachines_ = 0;
};

} // namespace game
