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

#include <array>
#include <cstring>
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
    float time = 100.0f;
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
    explicit Race(FakeSession* session, std::int32_t secondType = QvPlayer::Remote) {
        info.type = ActivityNational;
        info.name = "LapRace";
        activity.setupNetworked(&info, nullptr, session);
        for (int i = 0; i < 2; ++i) {
            cars.push_back(std::make_unique<test::KinematicCar>());
            players.push_back(std::make_unique<QvPlayer>(i == 0 ? QvPlayer::LocalHuman : secondType));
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

TEST(NetworkedActivity, ARemoteRiderNeverHeardIsTimedOutAndTheRaceGoesOn) {
    engine::VirtualNetwork bus(true);
    FakeSession session;
    Race race(&session);
    EXPECT_EQ(race.activity.netFlagsOf(race.players[1].get()), 0u) << "a remote one is heard first";
    for (int i = 0; i < 60 * 10 + 5; ++i)
        race.activity.tick(0.1f);
    EXPECT_EQ(race.activity.netFlagsOf(race.players[1].get()) & (N::NetLoaded | N::NetTimedOut),
              N::NetLoaded | N::NetTimedOut);
    EXPECT_EQ(race.activity.netState, N::NetStartTimeFixed);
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
