// The game program's command line: what each option sets up, and the command lines refused
// with what is wrong.
#include "apps/kestrun/command_line.h"

#include "game/shell/qv_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
namespace {

bool parse(std::vector<const char*> args, game::QvGame& game, std::string& error) {
    args.insert(args.begin(), "kestrun");
    CommandLineAnswer answer = CommandLineAnswer::None;
    const bool ok = parseCommandLine(static_cast<int>(args.size()), args.data(), game, error, answer);
    EXPECT_EQ(answer, CommandLineAnswer::None);
    return ok;
}

TEST(CommandLine, OptionsSetUpTheRace) {
    game::QvGame game;
    std::string error;
    ASSERT_TRUE(parse({"Arena",        "--vehicle", "MonsterTruck", "--laps",       "4",
                       "--opponents",  "0",         "--ai-player",  "--races",      "2",
                       "--time-lapse", "10",        "--seed",       "77",           "--screenshot",
                       "shot.tga",     "--frames",  "30",           "--state-hash", "--activity",
                       "FreeRide"},
                      game, error))
        << error;
    EXPECT_EQ(game.race.track, "Arena");
    EXPECT_TRUE(game.raceFromCommandLine) << "a named track is raced straight away";
    EXPECT_EQ(game.race.vehicle, "MonsterTruck");
    EXPECT_EQ(game.race.laps, 4);
    EXPECT_EQ(game.race.opponents, 0);
    EXPECT_TRUE(game.race.computerDrivesPlayer);
    EXPECT_EQ(game.race.races, 2);
    EXPECT_EQ(game.timeLapse, 10);
    EXPECT_TRUE(game.seeded);
    EXPECT_EQ(game.seed, 77u);
    EXPECT_EQ(game.screenshotFile, (std::filesystem::current_path() / "shot.tga").string());
    EXPECT_EQ(game.screenshotFrame, 30);
    EXPECT_FALSE(game.screenshotAtResults);
    EXPECT_TRUE(game.race.printStateHash);
    EXPECT_EQ(game.race.activity, "FreeRide");

    // The results page's first frame instead of a number; the last of the two told wins.
    game::QvGame atResults;
    ASSERT_TRUE(parse({"--screenshot", "shot.tga", "--frames", "results"}, atResults, error)) << error;
    EXPECT_TRUE(atResults.screenshotAtResults);
    ASSERT_TRUE(parse({"--frames", "results", "--frames", "9"}, atResults, error)) << error;
    EXPECT_FALSE(atResults.screenshotAtResults);
    EXPECT_EQ(atResults.screenshotFrame, 9);
    EXPECT_FALSE(parse({"--frames", "result"}, atResults, error)) << "only the page's word";

    game::QvGame plain;
    ASSERT_TRUE(parse({}, plain, error));
    EXPECT_EQ(plain.race.track, "Valley");
    EXPECT_FALSE(plain.raceFromCommandLine) << "the front end first, when there is one";
    EXPECT_EQ(plain.race.vehicle, "buggy");
    EXPECT_EQ(plain.race.laps, 0) << "the activity's";
    EXPECT_EQ(plain.race.activity, "") << "the track's lap race";
    EXPECT_EQ(plain.race.opponents, -1) << "five in a race, none in a free ride";
    EXPECT_FALSE(plain.race.computerDrivesPlayer);
    EXPECT_EQ(plain.race.races, 0);
    EXPECT_EQ(plain.timeLapse, 0);
    EXPECT_FALSE(plain.seeded);
    EXPECT_FALSE(plain.race.printStateHash);
    EXPECT_FALSE(plain.raceFromCommandLine);

    game::QvGame picked;
    ASSERT_TRUE(parse({"--activity", "FreeRide"}, picked, error));
    EXPECT_EQ(picked.race.activity, "FreeRide");
    EXPECT_EQ(picked.race.track, "Valley");
    EXPECT_TRUE(picked.raceFromCommandLine) << "an activity asked for is raced";
}

TEST(CommandLine, CommandLinesTheGameDoesNotTakeSayWhatIsWrong) {
    const struct {
        std::vector<const char*> args;
        const char* error;
    } cases[] = {
        {{"--vehicle", "tank"}, "there is no vehicle tank"},
        {{"--laps", "0"}, "--laps takes a number from 1 to 99"},
        {{"--laps", "3x"}, "--laps takes a number from 1 to 99"},
        {{"--laps"}, "--laps takes a number from 1 to 99"},
        {{"--opponents", "6"}, "--opponents takes a number from 0 to 5"},
        {{"--time-lapse", "-2"}, "--time-lapse takes a number from 1 to 1000"},
        {{"Valley", "Arena"}, "\"Arena\" is not an option of the game"},
        {{"--fly"}, "\"--fly\" is not an option of the game"},
        {{"--vehicle"}, "\"--vehicle\" is not an option of the game"},
    };
    for (const auto& c : cases) {
        game::QvGame game;
        std::string error;
        EXPECT_FALSE(parse(c.args, game, error)) << c.error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// --help and --version anywhere among the options, whatever follows; as an option's value
// they are that value.
TEST(CommandLine, HelpAndVersionAreAnsweredWhereverTheyStand) {
    const struct {
        std::vector<const char*> args;
        CommandLineAnswer answer;
    } cases[] = {
        {{"--help"}, CommandLineAnswer::Help},
        {{"--version"}, CommandLineAnswer::Version},
        {{"Arena", "--laps", "2", "--help"}, CommandLineAnswer::Help},
        {{"--version", "--help"}, CommandLineAnswer::Version},
        {{"--help", "--fly"}, CommandLineAnswer::Help},
        {{"--screenshot", "--help"}, CommandLineAnswer::None},
        {{"--activity", "--version"}, CommandLineAnswer::None},
        {{"Valley"}, CommandLineAnswer::None},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "kestrun");
        game::QvGame game;
        std::string error;
        CommandLineAnswer answer = CommandLineAnswer::Help;
        EXPECT_TRUE(parseCommandLine(static_cast<int>(args.size()), args.data(), game, error, answer))
            << error;
        EXPECT_EQ(answer, c.answer) << args.back();
    }
    game::QvGame game;
    std::string error;
    CommandLineAnswer answer = CommandLineAnswer::None;
    std::vector<const char*> refused = {"kestrun", "--fly", "--help"};
    EXPECT_FALSE(parseCommandLine(3, refused.data(), game, error, answer))
        << "what comes first is refused first";

    // The help starts with the usage and tells every option the game takes.
    const std::string help = commandLineHelp();
    EXPECT_EQ(help.rfind(CommandLineUsage, 0), 0u);
    for (const char* option :
         {"--vehicle", "--laps", "--opponents", "--activity", "--screenshot", "--frames", "--ai-player",
          "--front-end", "--races", "--time-lapse", "--seed", "--state-hash", "--help", "--version"})
        EXPECT_NE(help.find(std::string("\n  ") + option + " "), std::string::npos) << option;
    const std::string version = commandLineVersion();
    EXPECT_EQ(version.rfind("kestrun ", 0), 0u);
    EXPECT_EQ(version.back(), '\n');
    EXPECT_GT(version.size(), std::string("kestrun \n").size());
}

} // namespace
} // namespace engine
