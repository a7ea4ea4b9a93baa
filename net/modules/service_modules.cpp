#include "net/modules/service_modules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace net {

namespace {

template <class T> void addOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Order kept: listeners are told in the order they came.
template <class T> void removeKeepingOrder(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

template <std::size_t N> void copyField(char (&out)[N], const char* text) {
    std::snprintf(out, N, "%s", text ? text : "");
}

std::vector<AccountRecord> gRecords;
int gCurrent = -1;

} // namespace

void NetworkServer::addListener(NetworkServerListener* l) {
    addOnce(listeners_, l);
}

void NetworkServer::removeListener(NetworkServerListener* l) {
    removeKeepingOrder(listeners_, l);
}

void NetworkServer::notifyListeners(std::int32_t code) {
    for (NetworkServerListener* l : std::vector<NetworkServerListener*>(listeners_))
        l->onServerStatus(this, code);
}

void NetworkFriends::getGameTitle(char* out, std::size_t length) const {
    if (!out || length == 0) return;
    std::snprintf(out, length, "%s", GameTitle);
}

void NetworkFriends::clearInvites() {
    pendingInvites = 0;
    for (NetworkFriendsListener* l : std::vector<NetworkFriendsListener*>(listeners_))
        l->onInvitationsChanged(pendingInvites);
}

void NetworkFriends::addListener(NetworkFriendsListener* l) {
    addOnce(listeners_, l);
}

void NetworkFriends::removeListener(NetworkFriendsListener* l) {
    removeKeepingOrder(listeners_, l);
}

std::vector<AccountRecord>& NetworkPresence::records() {
    return gRecords;
}

int NetworkPresence::currentIndex() {
    return gCurrent;
}

void NetworkPresence::clearRecords() {
    gRecords.clear();
    gCurrent = -1;
}

int NetworkPresence::addRecord(const char* nick, const char* email, const char* password) {
    AccountRecord r;
    copyField(r.nick, nick);
    copyField(r.email, email);
    copyField(r.password, password);
    gRecords.push_back(r);
    return int(gRecords.size()) - 1;
}

void NetworkPresence::removeRecord(int index) {
    if (index < 0 || index >= int(gRecords.size())) return;
    gRecords.erase(gRecords.begin() + index);
    // The indices behind the removed record move down by one.
    auto fix = [index](int& i) {
        if (i == index)
            i = -1;
        else if (i > index)
            --i;
    };
    fix(gCurrent);
    fix(pendingRecord);
}

void NetworkPresence::login(const char* nick, const char* email, const char* password) {
    AccountRecord probe;
    copyField(probe.nick, nick);
    copyField(probe.email, email);
    copyField(probe.password, password);
    gCurrent = -1;
    for (std::size_t i = 0; i < gRecords.size(); ++i) {
        const AccountRecord& r = gRecords[i];
        if (!std::strcmp(r.nick, probe.nick) && !std::strcmp(r.email, probe.email) &&
            !std::strcmp(r.password, probe.password)) {
            gCurrent = int(i);
            break;
        }
    }
    if (gCurrent < 0) gCurrent = addRecord(nick, email, password);
    loggedIn = 1;
}

void NetworkPresence::logout() {
    loggedIn = 0;
    gCurrent = -1;
    pendingRecord = -1;
}

void NetworkPresence::createAccount(const char* nick, const char* email, const char* password) {
    pendingRecord = addRecord(nick, email, password);
}

void NetworkPresence::addAndLogin(const char* nick, const char* email, const char* password) {
    gCurrent = addRecord(nick, email, password);
    loggedIn = 1;
}

void NetworkPresence::newProfile(const char* nick) {
    const AccountRecord* current = gCurrent >= 0 ? &gRecords[std::size_t(gCurrent)] : nullptr;
    const std::string email = current ? current->email : "", password = current ? current->password : "";
    pendingRecord = addRecord(nick, email.c_str(), password.c_str());
}

void NetworkPresence::dropRecordWithStatus(std::int32_t status) {
    if (gCurrent >= 0 && gRecords[std::size_t(gCurrent)].status == status) removeRecord(gCurrent);
}

void NetworkPresence::loginResult(bool failed, std::int32_t status, const char* detail) {
    AccountRecord copy;
    const bool has = gCurrent >= 0;
    if (has) {
        if (!failed) gRecords[std::size_t(gCurrent)].status = status;
        copy = gRecords[std::size_t(gCurrent)];
    }
    if (failed) {
        removeRecord(gCurrent);
        loggedIn = 0;
    }
    for (NetworkPresenceListener* l : std::vector<NetworkPresenceListener*>(listeners_))
        l->onConnectResult(has ? copy.nick : "", has ? &copy : nullptr, status, failed, detail);
}

void NetworkPresence::accountResult(bool failed, std::int32_t status, const char* detail) {
    AccountRecord copy;
    const bool has = pendingRecord >= 0 && pendingRecord < int(gRecords.size());
    if (has) {
        if (!failed) gRecords[std::size_t(pendingRecord)].status = status;
        copy = gRecords[std::size_t(pendingRecord)];
    }
    if (failed && has) removeRecord(pendingRecord);
    for (NetworkPresenceListener* l : std::vector<NetworkPresenceListener*>(listeners_))
        l->onAccountResult(has ? copy.nick : "", has ? &copy : nullptr, status, failed, detail);
}

void NetworkPresence::checkResult(bool failed, std::int32_t status) {
    for (NetworkPresenceListener* l : std::vector<NetworkPresenceListener*>(listeners_))
        l->onCheckResult(failed, status);
}

void NetworkPresence::profileInfo(std::int32_t profileId, const char* text) {
    for (NetworkPresenceListener* l : std::vector<NetworkPresenceListener*>(listeners_))
        l->onProfileInfo(profileId, text);
}

void NetworkPresence::searchResult() {
    for (NetworkPresenceListener* l : std::vector<NetworkPresenceListener*>(listeners_))
        l->onSearchResult(receivedTexts);
    receivedTexts.clear();
}

const char* NetworkPresence::currentPassword() const {
    return gCurrent >= 0 ? gRecords[std::size_t(gCurrent)].password : nullptr;
}

void NetworkPresence::addListener(NetworkPresenceListener* l) {
    addOnce(listeners_, l);
}

void NetworkPresence::removeListener(NetworkPresenceListener* l) {
    removeKeepingOrder(listeners_, l);
}

void NetworkStats::initStats(std::int32_t capacity, std::int32_t value, NetworkSession* session,
                             std::int32_t extra) {
    capacity_ = std::max(capacity, 0);
    value_ = value;
    extra_ = extra;
    session_ = session;
    stats_.clear();
    const int current = NetworkPresence::currentIndex();
    if (current >= 0) {
        const AccountRecord& r = NetworkPresence::records()[std::size_t(current)];
        copyField(nick, r.nick);
        copyField(password, r.password);
        status = r.status;
    }
}

bool NetworkStats::setStat(std::int32_t key, std::int32_t value, std::int32_t extra) {
    for (Stat& s : stats_)
        if (s.key == key) {
            s.value = value;
            s.extra = extra;
            return true;
        }
    if (std::int32_t(stats_.size()) >= capacity_) return false;
    stats_.push_back({key, value, extra});
    return true;
}

bool NetworkStats::getStat(std::int32_t key, std::int32_t* value, std::int32_t* extra) const {
    for (const Stat& s : stats_)
        if (s.key == key) {
            if (value) *value = s.value;
            if (extra) *extra = s.extra;
            return true;
        }
    return false;
}

void NetworkStats::addListener(NetworkStatsCallback* l) {
    addOnce(listeners_, l);
}

void NetworkStats::removeListener(NetworkStatsCallback* l) {
    removeKeepingOrder(listeners_, l);
}

} // namespace net
