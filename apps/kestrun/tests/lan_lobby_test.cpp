#include "apps/kestrun/lan_lobby.h"

#include "game/shell/qv_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using engine::LanCommand;
using engine::takeLanOptions;

TEST(LanOptions, AreTakenOutOfTheCommandLineAndTheRestIsKept) {
    std::vector<std::string> args = {"kestrun", "Arena",         "--lan-host", "6",          "--laps",
                                     "2",       "--lan-address", "eth0",       "--lan-port", "12001"};
    LanCommand c;
    std::string error;
    ASSERT_TRUE(takeLanOptions(args, c, error)) << error;
    EXPECT_EQ(args, (std::vector<std::string>{"kestrun", "Arena", "--laps", "2"}));
    EXPECT_EQ(c.hostPlayers, 6);
    EXPECT_EQ(c.address, "eth0");
    EXPECT_EQ(c.port, 12001);
    EXPECT_TRUE(c.wanted());
    std::vector<std::string> none = {"kestrun", "--seed", "3"};
    LanCommand d;
    ASSERT_TRUE(takeLanOptions(none, d, error));
    EXPECT_FALSE(d.wanted());
    EXPECT_EQ(d.port, 11001);
}

TEST(LanOptions, RefuseWhatTheyDoNotTake) {
    const std::vector<std::vector<std::string>> bad = {
        {"kestrun", "--lan-host", "1"},
        {"kestrun", "--lan-host", "7"},
        {"kestrun", "--lan-host"},
        {"kestrun", "--lan-port", "1001"},
        {"kestrun", "--lan-port", "x"},
        {"kestrun", "--lan-address"},
        {"kestrun", "--lan-host", "2", "--lan-join"},
        {"kestrun", "--lan-join", "--online"},
        {"kestrun", "--lan-join", "--online", "a b"},
        {"kestrun", "--lan-join", "--online", "xy"},
        {"kestrun", "--online", "rider"},
    };
    for (std::vector<std::string> args : bad) {
        LanCommand c;
        std::string error;
        EXPECT_FALSE(takeLanOptions(args, c, error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
}

// The online lobby's refusals come before anything is opened: no settings naming a service,
// or no password to sign in with.
TEST(LanOptions, AnOnlineGameNeedsTheSettingsServiceAndThePassword) {
    std::vector<std::string> args = {"kestrun", "--lan-join", "--online", "rider_7"};
    LanCommand c;
    std::string error;
    ASSERT_TRUE(takeLanOptions(args, c, error)) << error;
    EXPECT_EQ(c.onlineAccount, "rider_7");
    EXPECT_EQ(args, std::vector<std::string>{"kestrun"});
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = config ? config : "";
    const std::string folder = ::testing::TempDir() + "online-options-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder + "/kestrun");
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    ::unsetenv("KESTRUN_ONLINE_PASSWORD");
    struct Case {
        const char* settings; // null: no file
        const char* expected;
    };
    for (const Case& k :
         {Case{nullptr, "no online service"}, Case{"service = 127.0.0.1:1\n", "KESTRUN_ONLINE_PASSWORD"}}) {
        std::filesystem::remove(folder + "/kestrun/online.cfg");
        if (k.settings) std::ofstream(folder + "/kestrun/online.cfg") << k.settings;
        game::QvGame game;
        game.race.track = "Arena";
        engine::LanGame lan;
        EXPECT_FALSE(lan.runLobby(c, game, error));
        EXPECT_NE(error.find(k.expected), std::string::npos) << error;
    }
    if (config)
        ::setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(folder);
}

TEST(LanOptions, AHostRacesOnlyAStockTrack) {
    game::QvGame game;
    game.race.track = "../../somewhere";
    LanCommand c;
    c.hostPlayers = 2;
    std::string error;
    engine::LanGame lan;
    EXPECT_FALSE(lan.runLobby(c, game, error));
    EXPECT_NE(error.find("stock track"), std::string::npos);
}

// A port another socket holds: the game cannot have its session there, says so and ends
// with the error; its network is taken down whole (it once crashed on the way out).
TEST(LanOptions, ASessionPortHeldByAnotherSocketIsAClearError) {
    for (const bool hosting : {false, true}) {
        const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(held, 0);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
        socklen_t size = sizeof any;
        ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&any), &size), 0);
        LanCommand c;
        c.join = !hosting;
        c.hostPlayers = hosting ? 2 : 0;
        c.sessionPort = ntohs(any.sin_port);
        game::QvGame game;
        game.race.track = "Arena";
        std::string error;
        {
            engine::LanGame lan;
            EXPECT_FALSE(lan.runLobby(c, game, error));
        }
        ::close(held);
        if (error.find("network interface") != std::string::npos) GTEST_SKIP() << error;
        EXPECT_EQ(error, "the game session's port cannot be bound") << (hosting ? "host" : "joiner");
    }
}

} // namespace
