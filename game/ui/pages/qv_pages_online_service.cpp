#include "game/ui/pages/qv_pages_online_service.h"

#include "game/ui/pages/qv_pages_network_port.h"

namespace game {

QvOnlineResult QvPortOnlineService::resultOf(bool creating, online::Status status) {
    using online::Status;
    switch (status) {
    case Status::Ok:
        return {QvOnlineOutcome::Success, 0};
    case Status::Unavailable:
        return {QvOnlineOutcome::ServerUnavailable, 0};
    case Status::BadRequest:
        return {QvOnlineOutcome::InvalidParameters, 0};
    // An unknown name and a wrong password read alike: a sign-in tells no name that exists.
    case Status::Unauthorized:
    case Status::NotFound:
        return {QvOnlineOutcome::BadPassword, 0};
    case Status::Exists:
        return {creating ? QvOnlineOutcome::UserNameInUse : QvOnlineOutcome::ServerError, 0};
    case Status::RateLimited:
        return {QvOnlineOutcome::ServerTooBusy, 0};
    case Status::ServerError:
        return {QvOnlineOutcome::ServerError, 0};
    }
    // A status of a newer service: the general error, never a flow left waiting.
    return {QvOnlineOutcome::ErrorCode, static_cast<std::int32_t>(status)};
}

void QvPortOnlineService::answer(bool creating, online::Status status) {
    answer_ = resultOf(creating, status);
    if (!creating && status == online::Status::Ok) signedIn_ = true;
}

void QvPortOnlineService::login() {
    answer_.reset();
    const int call = ++call_;
    // The online server list first: the game list and the presence hang on it.
    if (port_) port_->createServer(QvNetOnline);
    const std::string name = port_ ? port_->accountName : std::string();
    const std::string password = port_ ? port_->accountPassword : std::string();
    service_.signIn(name, password, [this, call](online::Status status, const online::SignedIn&) {
        if (call == call_) answer(false, status);
    });
}

void QvPortOnlineService::createAccount() {
    answer_.reset();
    const int call = ++call_;
    if (port_) port_->createServer(QvNetOnline);
    const std::string name = port_ ? port_->accountName : std::string();
    const std::string password = port_ ? port_->accountPassword : std::string();
    service_.createAccount(name, password, [this, call](online::Status status) {
        if (call == call_) answer(true, status);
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

} // namespace game
