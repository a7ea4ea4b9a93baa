// The bases of the game-list, friends, presence, web-request and statistics services: the
// bookkeeping that does not depend on the service behind them (lists, records, listeners).
// The service calls themselves are the derived classes' (LAN or online); here they answer
// with the defaults a service that is not there gives.
#pragma once

#include "net/modules/network_game.h"
#include "net/modules/network_stack.h"
#include "net/session/network_module.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

class NetworkServer;

class NetworkServerListener {
public:
    virtual ~NetworkServerListener() = default;
    virtual void onServerStatus(NetworkServer* server, std::int32_t code) = 0;
    virtual void onUnused1() {}
    virtual void onUnused2() {}
};

// The list of hosted games a client searches, and the attributes this machine's game declares.
class NetworkServer : public engine::GameObject {
public:
    NetworkServer() : GameObject(true) {}
    virtual void init(std::int32_t value) {
        value_ = value;
        active_ = 1;
    }
    virtual void start() { active_ = 0; }
    virtual void reset() {}
    virtual bool isReady() const { return true; }
    virtual void setKeyNames(const char* const* /*names*/, int /*count*/) {}

    // Declared with an empty value (kind 1); false when the list is full.
    bool declareAttribute(const char* name) { return attributes_.addString(name, "", 1); }
    bool setStringAttribute(const char* name, const char* text) { return attributes_.setString(name, text); }
    bool setIntAttribute(const char* name, std::int32_t value) { return attributes_.setInt(name, value); }
    NetworkGameAttribute* findAttribute(const char* name) const { return attributes_.find(name); }
    const NetworkGameAttribute& attributeAt(std::size_t i) const { return attributes_.at(i); }
    std::size_t attributeCount() const { return attributes_.count(); }
    const NetworkGameAttributeList& attributes() const { return attributes_; }

    void addListener(NetworkServerListener* l);
    void removeListener(NetworkServerListener* l);
    void notifyListeners(std::int32_t code);

    std::int32_t active() const { return active_; }
    std::int32_t value() const { return value_; }
    // The players' result rows the game session fills.
    std::array<ResultRow, NetworkGame::ResultRows> rows{};

private:
    std::int32_t active_ = 0;
    std::int32_t value_ = 0;
    NetworkGameAttributeList attributes_;
    std::vector<NetworkServerListener*> listeners_;
};

class NetworkFriendsListener {
public:
    virtual ~NetworkFriendsListener() = default;
    virtual void onListOpened(void* /*list*/) {}
    virtual void onListClosed() {}
    virtual void onUnused() {}
    virtual void onEntryChanged(int /*index*/) {}
    virtual void onFriendMessage(int /*index*/, const char* /*text*/) {}
    virtual void onJoinFriend(int /*index*/) {}
    virtual void onInvitationsChanged(std::uint32_t /*bits*/) {}
};

class NetworkFriends : public engine::GameObject {
public:
    static constexpr std::uint32_t InviteBits = 0x100 | 0x200, RequestBit = 0x8000;
    static constexpr const char* GameTitle = "Kestrun Farrowind";

    NetworkFriends() : GameObject(true) {}
    virtual void init(void* server, void* second) {
        server_ = server;
        second_ = second;
    }
    virtual int openList(std::int32_t /*profileId*/) {
        active = 1;
        return 1;
    }
    virtual int closeList() {
        active = 0;
        return 1;
    }
    virtual int entryChanged(int /*index*/) { return 0; }
    virtual int addFriend(std::int32_t /*profileId*/) { return 0; }
    virtual int answerFriendRequest(int /*index*/, bool /*accept*/) {
        pendingInvites &= ~RequestBit;
        return 1;
    }
    virtual int removeFriend(int /*index*/) { return 0; }
    virtual int deleteFriend(int /*index*/) { return 0; }
    virtual int inviteFriend(int /*index*/) { return 0; }
    virtual int revokeInvitation(int /*index*/) { return 0; }
    virtual int answerInvitation(int /*index*/, bool /*accept*/) {
        pendingInvites &= ~InviteBits;
        return 1;
    }
    virtual int findFriend(std::int32_t /*profileId*/) const { return -1; }
    virtual int joinFriendGame(int /*index*/) { return 0; }
    virtual int setStatus(int /*kind*/, const char* /*text*/) { return 0; }
    virtual int setOnline(int /*ignored*/) { return 0; }
    // The title cut to length - 1 characters and terminated; nothing for a length of 0.
    virtual void getGameTitle(char* out, std::size_t length) const;
    virtual int isInGameHostedBy(int /*index*/, const char* /*hostName*/) const { return 0; }
    virtual int isInGame(int /*index*/) const { return 0; }

    void clearInvites();
    void addListener(NetworkFriendsListener* l);
    void removeListener(NetworkFriendsListener* l);

    void* server() const { return server_; }
    void* second() const { return second_; }
    std::uint32_t pendingInvites = 0;
    std::int32_t active = 0;

protected:
    std::vector<NetworkFriendsListener*> listeners_;

private:
    void* server_ = nullptr;
    void* second_ = nullptr;
};

struct AccountRecord {
    char nick[31] = {};
    char email[51] = {};
    char password[31] = {};
    std::int32_t status = 0;
    std::int32_t value = 1;
};

class NetworkPresenceListener {
public:
    virtual ~NetworkPresenceListener() = default;
    virtual void onConnectResult(const char* /*nick*/, const AccountRecord* /*record*/,
                                 std::int32_t /*status*/, bool /*failed*/, const char* /*detail*/) {}
    virtual void onAccountResult(const char* /*nick*/, const AccountRecord* /*record*/,
                                 std::int32_t /*status*/, bool /*failed*/, const char* /*detail*/) {}
    virtual void onUnused() {}
    virtual void onCheckResult(bool /*failed*/, std::int32_t /*status*/) {}
    virtual void onProfileInfo(std::int32_t /*profileId*/, const char* /*text*/) {}
    virtual void onBuddyMessage(std::int32_t /*profileId*/, const char* /*text*/) {}
    virtual void onSearchResult(const std::vector<std::string>& /*texts*/) {}
    virtual void onForcedSignOut() {}
    virtual void onBuddyStatus(std::int32_t /*profileId*/, std::int32_t /*status*/) {}
    virtual void onUnused10() {}
};

// The accounts this process signed in with; the current one, when any, is the signed-in one.
class NetworkPresence : public NetworkModule {
public:
    // The records are kept process-wide, as the account of the session outlives a service.
    static std::vector<AccountRecord>& records();
    static int currentIndex();
    static void clearRecords();

    virtual void login(const char* nick, const char* email, const char* password);
    virtual void logout();
    virtual void createAccount(const char* nick, const char* email, const char* password);
    virtual void addAndLogin(const char* nick, const char* email, const char* password);
    virtual void newProfile(const char* nick);
    virtual void dropRecordWithStatus(std::int32_t status);
    virtual int checkAccount(const char* /*email*/, const char* /*password*/) { return 0; }
    virtual int requestProfileInfo(std::int32_t /*profileId*/) { return 0; }
    virtual int requestProfileInfoByNick(const char* /*nick*/) { return 0; }
    virtual const char* getProfileField(const char* /*name*/) const { return nullptr; }
    virtual int setProfileField(const char* /*name*/, const char* /*value*/) { return 0; }
    virtual int searchProfiles(const char*, const char*, const char*, const char*) { return 0; }

    void loginResult(bool failed, std::int32_t status, const char* detail);
    void accountResult(bool failed, std::int32_t status, const char* detail);
    void checkResult(bool failed, std::int32_t status);
    void profileInfo(std::int32_t profileId, const char* text);
    void searchResult();
    const char* currentPassword() const;

    void addListener(NetworkPresenceListener* l);
    void removeListener(NetworkPresenceListener* l);

    std::int32_t loggedIn = 0;
    std::int32_t pendingRecord = -1;
    std::vector<std::string> receivedTexts;

private:
    static int addRecord(const char* nick, const char* email, const char* password);
    void removeRecord(int index);
    std::vector<NetworkPresenceListener*> listeners_;
};

class NetworkModuleHTTP : public NetworkModule {
public:
    struct Request {
        std::int32_t id = 0;
        void* listener = nullptr;
        std::int32_t value = 0;
    };
    NetworkModule* init(NetworkSession* session) override {
        requests.clear();
        requests.reserve(16);
        return NetworkModule::init(session);
    }
    virtual std::int32_t get(const char* /*url*/, void* /*listener*/) { return 0; }
    virtual std::int32_t getStreamed(const char* /*url*/, void* /*listener*/) { return 0; }
    virtual std::int32_t head(const char* /*url*/, void* /*listener*/) { return 0; }
    virtual std::int32_t post(const char* /*url*/, const char* /*body*/, void* /*listener*/) { return 0; }
    virtual std::int32_t requestState(std::int32_t /*id*/) const { return 0; }
    virtual std::int32_t cancel(std::int32_t /*id*/) { return 0; }
    std::vector<Request> requests;
};

class NetworkStatsCallback {
public:
    virtual ~NetworkStatsCallback() = default;
    virtual void onData() {}
    virtual void onRankings() {}
    virtual void onRows() {}
    virtual void onReportSent() {}
    virtual void onResetDone() {}
    virtual void onLogin() {}
};

class NetworkStats : public NetworkModule {
public:
    struct Stat {
        std::int32_t key = 0, value = 0, extra = 0;
    };
    // The account's nick, password and status come from the current presence record.
    virtual void initStats(std::int32_t capacity, std::int32_t value, NetworkSession* session,
                           std::int32_t extra);
    // False when the table holds its capacity and the key is new (the table is unchanged).
    virtual bool setStat(std::int32_t key, std::int32_t value, std::int32_t extra);
    virtual bool getStat(std::int32_t key, std::int32_t* value, std::int32_t* extra) const;
    virtual int beginReport() { return 0; }
    virtual int send() { return 0; }
    virtual int downloadRankings(std::int32_t /*kind*/) { return 0; }
    void addListener(NetworkStatsCallback* l);
    void removeListener(NetworkStatsCallback* l);

    std::int32_t capacity() const { return capacity_; }
    const std::vector<Stat>& stats() const { return stats_; }
    char nick[31] = {};
    char password[31] = {};
    std::int32_t status = 0;

private:
    std::int32_t capacity_ = 0;
    std::int32_t value_ = 0;
    std::int32_t extra_ = 0;
    std::vector<Stat> stats_;
    std::vector<NetworkStatsCallback*> listeners_;
};

} // namespace net
