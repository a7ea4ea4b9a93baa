// The game's network manager: which implementation of each network service exists (LAN, or
// the online one behind OnlineServices), their lifetime, the lobby of the current network game
// (six player slots, the game setup, the published attributes), the lobby messages and the
// start record, and one stream of numbered events for the pages.
//
// Lobby messages and start records are taken only from whom may send them: the setup, the
// continue and the start record from the host's connection; a participant record only for a
// slot 0-5 that the sending connection holds. A peer's text is shown, never used as a name of
// a file or of a catalogue entry.
#pragma once

#include "engine/core/data/word_filter.h"
#include "net/lan/lan_play.h"
#include "net/manager/lobby_messages.h"
#include "net/modules/chat.h"
#include "net/modules/network_game.h"
#include "net/modules/service_modules.h"
#include "net/session/global_time.h"
#include "net/session/network_session.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

// The online services (game list, host, client, presence, friends, statistics). Until they
// arrive, none is available: the manager's online paths then do nothing.
class OnlineServices {
public:
    virtual ~OnlineServices() = default;
    virtual bool available() const { return false; }
    virtual std::unique_ptr<NetworkServer> createServer() { return nullptr; }
    virtual std::unique_ptr<NetworkHost> createHost() { return nullptr; }
    virtual std::unique_ptr<NetworkClient> createClient() { return nullptr; }
    virtual std::unique_ptr<NetworkPresence> createPresence() { return nullptr; }
    virtual std::unique_ptr<NetworkFriends> createFriends() { return nullptr; }
    virtual void statsLogin() {}
    virtual void statsLogout() {}
};

// What an online client adds to the game's client: the service's game list, which stands for
// the LAN's discovery. A search's completions come from the client's tick.
class OnlineGameBrowser {
public:
    virtual ~OnlineGameBrowser() = default;
    // Lists the games whose keys match every (name, value) pair: found is told each listed
    // game's index, complete the end (also when the search failed, with none found). False
    // while a search runs.
    virtual bool searchGames(const std::vector<std::pair<std::string, std::string>>& keys,
                             std::function<void(int)> found, std::function<void()> complete) = 0;
    virtual void stopSearching() = 0;
    virtual bool isSearching() const = 0;
    virtual int gameCount() const = 0;
    virtual void gameAttributes(int index, NetworkGameAttributeList& out) const = 0;
    // Joins a listed game, answering its password when it has one; false for an index that
    // names none or a join that cannot start.
    virtual bool joinGame(int index, const char* name, const std::string& password) = 0;
};

// What an online host adds: its game listed on the service while it hosts, the list told when
// the game's attributes change.
class OnlineGameHost {
public:
    virtual ~OnlineGameHost() = default;
    // The host's start and stop, with the listing's; password empty: a game anyone may join.
    virtual bool startListedHosting(const char* name, const std::string& password) = 0;
    virtual void stopListedHosting() = 0;
    virtual void gameChanged() = 0;
};

class NetManagerListener {
public:
    virtual ~NetManagerListener() = default;
    virtual void onNetEvent(std::int32_t code, const void* data) = 0;
};

// The manager's events.
enum NetEvent : std::int32_t {
    EventSetup = 0,
    EventRecordStored = 1,
    EventStarted = 2,
    EventHostingStarted = 3,
    EventPlayerAccepted = 4,
    EventHostPlayerLeft = 5,
    EventHostingStopped = 6,
    EventJoinResult = 7,
    EventPlayerJoined = 8,
    EventPlayerConnected = 9,
    EventConnectionRefused = 10,
    EventPlayerLeft = 11,
    EventBanned = 12,
    EventGameFound = 13,
    EventSearchComplete = 14,
    EventHostLeft = 15,
    EventAttributeChanged = 16,
    EventAllConnected = 17,
    EventRowChanged = 18,
    EventInviteRow = 19,
    EventChatLine = 26,
    EventLatency = 27,
    EventContinue = 29,
};

struct LobbySlot {
    enum Kind : std::int32_t { Empty = 0, NameOnly = 1, Short = 2, Full = 3 };
    char name[RecordNameSize] = {};
    std::int32_t slotIndex = -1;
    std::int32_t status = 1;
    float latency = 0.0f;
    std::int32_t talking = 0;
    std::int32_t kind = Empty;
    std::array<std::uint8_t, FullRecordSize> record{};
};

// A participant of a prepared race, in slot order.
struct RaceParticipant {
    static constexpr std::int32_t Local = 1, Remote = 4;
    std::int32_t slot = -1;
    std::int32_t kind = Remote;
    char name[RecordNameSize] = {};
    int connection = -1; // -1: this machine
    std::array<std::uint8_t, FullRecordSize> record{};
    // The materials a participant's name, number and plate are drawn on (fixed names).
    std::string nameMaterial, numberMaterial, plateMaterial;
};

struct PreparedRace {
    GameSetup setup;
    std::vector<RaceParticipant> participants;
};

class NetManager : private SessionListener,
                   private NetworkGameListener,
                   private NetworkHostListener,
                   private NetworkClientListener,
                   private NetworkServerListener,
                   private LanSearchListener,
                   private ChatCallbackListener {
public:
    static constexpr int MaxPlayers = LobbySlots;
    // Session ids a host draws from.
    static constexpr std::int32_t MinSessionId = 5, MaxSessionId = 2147483642;
    static constexpr const char* GameName = "qvfa05pc";
    static constexpr std::uint16_t HostPort = 11000;

    NetManager(NetworkSession& session, NetworkGlobalTime& clock,
               std::unique_ptr<OnlineServices> online = std::make_unique<OnlineServices>());
    ~NetManager() override;
    NetManager(const NetManager&) = delete;
    NetManager& operator=(const NetManager&) = delete;

    // Registers with the session.
    void init();
    std::int32_t networkMode = NetworkSession::ModeLan;
    LanSettings lan;
    // Where a LAN search is broadcast (the stack's interface), host order.
    std::uint32_t broadcastIp = 0xFFFFFFFFu;

    // The services.
    NetworkServer* createServer(std::int32_t value);
    void destroyServer();
    bool createHost();
    bool createClient();
    void destroyHost();
    void destroyClient();
    void shutDownOnline(bool deferred);
    bool isShutdownDeferred() const { return shutdownDeferred_; }
    NetworkServer* server() const { return server_.get(); }
    NetworkGame* gameModule() const { return game_; }
    LanNetworkHost* lanHost() const { return lanHost_.get(); }
    // The online game's host (null unless one is made), as its base.
    NetworkHost* onlineHost() const { return onlineHost_.get(); }
    // The player or game an invitation points to: a copy of its row, or null.
    void storePendingInvite(const ResultRow& row);
    void clearPendingInvite();
    const ResultRow* pendingInvite() const { return pendingInvite_.get(); }
    LanNetworkClient* lanClient() const { return lanClient_.get(); }
    // The online game's client (null unless one is made), as its base.
    NetworkClient* onlineClient() const { return onlineClient_.get(); }

    // The dirty-word filter over typed names and chat lines, from the UI folder's word list:
    // a missing list masks nothing; a damaged one is refused (its reason traced) and masks
    // nothing. False when refused.
    static constexpr const char* DirtyWordsFile = "UI\\DirtyWords.txt";
    bool loadDirtyWords(const char* fileName = DirtyWordsFile);
    const engine::WordFilter& dirtyWords() const { return dirtyWords_; }
    // Chat: once, with the word filter (none: the dirty-word filter) and a history of 32 lines.
    void createChat(const engine::WordFilter* filter = nullptr);
    Chat* chat() const { return chat_.get(); }
    // The local name, ": " and the text (cut at 127 characters) to everybody; false without a
    // chat or when the line cannot go.
    bool sendChatLine(const std::string& text);

    // The game list: on a LAN a discovery search (broadcast, or to the target), online the
    // service's list of this game's games.
    bool joinServer(const platform::SocketAddress& target);
    // Online, the service's list of this game's games whose keys also match these (a friend's
    // game by its host name); false on a LAN or while a search runs.
    bool searchOnline(const std::vector<std::pair<std::string, std::string>>& keys);
    bool searching() const;
    // The games the last search found, and one's attributes (none for an index out of it).
    int foundCount() const;
    void foundAttributes(int index, NetworkGameAttributeList& out) const;
    void stopServerSearch();
    void readServerAttributes(int index);
    void publishGameAttributes();
    void setLocalAddress(std::uint32_t hostIp);
    std::uint32_t getLocalAddress() const { return session_.localAddress.hostIp(); }
    std::uint16_t getLocalPort() const { return session_.localPort(); }

    // The lobby.
    bool startHosting();
    void stopHosting();
    bool joinServerByIndex(int index);
    void broadcastGameSetup();
    void sendGameSetup(int connection);
    void sendFullPlayerRecord();
    void sendShortPlayerRecord(int connection);
    void sendLocalPlayerInfo();
    void sendContinue(std::int32_t activityId);
    void startGame();
    // The host's change of activity from the pause menu; type is the activity's type (0-17).
    void changeActivity(std::int32_t activityId, std::int32_t type);
    void setLocalPlayerValue(std::int32_t v);
    std::int32_t getLocalPlayerValue() const;
    const LobbySlot* getOccupiedSlot(int n) const;
    const LobbySlot* getSlot(int i) const;
    int countPlayers() const;

    void addListener(NetManagerListener* l);
    void removeListener(NetManagerListener* l);
    void notify(std::int32_t code, const void* data);

    // Each UI tick: turns the game list and the game module, then starts what a callback
    // left pending.
    void update(float seconds);

    // The game's side. The local participant's full record (its first 32 bytes are the
    // manager's: name, slot, status).
    std::function<void(std::uint8_t* record)> buildLocalRecord;
    // The short record's own fields (from byte 32, zeroed before); without it a short record
    // is the full one's first bytes.
    std::function<void(std::uint8_t* record)> buildLocalShortRecord;
    // Whether this machine holds the track of a custom-track game.
    std::function<bool(std::int32_t crc)> hasCustomTrack;
    // The race the start record prepared, told when the launch runs.
    std::function<void(const PreparedRace&)> launchRace;
    // The charts that leave a game: host gone, removed by the host.
    std::function<void()> hostDisconnected, clientBanned;
    // A client whose host's custom track is missing here: back to the network pages.
    std::function<void()> customTrackMissing;

    // The lobby's state.
    GameSetup setup;
    std::string localName = "Player";
    std::string hostName;
    std::string password; // the host's: never published, only its flag
    std::array<std::uint8_t, StuntKeyBytes> stuntKeys{};
    std::int32_t vehicleMask = -1, sessionType = 0, allVehicles = 1, maxPlayers = MaxPlayers, playerCount = 0;
    std::int32_t friendGame = 0, eventType = 0, customTrackCrcFlag = 0;
    std::string customTrackName;
    bool hosting = false;
    // The current activity's type (0-17), -1 before one is chosen.
    std::int32_t activityType = -1;
    bool inGame = false;
    bool customTrackMissingFlag = false;
    int localSlot() const { return localSlot_; }
    std::int32_t localStatus() const { return localStatus_; }
    const PreparedRace& preparedRace() const { return race_; }
    bool launchPending() const { return launchPending_; }
    bool hostDisconnectPending() const { return hostDisconnectPending_; }
    bool clientBannedPending() const { return clientBannedPending_; }
    // Lobby messages and start records refused, for tests.
    std::uint64_t refused = 0;

private:
    // Session.
    int onMessage(NetworkSession*, const Message& message, int connection) override;
    int onRawData(NetworkSession*, const std::uint8_t* data, std::size_t length, int connection) override;
    int onLatency(NetworkSession*, int connection, float milliseconds) override;
    // Host.
    void onHostingStarted(int result) override;
    int onJoinRequest(int slot, int connection, const char* name, int count, std::int32_t* result) override;
    void onPlayerLeft(int slot, int connection) override;
    void onHostingStopped(int value) override;
    // Client.
    void onJoinResult(int slot, int result, const char* name, int count) override;
    void onPlayerAnnounced(int slot, const char* name, int count) override;
    void onPlayerConnection(int slot, int connection, int accepted) override;
    void onAllPlayersConnected() override;
    void onAttributeChanged(const char* name, const char* value) override;
    void onRemovedByHost(int slot, int code) override;
    // Game list.
    void onServerStatus(NetworkServer*, std::int32_t) override {}
    using NetworkClientListener::onGameFound;
    void onGameFound(int index) override;
    void onSearchComplete() override;
    // Chat.
    void onChatLine(const ChatMessage& message) override;
    void onHistoryLine(const ChatMessage*) override {}

    void resetSlots();
    void fillLocalRecord(std::uint8_t* record) const;
    void fillLocalShortRecord(std::uint8_t* record) const;
    void storeRecord(int slot, const std::uint8_t* record, std::size_t length, std::int32_t kind,
                     int connection);
    int connectionOfSlot(int slot) const;
    int hostConnection() const;
    void applyStartRecord(const StartRecord& r);
    void enterParticipants(const StartRecord& r);
    bool prepareNetworkRace();
    void recountPlayers();

    NetworkSession& session_;
    NetworkGlobalTime& clock_;
    std::unique_ptr<OnlineServices> online_;
    std::unique_ptr<NetworkServer> server_;
    void onResultRowChanged(const ResultRow& row) override;
    std::unique_ptr<ResultRow> pendingInvite_;
    std::unique_ptr<LanNetworkHost> lanHost_;
    std::unique_ptr<LanNetworkClient> lanClient_;
    std::unique_ptr<NetworkHost> onlineHost_;
    std::unique_ptr<NetworkClient> onlineClient_;
    NetworkGame* game_ = nullptr;
    engine::WordFilter dirtyWords_;
    std::unique_ptr<Chat> chat_;
    std::unique_ptr<SorvaneChatConnection> chatConnection_;
    std::vector<NetManagerListener*> listeners_;
    std::array<LobbySlot, LobbySlots> slots_{};
    std::array<int, LobbySlots> slotConnections_{};
    int localSlot_ = -1;
    std::int32_t localStatus_ = 1;
    PreparedRace race_;
    bool launchPending_ = false;
    bool hostDisconnectPending_ = false;
    bool clientBannedPending_ = false;
    bool shutdownDeferred_ = false;
    bool registered_ = false;
    // changeActivity's remembered values.
    std::int32_t rememberedLaps_ = 0;
    float rememberedTimed_ = 0.0f;
    float rememberedDuration16_ = 0.0f;
    std::int32_t rememberedDifficulty16_ = 0;
};

} // namespace net
