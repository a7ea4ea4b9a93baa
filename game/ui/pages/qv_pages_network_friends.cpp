#include "game/ui/pages/qv_pages_network_friends.h"

#include "game/ui/core/qv_ui_manager.h"

namespace game {

const char* qvFriendIcon(std::uint32_t f) {
    if (f & QvFriendInvitingUs) return "ui\\tex\\online_GameInviteReceived";
    if (f & QvFriendRequestingUs) return "ui\\tex\\online_FriendInviteReceived";
    if (f & QvFriendInvitedByUs) return "ui\\tex\\online_GameInviteSent";
    if (f & QvFriendRequestedByUs) return "ui\\tex\\online_FriendInviteSent";
    if (f & (QvFriendPlaying | QvFriendOnline)) return "ui\\tex\\online_FriendOnline";
    return "";
}

const char* qvFriendStatusText(std::uint32_t f) {
    if (f & QvFriendInvitingUs) return "STR_FRIEND_LIST_STATUS_INVITING";
    if (f & QvFriendRequestingUs) return "STR_FRIEND_LIST_STATUS_REQUESTING";
    if (f & QvFriendInvitedByUs) return "STR_FRIEND_LIST_STATUS_INVITED";
    if (f & QvFriendRequestedByUs) return "STR_FRIEND_LIST_STATUS_REQUESTED";
    if (f & QvFriendPlaying) return "STR_FRIEND_LIST_STATUS_PLAYING";
    if (f & QvFriendOnline) return "STR_FRIEND_LIST_STATUS_ONLINE";
    return "STR_FRIEND_LIST_STATUS_OFFLINE";
}

int qvFriendMenuKind(std::uint32_t f) {
    if (f & QvFriendRequestingUs) return 1;
    if (f & QvFriendRequestedByUs) return 2;
    if (f & QvFriendInvitingUs) return 6;
    if (f & QvFriendInvitedByUs) return 5;
    if (f & (QvFriendJoinable | QvFriendJoinableToo)) return 7;
    if (f & QvFriendPlaying) return 8;
    if (f & QvFriendOnline) return 4;
    return 3;
}

void QvPagePopupNetFriendList::beginShow() {
    timer = StartDelay;
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_PLEASE_WAIT");
    if (QvNetPagePort* p = qvNetPagePort(); p && !p->friendsExist()) p->createFriends();
}

void QvPagePopupNetFriendList::onExpired() {
    QvNetPagePort* p = qvNetPagePort();
    if (!p) return;
    listen();
    p->requestFriendList();
}

void QvPagePopupNetFriendList::onTimedOut() {
    ask(nullptr, "STR_FRIEND_LIST_NOT_RECEIVED", "NETWORK", "STR_OK", 0, nullptr, -1, 0);
}

void QvPagePopupNetFriendList::onNetEvent(std::int32_t code, const void*) {
    QvNetPagePort* p = qvNetPagePort();
    if (!p || code != QvNetEventFriendListReceived) return;
    stopListening();
    const char* next = "Network Player List";
    if (p->friendListKind == 1) {
        if (p->friendList().empty()) {
            p->friendListKind = 0;
            ask(nullptr, "STR_NO_FRIENDS", "NETWORK", "STR_OK", 0, nullptr, -1, 0);
            return;
        }
        next = "Network Friend List";
    }
    leaveFor(next);
    p->shutDownOnline(true);
}

void QvPagePopupNetFriendList::onPopupResult(QvPagePopup*, int) {
    removeListener(this);
    QvNetPagePort* p = qvNetPagePort();
    leaveFor(!previousPage.empty() ? previousPage.c_str() : p ? qvNetworkMainPage(*p) : "Network Main");
}

} // namespace game
