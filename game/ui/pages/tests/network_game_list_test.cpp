#include "game/ui/pages/qv_pages_network_game_list.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

#include "engine/core/data/localization.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_text_component.h"

namespace game::testing {
namespace {

class NetworkGameList : public NetworkPagesTest {
protected:
    void SetUp() override {
        NetworkPagesTest::SetUp();
        port.networkMode = QvNetLan;
        port.localPlayerName = "Ria";
        port.vehicleMask = 0x3;
        games = page<QvPageNetGameList>("Network Game List");
        ASSERT_NE(games, nullptr);
        games->clock = [this] { return now; };
        open("Lan Main");
        open("Network Game List");
        if (games->searchFinished()) games->startSearch();
    }
    void found(int index, const char* mask, const char* password = "-1") {
        if (mask)
            port.addServer(index, {{"hostname", "Kel"}, {"vehiclemask", mask}, {"password", password}});
        else
            port.addServer(index, {{"hostname", "Kel"}, {"password", password}});
        port.sendInt(net::EventGameFound, index);
    }
    int searches() const {
        return int(std::count_if(port.calls.begin(), port.calls.end(),
                                 [](const std::string& c) { return c.rfind("search ", 0) == 0; }));
    }

    QvPageNetGameList* games = nullptr;
    std::uint32_t now = 5000;
};

TEST_F(NetworkGameList, TheSearchAsksEverybodyAndHoldsInputUntilAnAnswer) {
    EXPECT_TRUE(port.client);
    EXPECT_TRUE(port.called("search 0 0"));
    EXPECT_EQ(games->inputEnabled, 0);
    port.send(net::EventSearchComplete);
    EXPECT_EQ(games->inputEnabled, 1);
    EXPECT_TRUE(games->searchFinished());
    EXPECT_EQ(std::count(port.listeners.begin(), port.listeners.end(), games), 0);
}

TEST_F(NetworkGameList, OnlyGamesThatTakeTheLocalVehiclesAreListed) {
    found(1, "3");                         // the same mask
    found(2, "1");                         // fewer bits
    found(3, "7");                         // one bit more
    found(4, nullptr);                     // no mask
    found(5, "x");                         // not a number
    port.sendInt(net::EventGameFound, 99); // a server the client does not hold
    port.send(net::EventGameFound, nullptr);
    found(1, "3"); // found twice
    ASSERT_EQ(games->entryCount(), 2);
    EXPECT_EQ(games->entry(0).server, 1);
    EXPECT_EQ(games->entry(1).server, 2);
}

TEST_F(NetworkGameList, TheListStopsAtItsCap) {
    for (int i = 0; i < QvPageNetGameList::MaxEntries + 5; ++i)
        found(i, "1");
    EXPECT_EQ(games->entryCount(), QvPageNetGameList::MaxEntries);
}

TEST_F(NetworkGameList, ARefreshWaitsForTheSearchAndASecond) {
    EXPECT_FALSE(games->refreshSearch()); // still searching
    port.send(net::EventSearchComplete);
    now += 500;
    EXPECT_FALSE(games->refreshSearch()); // within a second of the search
    now += 600;
    found(1, "1");
    EXPECT_TRUE(games->refreshSearch());
    EXPECT_EQ(games->entryCount(), 0);
    EXPECT_TRUE(port.called("stopSearch"));
    EXPECT_EQ(searches(), 2);
    port.send(net::EventSearchComplete);
    now += 999;
    EXPECT_FALSE(games->refreshSearch());
    now += 2;
    EXPECT_TRUE(games->refreshSearch());
    EXPECT_EQ(searches(), 3);
}

TEST_F(NetworkGameList, AGameWithoutPasswordGoesStraightToThePlayerOptions) {
    found(6, "1");
    games->chooseNextPage();
    EXPECT_EQ(games->nextPage, "Network Player Options");
    EXPECT_EQ(port.networkRoute, QvRouteGameList);
    EXPECT_EQ(port.selectedServer, 6);
    EXPECT_TRUE(port.called("read 6"));
    EXPECT_FALSE(games->entry(0).locked);
}

TEST_F(NetworkGameList, AGameWithAPasswordAsksForItWithoutKnowingIt) {
    port.sessionPassword = 77;
    found(6, "1", "1");
    EXPECT_TRUE(games->entry(0).locked);
    games->chooseNextPage();
    EXPECT_EQ(games->nextPage, "Popup");
    EXPECT_EQ(port.sessionPassword, -1);
    auto* popup = page<QvPagePopup>("Popup");
    EXPECT_EQ(popup->resultOf(0), QvPageNetGameList::ResultPassword);
    EXPECT_EQ(popup->resultOf(1), 0);
}

// A locked game's row is marked by the tables' word, in whichever of its two places the row
// uses; an open game's by nothing; never a glyph code shown as a digit.
TEST_F(NetworkGameList, ALockedGameIsMarkedByTheTablesWordAndAnOpenOneByNothing) {
    engine::test::FileSystemFixture files;
    engine::Localization* table = contentTable(files, "NETWORK");
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->getText("STR_NET_GAME_LOCKED"), nullptr);
    const std::string word = table->getText("STR_NET_GAME_LOCKED");
    ASSERT_FALSE(word.empty());
    found(6, "1", "1");
    found(7, "1");
    ASSERT_EQ(games->entryCount(), 2);
    engine::UIContainer row;
    engine::UITextComponent name, mark, markLower;
    for (engine::UIComponent* c : {&name, &mark, &markLower})
        row.addChild(c);
    const auto shown = [](engine::UITextComponent& t) {
        char out[64] = {};
        t.getText(out);
        return std::string(out);
    };
    struct Case {
        int rowIndex, entry;
        std::string first, lower;
    };
    for (const Case& c :
         {Case{0, 0, word, ""}, Case{1, 0, "", word}, Case{0, 1, "", ""}, Case{1, 1, "", ""}}) {
        SCOPED_TRACE(::testing::Message() << "row " << c.rowIndex << ", entry " << c.entry);
        mark.setTextRaw("");
        markLower.setTextRaw("");
        games->formatRow(&row, c.rowIndex, c.entry);
        EXPECT_EQ(shown(name), "Kel");
        EXPECT_EQ(shown(mark), c.first);
        EXPECT_EQ(shown(markLower), c.lower);
    }
    for (engine::UIComponent* c : {&name, &mark, &markLower})
        row.removeChild(c);
}

TEST_F(NetworkGameList, AcceptOnAnEmptyListDoesNothing) {
    port.send(net::EventSearchComplete);
    games->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Game List");
    EXPECT_FALSE(port.called("stopSearch"));
}

TEST_F(NetworkGameList, BackReleasesTheClientAndCreateTurnsToHosting) {
    port.send(net::EventSearchComplete);
    games->onBack(nullptr);
    ui.tick(0);
    EXPECT_FALSE(port.client);
    EXPECT_EQ(top(), "Lan Main");

    open("Network Game List");
    if (games->searchFinished()) games->startSearch();
    port.send(net::EventSearchComplete);
    games->onButtonX(nullptr);
    ui.tick(0);
    EXPECT_FALSE(port.client);
    EXPECT_EQ(port.isNetworkHost, 1);
    EXPECT_EQ(port.sessionName, "Ria");
    EXPECT_EQ(top(), "Network Event Preferences");
}

} // namespace
} // namespace game::testing
