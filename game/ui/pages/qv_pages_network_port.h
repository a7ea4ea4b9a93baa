// What the network pages need of the game and of its network manager: the settings they read
// and write (network mode, host flag, the local name), the manager's page-side state (session
// name, password flag, route, chosen server) and the requests that the manager answers with
// its numbered events. The game gives one port to the pages; tests give a fake.
#pragma once

#include "net/manager/net_manager.h"
#include "net/modules/network_stack.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

// The manager's events the pages wait for beyond those the manager numbers itself.
enum QvNetPageEvent : std::int32_t {
    QvNetEventFriendListReceived = 20,
    QvNetEventFriendListClosed = 21,
    // A friend of the list changed or was taken off it.
    QvNetEventFriendChanged = 23,
    QvNetEventInvitations = 24,
    QvNetEventShowRiderNames = 30,
};

// Network modes of the settings.
enum QvNetworkMode : int { QvNetSplitScreen = 0, QvNetOnline = 1, QvNetLan = 2, QvNetJoinFriend = 4 };

// Which road led to "Network Player Options".
enum QvNetRoute : int {
    QvRouteQuickSearch = 0,
    QvRouteGameList = 1,
    QvRouteHostPreferences = 2,
    QvRouteHostLobby = 3,
    QvRouteClientLobby = 4,
    QvRouteFriendSearch = 5,
    QvRouteDirectConnect = 6,
};

// A lobby slot as the pages show it (a peer's name is shown, never used as a name of anything).
struct QvLobbyPlayer {
    std::string name;
    float latencyMs = 0.0f;
    int status = 1; // 0 ready, 1 connecting, 2 in the options, 3 chatting, 4 customizing
    int vehicleType = 0;
    int bikeClass = 0;
};

// What the lobby shows of the game: the event and its options from the host's setup, the
// track's name from this machine's own catalogue.
struct QvLobbyGame {
    int eventType = -1;
    int laps = 0;
    float durationSeconds = 0.0f;
    int difficulty = 0;
    std::int32_t vehicleMask = -1;
    // A user track: its CRC (0 for one of the main list) and whether this machine holds it.
    std::uint32_t customTrackCrc = 0;
    bool customTrackPresent = true;
    std::string trackName;
};

// A friend of the online friend list: its name, its flag word and the title of its game.
struct QvFriend {
    std::string name;
    std::uint32_t flags = 0;
    std::string gameTitle;
};

// What the friend pages ask the friends object to do about one friend.
enum class QvFriendAction {
    Remove,
    AcceptRequest,
    DeclineRequest,
    CancelRequest,
    Invite,
    CancelInvite,
    AcceptInvite,
    DeclineInvite,
};

// A player met in the current session; left: no longer in it.
struct QvSessionPlayer {
    std::string name;
    bool left = false;
};

// A row of an online ranking: its rank (1 first), the player and the time.
struct QvScoreRow {
    int rank = 0;
    std::string name;
    std::int64_t timeMs = 0;
};

// One message of the chat's history: the sender's slot (-1 unknown) and its text.
struct QvChatEntry {
    int senderSlot = -1;
    std::string text;
};

class QvNetPagePort {
public:
    // A name holds 20 characters (and its terminator where it is copied into a record).
    static constexpr std::size_t NameMax = 20;
    static constexpr std::size_t MaxCriteria = 10;
    static constexpr const char* DefaultName = "Player";

    virtual ~QvNetPagePort() = default;

    // The settings and the profile.
    int networkMode = QvNetSplitScreen;
    int isNetworkHost = 0;
    std::string accountName;     // the profile's
    std::string localPlayerName; // the settings' copy of it
    std::string accountPassword, email;
    bool passwordEntered = false;
    // The dirty-word filter over a name the player typed (none: the text as it stands).
    virtual std::string filterWords(const std::string& text) const { return text; }

    // The manager's page-side state.
    std::string sessionName;
    // -1 without; otherwise the password the player typed (sent with a join, never published).
    int sessionPassword = -1;
    int gameSearchId = -1;
    int networkRoute = -1;
    int localPlayerSlot = -1;
    int selectedServer = -1;
    int showRiderNames = 0;
    std::int32_t vehicleMask = -1;
    bool customTrackMissing = false;
    // The LAN direct-connect address (host order; 0 none), its port (0: the hosts' usual
    // discovery port) and its flag.
    std::uint32_t directAddress = 0;
    std::uint16_t directPort = 0;
    bool directConnect = false;
    // 0: the player accepted an invitation (its password is not asked).
    int joinUninvited = 1;
    // 1: the friend-list popup opens the friend list; 0: the player list.
    int friendListKind = 0;
    // The hosted game's public choices: 0 public, 1 friends only; the vehicle choice (0 the
    // 50 cc class only, 1 bikes and ATVs, 2 all vehicles); the most players; the count.
    int sessionType = 0;
    int allVehicles = 1;
    int maxPlayers = 6;
    int playerCount = 0;
    // The hosted game's activity: its type (0-17, -1 none) and the options chosen for it.
    int activityType = -1;
    int laps = 0, difficulty = 0;
    float durationSeconds = 0.0f;
    // Whether the 50 cc bike class is unlocked in the asset library.
    bool fiftyCcUnlocked = true;
    // The vehicle types this game can race, a bit each as in the vehicle mask (bit 0 its
    // bikes); a published mask never allows another.
    std::int32_t offeredVehicles = -1;
    // The search criteria: attribute names and values, at most MaxCriteria.
    std::vector<std::pair<std::string, std::string>> criteria;
    void clearCriteria() { criteria.clear(); }
    bool addCriterion(const std::string& name, const std::string& value);
    // Every vehicle but the plane and the helicopter (bits 2 and 3).
    static constexpr std::int32_t ResetVehicleMask = -13;
    void resetVehicleMask() { vehicleMask = ResetVehicleMask; }
    // The local name cut to NameMax; an empty account name becomes DefaultName in both.
    void takeLocalName();

    virtual void addListener(net::NetManagerListener* listener) = 0;
    virtual void removeListener(net::NetManagerListener* listener) = 0;

    // The network stack and the services.
    virtual void startNetworkStack(int linkKind) = 0;
    // Whether the stack asked for last came up (a LAN without an interface does not).
    virtual bool networkReady() const { return true; }
    // Whether there is an online service to play on.
    virtual bool onlineAvailable() const { return false; }
    virtual void createServer(int mode) = 0;
    virtual void openSession() = 0;
    // keep 1: the pages belong to a session; 0: network play ends and its objects go.
    virtual void shutDownOnline(bool keep) = 0;
    virtual void shutdownNetwork() = 0;

    // Hosting: answered by events 3 and 6.
    virtual bool startHosting() = 0;
    virtual void stopHosting() = 0;
    virtual void destroyHost() = 0;

    virtual bool hostExists() const { return false; }
    // The changed game told to the players already in it.
    virtual void publishGameAttributes() {}

    // The client and the game list: answered by events 7, 13 and 14.
    virtual bool clientExists() const = 0;
    virtual bool createClient() = 0;
    virtual void destroyClient() = 0;
    virtual bool joinSelectedServer() = 0;
    // address 0 asks everybody (the LAN broadcast or the online list).
    virtual bool searchServers(bool firstMatch, std::uint32_t address) = 0;
    virtual void stopServerSearch() = 0;
    // A found server's attributes; null for an index the client does not hold.
    virtual const net::NetworkGameAttributeList* serverAttributes(int index) const = 0;
    virtual void readServerAttributes(int index) = 0;

    // The lobby.
    static constexpr int LobbySlots = 6;
    // False for an empty slot (or one outside 0-5).
    virtual bool lobbyPlayer(int slot, QvLobbyPlayer& out) const = 0;
    virtual int localStatus() const = 0;
    // The local status set and sent to the others.
    virtual void sendLocalStatus(int status) = 0;
    virtual void setInLobby(bool on) = 0;
    virtual QvLobbyGame lobbyGame() const = 0;
    // The local player's vehicle.
    virtual int localVehicleType() const { return 0; }
    virtual int localBikeClass() const { return 1; }
    // The newest chat message and its sender's slot (-1 unknown); false without one.
    virtual bool lastChatMessage(std::string&, int&) const { return false; }
    // The chat's history, oldest first; and a line sent under the local name.
    virtual std::vector<QvChatEntry> chatHistory() const { return {}; }
    virtual bool sendChatLine(const std::string&) { return false; }
    // The tracks of the current list offering the event type (-1: any), by id and name.
    virtual std::vector<std::pair<int, std::string>> tracksForEvent(int) const { return {}; }
    // The host's launch: the clients told and the race records set up.
    virtual void launchRace() = 0;

    // The online objects (nothing on LAN).
    virtual bool friendsExist() const { return false; }
    virtual void createFriends() {}
    virtual void destroyFriends() {}
    virtual void setFriendsStatus(int) {}
    virtual std::uint32_t pendingInvitationBits() const { return 0; }
    virtual bool friendListOpen() const { return false; }
    virtual void closeFriendList() {}
    virtual bool searchFriendGame() { return false; }
    virtual void clearSelectedFriend() {}
    // The friend list, asked for (answered by event 20) and as received.
    virtual void requestFriendList() {}
    virtual std::vector<QvFriend> friendList() const { return {}; }
    // The friend the friend menu acts on (an index of friendList, -1 none) and the player the
    // player menu acts on (empty none).
    int selectedFriend = -1;
    std::string selectedPlayer;
    // The action asked of the service; false when there is no one to ask.
    virtual bool friendAction(QvFriendAction, const std::string& /*name*/) { return false; }
    // A friend request to a player met in the session; false when it could not be sent.
    virtual bool requestFriend(const std::string& /*name*/) { return false; }
    // The host bans a player of its game.
    virtual bool banPlayer(const std::string& /*name*/) { return false; }
    // The players met in the session: the lobby's others by default.
    virtual std::vector<QvSessionPlayer> sessionPlayers() const;
    // Whether this machine is in a game, hosted or joined, on the LAN or online.
    virtual bool inSession() const { return hostExists() || clientExists(); }
    // The index of the friend of that name, -1 when not a friend.
    int friendIndex(const std::string& name) const;
    // The online scoreboard: the tracks it ranks (by the ids the service keys races by), and
    // a track's best race times, the first count ranks, answered later through done (false:
    // the query failed); false when there is no service to ask.
    std::vector<std::string> scoreboardTracks;
    using ScoreRowsDone = std::function<void(bool ok, std::vector<QvScoreRow> rows)>;
    virtual bool requestLeaderboard(const std::string& /*trackId*/, int /*count*/, ScoreRowsDone /*done*/) {
        return false;
    }
    virtual void statsLogin() {}
    // False when the service did not confirm.
    virtual bool statsLogout() { return true; }
    virtual void destroyServer() {}
    virtual void destroyPresence() {}
};

// The port of the process; null until the game gives one.
QvNetPagePort* qvNetPagePort();
void setQvNetPagePort(QvNetPagePort* port);

// "Lan Main" in LAN mode, "Network Main" otherwise.
const char* qvNetworkMainPage(const QvNetPagePort& port);

// An attribute's value as a decimal number; fallback when absent or not wholly a number.
std::int32_t qvAttributeNumber(const net::NetworkGameAttributeList& list, const char* name,
                               std::int32_t fallback);
// Whether a found game asks for a password: its "password" attribute is only a flag (a
// positive number), never the password.
bool qvHasPassword(const net::NetworkGameAttributeList& list);
// The attribute's value, empty when absent.
std::string qvAttributeText(const net::NetworkGameAttributeList& list, const char* name);

} // namespace game
