#include "net/manager/net_manager.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using namespace net;
using net::testing::SessionRig;

struct Events : NetManagerListener {
    std::vector<int> codes;
    void onNetEvent(std::int32_t code, const void*) override { codes.push_back(code); }
    bool saw(int code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
};

struct Machine {
    NetworkGlobalTime clock;
    std::unique_ptr<NetManager> manager;
    Events events;
    int launched = 0;
    PreparedRace race;
};

// A host and its clients on loopback, discovery on ports the system picks.
struct Lobby : ::testing::Test {
    SessionRig rig;
    std::vector<std::unique_ptr<Machine>> machines;

    Machine& add(const std::string& name) {
        machines.push_back(std::make_unique<Machine>());
        Machine& m = *machines.back();
        NetworkSession& s = rig.add();
        m.clock.init(&s);
        m.manager = std::make_unique<NetManager>(s, m.clock);
        NetManager& n = *m.manager;
        n.init();
        n.lan.discoveryPort = 0;
        n.broadcastIp = platform::LoopbackIPv4;
        n.localName = name;
        n.addListener(&m.events);
        n.createChat();
        // The vehicle words of the record: an ATV for the second machine.
        const int index = int(machines.size());
        n.buildLocalRecord = [index](std::uint8_t* r) {
            r[4 * 30] = index == 2 ? 1 : 0;
            r[4 * 18] = std::uint8_t(index % 3);
        };
        n.launchRace = [&m](const PreparedRace& r) {
            ++m.launched;
            m.race = r;
        };
        return m;
    }
    NetManager& host() { return *machines[0]->manager; }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30.0f) {
            rig.frame();
            for (auto& m : machines)
                m->manager->update(1.0f / 30.0f);
        }
    }
    // Searches the host, waits the search out and joins the first game found.
    void join(Machine& m) {
        NetManager& n = *m.manager;
        ASSERT_TRUE(n.createClient());
        ASSERT_TRUE(n.joinServer({platform::LoopbackIPv4, host().lanHost()->discovery().port()}));
        run(4.2f);
        ASSERT_TRUE(m.events.saw(EventGameFound));
        n.readServerAttributes(0);
        ASSERT_TRUE(n.joinServerByIndex(0));
        run(1.5f);
    }
    void SetUp() override {
        Machine& h = add("Host");
        h.manager->setup.trackId = 1;
        h.manager->setup.laps = 3;
        for (std::size_t i = 0; i < StuntKeyBytes; ++i)
            h.manager->stuntKeys[i] = std::uint8_t(i * 7);
        h.manager->stuntKeys[4] = 0;
        ASSERT_TRUE(h.manager->startHosting());
    }
};

TEST_F(Lobby, ThreeClientsJoinExchangeRecordsAndAllPrepareTheSameRace) {
    for (const char* name : {"Ann", "Bob", "Cid"})
        join(add(name));
    run(1.0f);
    EXPECT_EQ(host().countPlayers(), 4);
    EXPECT_EQ(host().getSlot(0)->latency, 0.0f);
    for (int i = 1; i <= 3; ++i) {
        NetManager& c = *machines[std::size_t(i)]->manager;
        EXPECT_EQ(c.localSlot(), i);
        EXPECT_EQ(c.countPlayers(), 4) << i;
        EXPECT_EQ(c.setup.laps, 3);
        EXPECT_EQ(c.stuntKeys, host().stuntKeys) << "a key of 0 arrives as 0";
        EXPECT_EQ(host().getSlot(i)->kind, LobbySlot::Full) << i;
        EXPECT_TRUE(machines[std::size_t(i)]->events.saw(EventAllConnected));
    }
    host().startGame();
    run(0.5f);
    for (std::size_t i = 0; i < machines.size(); ++i) {
        const Machine& m = *machines[i];
        ASSERT_EQ(m.launched, 1) << i;
        ASSERT_EQ(m.race.participants.size(), 4u) << i;
        EXPECT_EQ(m.race.setup, host().setup);
        for (int p = 0; p < 4; ++p) {
            const RaceParticipant& r = m.race.participants[std::size_t(p)];
            EXPECT_EQ(r.slot, p);
            EXPECT_EQ(r.kind, p == int(i) ? RaceParticipant::Local : RaceParticipant::Remote) << i << p;
            EXPECT_EQ(r.connection == -1, p == int(i));
        }
        EXPECT_STREQ(m.race.participants[2].name, "Bob");
        EXPECT_EQ(m.race.participants[1].plateMaterial, "atvplate");
        EXPECT_EQ(m.race.participants[0].plateMaterial, "qvplate");
        EXPECT_EQ(m.race.participants[1].nameMaterial, "name_3");
        EXPECT_EQ(m.race.participants[2].nameMaterial, "name");
        EXPECT_EQ(m.manager->localStatus(), 4);
    }
}

// A row of the game changing is event 18 on every machine; the row of the player a pending
// invite names is event 19 too, and the invite holds that row since.
TEST_F(Lobby, ARowThatChangesIsToldAndTheInvitesRowFollowsIt) {
    Machine& ann = add("Ann");
    ResultRow invited;
    std::strcpy(invited.name, "stale");
    invited.address = {platform::LoopbackIPv4, 1, 4};
    host().storePendingInvite(invited);
    ASSERT_NE(host().pendingInvite(), nullptr);
    join(ann);
    run(1.0f);
    EXPECT_TRUE(machines[0]->events.saw(EventRowChanged)) << "the host entered the joiner's row";
    EXPECT_TRUE(ann.events.saw(EventRowChanged));
    EXPECT_FALSE(machines[0]->events.saw(EventInviteRow)) << "the invite names another player";
    // The invite now names the joiner as the host's game holds it: its row's next change
    // (the joiner leaving) follows into the invite.
    const auto& rows = host().lanHost()->resultRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const ResultRow& r) { return r.slot == 1; });
    ASSERT_NE(row, rows.end());
    ResultRow named = *row;
    std::strcpy(named.name, "stale");
    host().storePendingInvite(named);
    ann.manager->destroyClient();
    // Gone when the host hears it leave, or at the latest when its silence drops it.
    for (int i = 0; i < 30 && !machines[0]->events.saw(EventInviteRow); ++i)
        run(1.0f);
    EXPECT_TRUE(machines[0]->events.saw(EventInviteRow));
    ASSERT_NE(host().pendingInvite(), nullptr);
    EXPECT_STREQ(host().pendingInvite()->name, "Ann");
    EXPECT_EQ(host().pendingInvite()->slot, -1) << "its player left";
    host().clearPendingInvite();
    EXPECT_EQ(host().pendingInvite(), nullptr);
}

TEST_F(Lobby, OnlyTheHostSetsUpStartsAndContinuesAndOnlyASlotsOwnerWritesIt) {
    join(add("Ann"));
    join(add("Bob"));
    run(1.0f);
    NetManager& ann = *machines[1]->manager;
    NetManager& bob = *machines[2]->manager;
    NetworkSession& annSession = *rig.sessions[1];
    const GameSetup before = bob.setup;
    GameSetup forged = before;
    forged.trackId = 7;
    std::uint8_t bytes[StartRecordSize];
    writeGameSetup(bytes, forged);
    annSession.queueMessage(MsgGameSetup, bytes, GameSetupSize, NetworkSession::Reliable);
    writeContinue(bytes, 3);
    annSession.queueMessage(MsgContinue, bytes, ContinueSize, NetworkSession::Reliable);
    // A record that names Bob's slot, from Ann: to Bob (19) and to the host (18).
    std::uint8_t record[FullRecordSize] = {};
    std::memcpy(record, "Forged", 6);
    record[RecordSlotOffset] = 2;
    annSession.queueMessage(MsgShortRecord, record, ShortRecordSize, NetworkSession::Reliable);
    annSession.flushToConnection(ann.lanClient()->hostConnection(), MsgFullRecord, record, FullRecordSize,
                                 NetworkSession::Reliable);
    record[RecordSlotOffset] = 9; // a slot outside the table
    annSession.queueMessage(MsgShortRecord, record, ShortRecordSize, NetworkSession::Reliable);
    StartRecord start;
    start.setup = forged;
    writeStartRecord(bytes, start);
    annSession.sendRawBroadcast(bytes, sizeof bytes, NetworkSession::Raw | NetworkSession::Reliable);
    const auto bobEvents = machines[2]->events.codes.size();
    run(0.5f);
    EXPECT_EQ(bob.setup, before);
    EXPECT_STREQ(bob.getSlot(2)->name, "Bob");
    EXPECT_STREQ(host().getSlot(2)->name, "Bob");
    EXPECT_EQ(machines[2]->launched, 0);
    EXPECT_GE(bob.refused, 5u);
    EXPECT_GE(host().refused, 1u);
    for (auto i = bobEvents; i < machines[2]->events.codes.size(); ++i)
        EXPECT_NE(machines[2]->events.codes[i], EventContinue);

    // From the host they are taken.
    host().setup.trackId = 2;
    host().broadcastGameSetup();
    host().sendContinue(5);
    run(0.3f);
    EXPECT_EQ(bob.setup.trackId, 2);
    EXPECT_TRUE(machines[2]->events.saw(EventContinue));
}

TEST_F(Lobby, AChatLineReachesTheOthersWithTheSendersName) {
    join(add("Ann"));
    struct Lines : NetManagerListener {
        std::vector<std::string> lines;
        void onNetEvent(std::int32_t code, const void* data) override {
            if (code == EventChatLine) lines.push_back(*static_cast<const std::string*>(data));
        }
    } heard;
    machines[1]->manager->addListener(&heard);
    ASSERT_TRUE(host().sendChatLine("ready?" + std::string(200, '!')));
    run(1.5f);
    ASSERT_FALSE(heard.lines.empty());
    EXPECT_EQ(heard.lines.back(), "Host: ready?" + std::string(121, '!'));
}

TEST_F(Lobby, ASeventhPlayerIsRefusedAndNotStored) {
    for (const char* name : {"A", "B", "C", "D", "E"})
        join(add(name));
    EXPECT_EQ(host().countPlayers(), 6);
    Machine& late = add("Late");
    int result = 99;
    struct Result : NetManagerListener {
        int* out;
        void onNetEvent(std::int32_t code, const void* data) override {
            if (code == EventJoinResult) *out = *static_cast<const int*>(data);
        }
    } heard;
    heard.out = &result;
    late.manager->addListener(&heard);
    join(late);
    run(6.0f);
    EXPECT_EQ(result, JoinRefused);
    EXPECT_EQ(late.manager->localSlot(), -1);
    EXPECT_EQ(host().countPlayers(), 6);
}

TEST_F(Lobby, APasswordIsPublishedOnlyAsItsFlag) {
    host().password = "secret";
    host().publishGameAttributes();
    EXPECT_STREQ(host().server()->findAttribute("password")->value, "1");
    for (std::size_t i = 0; i < host().server()->attributeCount(); ++i)
        EXPECT_EQ(std::strstr(host().server()->attributeAt(i).value, "secret"), nullptr);
}

TEST_F(Lobby, ChangingActivityKeepsTheValuesOfItsKind) {
    NetManager& h = host();
    struct Case {
        std::int32_t type;
        float duration;
        std::int32_t laps, difficulty;
    };
    h.activityType = 0;
    h.changeActivity(3, 16);
    EXPECT_EQ(h.setup.duration, 180.0f);
    EXPECT_EQ(h.setup.difficulty, 80);
    EXPECT_EQ(h.setup.laps, 0);
    h.setup.duration = 95.7f;
    h.activityType = 14;
    h.changeActivity(4, 13);
    EXPECT_EQ(h.setup.duration, 95.0f);
    h.changeActivity(5, 2); // no laps remembered from type 0 (it had the default 3, then 16)
    EXPECT_EQ(h.setup.laps, 3);
    EXPECT_EQ(h.setup.duration, 0.0f);
    h.changeActivity(6, 9);
    EXPECT_EQ(h.setup.laps, 1);
    const GameSetup kept = h.setup;
    h.changeActivity(6, 18); // no such type
    EXPECT_EQ(h.setup, kept);
}

// A host and a client on one machine, both on the game's one discovery port: the host holds
// the port, the client still searches it and finds the host.
TEST_F(Lobby, AClientOnTheHostsMachineFindsItOnTheSharedDiscoveryPort) {
    const std::uint16_t port = host().lanHost()->discovery().port();
    Machine& m = add("Ann");
    m.manager->lan.discoveryPort = port;
    ASSERT_TRUE(m.manager->createClient());
    ASSERT_TRUE(m.manager->joinServer({platform::LoopbackIPv4, 0}));
    run(4.2f);
    ASSERT_TRUE(m.events.saw(EventGameFound));
    m.manager->readServerAttributes(0);
    ASSERT_TRUE(m.manager->joinServerByIndex(0));
    run(1.5f);
    EXPECT_EQ(m.manager->localSlot(), 1);
}

TEST(NetManagerEvents, AListenerThatRemovesItselfDoesNotMakeTheNextMissTheEvent) {
    NetworkSession session;
    NetworkGlobalTime clock;
    NetManager manager(session, clock);
    struct Leaver : NetManagerListener {
        NetManager* m;
        int heard = 0;
        void onNetEvent(std::int32_t, const void*) override {
            ++heard;
            m->removeListener(this);
        }
    } first;
    Events second, third;
    first.m = &manager;
    manager.addListener(&first);
    manager.addListener(&second);
    manager.addListener(&third);
    manager.addListener(&second);
    manager.notify(EventSetup, nullptr);
    manager.notify(EventSetup, nullptr);
    EXPECT_EQ(first.heard, 1);
    EXPECT_EQ(second.codes.size(), 2u);
    EXPECT_EQ(third.codes.size(), 2u);
    manager.shutDownOnline(true);
    EXPECT_TRUE(manager.isShutdownDeferred());
    EXPECT_EQ(manager.getOccupiedSlot(0), nullptr);
    EXPECT_EQ(manager.getSlot(-1), nullptr);
}

TEST(NetManagerOnline, WithoutOnlineServicesNothingIsCreated) {
    NetworkSession session;
    NetworkGlobalTime clock;
    NetManager manager(session, clock);
    manager.networkMode = NetworkSession::ModeOnline;
    EXPECT_EQ(manager.createServer(0), nullptr);
    EXPECT_FALSE(manager.createHost());
    EXPECT_FALSE(manager.createClient());
    EXPECT_FALSE(manager.startHosting());
    EXPECT_EQ(manager.gameModule(), nullptr);
}

} // namespace
