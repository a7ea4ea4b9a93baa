// The game program's command line:
//
//   kestrun [TRACK] [--vehicle NAME] [--laps N] [--opponents N]
//           [--screenshot <file.tga> [--frames <n>]]
//           [--ai-player] [--races N] [--time-lapse N] [--seed N] [--activity NAME]
//   kestrun --help | --version
//
// TRACK: the track raced (the default outdoor track without one), a stock track or a user
// track ("data/UserTracks/<TRACK>.pak"); named, the game goes straight into its race instead
// of opening the front end. --vehicle: the player's
// vehicle (buggy, baja, sandrail, golfcart, monstertruck; biplane and helicopter take a free
// ride, or with --laps the track's lap race where it takes them), the buggy by default.
// --laps: the race's laps (the activity's without it).
// --opponents: computer drivers beside the player, 0 to 5 (5 in a race, none in a free ride).
// --screenshot writes the picture of frame n (5 unless told) to the file and ends the game.
// For tests and benchmarks: --ai-player gives the player's vehicle a computer driver,
// --races ends the game after so many races' results, --time-lapse runs the clock in fixed
// steps, N to each frame drawn, as fast as the machine goes, and --seed seeds the engine's
// generator, --activity picks the track's activity of that name in its activity list.
// --lan-host, --lan-join, --lan-address and --lan-port play over a LAN (lan_lobby.h).
// --help and --version print the usage or the version on standard output, and the program
// ends without starting the game.
#pragma once

#include <string>

namespace game {
class QvGame;
}

namespace engine {

inline constexpr const char* CommandLineUsage =
    "usage: kestrun [TRACK] [--vehicle NAME] [--laps N] [--opponents N]\n"
    "               [--screenshot <file.tga> [--frames <n>]] [--ai-player] [--front-end] [--races N]\n"
    "               [--time-lapse N] [--seed N] [--activity NAME]\n"
    "               [--lan-host N | --lan-join] [--lan-address A] [--lan-port P]\n"
    "       kestrun --help | --version\n";

// What a command line asks the program to print instead of starting the game.
enum class CommandLineAnswer {
    None,
    Help,
    Version,
};

// False, with what is wrong, for a command line the game does not take. One that asks for the
// help or the version says so in answer, whatever follows it.
bool parseCommandLine(int argc, const char* const* argv, game::QvGame& game, std::string& error,
                      CommandLineAnswer& answer);
// The help (the usage and what each option does) and the version line, for standard output.
std::string commandLineHelp();
std::string commandLineVersion();

} // namespace engine
