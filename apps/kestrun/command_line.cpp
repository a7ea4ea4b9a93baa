#include "apps/kestrun/command_line.h"

#include "game/shell/qv_game.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

// A whole number within [low, high].
bool number(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= low && out <= high;
}

} // namespace

bool parseCommandLine(int argc, const char* const* argv, game::QvGame& game, std::string& error,
                      CommandLineAnswer& answer) {
    answer = CommandLineAnswer::None;
    bool trackGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long n = 0;
        const auto wants = [&](long low, long high) {
            if (value && number(value, low, high, n)) {
                ++i;
                return true;
            }
            error = arg + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        };
        if (arg == "--help" || arg == "--version") {
            answer = arg == "--help" ? CommandLineAnswer::Help : CommandLineAnswer::Version;
            return true;
        } else if (arg == "--screenshot" && value) {
            // Relative to where the player started the game, not the program's folder.
            std::error_code ec;
            game.screenshotFile = std::filesystem::absolute(value, ec).string();
            ++i;
            if (ec) {
                error = std::string("the screenshot's file ") + value + " cannot be named";
                return false;
            }
        } else if (arg == "--frames" && value && std::string_view(value) == "results") {
            game.screenshotAtResults = true;
            ++i;
        } else if (arg == "--frames") {
            if (!wants(1, 100000)) return false;
            game.screenshotAtResults = false;
            game.screenshotFrame = static_cast<int>(n);
        } else if (arg == "--vehicle" && value) {
            if (!game::findVehicleKind(value)) {
                error = std::string("there is no vehicle ") + value +
                        " (buggy, baja, sandrail, golfcart, monstertruck, biplane, helicopter)";
                return false;
            }
            game.race.vehicle = value;
            ++i;
        } else if (arg == "--activity" && value) {
            // An activity asked for is raced at once, as a track named is.
            game.race.activity = value;
            game.raceFromCommandLine = true;
            ++i;
        } else if (arg == "--laps") {
            if (!wants(1, 99)) return false;
            game.race.laps = static_cast<int>(n);
        } else if (arg == "--opponents") {
            if (!wants(0, game::RaceSetup::MaxOpponents)) return false;
            game.race.opponents = static_cast<int>(n);
        } else if (arg == "--races") {
            if (!wants(1, 100000)) return false;
            game.race.races = static_cast<int>(n);
        } else if (arg == "--time-lapse") {
            if (!wants(1, 1000)) return false;
            game.timeLapse = static_cast<int>(n);
        } else if (arg == "--seed") {
            if (!wants(0, 0x7FFFFFFF)) return false;
            game.seeded = true;
            game.seed = static_cast<std::uint32_t>(n);
        } else if (arg == "--state-hash") {
            game.race.printStateHash = true;
        } else if (arg == "--ai-player") {
            game.race.computerDrivesPlayer = true;
        } else if (arg == "--front-end") {
            game.frontEndAsked = true;
        } else if (!arg.empty() && arg[0] != '-' && !trackGiven) {
            game.race.track = arg;
            game.raceFromCommandLine = true;
            trackGiven = true;
        } else {
            error = "\"" + arg + "\" is not an option of the game";
            return false;
        }
    }
    return true;
}

std::string commandLineHelp() {
    return std::string(CommandLineUsage) +
           "\n"
           "Races TRACK (a stock track, or a user track of data/UserTracks) at once; without one,\n"
           "opens the front end.\n"
           "\n"
           "  --vehicle NAME     the player's vehicle: buggy (the default), baja, sandrail, golfcart,\n"
           "                     monstertruck, biplane, helicopter\n"
           "  --laps N           the race's laps, 1 to 99 (the activity's without it)\n"
           "  --opponents N      computer drivers beside the player, 0 to 5\n"
           "  --activity NAME    the track's activity of that name\n"
           "  --screenshot FILE  writes the picture of one frame to FILE (TGA) and ends the game\n"
           "  --frames N         the frame --screenshot takes (5 unless told); results: the first\n"
           "                     frame of the race's results page\n"
           "  --ai-player        a computer driver for the player's vehicle\n"
           "  --front-end        opens the front end even with --ai-player or --time-lapse, whose\n"
           "                     races are then the ones the menus start\n"
           "  --races N          ends the game after so many races' results\n"
           "  --time-lapse N     the clock in fixed steps, N to each frame drawn, as fast as it goes\n"
           "  --seed N           seeds the game's generator, 0 to 2147483647\n"
           "  --state-hash       adds each race's state hash to its results\n"
           "  --lan-host N       hosts a LAN race of TRACK (Valley or Arena) for N players, 2 to 6\n"
           "  --lan-join         joins the first LAN race found and races it\n"
           "  --lan-address A    the network interface (name or IPv4 address) of the LAN\n"
           "  --lan-port P       the LAN's discovery port, 1024 to 65535 (11001 unless told)\n"
           "  --online NAME      --lan-host and --lan-join find each other on the online service\n"
           "                     the online settings name instead, signed in there as NAME (the\n"
           "                     account made when missing) with the password KESTRUN_ONLINE_PASSWORD\n"
           "                     holds; the race is reported to the service\n"
           "  --help             prints this help and ends\n"
           "  --version          prints the version and ends\n";
}

std::string commandLineVersion() {
    return std::string("kestrun ") + KESTRUN_VERSION + "\n";
}

} // namespace engine
