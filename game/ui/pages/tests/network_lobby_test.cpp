#include "game/ui/pages/qv_pages_network_lobby.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

#include "engine/core/data/localization.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/pages/qv_pages_network_attributes.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

namespace game::testing {
namespace {

TEST(LobbyIcons, LatencyTurnsYellowAt200AndRedAt450) {
    EXPECT_STREQ(qvLatencyIcon(0.0f), "UI\\Tex\\lobby_ping_g");
    EXPECT_STREQ(qvLatencyIcon(199.9f), "UI\\Tex\\lobby_ping_g");
    EXPECT_STREQ(qvLatencyIcon(200.0f), "UI\\Tex\\lobby_ping_y");
    EXPECT_STREQ(qvLatencyIcon(449.9f), "UI\\Tex\\lobby_ping_y");
    EXPECT_STREQ(qvLatencyIcon(450.0f), "UI\\Tex\\lobby_ping_r");
    EXPECT_STREQ(qvLatencyIcon(std::numeric_limits<float>::quiet_NaN()), "UI\\Tex\\lobby_ping_r");
    EXPECT_STREQ(qvLatencyIcon(std::numeric_limits<float>::infinity()), "UI\\Tex\\lobby_ping_r");
    EXPECT_STREQ(qvStatusIcon(0), "UI\\Tex\\online_ready_icon");
    EXPECT_STREQ(qvStatusIcon(4), "UI\\Tex\\online_helmet_icon");
    EXPECT_STREQ(qvStatusIcon(5), "");
    EXPECT_STREQ(qvStatusIcon(-1), "");
}

// Every mask bit alone (a bike class with the motocross bit as well, and without it), all, none,
// and bits outside the list: the vehicles allowed, in the lobby's order.
TEST(LobbyInformation, AMaskNamesTheVehiclesItAllowsInOrder) {
    const std::int32_t bike = 1 << QvBitMotocross;
    struct Case {
        std::int32_t mask;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {0, {}},
        {bike, {}}, // the motocross bit allows no class by itself
        {bike | 1 << QvBitClass50, {"STR_VEHICLE_MOTOCROSS_BIKE_50CC"}},
        {bike | 1 << QvBitClass125, {"STR_VEHICLE_MOTOCROSS_BIKE_125CC"}},
        {bike | 1 << QvBitClass250, {"STR_VEHICLE_MOTOCROSS_BIKE_250CC"}},
        {bike | 1 << QvBitClass500, {"STR_VEHICLE_MOTOCROSS_BIKE_500CC"}},
        {1 << QvBitClass250, {}}, // a class without the motocross bit
        {1 << QvBitAtv, {"STR_VEHICLE_ATV"}},
        {1 << QvBitPlane, {"STR_VEHICLE_BIPLANE"}},
        {1 << QvBitHelicopter, {"STR_VEHICLE_HELICOPTER"}},
        {1 << QvBitBuggy, {"STR_VEHICLE_BUGGY"}},
        {1 << QvBitMonsterTruck, {"STR_VEHICLE_MONSTER_TRUCK"}},
        {1 << QvBitBajaTruck, {"STR_VEHICLE_BAJA_TRUCK"}},
        {1 << QvBitGolfCart, {"STR_VEHICLE_GOLFCART"}},
        {1 << QvBitSandRail, {"STR_VEHICLE_SAND_RAIL"}},
        {1 << 13, {}},
        {std::int32_t(0x80000000u) | 1 << 20, {}},
        {1 << 13 | 1 << QvBitBuggy, {"STR_VEHICLE_BUGGY"}},
        {-1,
         {"STR_VEHICLE_MOTOCROSS_BIKE_50CC", "STR_VEHICLE_MOTOCROSS_BIKE_125CC",
          "STR_VEHICLE_MOTOCROSS_BIKE_250CC", "STR_VEHICLE_MOTOCROSS_BIKE_500CC", "STR_VEHICLE_ATV",
          "STR_VEHICLE_BIPLANE", "STR_VEHICLE_HELICOPTER", "STR_VEHICLE_BUGGY", "STR_VEHICLE_MONSTER_TRUCK",
          "STR_VEHICLE_BAJA_TRUCK", "STR_VEHICLE_GOLFCART", "STR_VEHICLE_SAND_RAIL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.mask);
        std::vector<std::string> ids;
        for (const char* id : qvVehicleNameIds(c.mask))
            ids.emplace_back(id);
        EXPECT_EQ(ids, c.ids);
    }
}

// Names share a line while they fit its room; one longer than a line is cut to it; an empty
// one (a text the table lacks) leaves no gap.
TEST(LobbyInformation, NamesFillTheirLinesWithinTheRoom) {
    const std::vector<std::string> names = {"ATV", "Buggy", "", "Monster truck", "Sand rail"};
    struct Case {
        std::size_t room;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {31, {"ATV, Buggy, Monster truck", "Sand rail"}},
        {25, {"ATV, Buggy, Monster truck", "Sand rail"}},
        {24, {"ATV, Buggy", "Monster truck, Sand rail"}},
        {10, {"ATV, Buggy", "Monster tr", "Sand rail"}},
        {3, {"ATV", "Bug", "Mon", "San"}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(qvPackNames(names, c.room), c.lines);
    }
    EXPECT_TRUE(qvPackNames({}, 31).empty());
    EXPECT_TRUE(qvPackNames({"", ""}, 31).empty());
}

TEST(LobbyInformation, EachEventTypeShowsItsOptions) {
    struct Case {
        int type;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {0,
         {"STR_EVENT_LABEL", "STR_EVENT_SUPERCROSS", "STR_EVENT_OPTIONS_LABEL", "STR_LOBBY_LAPS",
          "STR_VEHICLE_LABEL"}},
        {7,
         {"STR_EVENT_LABEL", "STR_EVENT_HIGH_SCORE_CHALLENGE", "STR_EVENT_OPTIONS_LABEL",
          "STR_LOBBY_DURATION", "STR_VEHICLE_LABEL"}},
        {9,
         {"STR_EVENT_LABEL", "STR_EVENT_FOLLOW_THE_LEADER", "STR_EVENT_OPTIONS_LABEL", "STR_LOBBY_DURATION",
          "STR_LOBBY_DIFFICULTY", "STR_VEHICLE_LABEL"}},
        {11, {"STR_EVENT_LABEL", "STR_EVENT_OPTIONS_LABEL", "STR_VEHICLE_LABEL"}},
        {-7, {"STR_EVENT_LABEL", "STR_EVENT_OPTIONS_LABEL", "STR_VEHICLE_LABEL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        QvLobbyGame game;
        game.eventType = c.type;
        game.vehicleMask = 0;
        game.laps = 3;
        game.durationSeconds = 299.0f;
        game.difficulty = 2;
        std::vector<std::string> ids;
        for (const QvLobbyLine& l : qvLobbyLines(game))
            ids.push_back(l.textId);
        EXPECT_EQ(ids, c.ids);
    }
    QvLobbyGame game;
    game.eventType = 8;
    game.durationSeconds = 299.0f;
    EXPECT_EQ(qvLobbyLines(game)[3].number, 4); // whole minutes, cut
    game.durationSeconds = std::numeric_limits<float>::infinity();
    EXPECT_EQ(qvLobbyLines(game)[3].number, 0);
}

TEST(LobbyChat, AMessageShowsAtMostThreeLines) {
    const std::string words = "one two three four five six seven eight nine ten eleven twelve";
    const auto lines = qvChatLines(words, 10, 3);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& l : lines)
        EXPECT_LE(l.size(), 10u);
    EXPECT_EQ(lines[0], "one two");
    EXPECT_EQ(qvChatLines(std::string(100, 'x'), 48, 3).size(), 3u);
    EXPECT_TRUE(qvChatLines("", 48, 3).empty());
}

TEST(LobbyVehicle, TheLocalVehicleMustBeAllowed) {
    const std::int32_t mask = 1 | (1 << 10) | (1 << 1);
    EXPECT_TRUE(qvVehicleAllowed(mask, 0, 1));
    EXPECT_FALSE(qvVehicleAllowed(mask, 0, 0));
    EXPECT_TRUE(qvVehicleAllowed(mask, 1, 0));
    EXPECT_FALSE(qvVehicleAllowed(mask, 4, 0));
    EXPECT_FALSE(qvVehicleAllowed(-1, 9, 0));
    EXPECT_FALSE(qvVehicleAllowed(-1, 0, 7));
}

class NetworkLobby : public NetworkPagesTest {
protected:
    void SetUp() override {
        NetworkPagesTest::SetUp();
        port.networkMode = QvNetLan;
        port.game.eventType = 0;
        port.game.vehicleMask = -13;
        port.status = 0;
        port.players[0] = {"Kel", 120.0f, 0, 0, 2};
        port.players[3] = {"Ria", 450.0f, 1, 1, 0};
        open("Lan Main");
    }
};

TEST_F(NetworkLobby, TheLobbyShowsItsPlayersAndGame) {
    open("Network Lobby Host");
    auto* lobby = page<QvPageNetLobbyHost>("Network Lobby Host");
    EXPECT_TRUE(port.inLobby);
    EXPECT_EQ(port.status, 0);
    EXPECT_EQ(lobby->row(0).name, "Kel");
    EXPECT_EQ(lobby->row(0).latencyIcon, "UI\\Tex\\lobby_ping_g");
    EXPECT_FALSE(lobby->row(0).vehicle.empty());
    EXPECT_EQ(lobby->row(3).latencyIcon, "UI\\Tex\\lobby_ping_r");
    EXPECT_TRUE(lobby->row(3).vehicle.empty()); // still connecting
    EXPECT_TRUE(lobby->row(1).name.empty());
    EXPECT_TRUE(lobby->row(1).statusIcon.empty());
    EXPECT_FALSE(lobby->lines().empty());
    EXPECT_EQ(lobby->mismatchTimer, 0.0f);
}

// The game's vehicles show by the tables' names within a line's room, for every bit alone, all,
// none and bits outside the list: never as codes, which our font draws as digits.
TEST_F(NetworkLobby, TheGameVehiclesShowByTheTablesNamesWithinTheLine) {
    engine::test::FileSystemFixture files;
    engine::Localization* table = contentTable(files, "FRONTEND");
    ASSERT_NE(table, nullptr);
    open("Network Lobby Host");
    auto* lobby = page<QvPageNetLobbyHost>("Network Lobby Host");
    std::vector<std::int32_t> masks = {0, -1, -13, 1 << 13, std::int32_t(0x80000000u)};
    for (int bit = 0; bit <= QvBitClass500; ++bit)
        masks.push_back(1 << QvBitMotocross | 1 << bit);
    for (const std::int32_t mask : masks) {
        SCOPED_TRACE(::testing::Message() << std::hex << mask);
        port.game.vehicleMask = mask;
        port.send(0);
        run(0.1f);
        std::string expected;
        for (const char* id : qvVehicleNameIds(mask)) {
            const char* name = table->getText(id);
            ASSERT_NE(name, nullptr) << id;
            expected += (expected.empty() ? "" : ", ") + std::string(name);
        }
        std::string shown;
        int index = 0;
        for (const QvLobbyLine& l : lobby->lines()) {
            if (l.kind == QvLobbyLine::Vehicles) {
                EXPECT_LE(l.literal.size(), QvLobbyVehicleRoom) << l.literal;
                EXPECT_FALSE(std::all_of(l.literal.begin(), l.literal.end(), [](unsigned char c) {
                    return std::isdigit(c) != 0;
                })) << l.literal;
                // The row draws the line as it stands.
                engine::UITextComponent row;
                lobby->formatRow(&row, 0, index);
                char out[64] = {};
                row.getText(out);
                EXPECT_EQ(std::string(out), l.literal);
                shown += (shown.empty() ? "" : ", ") + l.literal;
            }
            ++index;
        }
        EXPECT_EQ(shown, expected);
    }
}

// Every vehicle the game allows shows within the rows the lobby's list shows (nine in our
// layer), for the event types with the fewest and the most lines and every mask of the host's
// choices: by the tables' names while they fit (the five cars of our game among them), else by
// their short names; and the short names keep every vehicle of the full mask within nine rows.
TEST_F(NetworkLobby, EveryAllowedVehicleShowsWithinTheRowsShown) {
    engine::test::FileSystemFixture files;
    engine::Localization* table = contentTable(files, "FRONTEND");
    ASSERT_NE(table, nullptr);
    const TextLookup lookup = [table](const char* id) {
        const char* text = table->getText(id);
        return std::string(text ? text : "");
    };
    const auto names = [&](const std::vector<const char*>& ids) {
        std::string joined;
        for (const char* id : ids)
            joined += (joined.empty() ? "" : ", ") + lookup(id);
        return joined;
    };
    const std::int32_t cars = qvRaceableMask(QvNetPagePort::ResetVehicleMask, qvOfferedVehicles());
    ASSERT_EQ(cars & 0x1FFF, 0x1F0) << "the five cars";
    std::vector<std::int32_t> masks = {cars,
                                       QvNetPagePort::ResetVehicleMask,
                                       -1,
                                       0,
                                       qvVehicleMaskOfChoice(0),
                                       qvVehicleMaskOfChoice(1),
                                       qvVehicleMaskOfChoice(2)};
    for (int bit = QvBitAtv; bit <= QvBitSandRail; ++bit)
        masks.push_back(1 << bit);
    for (const std::size_t rows : {std::size_t(9), std::size_t(6)})
        for (const int type : {0, 9, 11})
            for (const std::int32_t mask : masks) {
                SCOPED_TRACE(::testing::Message()
                             << rows << " rows, event " << type << ", mask " << std::hex << mask);
                QvLobbyGame game;
                game.eventType = type;
                game.vehicleMask = mask;
                const std::vector<QvLobbyLine> lines = qvLobbyLines(game, lookup, QvLobbyVehicleRoom, rows);
                const std::vector<QvLobbyLine> unlimited = qvLobbyLines(game, lookup, QvLobbyVehicleRoom);
                std::string shown;
                std::size_t vehicleLines = 0;
                for (const QvLobbyLine& l : lines)
                    if (l.kind == QvLobbyLine::Vehicles) {
                        EXPECT_LE(l.literal.size(), QvLobbyVehicleRoom) << l.literal;
                        shown += (shown.empty() ? "" : ", ") + l.literal;
                        ++vehicleLines;
                    }
                // Every vehicle, by one kind of name; the full names whenever they fit.
                const std::string full = names(qvVehicleNameIds(mask)),
                                  brief = names(qvVehicleShortIds(mask));
                EXPECT_TRUE(shown == full || shown == brief) << shown;
                EXPECT_LE(lines.size(), unlimited.size());
                if (unlimited.size() <= rows) {
                    EXPECT_EQ(shown, full);
                }
                if (rows == 9) {
                    EXPECT_LE(lines.size(), rows);
                }
                if (mask == cars && rows == 9) {
                    EXPECT_EQ(shown, "Buggy, Monster truck, Baja truck, Golf cart, Sand rail");
                    EXPECT_EQ(vehicleLines, 3u);
                }
            }
    // Both lists name the same vehicles in the same order, every one by a text of its own.
    for (const std::int32_t mask : masks) {
        const std::vector<const char*> full = qvVehicleNameIds(mask), brief = qvVehicleShortIds(mask);
        ASSERT_EQ(full.size(), brief.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            EXPECT_NE(table->getText(full[i]), nullptr) << full[i];
            EXPECT_NE(table->getText(brief[i]), nullptr) << brief[i];
        }
    }
}

// A rider's vehicle shows by its short name within the riders' column (seven characters before
// the game's), for every vehicle and bike class; none for a vehicle outside the list.
TEST_F(NetworkLobby, EachRidersVehicleShowsByItsShortName) {
    engine::test::FileSystemFixture files;
    engine::Localization* table = contentTable(files, "FRONTEND");
    ASSERT_NE(table, nullptr);
    constexpr std::size_t Column = 7;
    std::set<std::string> names;
    const auto check = [&](int type, int bikeClass, bool shown) {
        SCOPED_TRACE(::testing::Message() << "type " << type << ", class " << bikeClass);
        const std::string id = qvRiderVehicleId(type, bikeClass);
        ASSERT_EQ(!id.empty(), shown);
        if (!shown) return;
        const char* name = table->getText(id.c_str());
        ASSERT_NE(name, nullptr) << id;
        EXPECT_GT(std::strlen(name), 0u);
        EXPECT_LE(std::strlen(name), Column) << name;
        EXPECT_TRUE(std::any_of(name, name + std::strlen(name),
                                [](unsigned char c) { return std::isalpha(c) != 0; }));
        names.insert(name);
    };
    for (int c = 0; c < 4; ++c)
        check(0, c, true);
    for (int type = 1; type < VehicleTypeCount; ++type)
        check(type, 0, true);
    EXPECT_EQ(names.size(), 12u); // each its own
    for (const auto& [type, bikeClass] :
         {std::pair{0, -1}, {0, 4}, {-1, 0}, {VehicleTypeCount, 0}, {1 << 20, 0}})
        check(type, bikeClass, false);
}

TEST_F(NetworkLobby, AConnectingPlayerKeepsItsStatusAndHasNoOptions) {
    port.status = 1;
    open("Network Lobby Client");
    auto* lobby = page<QvPageNetLobbyClient>("Network Lobby Client");
    EXPECT_FALSE(port.called("status 0"));
    lobby->onButtonY(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Lobby Client");
    port.status = 0;
    lobby->onButtonY(nullptr);
    ui.tick(0);
    EXPECT_EQ(port.networkRoute, QvRouteClientLobby);
    EXPECT_EQ(top(), "Network Client Options");
    EXPECT_EQ(port.status, 2); // in the options
}

TEST_F(NetworkLobby, TheHostLaunchesAfterItsQuestion) {
    open("Network Lobby Host");
    auto* lobby = page<QvPageNetLobbyHost>("Network Lobby Host");
    lobby->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Popup");
    auto* popup = page<QvPagePopup>("Popup");
    EXPECT_EQ(popup->selectedLine(), 1);
    popup->onAccept(nullptr); // "no"
    ui.tick(0);
    EXPECT_EQ(top(), "Network Lobby Host");
    EXPECT_FALSE(port.called("launchRace"));
    lobby->onAccept(nullptr);
    ui.tick(0);
    lobby->onPopupResult(popup, QvPageNetLobby::ResultLaunch);
    ui.tick(0);
    EXPECT_TRUE(port.called("launchRace"));
}

TEST_F(NetworkLobby, LeavingAskTheHostToCloseAndTheClientToQuit) {
    open("Network Lobby Host");
    page<QvPageNetLobbyHost>("Network Lobby Host")->goBack();
    ui.tick(0);
    EXPECT_FALSE(port.inLobby);
    EXPECT_EQ(top(), "Popup Network Host Close Session");
    ui.popPage(0, 0, nullptr);
    ui.tick(0);

    open("Network Lobby Client");
    auto* client = page<QvPageNetLobbyClient>("Network Lobby Client");
    client->goBack();
    ui.tick(0);
    EXPECT_EQ(top(), "Popup");
    auto* popup = page<QvPagePopup>("Popup");
    popup->onAccept(nullptr); // "no": back to the lobby
    ui.tick(0);
    EXPECT_EQ(top(), "Network Lobby Client");
    client->goBack();
    ui.tick(0);
    client->onPopupResult(popup, QvPageNetLobby::ResultQuit);
    ui.tick(0);
    EXPECT_TRUE(port.called("destroyClient"));
    EXPECT_EQ(top(), "Lan Main");
}

// Both ways out of a lobby ask the one question of the tables, in words that fit the joiner
// as well as the host: the joiner's popup shows the table's text, never its id.
TEST_F(NetworkLobby, BothLeavingQuestionsShowTheTablesText) {
    engine::test::FileSystemFixture files;
    engine::Localization* table = contentTable(files, "NETWORK");
    ASSERT_NE(table, nullptr);
    const char* question = table->getText("STR_QUESTION_QUIT_SESSION");
    ASSERT_NE(question, nullptr);
    ASSERT_STRNE(question, "");

    open("Network Lobby Client");
    page<QvPageNetLobbyClient>("Network Lobby Client")->goBack();
    ui.tick(0);
    ASSERT_EQ(top(), "Popup");
    EXPECT_EQ(page<QvPagePopup>("Popup")->messageText(), question) << "the joiner's";
    ui.popPage(0, 0, nullptr);
    ui.tick(0);

    open("Network Lobby Host");
    page<QvPageNetLobbyHost>("Network Lobby Host")->goBack();
    ui.tick(0);
    ASSERT_EQ(top(), "Popup Network Host Close Session");
    EXPECT_EQ(page<QvPagePopup>("Popup Network Host Close Session")->messageText(), question) << "the host's";
}

TEST_F(NetworkLobby, AFailedConnectionIsToldAndLeavesTheSession) {
    open("Network Lobby Client");
    auto* client = page<QvPageNetLobbyClient>("Network Lobby Client");
    port.send(10);
    ui.tick(0);
    EXPECT_EQ(top(), "Popup");
    EXPECT_TRUE(port.listeners.empty() ||
                std::find(port.listeners.begin(), port.listeners.end(), client) == port.listeners.end());
    page<QvPagePopup>("Popup")->onAccept(nullptr);
    ui.tick(0);
    EXPECT_TRUE(port.called("destroyClient"));
    EXPECT_EQ(top(), "Lan Main");
}

TEST_F(NetworkLobby, AVehicleTheGameRefusesIsToldAfterASecond) {
    port.game.vehicleMask = 1 << 1; // ATVs only
    open("Network Lobby Client");
    run(0.8f);
    EXPECT_EQ(top(), "Network Lobby Client");
    run(0.3f);
    EXPECT_EQ(top(), "Popup");
    page<QvPagePopup>("Popup")->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Lobby Client");
}

TEST_F(NetworkLobby, AMissingUserTrackIsToldBeforeAnythingAndLeaves) {
    port.game.customTrackCrc = 0x1234;
    port.game.customTrackPresent = false;
    open("Network Lobby Client");
    auto* client = page<QvPageNetLobbyClient>("Network Lobby Client");
    EXPECT_TRUE(client->lines().empty());
    ui.tick(0);
    ui.tick(0);
    EXPECT_EQ(top(), "Popup");
    page<QvPagePopup>("Popup")->onAccept(nullptr);
    ui.tick(0);
    EXPECT_TRUE(port.called("destroyClient"));
    EXPECT_EQ(top(), "Lan Main");
}

TEST_F(NetworkLobby, PlayerAndChatEventsRefreshTheirParts) {
    open("Network Lobby Host");
    auto* lobby = page<QvPageNetLobbyHost>("Network Lobby Host");
    port.players[1] = {"Oda", 10.0f, 0, 1, 0};
    port.send(8);
    EXPECT_EQ(lobby->row(1).name, "Oda");
    port.players[1].name = std::string(60, 'n'); // a peer's long name is cut
    port.send(27);
    EXPECT_EQ(lobby->row(1).name.size(), QvNetPagePort::NameMax);
    port.chat = std::string(400, 'c');
    port.send(26);
    EXPECT_EQ(lobby->chatLines().size(), QvPageNetLobby::ChatLineCount);
    port.send(2); // the game starts: no more events
    EXPECT_EQ(std::count(port.listeners.begin(), port.listeners.end(), lobby), 0);
}

} // namespace
} // namespace game::testing
