#include "game/ui/pages/qv_pages_online_service.h"

#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "net/online/account_outcomes.h"
#include "platform/os/trace.h"

namespace game {

QvOnlineResult QvPortOnlineService::resultOf(bool creating, online::Status status, bool nameValid) {
    if (status == online::Status::Ok) return {QvOnlineOutcome::Success, 0};
    // The service not reached: the server list's own status, not the presence's.
    if (status == online::Status::Unavailable) return {QvOnlineOutcome::ServerUnavailable, 0};
    // The presence's failure codes, which the error table tells apart (a status no code lists
    // is a lost connection there, never a flow left waiting).
    return {QvOnlineOutcome::ErrorCode, online::presenceErrorCode(creating, status, nameValid)};
}

void QvPortOnlineService::answer(bool creating, online::Status status) {
    answer_ = resultOf(creating, status, online::validAccountName(name_));
    if (status == online::Status::Ok) signedIn_ = true;
    if (status == online::Status::Ok)
        platform::trace(platform::TraceLevel::Info, "Net", "%s the online service as %s",
                        creating ? "an account made and signed in on" : "signed in to", name_.c_str());
    else
        platform::trace(platform::TraceLevel::Info, "Net", "the online service refused the %s (status %d)",
                        creating ? "account" : "sign-in", int(status));
}

void QvPortOnlineService::login() {
    answer_.reset();
    const int call = ++call_;
    // The online server list first: the game list and the presence hang on it.
    if (port_) port_->createServer(QvNetOnline);
    name_ = port_ ? port_->accountName : std::string();
    const std::string password = port_ ? port_->accountPassword : std::string();
    service_.signIn(name_, password, [this, call](online::Status status, const online::SignedIn&) {
        if (call == call_) answer(false, status);
    });
}

void QvPortOnlineService::createAccount() {
    answer_.reset();
    const int call = ++call_;
    if (port_) port_->createServer(QvNetOnline);
    name_ = port_ ? port_->accountName : std::string();
    const std::string password = port_ ? port_->accountPassword : std::string();
    // A new account is signed in at once with what made it: the service's session is the
    // sign-in's.
    service_.createAccount(name_, password, [this, call, password](online::Status status) {
        if (call != call_) return;
        if (status != online::Status::Ok) return answer(true, status);
        service_.signIn(name_, password, [this, call](online::Status signedIn, const online::SignedIn&) {
            if (call == call_) answer(true, signedIn);
        });
    });
}

std::optional<QvOnlineResult> QvPortOnlineService::poll() {
    service_.update();
    std::optional<QvOnlineResult> given = answer_;
    answer_.reset();
    return given;
}

bool QvPortOnlineService::shutDown() {
    ++call_;
    if (signedIn_) service_.signOut([](online::Status) {});
    signedIn_ = false;
    if (port_) port_->shutDownOnline(false);
    return true;
}

bool QvPortOnlineService::friendListOpen() const {
    return port_ && port_->friendListOpen();
}

void QvPortOnlineService::closeFriendList() {
    if (port_) port_->closeFriendList();
}

void QvPortOnlineService::tearDown() {
    ++call_;
    signedIn_ = false;
    if (!port_) return;
    port_->destroyFriends();
    port_->statsLogout();
    port_->stopServerSearch();
    port_->destroyServer();
    port_->destroyPresence();
    port_->shutdownNetwork();
}

void QvPortOnlineService::launchGame() {
    if (port_) port_->launchRace();
}

QvFriend QvPortOnlineService::friendOf(const online::FriendEntry& entry) {
    // The service's presence kinds: 1 online, 2 playing, 3 hosting, 4 chatting, 5 away.
    QvFriend f;
    f.name = entry.name;
    switch (entry.status) {
    case 1:
    case 4:
    case 5:
        f.flags = QvFriendOnline;
        break;
    case 2:
        f.flags = QvFriendOnline | QvFriendPlaying;
        break;
    case 3:
        f.flags = QvFriendOnline | QvFriendPlaying | QvFriendJoinable;
        break;
    default:
        break;
    }
    return f;
}

} // namespace game
