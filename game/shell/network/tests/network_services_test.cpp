// The offline network services: the session's checks of what it is asked to send, the shared
// clock, the statistics' save block and its refusal of damaged ones, the network manager's
// teardown order, the game's link events (a stack gone idle released only between frames,
// a pulled cable), the start of a stack that cannot come up, and the names of keys given to
// the input manager from the built-in text tables.
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_manager.h"
#include "game/shell/controls/qv_key_names.h"
#include "game/shell/network/qv_link_events.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/network/qv_network_services.h"
#include "platform/input/direct_input_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(NetworkSession, RefusesMessagesOutsideItsTableAndRawDataWithoutItsFlag) {
    auto* session = new NetworkSession();
    EXPECT_EQ(NetworkSession::current(), session);
    session->init(NetworkSession::GameMessageTypes, 1);
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    EXPECT_TRUE(session->queueMessage({10, 4, payload}, NetworkSession::Reliable));
    EXPECT_TRUE(session->queueMessage({58, 0, nullptr}, NetworkSession::Throttled));
    EXPECT_FALSE(session->queueMessage({59, 4, payload}, 0)) << "past the table";
    EXPECT_FALSE(session->queueMessage({255, 4, payload}, 0));
    EXPECT_FALSE(session->queueMessage({10, 4, nullptr}, 0)) << "a length without data";
    EXPECT_EQ(session->messagesQueued(), 2u);
    EXPECT_EQ(session->reliableQueued(), 1u);

    std::vector<std::uint8_t> big(NetworkSession::MaxDatagram, 7);
    EXPECT_FALSE(session->sendRawBroadcast(payload, 4, NetworkSession::Reliable)) << "raw needs flag 8";
    EXPECT_TRUE(session->sendRawBroadcast(payload, 4, NetworkSession::RawBroadcast));
    EXPECT_FALSE(session->sendRawBroadcast(big.data(), big.size(), NetworkSession::RawBroadcast))
        << "with its marker byte it no longer fits a datagram";
    EXPECT_FALSE(session->sendRawBroadcast(nullptr, 4, NetworkSession::RawBroadcast));
    EXPECT_EQ(session->rawSent(), 1u);

    session->release();
    EXPECT_EQ(NetworkSession::current(), nullptr);
}

TEST(NetworkSession, TheLinkSendsOnlyWhatAMessageHoldsAndTheClockFollowsTheRace) {
    NetworkSession session;
    session.init(NetworkSession::GameMessageTypes, 1);
    NetworkGlobalTime clock;
    clock.bind(&session);
    QvSessionLink link(session, clock);
    EXPECT_EQ(link.networkMode(), 0);
    EXPECT_TRUE(link.isHost());
    EXPECT_TRUE(link.clockSynchronised()) << "the host is its own master";
    EXPECT_EQ(clock.masterConnection(), -1);

    const std::uint8_t good[] = {14, 2, 0xAA, 0xBB};
    const std::uint8_t shortOne[] = {14, 9, 0xAA};
    link.send(good, sizeof good, true);
    link.send(shortOne, sizeof shortOne, true);
    link.send(good, 1, false);
    link.send(nullptr, 4, false);
    EXPECT_EQ(session.messagesQueued(), 1u) << "a length byte past the end sends nothing";

    clock.setLocalTime(12.5f);
    EXPECT_EQ(link.globalTime(), 12.5f);
    link.setTimingValues(1.0f, 2.0f);
    link.setSecondTimingValue(0.0f);
    EXPECT_EQ(clock.timingValue(0), 1.0f);
    EXPECT_EQ(clock.timingValue(1), 0.0f);
    link.resetClock();
    EXPECT_TRUE(clock.synchronised());
    EXPECT_EQ(clock.offset(), 0.0f);
    EXPECT_EQ(clock.limit(0), NetworkGlobalTime::NoLimit);
}

TEST(GameStats, TheSaveBlockGoesBackAndDamagedBlocksChangeNothing) {
    QvGameStats stats;
    stats.setTrackCount(3);
    stats.header[0] = 0x42;
    stats.header[QvGameStats::HeaderSize - 1] = 0x24;
    stats.records(0).assign(2, std::vector<std::uint8_t>(QvGameStats::RecordSize, 5));
    stats.records(2).assign(1, std::vector<std::uint8_t>(QvGameStats::RecordSize, 9));
    const std::size_t size = stats.saveSize();
    EXPECT_EQ(size, QvGameStats::HeaderSize + 3 * 4 + 3 * QvGameStats::RecordSize);
    std::vector<std::uint8_t> block(size);
    EXPECT_EQ(stats.save(block.data(), block.size()), size);
    EXPECT_EQ(stats.save(block.data(), block.size() - 1), 0u) << "too small a buffer";

    QvGameStats read;
    read.setTrackCount(3);
    EXPECT_EQ(read.load(block.data(), block.size()), size);
    EXPECT_EQ(read.header[0], 0x42);
    EXPECT_EQ(read.header[QvGameStats::HeaderSize - 1], 0x24);
    ASSERT_EQ(read.records(0).size(), 2u);
    EXPECT_TRUE(read.records(1).empty());
    ASSERT_EQ(read.records(2).size(), 1u);
    EXPECT_EQ(read.records(2)[0][147], 9);

    // Cut short anywhere, or counting what it cannot hold: refused whole.
    const auto damaged = [&](std::vector<std::uint8_t> bytes) {
        QvGameStats target;
        target.setTrackCount(3);
        target.header[0] = 1;
        EXPECT_EQ(target.load(bytes.data(), bytes.size()), 0u);
        EXPECT_EQ(target.header[0], 1) << "nothing changed";
        EXPECT_TRUE(target.records(0).empty());
    };
    for (std::size_t cut : {std::size_t{1}, QvGameStats::HeaderSize, QvGameStats::HeaderSize + 5, size - 1})
        damaged(std::vector<std::uint8_t>(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (std::int32_t count :
         {-1, QvGameStats::MaxRecordsPerTrack + 1, std::numeric_limits<std::int32_t>::max(),
          std::numeric_limits<std::int32_t>::min()}) {
        std::vector<std::uint8_t> bad = block;
        std::memcpy(bad.data() + QvGameStats::HeaderSize, &count, sizeof count);
        damaged(bad);
    }
    EXPECT_EQ(read.load(block.data(), 0), 0u) << "nothing for a size of 0";
    EXPECT_EQ(read.load(nullptr, 10), 0u);
}

TEST(NetManager, TheNetworkElementShutsDownInItsOrder) {
    const struct {
        bool hosting;
        bool server;
        std::vector<std::string> steps;
    } cases[] = {
        {true,
         false,
         {"updateInviteIcons(1)", "stopHosting", "destroyHost", "statsLogout", "destroyFriends",
          "destroyServer"}},
        {false,
         true,
         {"updateInviteIcons(1)", "destroyClient", "statsLogout", "destroyFriends", "resetServer",
          "destroyServer"}},
    };
    for (const auto& c : cases) {
        QvNetManager manager;
        manager.onlineServer = c.server;
        manager.shutDownNetworkElement(c.hosting);
        EXPECT_EQ(manager.steps, c.steps) << c.hosting;
    }
}

TEST(NetManager, ParticipantRecordsGoOnlyWholeAndThroughASession) {
    NetworkSession session;
    session.init(NetworkSession::GameMessageTypes, 1);
    QvNetManager manager(&session);
    std::vector<std::uint8_t> full(QvNetManager::FullRecordSize), shortOne(QvNetManager::ShortRecordSize);
    EXPECT_TRUE(manager.sendFullParticipant(full.data(), full.size()));
    EXPECT_TRUE(manager.sendShortParticipant(shortOne.data(), shortOne.size(), false));
    EXPECT_TRUE(manager.sendShortParticipant(shortOne.data(), shortOne.size(), true));
    EXPECT_FALSE(manager.sendFullParticipant(full.data(), full.size() - 1));
    EXPECT_FALSE(manager.sendShortParticipant(full.data(), full.size(), false));
    EXPECT_FALSE(manager.sendFullParticipant(nullptr, full.size()));
    EXPECT_EQ(session.reliableQueued(), 3u);
    QvNetManager offline;
    EXPECT_FALSE(offline.sendFullParticipant(full.data(), full.size()));
}

// A stack that comes up and reports what the test says.
class FakeStack : public XboxNetworkStack {
public:
    std::int32_t start(const NetworkConfig&) override {
        running_ = true;
        return startResult;
    }
    void event(std::int32_t code) { report(code); }
    std::int32_t startResult = 1;
};

class LinkEvents : public ::testing::Test, public QvLinkEvents::Host {
protected:
    bool frameDone() const override { return done; }
    bool uiReady() const override { return ready; }
    bool pageOnStack(const char* page) const override { return page == std::string(onStack); }
    bool hosting() const override { return hostingGame; }
    std::string text(const char* table, const char* id) const override {
        return std::string(table) + "/" + id;
    }
    void setDynamicText(const char* table, const char* id, const std::string& value) override {
        texts[std::string(table) + "/" + id] = value;
    }
    FakeStack* startFake(std::int32_t result = 1) {
        FakeStack* made = nullptr;
        links.makeStack = [&made, result] {
            auto stack = std::make_unique<FakeStack>();
            stack->startResult = result;
            made = stack.get();
            return stack;
        };
        NetworkConfig config;
        config.adapter = "eth0";
        EXPECT_EQ(links.startNetworkStack(config), result);
        return made;
    }

    bool done = true, ready = true, hostingGame = false;
    const char* onStack = "";
    std::map<std::string, std::string> texts;
    QvNetManager manager;
    QvLinkEvents links{*this, manager};
};

TEST_F(LinkEvents, AStackThatWentIdleIsReleasedOnlyAtTheEndOfAWholeFrame) {
    FakeStack* stack = startFake();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(XboxNetworkStack::current(), stack);
    ASSERT_NE(links.config(), nullptr);
    EXPECT_EQ(links.config()->adapter, "eth0");

    done = false;
    stack->event(NetworkStackCallbacks::StackIdle);
    EXPECT_FALSE(links.releaseRequested()) << "ignored during a load";
    done = true;
    stack->event(NetworkStackCallbacks::StackIdle);
    EXPECT_TRUE(links.releaseRequested());
    EXPECT_EQ(links.stack(), stack) << "not released under its own call";
    links.endOfFrame();
    EXPECT_EQ(links.stack(), nullptr);
    EXPECT_EQ(XboxNetworkStack::current(), nullptr);
    EXPECT_FALSE(links.releaseRequested());
    links.endOfFrame();
}

TEST_F(LinkEvents, APulledCableDropsTheLinkOnlyBetweenFramesUnlessTheNetworkPageIsUp) {
    FakeStack* stack = startFake();
    manager.signedIn = true;
    manager.linkFlags[0] = manager.linkFlags[1] = true;
    ready = false;
    stack->event(NetworkStackCallbacks::CableUnplugged);
    EXPECT_TRUE(manager.linkLost);
    EXPECT_EQ(links.linkUp, 1) << "the UI was not ready";
    EXPECT_TRUE(manager.steps.empty());

    ready = true;
    links.cableChartRunning = 1;
    stack->event(NetworkStackCallbacks::CableUnplugged);
    EXPECT_EQ(links.linkUp, 1) << "the cable flow shows already";
    links.cableChartRunning = 0;
    stack->event(NetworkStackCallbacks::CableUnplugged);
    EXPECT_EQ(links.linkUp, 0);
    EXPECT_FALSE(manager.linkFlags[0] || manager.linkFlags[1]);
    EXPECT_EQ(texts["NETWORK/STR_DYN_USERNAME"], "NETWORK/STR_SILENT_SIGN_IN_FAILED");
    stack->event(NetworkStackCallbacks::LinkUp);
    EXPECT_EQ(links.linkUp, 1);
    stack->event(12345);
    EXPECT_EQ(links.linkUp, 1) << "other codes change nothing";

    // On the network's first page the game is torn down even in the middle of a load.
    done = false;
    onStack = QvLinkEvents::MultiplayerTypePage;
    for (bool host : {true, false}) {
        manager.steps.clear();
        hostingGame = host;
        links.linkUp = 1;
        stack->event(NetworkStackCallbacks::CableUnplugged);
        EXPECT_EQ(links.linkUp, 0);
        const std::vector<std::string> expected =
            host ? std::vector<std::string>{"stopHosting",    "destroyHost",   "statsLogout",
                                            "destroyFriends", "destroyServer", "closeAfterLinkLost"}
                 : std::vector<std::string>{"destroyClient", "statsLogout", "destroyFriends", "destroyServer",
                                            "closeAfterLinkLost"};
        EXPECT_EQ(manager.steps, expected) << host;
    }
}

TEST_F(LinkEvents, AFailedStartKeepsNoStackNorConfiguration) {
    startFake(1);
    ASSERT_NE(links.config(), nullptr);
    startFake(0);
    EXPECT_EQ(links.stack(), nullptr);
    EXPECT_EQ(links.config(), nullptr);
    EXPECT_EQ(XboxNetworkStack::current(), nullptr);
    // Offline the stack never comes up.
    links.makeStack = nullptr;
    EXPECT_EQ(links.startNetworkStack(NetworkConfig{}), 0);
    EXPECT_EQ(links.stack(), nullptr);

    NetworkSession session;
    EXPECT_EQ(links.shutdownNetwork(&session), 1);
    EXPECT_EQ(links.shutdownNetwork(nullptr), 1);
    links.cableChartRunning = 1;
    manager.online = true;
    links.flowChartDone();
    EXPECT_EQ(links.cableChartRunning, 0);
    EXPECT_FALSE(manager.online);
}

TEST(NetworkServices, TheGamesServicesHangUnderTheRootAndAreFoundByTheRace) {
    engine::GameObject root(true);
    {
        QvNetworkServices services(&root);
        EXPECT_EQ(NetworkSession::current(), &services.session());
        EXPECT_EQ(NetworkGlobalTime::current(), &services.globalTime());
        EXPECT_EQ(services.globalTime().session(), &services.session());
        EXPECT_EQ(services.stats().session(), &services.session());
        EXPECT_EQ(services.session().messageTypes(), NetworkSession::GameMessageTypes);
        EXPECT_EQ(QvNetManager::current(), &services.manager());
        int children = 0;
        for (engine::GameObject* c = root.firstChild(); c; c = c->nextSibling())
            ++children;
        EXPECT_EQ(children, 3);
    }
    EXPECT_EQ(root.firstChild(), nullptr);
    EXPECT_EQ(NetworkSession::current(), nullptr);
    EXPECT_EQ(QvNetManager::current(), nullptr);
}

// The tables alone: no layer is made.
class TextsOnly : public engine::UIManager {
public:
    engine::UILayer* createLayer(std::string_view, std::string_view) override { return nullptr; }
};

TEST(KeyNames, TheBuiltInTablesNameEveryKeyMouseAndPadInput) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
        << "build the content first: FrontEnd.pak";
    TextsOnly ui;
    ASSERT_EQ(ui.init(1), 1);
    ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
    std::unique_ptr<platform::DirectInputManager> input = platform::DirectInputManager::create();
    if (!input) GTEST_SKIP() << "no input layer here";
    EXPECT_STREQ(input->keyDisplayName(1), platform::InputDevices::keyName(1))
        << "the device's name at first";
    EXPECT_EQ(registerKeyNames(ui, input.get(), nullptr),
              static_cast<int>(KeyNameIds.size() + MouseNameIds.size() + PadNameIds.size()));
    EXPECT_STREQ(input->keyDisplayName(1), "Esc");
    EXPECT_STREQ(input->keyDisplayName(57), "Space");
    EXPECT_STREQ(input->keyDisplayName(211), "Delete");
    EXPECT_STREQ(input->keyDisplayName(0x1E), "A") << "a key the table does not name keeps the device's";
    EXPECT_STREQ(input->keyDisplayName(0), "");
    EXPECT_STREQ(input->keyDisplayName(platform::KeyCodeCount), "");
    EXPECT_STREQ(input->mouseName(0), "Left Button");
    EXPECT_STREQ(input->mouseName(6), "Wheel Down");
    EXPECT_STREQ(input->mouseName(7), "");
    EXPECT_STREQ(input->padName(2), "Button");
    EXPECT_STREQ(input->padName(-1), "");
    EXPECT_FALSE(input->setKeyName(-5, "x"));
    EXPECT_FALSE(input->setMouseName(7, "x"));

    // Without the tables the names stay as they were.
    TextsOnly empty;
    ASSERT_EQ(empty.init(1), 1);
    EXPECT_EQ(registerKeyNames(empty, input.get(), nullptr), 0);
    EXPECT_STREQ(input->keyDisplayName(1), "Esc");
    EXPECT_EQ(registerKeyNames(ui, nullptr, nullptr), 0);
}

} // namespace
} // namespace game
