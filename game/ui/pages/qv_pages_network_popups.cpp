#include "game/ui/pages/qv_pages_network_popups.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/trace.h"

#include <cstring>

namespace game {

namespace {

QvTextRef refIn(QvUIManager& ui, const char* table, const char* id) {
    engine::Localization* t = table ? ui.findTextTable(table) : nullptr;
    QvTextRef ref;
    if (!t || !id) return ref;
    ref.table = t;
    ref.index = t->indexOf(id);
    if (ref.index < 0) ui.reportMissing("text", id);
    return ref;
}

QvNetPagePort* port() {
    return qvNetPagePort();
}

std::int32_t firstInt(const void* data, std::int32_t fallback) {
    if (!data) return fallback;
    std::int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    return value;
}

} // namespace

// QvNetWaitPopup

void QvNetWaitPopup::update(float dt) {
    QvPagePopup::update(dt);
    if (timer > 0.0f) {
        timer -= dt;
        if (timer <= 0.0f) {
            timer = 0.0f;
            onExpired();
        }
    }
    if (listening_ && timer <= 0.0f) {
        waited_ += dt;
        if (waited_ >= AnswerTimeOut) {
            stopListening();
            onTimedOut();
        }
    }
    afterUpdate();
}

void QvNetWaitPopup::onDeactivated() {
    stopListening();
    QvPagePopup::onDeactivated();
}

void QvNetWaitPopup::wait(const char* title, const char* message) {
    ask(title, message, nullptr, nullptr, -1, nullptr, -1, -1);
}

void QvNetWaitPopup::ask(const char* title, const char* message, const char* buttonTable, const char* first,
                         int firstResult, const char* second, int secondResult, int defaultButton) {
    titleId = title ? title : "";
    messageId = message ? message : "";
    buttonIds[0] = first ? first : "";
    buttonIds[1] = second ? second : "";
    setStringTable("FRONTEND");
    setTexts("NETWORK", title, message);
    const int count = first ? (second ? 2 : 1) : 0;
    const QvTextRef buttons[2] = {refIn(ui(), buttonTable, first), refIn(ui(), buttonTable, second)};
    setButtons(count, buttons, defaultButton);
    setButtonResults(count, firstResult, secondResult);
    onBecameTop();
}

void QvNetWaitPopup::listen() {
    waited_ = 0.0f;
    if (listening_) return;
    if (QvNetPagePort* p = port()) p->addListener(this);
    listening_ = true;
}

void QvNetWaitPopup::stopListening() {
    if (!listening_) return;
    if (QvNetPagePort* p = port()) p->removeListener(this);
    listening_ = false;
}

void QvNetWaitPopup::takeRiderNames(const void* data) {
    stopListening();
    if (QvNetPagePort* p = port()) p->showRiderNames = firstInt(data, 0);
    timer = StartDelay;
}

void QvNetWaitPopup::leaveFor(const char* page) {
    // A page lower on the stack is gone back to: pushed again, the stack would hold it twice
    // and Back would lead to it once more. A page the interface lacks never comes: the popup
    // goes and the page below it takes its keys again, rather than a screen without input.
    const bool missing = ui().findPage(page) == nullptr;
    if (missing) ui().reportMissing("page", page);
    if (engine::UIPageStack* stack = ui().getPageStack(0))
        for (int i = 1; i < stack->count(); ++i)
            if (missing ? i == 1 : engine::sameUIName(stack->pageAt(i)->name(), page)) {
                for (int n = 0; n < i; ++n)
                    ui().popPage(0, 1, nullptr);
                // Active beneath, it shows itself again and takes its keys, as after a Back.
                if (auto* below = dynamic_cast<QvPage*>(stack->pageAt(i))) {
                    below->inputEnabled = 1;
                    below->beginShow();
                }
                return;
            }
    ui().popPage(0, 0, nullptr);
    ui().pushPage(page, 0);
}

// Hosting

void QvPagePopupNetHostGame::beginShow() {
    timer = StartDelay;
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_PLEASE_WAIT");
}

void QvPagePopupNetHostGame::onExpired() {
    QvNetPagePort* p = port();
    listen();
    if (!p || !p->startHosting()) {
        stopListening();
        failed();
    }
}

void QvPagePopupNetHostGame::failed() {
    if (QvNetPagePort* p = port()) p->destroyHost();
    ask("STR_WARNING", "STR_FAILED_TO_HOST_GAME", "NETWORK", "STR_OK", 0, nullptr, -1, 0);
}

void QvPagePopupNetHostGame::onNetEvent(std::int32_t code, const void* data) {
    if (code == QvNetEventShowRiderNames) {
        takeRiderNames(data);
    } else if (code == net::EventHostingStarted) {
        stopListening();
        if (firstInt(data, 0) != 0)
            leaveFor("Network Lobby Host");
        else
            failed();
    }
}

void QvPagePopupNetHostGame::onPopupResult(QvPagePopup*, int) {
    removeListener(this);
    if (QvNetPagePort* p = port()) leaveFor(qvNetworkMainPage(*p));
}

void QvPagePopupNetHostCloseSession::beginShow() {
    timer = 0.0f;
    done = stopConfirmed = false;
    addListener(this);
    QvPagePopup::beginShow();
    ask("STR_WARNING", "STR_QUESTION_QUIT_SESSION", "NETWORK", "STR_YES", 12, "STR_NO", 0, 1);
}

void QvPagePopupNetHostCloseSession::onPopupResult(QvPagePopup*, int result) {
    if (result == 0) {
        replacePage("Network Lobby Host");
    } else if (result == 12) {
        wait(nullptr, "STR_HOST_CLOSE_SESSION");
        timer = MinimumShow;
        listen();
        if (QvNetPagePort* p = port()) p->stopHosting();
    }
}

void QvPagePopupNetHostCloseSession::onNetEvent(std::int32_t code, const void*) {
    if (code != net::EventHostingStopped) return;
    stopListening();
    stopConfirmed = true;
}

void QvPagePopupNetHostCloseSession::afterUpdate() {
    if (!done || !stopConfirmed) return;
    done = stopConfirmed = false;
    QvNetPagePort* p = port();
    if (!p) return;
    p->destroyHost();
    replacePage(qvNetworkMainPage(*p));
}

void QvPagePopupNetHostDelete::beginShow() {
    timer = QvPagePopupNetHostCloseSession::MinimumShow;
    done = false;
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_HOST_CLOSE_SESSION");
}

void QvPagePopupNetHostDelete::onExpired() {
    listen();
    if (QvNetPagePort* p = port()) p->stopHosting();
}

void QvPagePopupNetHostDelete::onNetEvent(std::int32_t code, const void*) {
    if (code != net::EventHostingStopped) return;
    stopListening();
    done = true;
}

void QvPagePopupNetHostDelete::afterUpdate() {
    if (!done) return;
    done = false;
    if (QvNetPagePort* p = port()) p->destroyHost();
    replacePage("Popup Network Friend Search");
}

// Joining

const char* qvJoinFailureMessage(int code) {
    switch (code) {
    case -5:
        return "STR_FAILED_GAME_SESSION_JOIN_EXIST";
    case -4:
        return "STR_FAILED_GAME_SESSION_JOIN_BANNED";
    case -1:
        return "STR_FAILED_GAME_SESSION_JOIN_PLAYERS";
    case net::JoinWrongPassword:
        return "STR_SESSION_PASSWORD_INCORRECT";
    default:
        return "STR_FAILED_GAME_SESSION_JOIN";
    }
}

void QvPagePopupNetJoinGame::beginShow() {
    timer = StartDelay;
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_JOINING_GAME_SESSION");
}

void QvPagePopupNetJoinGame::onExpired() {
    QvNetPagePort* p = port();
    listen();
    if (!p || !p->joinSelectedServer()) {
        stopListening();
        failed(NoAnswer);
    }
}

void QvPagePopupNetJoinGame::failed(int code) {
    ask("STR_WARNING", qvJoinFailureMessage(code), "NETWORK", "STR_OK", 0, nullptr, -1, 0);
}

void QvPagePopupNetJoinGame::onNetEvent(std::int32_t code, const void* data) {
    if (code == QvNetEventShowRiderNames) {
        takeRiderNames(data);
    } else if (code == net::EventJoinResult) {
        stopListening();
        const std::int32_t result = firstInt(data, NoAnswer);
        if (result == 0)
            leaveFor("Network Lobby Client");
        else
            failed(result);
    }
}

void QvPagePopupNetJoinGame::onPopupResult(QvPagePopup*, int) {
    removeListener(this);
    leaveFor("Network Game List");
}

// Searching

bool QvPagePopupNetDirectIP::validAddress(std::uint32_t ip) {
    const std::uint32_t first = ip >> 24;
    return ip != 0 && ip != 0xFFFFFFFFu && first != 0 && first < 224;
}

void QvPagePopupNetQuickMatch::beginShow() {
    timer = StartDelay;
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_SEARCH_QUICK_MATCH");
}

void QvPagePopupNetQuickMatch::onExpired() {
    QvNetPagePort* p = port();
    if (!p) return;
    if (direct_ && !QvPagePopupNetDirectIP::validAddress(p->directAddress)) {
        // An address that would broadcast or go nowhere is refused, not searched.
        ask(nullptr, "STR_INVALID_DIRECT_ADDRESS", "NETWORK", "STR_OK", 0, nullptr, -1, 0);
        return;
    }
    if (!p->clientExists()) p->createClient();
    p->clearCriteria();
    p->addCriterion("password", "-1");
    p->addCriterion("sessiontype", "0");
    listen();
    if (!p->searchServers(true, direct_ ? p->directAddress : 0)) {
        stopListening();
        notFound();
    }
}

void QvPagePopupNetQuickMatch::notFound() {
    platform::trace(platform::TraceLevel::Info, "UI", "the search for one game found none");
    ask(nullptr, "STR_NO_QUICK_SEARCH_GAME", "FRONTEND", "STR_YES", ResultCreate, "STR_NO", 0, 0);
}

void QvPagePopupNetQuickMatch::onNetEvent(std::int32_t code, const void* data) {
    QvNetPagePort* p = port();
    if (!p) return;
    if (code == net::EventGameFound) {
        const std::int32_t index = firstInt(data, -1);
        // A server the client does not hold is no answer.
        if (!p->serverAttributes(index)) return;
        stopListening();
        p->networkRoute = QvRouteQuickSearch;
        p->readServerAttributes(index);
        p->selectedServer = index;
        platform::trace(platform::TraceLevel::Info, "UI", "the search for one game found game %d",
                        int(index));
        leaveFor("Network Player Options");
    } else if (code == net::EventSearchComplete) {
        stopListening();
        notFound();
    }
}

void QvPagePopupNetQuickMatch::onPopupResult(QvPagePopup*, int result) {
    removeListener(this);
    QvNetPagePort* p = port();
    if (p) p->destroyClient();
    if (result == ResultCreate) {
        if (p && !direct_) p->sessionName = p->localPlayerName;
        replacePage("Network Event Preferences");
    } else {
        replacePage(previousPage.empty() && p ? std::string(qvNetworkMainPage(*p)) : previousPage);
    }
}

// A friend's game

void QvPagePopupNetFriendMatch::beginShow() {
    timer = StartDelay;
    QvNetPagePort* p = port();
    closeFirst = p && p->friendsExist() && p->friendListOpen();
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_PLEASE_WAIT");
}

void QvPagePopupNetFriendMatch::onExpired() {
    QvNetPagePort* p = port();
    if (!p) return;
    listen();
    if (closeFirst) {
        p->closeFriendList();
        return;
    }
    if (!p->clientExists()) p->createClient();
    p->clearCriteria();
    if (!p->searchFriendGame()) {
        stopListening();
        notFound();
    }
}

void QvPagePopupNetFriendMatch::notFound() {
    if (QvNetPagePort* p = port()) p->clearSelectedFriend();
    ask(nullptr, "STR_FRIEND_GAME_NOT_FOUND", "NETWORK", "STR_OK", ResultNotFound, nullptr, -1, 0);
}

void QvPagePopupNetFriendMatch::onNetEvent(std::int32_t code, const void* data) {
    QvNetPagePort* p = port();
    if (!p) return;
    if (code == QvNetEventFriendListClosed) {
        stopListening();
        closeFirst = false;
        timer = StartDelay;
    } else if (code == net::EventGameFound) {
        const std::int32_t index = firstInt(data, -1);
        const net::NetworkGameAttributeList* attributes = p->serverAttributes(index);
        if (!attributes) return;
        stopListening();
        p->networkRoute = QvRouteFriendSearch;
        p->readServerAttributes(index);
        p->selectedServer = index;
        // Only the flag is published: the password is typed and the host checks it.
        if (p->joinUninvited == 0 || !qvHasPassword(*attributes)) {
            replacePage("Network Player Options");
            return;
        }
        p->sessionPassword = -1;
        ask(nullptr, "STR_SESSION_PASSWORD_REQUIRED", "NETWORK", "STR_ENTER_PASSWORD", ResultPassword,
            "STR_BACK", 0, 1);
    } else if (code == net::EventSearchComplete) {
        stopListening();
        notFound();
    }
}

void QvPagePopupNetFriendMatch::onPopupResult(QvPagePopup*, int result) {
    QvNetPagePort* p = port();
    if (!p) return;
    if (result == 0 || result == ResultNotFound) {
        p->destroyClient();
        replacePage(qvNetworkMainPage(*p));
    } else if (result == ResultPassword) {
        if (auto* join = dynamic_cast<QvPage*>(ui().findPage("Network Session Password Join"))) {
            join->previousPage = qvNetworkMainPage(*p);
            join->enteredForward = 1;
        }
        ui().pushPageHistory(this);
        replacePage("Network Session Password Join");
    }
}

// Logging off

void QvPagePopupNetSignOff::beginShow() {
    timer = 0.0f;
    loggedOff = false;
    confirmed_ = true;
    addListener(this);
    QvPagePopup::beginShow();
    ask("STR_LOG_OFF", "STR_LOG_OFF_QUESTION", "FRONTEND", "STR_YES", ResultFirst, "STR_NO", ResultSecond, 1);
}

void QvPagePopupNetSignOff::onPopupResult(QvPagePopup*, int result) {
    if (loggedOff) {
        removeListener(this);
        if (auto* type = dynamic_cast<QvPage*>(ui().findPage("Multiplayer Type"))) type->enteredForward = 1;
        leaveFor("Multiplayer Type");
        return;
    }
    if (result == ResultSecond) {
        removeListener(this);
        leaveFor(previousPage.empty() ? "Network Main" : previousPage.c_str());
        return;
    }
    if (result != ResultFirst) return;
    timer = ShowLoggingOff;
    wait("STR_LOG_OFF", "STR_LOGGING_OFF");
    QvNetPagePort* p = port();
    if (!p) return;
    if (p->isNetworkHost) {
        p->stopHosting();
        p->destroyHost();
    } else {
        p->destroyClient();
    }
    confirmed_ = p->statsLogout();
    p->destroyFriends();
    p->destroyServer();
    p->destroyPresence();
    p->shutdownNetwork();
}

void QvPagePopupNetSignOff::onExpired() {
    // The player is told whether the service confirmed; the objects are gone either way.
    ask("STR_LOG_OFF", confirmed_ ? "STR_QV_LOGOUT_SUCCESSFUL" : "STR_QV_LOGOUT_FAILED", "FRONTEND", "STR_OK",
        ResultMessage, nullptr, -1, 0);
    loggedOff = true;
}

// Leave feedback

void QvPagePopupNetLeaveFeedback::beginShow() {
    timer = 0.0f;
    eventHeard = waited = false;
    addListener(this);
    QvPagePopup::beginShow();
    ask("STR_WARNING", "STR_QUESTION_LEAVE_FEEDBACK", "NETWORK", "STR_YES", ResultYes, "STR_NO", ResultNo, 1);
}

void QvPagePopupNetLeaveFeedback::onPopupResult(QvPagePopup*, int result) {
    if (result == ResultNo) {
        removeListener(this);
        leaveFor(FeedbackPage);
        return;
    }
    if (result != ResultYes) return;
    inputEnabled = 0;
    wait(nullptr, "STR_PLEASE_WAIT");
    timer = StartDelay;
    listen();
}

void QvPagePopupNetLeaveFeedback::onNetEvent(std::int32_t code, const void*) {
    if (code != EventFeedbackReady) return;
    eventHeard = true;
    goOnWhenBoth();
}

void QvPagePopupNetLeaveFeedback::onExpired() {
    waited = true;
    goOnWhenBoth();
}

void QvPagePopupNetLeaveFeedback::onTimedOut() {
    eventHeard = true;
    goOnWhenBoth();
}

void QvPagePopupNetLeaveFeedback::goOnWhenBoth() {
    if (!eventHeard || !waited) return;
    stopListening();
    removeListener(this);
    inputEnabled = 1;
    leaveFor(FeedbackPage);
}

} // namespace game
