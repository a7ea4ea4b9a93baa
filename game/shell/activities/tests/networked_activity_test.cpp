// The networked activity's start handshake: offline it is its own host and starts at once;
// in a network session the host fixes the start time once every machine is heard, and
// messages from peers are taken only as far as they hold and from connections the session
// has.
#include "engine/core/virtual_network.h"
#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace game {
namespace {

using N = QvNetworkedActivity;

class FakeSession : public QvActivitySession {
public:
    std::int32_t networkMode() const override { return mode; }
    bool isHost() const override { return host; }
    std::int32_t connectionCount() const override { return connections; }
    float globalTime() const override { return time; }
    bool clockSynchronised() const override { return true; }
    void send(const std::uint8_t* message, std::size_t size, bool reliable) override {
        sent.push_back({std::vector<std::uint8_t>(message, message + size), reliable});
    }
    std::int32_t connectionOf(const engine::PlayerBase* p) const override {
        auto it = connectionOfPlayer.find(p);
        return it == connectionOfPlayer.end() ? -1 : it->second;
    }
    std::uint32_t racingMachines() const override { return machines; }
    std::int32_t hostConnection() const override { return host ? -1 : hostAt; }
    double realSeconds() const override { return real; }
    std::int32_t indexOnMachine(const engine::PlayerBase* p) const override {
        auto it = indexOfPlayer.find(p);
        return it == indexOfPlayer.end() ? 0 : it->second;
    }
    struct Sent {
        std::vector<std::uint8_t> bytes;
        bool reliable;
    };
    std::int32_t mode = 1;
    bool host = true;
    std::int32_t connections = 2;
    std::uint32_t machines = 0;
    std::int32_t hostAt = 0;
    float time = 100.0f;
    double real = 5000.0;
    std::vector<Sent> sent;
    std::map<const engine::PlayerBase*, std::int32_t> connectionOfPlayer, indexOfPlayer;
};

std::vector<std::uint8_t> message(std::uint8_t type, const void* payload, std::size_t length) {
    std::vector<std::uint8_t> m(2 + length);
    m[0] = type;
    m[1] = static_cast<std::uint8_t>(length);
    const auto* b = static_cast<const std::uint8_t*>(payload);
    for (std::size_t i = 0; i < length; ++i)
        m[2 + i] = b[i];
    return m;
}

// A lap race of a national with a local rider and a remote one (or another of the type),
// both in kinematic cars.
struct Race {
    explicit Race(FakeSession* session, std::int32_t secondType = QvPlayer::Remote,
                  std::int32_t firstType = QvPlayer::LocalHuman) {
        info.type = ActivityNational;
        info.name = "LapRace";
        activity.setupNetworked(&info, nullptr, session);
        for (int i = 0; i < 2; ++i) {
            cars.push_back(std::make_unique<test::KinematicCar>());
            players.push_back(std::make_unique<QvPlayer>(i == 0 ? firstType : secondType));
            players[i]->slot = i;
            players[i]->bindVehicle(cars[i].get());
            if (session && i == 1) session->connectionOfPlayer[players[i].get()] = 1;
            EXPECT_EQ(activity.addParticipant(players[i].get()), 1);
        }
        activity.settings.raceMode = QvActivitySettings::RaceCompetition;
        activity.applySettings();
        activity.enable();
        activity.reset();
        activity.start();
    }
    ~Race() {
        for (auto& p : players)
            activity.removeParticipant(p.get());
    }
    std::int32_t deliver(const std::vector<std::uint8_t>& m, std::int32_t connection, FakeSession* s) {
        return activity.onMessage(s, m.data(), m.size(), connection);
    }
    QvActivityInfo info;
    QvActivityRace activity;
    std::vector<std::unique_ptr<test::KinematicCar>> cars;
    std::vector<std::unique_ptr<QvPlayer>> players;
};

TEST(NetworkedActivity, OfflineTheHostStartsItsCountdownInItsFirstTicks) {
    engine::VirtualNetwork bus(true);
    Race race(nullptr, QvPlayer::ComputerDriver);
    for (const auto& p : race.players)
        EXPECT_EQ(race.activity.netFlagsOf(p.get()), 0x5Cu) << "loaded, ready, finished and heard";
    std::vector<std::int32_t> netStates, states;
    for (int i = 0; i < 4; ++i) {
        race.activity.tick(1.0f / 30.0f);
        netStates.push_back(race.activity.netState);
        states.push_back(race.activity.state);
    }
    // Prepared in the first tick, the start time fixed in the next, reached in the third.
    EXPECT_EQ(netStates,
              (std::vector<std::int32_t>{N::NetLoading, N::NetStartTimeFixed, N::NetStarted, N::NetStarted}));
    EXPECT_EQ(states.back(), QvActivity::StateCountdown);
    EXPECT_EQ(race.activity.startDelay, 0.0f);
    // Offline no message is taken.
    const float t = 5.0f;
    EXPECT_EQ(race.deliver(message(N::MsgStartTime, &t, 4), 0, nullptr), 0);
}

// The wait for a machine that never speaks counts real seconds: race steps, however many (a
// time lapse runs them in moments), time nobody out; 60 real seconds do, and the race goes
// on. A clock that reads nothing sound or runs back counts nothing.
TEST(NetworkedActivity, ARemoteRiderNeverHeardIsTimedOutAfterRealSecondsAndTheRaceGoesOn) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    Race race(&session);
    EXPECT_EQ(race.activity.netFlagsOf(race.players[1].get()), 0u) << "a remote one is heard first";
    for (int i = 0; i < 6000; ++i)
        race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.netState, N::NetLoading) << "600 race seconds in no real time";
    EXPECT_EQ(race.activity.netFlagsOf(race.players[1].get()), 0u);
    const double unsound[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), session.real - 1000.0};
    for (const double reading : unsound) {
        session.real = reading;
        race.activity.tick(0.1f);
    }
    EXPECT_EQ(race.activity.loadTimer, 60.0f) << "nothing counted of readings that are not sound";
    for (int i = 0; i < 59; ++i) {
        session.real += 1.0;
        race.activity.tick(0.1f);
    }
    EXPECT_EQ(race.activity.netState, N::NetLoading) << "59 real seconds";
    for (int i = 0; i < 3; ++i) {
        session.real += 1.0;
        race.activity.tick(0.1f);
    }
    EXPECT_EQ(race.activity.netFlagsOf(race.players[1].get()) & (N::NetLoaded | N::NetTimedOut),
              N::NetLoaded | N::NetTimedOut);
    EXPECT_EQ(race.activity.netState, N::NetStartTimeFixed);
    // A client's wait for the start time counts the same way.
    FakeSession clientSession;
    clientSession.host = false;
    Race client(&clientSession);
    for (int i = 0; i < 2000; ++i)
        client.activity.tick(0.1f);
    EXPECT_EQ(client.activity.lobbyTimer, 73.0f);
}

TEST(NetworkedActivity, TheHostWaitsForEveryMachineThenFixesTheStartTime) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    Race race(&session);
    EXPECT_EQ(race.activity.startDelay, 10.0f) << "a LAN race";
    for (int i = 0; i < 3; ++i)
        race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.netState, N::NetLoading) << "the remote rider is not loaded";
    ASSERT_FALSE(session.sent.empty());
    EXPECT_EQ(session.sent[0].bytes[0], N::MsgPresence);
    EXPECT_FALSE(session.sent[0].reliable);
    // Its machine says everyone there is loaded and heard.
    const float now = 100.0f;
    EXPECT_EQ(race.deliver(message(N::MsgPresenceAllHeard, &now, 4), 1, &session), 1);
    EXPECT_EQ(race.activity.connectionReady[1], 1);
    EXPECT_EQ(race.deliver(message(N::MsgReady, &now, 4), 1, &session), 1);
    session.sent.clear();
    race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.netState, N::NetStartTimeFixed);
    ASSERT_EQ(session.sent.size(), 1u);
    EXPECT_EQ(session.sent[0].bytes[0], N::MsgStartTime);
    EXPECT_TRUE(session.sent[0].reliable);
    float start = 0;
    std::memcpy(&start, session.sent[0].bytes.data() + 2, 4);
    EXPECT_EQ(start, 110.0f);
    race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.state, QvActivity::StatePrepared) << "not before the start time";
    session.time = 110.0f;
    race.activity.tick(0.1f);
    race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.netState, N::NetStarted);
    EXPECT_EQ(race.activity.state, QvActivity::StateCountdown);
}

// Three machines, each with its own racer and the other two's as remote ones, each hearing
// the others' messages (presence lost as asked): every machine's racer at its slot.
struct Machines {
    static constexpr int Count = 3;
    // The connection on machine m of machine k: the host's are the clients in order; a
    // client's connection 0 is the host, 1 the other client.
    static std::int32_t connection(int m, int k) { return m == 0 ? k - 1 : k == 0 ? 0 : 1; }
    Machines() {
        for (int m = 0; m < Count; ++m) {
            FakeSession& s = sessions[static_cast<std::size_t>(m)];
            s.host = m == 0;
            s.hostAt = 0;
            s.machines = m == 0 ? 0b11 : 0;
            RaceActivity& a = activities[static_cast<std::size_t>(m)];
            a.info.type = ActivityNational;
            a.info.name = "LapRace";
            a.activity.setupNetworked(&a.info, nullptr, &s);
            for (int k = 0; k < Count; ++k) {
                a.cars.push_back(std::make_unique<test::KinematicCar>());
                a.players.push_back(
                    std::make_unique<QvPlayer>(k == m ? QvPlayer::LocalHuman : QvPlayer::Remote));
                a.players.back()->slot = k;
                a.players.back()->bindVehicle(a.cars.back().get());
                if (k != m) s.connectionOfPlayer[a.players.back().get()] = connection(m, k);
                a.activity.addParticipant(a.players.back().get());
            }
            a.activity.settings.raceMode = QvActivitySettings::RaceCompetition;
            a.activity.applySettings();
            a.activity.enable();
            a.activity.reset();
            a.activity.start();
        }
    }
    ~Machines() {
        for (RaceActivity& a : activities)
            for (auto& p : a.players)
                a.activity.removeParticipant(p.get());
    }
    // A tick of every machine, then what each sent to the others; the clocks of the race
    // move on, the real ones stand still.
    void tick(bool losePresence) {
        for (RaceActivity& a : activities)
            a.activity.tick(0.1f);
        for (int m = 0; m < Count; ++m) {
            std::vector<FakeSession::Sent> sent;
            sent.swap(sessions[static_cast<std::size_t>(m)].sent);
            for (const FakeSession::Sent& message : sent) {
                const std::uint8_t type = message.bytes[0];
                const bool presence = type == N::MsgPresence || type == N::MsgPresenceAllHeard;
                if (losePresence && presence && (++presenceCount[static_cast<std::size_t>(m)] % 3) != 0)
                    continue;
                for (int k = 0; k < Count; ++k)
                    if (k != m)
                        activities[static_cast<std::size_t>(k)].activity.onMessage(
                            &sessions[static_cast<std::size_t>(k)], message.bytes.data(),
                            message.bytes.size(), connection(k, m));
            }
        }
        for (FakeSession& s : sessions)
            s.time += 0.1f;
    }
    struct RaceActivity {
        QvActivityInfo info;
        QvActivityRace activity;
        std::vector<std::unique_ptr<test::KinematicCar>> cars;
        std::vector<std::unique_ptr<QvPlayer>> players;
    };
    std::array<FakeSession, Count> sessions;
    std::array<RaceActivity, Count> activities;
    std::array<int, Count> presenceCount{};
};

// Each machine says it heard everyone once it heard every other machine: none waits for the
// others' word first (they all did, and only the host's time-out broke it), so the race starts
// with no real time gone and nobody timed out, on every machine at the host's start time.
TEST(NetworkedActivity, MachinesThatHearEachOtherStartWithoutWaitingOutTheLoad) {
    engine::VirtualNetwork bus(true);
    for (const bool lossy : {false, true}) {
        SCOPED_TRACE(lossy ? "two presence messages in three lost" : "nothing lost");
        Machines machines;
        for (int i = 0; i < 300; ++i)
            machines.tick(lossy);
        const float start = machines.activities[0].activity.startTime;
        for (int m = 0; m < Machines::Count; ++m) {
            SCOPED_TRACE(m);
            const auto& a = machines.activities[static_cast<std::size_t>(m)];
            EXPECT_EQ(a.activity.netState, N::NetStarted);
            EXPECT_EQ(a.activity.startTime, start);
            EXPECT_EQ(a.activity.loadTimer, m == 0 ? 10.0f : 60.0f) << "no real second counted";
            for (const auto& p : a.players)
                EXPECT_EQ(a.activity.netFlagsOf(p.get()) & N::NetTimedOut, 0u);
        }
    }
}

// A LAN game's machines each run every racer; the host fixes the start time once each of
// them was heard, or its connection lost: however long a slow one loads, not before.
TEST(NetworkedActivity, TheHostHearsEveryMachineThatRacesOnItsOwnBeforeItFixesTheStart) {
    engine::VirtualNetwork bus(true);
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "a silent machine" : "both heard");
        FakeSession session;
        session.connections = 3;
        session.machines = 0b101;
        Race race(&session, QvPlayer::ComputerDriver);
        session.connectionOfPlayer.clear();
        for (int i = 0; i < 5; ++i)
            race.activity.tick(0.1f);
        EXPECT_EQ(race.activity.netState, N::NetLoading) << "no machine heard yet";
        const float now = 100.0f;
        race.deliver(message(N::MsgPresence, &now, 4), 0, &session);
        race.deliver(message(N::MsgPresence, &now, 4), 1, &session);
        race.activity.tick(0.1f);
        EXPECT_EQ(race.activity.netState, N::NetLoading) << "connection 2 is not heard";
        if (!silent) {
            race.deliver(message(N::MsgPresence, &now, 4), 2, &session);
        } else {
            for (int i = 0; i < 1000; ++i)
                race.activity.tick(0.1f);
            EXPECT_EQ(race.activity.netState, N::NetLoading) << "the load's time is no bound";
            race.activity.onConnectionLost(&session, 2);
        }
        race.activity.tick(0.1f);
        EXPECT_EQ(race.activity.netState, N::NetStartTimeFixed);
        EXPECT_EQ(session.sent.back().bytes[0], N::MsgStartTime);
    }
}

TEST(NetworkedActivity, AClientTakesTheLastStartTimeAfterItAnnouncedItself) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    session.host = false;
    Race race(&session);
    const float early = 50.0f, later = 120.0f;
    race.deliver(message(N::MsgStartTime, &early, 4), 0, &session);
    EXPECT_EQ(race.activity.netState, N::NetLoading) << "not announced yet";
    race.activity.tick(0.1f);
    race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.announced, 1);
    race.deliver(message(N::MsgStartTime, &early, 4), 0, &session);
    race.deliver(message(N::MsgStartTime, &later, 4), 0, &session);
    EXPECT_EQ(race.activity.netState, N::NetStartTimeFixed);
    EXPECT_EQ(race.activity.startTime, later);
}

// A client that missed the start waits for the host's next word of it while the host is
// there, however long; once the host is gone none comes, and the race starts here alone.
TEST(NetworkedActivity, AClientWhoseHostLeftBeforeTheStartRacesAloneAndItsRaceEnds) {
    engine::VirtualNetwork bus(true);
    for (const bool hostLeaves : {false, true}) {
        SCOPED_TRACE(hostLeaves ? "the host left" : "the host is there");
        FakeSession session;
        session.host = false;
        Race race(&session, QvPlayer::ComputerDriver);
        for (int i = 0; i < 2; ++i)
            race.activity.tick(0.1f);
        ASSERT_EQ(race.activity.netState, N::NetWaiting);
        // Past the lobby's time: the start is missing, and a host that is there may still send it.
        race.activity.lobbyTimer = 0.0f;
        session.real += 1.0;
        race.activity.tick(0.1f);
        EXPECT_EQ(race.activity.netState, N::NetWaiting);
        if (!hostLeaves) continue;
        race.activity.onConnectionLost(&session, session.hostAt);
        race.activity.tick(0.1f);
        ASSERT_EQ(race.activity.netState, N::NetStartTimeFixed);
        EXPECT_FLOAT_EQ(race.activity.startTime, session.time + 10.0f) << "after the network race's lead";
        session.time += 10.0f;
        race.activity.tick(0.1f);
        EXPECT_EQ(race.activity.netState, N::NetStarted);
    }
}

// The host says its start time again each second, for a machine that missed it; a client
// takes it until its race starts and a repeat after that changes nothing.
TEST(NetworkedActivity, TheStartTimeIsSaidAgainUntilTheRaceIsOverAndARepeatDoesNotRestart) {
    engine::VirtualNetwork bus(true);
    FakeSession host;
    host.machines = 0b1;
    Race hosting(&host, QvPlayer::ComputerDriver);
    const float now = 100.0f;
    hosting.deliver(message(N::MsgPresence, &now, 4), 0, &host);
    for (int i = 0; i < 2; ++i)
        hosting.activity.tick(0.1f);
    ASSERT_EQ(hosting.activity.netState, N::NetStartTimeFixed);
    host.sent.clear();
    for (int i = 0; i < 30; ++i)
        hosting.activity.tick(0.1f);
    int repeats = 0;
    for (const auto& m : host.sent)
        if (m.bytes[0] == N::MsgStartTime) {
            ++repeats;
            EXPECT_FALSE(m.reliable);
            float at = 0;
            std::memcpy(&at, m.bytes.data() + 2, 4);
            EXPECT_EQ(at, hosting.activity.startTime);
        }
    EXPECT_GE(repeats, 2);
    EXPECT_LE(repeats, 3) << "once a second";

    FakeSession client;
    client.host = false;
    Race joined(&client, QvPlayer::ComputerDriver);
    for (int i = 0; i < 2; ++i)
        joined.activity.tick(0.1f);
    const float start = 100.5f;
    joined.deliver(message(N::MsgStartTime, &start, 4), 0, &client);
    client.time = 101.0f;
    joined.activity.tick(0.1f);
    ASSERT_EQ(joined.activity.netState, N::NetStarted);
    const float later = 150.0f;
    joined.deliver(message(N::MsgStartTime, &later, 4), 0, &client);
    EXPECT_EQ(joined.activity.netState, N::NetStarted);
    EXPECT_EQ(joined.activity.startTime, start);
}

// Forged messages: too short for their length byte or their payload, from connections the
// session does not have, results counting more entries than they hold.
TEST(NetworkedActivity, ForgedMessagesAreTakenOnlyAsFarAsTheyHold) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    session.host = false;
    Race race(&session);
    race.activity.tick(0.1f);
    race.activity.tick(0.1f);
    const float t = 300.0f;
    std::vector<std::uint8_t> m = message(N::MsgStartTime, &t, 4);
    for (std::int32_t connection : {-1, 2, 6, 255, 1 << 30})
        EXPECT_EQ(race.deliver(m, connection, &session), 0) << connection;
    EXPECT_NE(race.activity.startTime, t);
    std::vector<std::uint8_t> claimsMore = m;
    claimsMore[1] = 200;
    EXPECT_EQ(race.deliver(claimsMore, 0, &session), 0);
    std::vector<std::uint8_t> shortTime = message(N::MsgStartTime, &t, 2);
    EXPECT_EQ(race.deliver(shortTime, 0, &session), 0);
    EXPECT_EQ(race.activity.onMessage(&session, m.data(), 1, 0), 0);
    EXPECT_EQ(race.activity.onMessage(&session, nullptr, 6, 0), 0);
    EXPECT_NE(race.activity.startTime, t);
    EXPECT_EQ(race.activity.connectionReady[0], 0);

    // Results of the remote rider, index 0 on its machine: 255 entries claimed, one held.
    std::uint8_t results[2 + 13] = {static_cast<std::uint8_t>(race.activity.kindBit & 0xFF), 255, 0};
    const float values[3] = {1234.0f, 95.5f, 31.25f};
    std::memcpy(results + 3, values, sizeof values);
    EXPECT_EQ(race.deliver(message(N::MsgResults, results, sizeof results), 1, &session), 1);
    const engine::RacerRecord* remote = race.cars[1]->racer();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->score, 1234.0f);
    EXPECT_EQ(remote->raceTime, 95.5f);
    EXPECT_EQ(remote->bestLapTime, 31.25f);
    EXPECT_NE(race.activity.netFlagsOf(race.players[1].get()) & N::NetFinished, 0u);
    // Another activity kind's results change nothing.
    results[0] ^= 0xFF;
    std::memcpy(results + 3, std::array<float, 3>{1, 2, 3}.data(), 12);
    race.deliver(message(N::MsgResults, results, sizeof results), 1, &session);
    EXPECT_EQ(race.cars[1]->racer()->score, 1234.0f);
    // Nothing but the count: no entry read.
    const std::uint8_t bare[2] = {static_cast<std::uint8_t>(race.activity.kindBit & 0xFF), 6};
    EXPECT_EQ(race.deliver(message(N::MsgResults, bare, 2), 1, &session), 1);
    EXPECT_EQ(race.deliver(message(N::MsgResults, bare, 0), 1, &session), 1);
}

TEST(NetworkedActivity, AMachineThatLeavesTakesItsParticipantsWithIt) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    Race race(&session);
    ASSERT_EQ(race.activity.participants().size(), 2u);
    // A net state within five seconds of the last join is a restart in progress.
    const std::int32_t started = N::NetStarted;
    race.deliver(message(N::MsgNetState, &started, 4), 1, &session);
    EXPECT_EQ(race.activity.participants().size(), 2u);
    for (int i = 0; i < 52; ++i)
        race.activity.tick(0.1f);
    const std::int32_t waiting = N::NetWaiting;
    race.deliver(message(N::MsgNetState, &waiting, 4), 1, &session);
    EXPECT_EQ(race.activity.participants().size(), 2u);
    race.deliver(message(N::MsgNetState, &started, 4), 1, &session);
    ASSERT_EQ(race.activity.participants().size(), 1u);
    EXPECT_EQ(race.activity.participants()[0], race.players[0].get());
    EXPECT_EQ(race.cars[1]->racer(), nullptr);
    EXPECT_EQ(race.activity.onConnectionLost(&session, 0), 1) << "nobody plays from it";
    EXPECT_EQ(race.activity.onConnectionLost(&session, 9), 0);
    EXPECT_EQ(race.activity.participants().size(), 1u);
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(NetworkedActivity, PlayersLeaveByTheirType) {
    engine::VirtualNetwork bus(true);
    Race race(nullptr, QvPlayer::ComputerDriver);
    race.activity.removePlayersOfType(QvPlayer::Remote);
    EXPECT_EQ(race.activity.participants().size(), 2u);
    race.activity.removePlayersOfType(QvPlayer::ComputerDriver);
    ASSERT_EQ(race.activity.participants().size(), 1u);
    EXPECT_EQ(race.cars[1]->racer(), nullptr);
    EXPECT_EQ(race.activity.netFlagsOf(race.players[1].get()), 0u);
    race.activity.removeAllPlayers();
    EXPECT_TRUE(race.activity.participants().empty());
    EXPECT_EQ(race.activity.race().racerCount, 0);
}

} // namespace
} // namespace game

namespace game {
namespace {

// The host settles when a network race is over: however a client's race came to its start
// (the start time reached; or late, the other machine's results heard first), the race the
// client runs does not end 30 s after the first finish as an offline race does.
TEST(NetworkedActivity, AClientsRaceHasNoTimeOutAfterTheFirstFinishHoweverItStarted) {
    engine::VirtualNetwork bus(true);
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "the other machine's results first" : "the start time reached");
        FakeSession session;
        session.host = false;
        Race race(&session);
        for (int i = 0; i < 3; ++i)
            race.activity.tick(0.1f);
        ASSERT_EQ(race.activity.announced, 1);
        if (late) {
            std::uint8_t results[2 + 13] = {std::uint8_t(race.activity.kindBit & 0xFF), 1, 0};
            const float values[3] = {0.0f, 52.5f, 52.5f};
            std::memcpy(results + 3, values, sizeof values);
            race.deliver(message(N::MsgResults, results, sizeof results), 1, &session);
            for (int i = 0; i < 3; ++i)
                race.activity.tick(0.1f);
        }
        const float start = session.time;
        race.deliver(message(N::MsgStartTime, &start, 4), 0, &session);
        for (int i = 0; i < 3; ++i)
            race.activity.tick(0.1f);
        ASSERT_GE(race.activity.state, QvActivity::StateCountdown);
        race.activity.race().flags |= engine::RaceStatusClass::FlagFirstFinish;
        for (int i = 0; i < 600; ++i)
            race.activity.tick(0.1f);
        EXPECT_FALSE(race.activity.race().flags & engine::RaceStatusClass::FlagOver) << "60 s after";
    }
}

// A machine's own racer driven by the computer (a player that lets it) is that machine's
// player's in a network race, online or on a LAN: the race is not over here while it still
// runs, though every other machine's racer is home. Offline a computer driver stays one.
TEST(NetworkedActivity, AComputerDrivenOwnRacerCountsAsThePlayersInANetworkRace) {
    engine::VirtualNetwork bus(true);
    for (const std::int32_t mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        FakeSession session;
        session.mode = mode;
        session.host = false;
        Race race(&session, QvPlayer::Remote, QvPlayer::ComputerDriver);
        const std::uint32_t own = race.cars[0]->racer()->flags;
        EXPECT_EQ((own & engine::RacerRecord::FlagLocalPlayer) != 0, mode != 0);
        EXPECT_NE(own & engine::RacerRecord::FlagAi, 0u) << "still driven by the computer";
        EXPECT_NE(race.cars[1]->racer()->flags & engine::RacerRecord::FlagRemote, 0u);
        // Its finish tells the others its time: the host takes it, whether or not the states
        // that show it crossing the line came first (its table had it unfinished).
        race.cars[0]->racer()->raceTime = 61.5f;
        race.activity.onRacerFinished(&race.activity.race(), race.cars[0]->racer());
        const auto sent = std::find_if(session.sent.begin(), session.sent.end(),
                                       [](const auto& m) { return m.bytes[0] == N::MsgResults; });
        if (mode == 0) {
            EXPECT_TRUE(sent == session.sent.end() || sent->bytes[3] == 0) << "offline nobody hears";
            continue;
        }
        ASSERT_NE(sent, session.sent.end());
        ASSERT_GE(sent->bytes.size(), 4u);
        EXPECT_EQ(sent->bytes[3], 1) << "the entries";
        FakeSession hostSession;
        hostSession.mode = mode;
        Race host(&hostSession);
        host.deliver(sent->bytes, 1, &hostSession);
        const engine::RacerRecord* seen = host.cars[1]->racer();
        EXPECT_EQ(seen->raceTime, 61.5f);
        EXPECT_NE(seen->flags & engine::RacerRecord::FlagFinished, 0u);
        EXPECT_EQ(seen->laps, host.activity.race().lapCount);
    }
}

TEST(HostResults, RoundTripAndDamagedTablesAreRefusedWhole) {
    const std::vector<HostResult> rows = {
        {0, 2, 3, 181.5f, 58.25f}, {4, 1, 3, 179.0f, 57.5f}, {5, 0, 1, 0.0f, 0.0f}};
    std::uint8_t bytes[HostResultsLongest];
    std::size_t length = 0;
    ASSERT_TRUE(writeHostResults(rows, bytes, length));
    EXPECT_EQ(length, 1 + 3 * HostResultSize);
    std::vector<HostResult> back;
    ASSERT_TRUE(readHostResults(bytes, length, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].slot, 4);
    EXPECT_EQ(back[1].place, 1);
    EXPECT_EQ(back[1].raceTime, 179.0f);
    EXPECT_EQ(back[0].bestLapTime, 58.25f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<HostResult> rows;
    };
    const Case bad[] = {
        {"seven rows", std::vector<HostResult>(7)},
        {"slot 6", {{6, 1, 1, 1.0f, 1.0f}}},
        {"a slot twice", {{2, 1, 1, 1.0f, 1.0f}, {2, 2, 1, 2.0f, 1.0f}}},
        {"place 7", {{0, 7, 1, 1.0f, 1.0f}}},
        {"time not a number", {{0, 1, 1, nan, 1.0f}}},
        {"negative best lap", {{0, 1, 1, 1.0f, -1.0f}}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(writeHostResults(c.rows, bytes, length));
        // The same rows from the wire, written by hand.
        std::vector<std::uint8_t> wire(1 + c.rows.size() * HostResultSize);
        wire[0] = std::uint8_t(c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            std::uint8_t* at = wire.data() + 1 + i * HostResultSize;
            at[0] = c.rows[i].slot;
            at[1] = c.rows[i].place;
            at[2] = c.rows[i].laps;
            std::memcpy(at + 3, &c.rows[i].raceTime, 4);
            std::memcpy(at + 7, &c.rows[i].bestLapTime, 4);
        }
        back.clear();
        EXPECT_FALSE(readHostResults(wire.data(), wire.size(), back));
        EXPECT_TRUE(back.empty());
    }
    ASSERT_TRUE(writeHostResults(rows, bytes, length));
    EXPECT_FALSE(readHostResults(bytes, length - 1, back)) << "cut";
    EXPECT_FALSE(readHostResults(bytes, 0, back)) << "empty";
    EXPECT_FALSE(readHostResults(nullptr, length, back));
}

// The host sends its table once the results are in; a client holds its finish for it, takes
// it only from the host, and its racers keep the host's places and times.
TEST(NetworkedActivity, TheHostHandsOutItsResultsAndEveryClientShowsTheHosts) {
    engine::VirtualNetwork bus(true);
    FakeSession hostSession;
    Race host(&hostSession);
    host.cars[0]->racer()->raceTime = 95.5f;
    host.cars[0]->racer()->bestLapTime = 30.25f;
    host.cars[0]->racer()->position = 2;
    host.cars[1]->racer()->raceTime = 94.0f;
    host.cars[1]->racer()->position = 1;
    host.activity.netState = N::NetResultsSent;
    host.activity.resultsTimer = 0.0f;
    host.activity.tickResults(0.1f);
    EXPECT_EQ(host.activity.netState, N::NetResultsSent) << "the other machine's racer is still running";
    std::uint8_t done[2] = {std::uint8_t(host.activity.kindBit & 0xFF), 0};
    host.deliver(message(N::MsgResults, done, sizeof done), 1, &hostSession);
    host.activity.tickResults(0.1f);
    EXPECT_EQ(host.activity.netState, N::NetResultsComplete);
    const auto table = std::find_if(hostSession.sent.begin(), hostSession.sent.end(),
                                    [](const auto& m) { return m.bytes[0] == N::MsgHostResults; });
    ASSERT_NE(table, hostSession.sent.end()) << "the host sent its table";
    EXPECT_TRUE(table->reliable);

    FakeSession clientSession;
    clientSession.host = false;
    clientSession.hostAt = 0;
    Race client(&clientSession);
    client.cars[0]->racer()->raceTime = 97.0f;
    client.activity.netState = N::NetResultsSent;
    client.activity.resultsTimer = 10.0f;
    client.activity.tickResults(0.1f);
    EXPECT_EQ(client.activity.netState, N::NetResultsSent) << "a client waits for the host's table";
    // The table from another machine than the host's is not taken.
    client.deliver(table->bytes, 1, &clientSession);
    EXPECT_FALSE(client.activity.hostResultsHeard());
    client.deliver(table->bytes, 0, &clientSession);
    ASSERT_TRUE(client.activity.hostResultsHeard());
    client.activity.tickResults(0.1f);
    EXPECT_EQ(client.activity.netState, N::NetResultsComplete);
    // Slot 0 is the first car on both machines: the host's figures, kept through the ticks.
    client.activity.tick(0.1f);
    EXPECT_EQ(client.cars[0]->racer()->raceTime, 95.5f);
    EXPECT_EQ(client.cars[0]->racer()->bestLapTime, 30.25f);
    EXPECT_EQ(client.cars[1]->racer()->raceTime, 94.0f);
    // The host hands out one table: its race over later puts it back to waiting, and the
    // figures it goes on with are not sent again nor shown in place of the ones it sent.
    host.cars[0]->racer()->raceTime = 120.0f;
    host.activity.onRaceOver();
    host.activity.tickResults(0.1f);
    EXPECT_EQ(host.activity.netState, N::NetResultsComplete);
    EXPECT_EQ(std::count_if(hostSession.sent.begin(), hostSession.sent.end(),
                            [](const auto& m) { return m.bytes[0] == N::MsgHostResults; }),
              1);
    ASSERT_NE(host.activity.hostResultOf(host.players[0].get()), nullptr);
    EXPECT_EQ(host.activity.hostResultOf(host.players[0].get())->raceTime, 95.5f);
    // The places shown are the host's; the race's own order stands beside them.
    ASSERT_NE(client.activity.hostResultOf(client.players[0].get()), nullptr);
    EXPECT_EQ(client.activity.hostResultOf(client.players[0].get())->place, 2);
    EXPECT_EQ(client.activity.hostResultOf(client.players[1].get())->place, 1);
    // A client whose host never sends waits long after its own results' time, and no longer
    // once the host's machine is gone.
    for (const bool hostLeaves : {false, true}) {
        SCOPED_TRACE(hostLeaves ? "the host left" : "the host is silent");
        FakeSession lonelySession;
        lonelySession.host = false;
        Race lonely(&lonelySession);
        lonely.activity.netState = N::NetResultsSent;
        lonely.activity.resultsTimer = 0.05f;
        lonely.activity.tickResults(0.1f);
        EXPECT_EQ(lonely.activity.netState, N::NetResultsSent) << "its own results' time is over";
        if (hostLeaves)
            lonely.activity.onConnectionLost(&lonelySession, 0);
        else
            lonely.activity.resultsTimer = N::ResultsTime - N::HostResultsWait + 0.05f;
        lonely.activity.tickResults(0.1f);
        EXPECT_EQ(lonely.activity.netState, N::NetResultsComplete);
    }
}

// The host's table places the finished by their times (another machine's racer has the time
// its machine gave; the host's own order came from its sight of it, a moment behind), then
// the unfinished as the race ordered them.
TEST(NetworkedActivity, TheHostsTablePlacesTheFinishedByTheirTimes) {
    engine::VirtualNetwork bus(true);
    struct Case {
        const char* what;
        bool firstFinished, secondFinished;
        float firstTime, secondTime;
        std::uint8_t firstPlace, secondPlace;
    };
    const Case cases[] = {
        {"the other machine's racer faster", true, true, 60.0f, 58.0f, 2, 1},
        {"this machine's racer faster", true, true, 57.0f, 58.0f, 1, 2},
        {"an unfinished racer of a shorter time", false, true, 10.0f, 58.0f, 2, 1},
        {"neither finished: the race's order", false, false, 30.0f, 20.0f, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSession session;
        Race race(&session);
        engine::RacerRecord* first = race.cars[0]->racer();
        engine::RacerRecord* second = race.cars[1]->racer();
        first->position = 1;
        second->position = 2;
        first->raceTime = c.firstTime;
        second->raceTime = c.secondTime;
        first->flags = c.firstFinished ? first->flags | engine::RacerRecord::FlagFinished
                                       : first->flags & ~engine::RacerRecord::FlagFinished;
        second->flags = c.secondFinished ? second->flags | engine::RacerRecord::FlagFinished
                                         : second->flags & ~engine::RacerRecord::FlagFinished;
        race.activity.sendHostResults();
        ASSERT_NE(race.activity.hostResultOf(race.players[0].get()), nullptr);
        ASSERT_NE(race.activity.hostResultOf(race.players[1].get()), nullptr);
        EXPECT_EQ(race.activity.hostResultOf(race.players[0].get())->place, c.firstPlace);
        EXPECT_EQ(race.activity.hostResultOf(race.players[1].get())->place, c.secondPlace);
    }
}

// A machine tells the others its racers are home by its own racers alone: a racer that is no
// participant's here (another machine's, let go) finishing says nothing.
TEST(NetworkedActivity, OnlyAnOwnRacersFinishTellsTheOtherMachines) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    session.host = false;
    Race race(&session);
    const auto results = [&] {
        return std::count_if(session.sent.begin(), session.sent.end(),
                             [](const auto& m) { return m.bytes[0] == N::MsgResults; });
    };
    engine::RacerRecord stray;
    race.activity.onRacerFinished(&race.activity.race(), &stray);
    race.activity.onRacerFinished(&race.activity.race(), nullptr);
    race.activity.onRacerFinished(&race.activity.race(), race.cars[1]->racer());
    EXPECT_EQ(results(), 0) << "neither a stray racer nor the remote one is this machine's";
    race.activity.onRacerFinished(&race.activity.race(), race.cars[0]->racer());
    EXPECT_EQ(results(), 1);
}

// A pause in a network race holds only this machine's own racer (its player's, or its
// computer driver's that stands for the player) and tells the others; the race goes on.
// Offline the race itself pauses and no racer is touched.
TEST(NetworkedActivity, ANetworkPauseHoldsOnlyThisMachinesOwnRacerAndTheRaceGoesOn) {
    engine::VirtualNetwork bus(true);
    struct Case {
        std::int32_t mode;
        std::int32_t own;
    };
    for (const Case c : {Case{0, QvPlayer::LocalHuman}, Case{1, QvPlayer::LocalHuman},
                         Case{2, QvPlayer::LocalHuman}, Case{2, QvPlayer::ComputerDriver}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", own racer of type " << c.own);
        FakeSession session;
        session.mode = c.mode;
        Race race(&session, QvPlayer::Remote, c.own);
        const bool network = c.mode != 0;
        for (const int round : {1, 2}) {
            SCOPED_TRACE(round);
            session.sent.clear();
            race.activity.pause();
            race.activity.pause(); // a second pause changes nothing more
            EXPECT_EQ(race.cars[0]->isActive(), !network) << "own racer";
            EXPECT_TRUE(race.cars[1]->isActive()) << "the other machine's racer";
            EXPECT_EQ((race.activity.race().flags & engine::RaceStatusClass::FlagPaused) != 0, !network);
            if (network) {
                ASSERT_FALSE(session.sent.empty());
                EXPECT_EQ(session.sent.front().bytes[0], N::MsgPause);
                EXPECT_TRUE(session.sent.front().reliable);
            }
            session.sent.clear();
            race.activity.resume();
            EXPECT_TRUE(race.cars[0]->isActive());
            EXPECT_TRUE(race.cars[1]->isActive());
            EXPECT_FALSE(race.activity.race().flags & engine::RaceStatusClass::FlagPaused);
            if (network) {
                ASSERT_FALSE(session.sent.empty());
                EXPECT_EQ(session.sent.front().bytes[0], N::MsgResume);
            }
        }
        // A racer held when the race ends races again in the next.
        if (network) {
            race.activity.pause();
            race.activity.onEnded();
            EXPECT_TRUE(race.cars[0]->isActive());
        }
    }
}

} // namespace
} // namespace game
