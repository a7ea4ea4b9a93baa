// A LAN game from the command line, until the network pages host and join one: the lobby
// runs before the game starts, and the race the host's start record prepares becomes the
// race the game runs.
//
//   --lan-host N      hosts a LAN game and starts it once N players (2 to 6) are in it
//   --lan-join        searches the LAN, joins the first game found and waits for its start
//   --lan-address A   the interface (name or IPv4 address) to play on; the first with a
//                     broadcast address without it
//   --lan-port P      the discovery port, 1024 to 65535 (11001 unless told)
//   --online NAME     hosting and joining go through the online service the online settings
//                     name: the host lists its game there, the joiner finds it in the list;
//                     both sign in as NAME with the password in KESTRUN_ONLINE_PASSWORD (never
//                     on the command line, where every user of the machine reads it), and
//                     report their race to the service at its end
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace game {
class QvGame;
}

namespace engine {

struct LanCommand {
    int hostPlayers = 0; // 0: not hosting
    bool join = false;
    std::string address;
    int port = 11001;
    // The game session's port; the discovery answer tells it to the joiners.
    int sessionPort = 11000;
    // Not empty: the game is hosted or joined on the online service, signed in as this.
    std::string onlineAccount;
    bool wanted() const { return hostPlayers > 0 || join; }
};

// Takes the LAN options out of args (the program's name first); false, with what is wrong,
// for a LAN option the game does not take.
bool takeLanOptions(std::vector<std::string>& args, LanCommand& command, std::string& error);

// A LAN game's network: its session, shared clock, stack and manager, alive from the lobby
// to the end of the game's races, which run on its session.
class LanGame {
public:
    LanGame();
    ~LanGame();
    LanGame(const LanGame&) = delete;
    LanGame& operator=(const LanGame&) = delete;

    // Runs the lobby (at most two minutes for the players and the start); on success the game's
    // race is the one the start record prepared, on every machine the same: its track and laps,
    // a computer driver for every other player, and the session's id as the seed; and the
    // game's races run on this game's session, which its steps turn.
    bool runLobby(const LanCommand& command, game::QvGame& game, std::string& error);
    // One step of the network with the step's seconds: the transport's events, the session's
    // flush, the shared clock and the manager.
    void turn(float seconds);
    // The game has ended: the last turns at the end look at no race of it.
    void leaveGame();

private:
    bool runOnlineLobby(const LanCommand& command, game::QvGame& game, std::string& error);
    bool signIn(const LanCommand& command, std::string& error);
    bool waitForLaunch(const LanCommand& command, game::QvGame& game, std::string& error);
    // The race's end, reported once to the online service.
    void reportRace();
    // Reliable datagrams sent and not yet acknowledged, over every connection.
    std::size_t unacknowledged();

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace engine
