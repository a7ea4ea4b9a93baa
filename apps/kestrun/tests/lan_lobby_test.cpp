#include "apps/kestrun/lan_lobby.h"

#include "game/shell/qv_game.h"

#include <gtest/gtest.h>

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
    };
    for (std::vector<std::string> args : bad) {
        LanCommand c;
        std::string error;
        EXPECT_FALSE(takeLanOptions(args, c, error)) << args[1];
        EXPECT_FALSE(error.empty());
    }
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

} // namespace
