#include "game/ui/pages/qv_pages_network_chat.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

namespace game::testing {
namespace {

using NetworkChat = NetworkPagesTest;

TEST_F(NetworkChat, TheNewestMessageIsOnTopAndEachReadsDownwards) {
    port.history = {{0, "old one old two"}, {1, "new one new two"}};
    auto* chat = page<QvPageNetChat>("Network Chat");
    ASSERT_NE(chat, nullptr);
    open("Network Chat");
    chat->rebuildLog();
    // Lines of 40 characters: each message fits one line; a long one wraps.
    port.history = {{0, std::string(30, 'a') + " " + std::string(30, 'b')},
                    {1, std::string(30, 'c') + " " + std::string(30, 'd')}};
    chat->rebuildLog();
    const auto lines = chat->shownLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, std::string(30, 'c'));
    EXPECT_EQ(lines[1].text, std::string(30, 'd'));
    EXPECT_EQ(lines[2].text, std::string(30, 'a'));
    EXPECT_EQ(lines[3].text, std::string(30, 'b'));
    EXPECT_EQ(lines[0].senderSlot, 1);
    EXPECT_EQ(port.status, 3); // chatting
}

TEST_F(NetworkChat, AFullLogKeepsTheNewestMessages) {
    for (int i = 0; i < 100; ++i)
        port.history.push_back({0, "line " + std::to_string(i)});
    auto* chat = page<QvPageNetChat>("Network Chat");
    chat->rebuildLog();
    const auto lines = chat->shownLines();
    ASSERT_EQ(lines.size(), QvPageNetChat::MaxLines);
    EXPECT_EQ(lines.front().text, "line 99");
    EXPECT_EQ(lines.back().text, "line 36");
}

TEST_F(NetworkChat, AnEmptyLineIsNotSentAndASentOneShows) {
    port.localPlayerName = "Ria";
    auto* chat = page<QvPageNetChat>("Network Chat");
    EXPECT_FALSE(chat->sendText(""));
    EXPECT_TRUE(port.history.empty());
    EXPECT_TRUE(chat->sendText("hello"));
    ASSERT_EQ(chat->shownLines().size(), 1u);
    EXPECT_EQ(chat->shownLines()[0].text, "Ria: hello");
    port.history.push_back({2, "back"});
    open("Network Chat");
    port.send(net::EventChatLine);
    EXPECT_EQ(chat->shownLines()[0].text, "back");
}

TEST_F(NetworkChat, TheMatchSearchSendsOnlyWhatWasChosen) {
    port.networkMode = QvNetLan;
    open("Network Optimatch");
    auto* search = page<QvPageNetOptimatch>("Network Optimatch");
    EXPECT_FALSE(search->searchIdSelectable);
    EXPECT_FALSE(search->acceptsOn("Game Search ID"));
    search->loadSettings();
    search->saveCriteria();
    EXPECT_EQ(port.criteria, (std::vector<std::pair<std::string, std::string>>{{"sessiontype", "0"}}));
    port.gameSearchId = 12;
    search->maxPlayers = 4;
    search->eventOption = 5; // hill climb
    search->trackId = 3;
    search->saveCriteria();
    EXPECT_EQ(port.criteria, (std::vector<std::pair<std::string, std::string>>{{"sessiontype", "0"},
                                                                               {"friendgame", "12"},
                                                                               {"maxplayers", "4"},
                                                                               {"eventtype", "4"},
                                                                               {"trackID", "3"}}));
    search->chooseFor("Preferred Vehicles");
    EXPECT_EQ(search->nextPage, "Network Vehicle Filter Search");
    search->chooseFor("Search");
    EXPECT_EQ(search->nextPage, "Network Game List");
}

} // namespace
} // namespace game::testing
