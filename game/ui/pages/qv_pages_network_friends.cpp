#include "game/ui/pages/qv_pages_network_friends.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"

#include <algorithm>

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

std::uint32_t qvFriendIconColor(std::uint32_t f) {
    const std::string icon = qvFriendIcon(f);
    if (icon.empty()) return 0;
    // Received: gold; sent: blue; online: green.
    if (icon.find("Received") != std::string::npos) return 0xFFF0B830u;
    if (icon.find("Sent") != std::string::npos) return 0xFF5AA0F0u;
    return 0xFF50D070u;
}

int qvFriendMenuKind(std::uint32_t f) {
    // A request each way leaves only the own to withdraw.
    if (f & QvFriendRequestedByUs) return 2;
    if (f & QvFriendRequestingUs) return 1;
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

// The closing popup

namespace game {

void QvPagePopupNetCloseFriendList::beginShow() {
    timer = StartDelay;
    addListener(this);
    QvPagePopup::beginShow();
    wait(nullptr, "STR_PLEASE_WAIT");
}

void QvPagePopupNetCloseFriendList::onExpired() {
    QvNetPagePort* p = qvNetPagePort();
    if (!p) return;
    listen();
    p->selectedFriend = -1;
    p->clearSelectedFriend();
    p->closeFriendList();
}

void QvPagePopupNetCloseFriendList::onNetEvent(std::int32_t code, const void*) {
    QvNetPagePort* p = qvNetPagePort();
    if (!p) return;
    p->friendListKind = 0;
    if (code != QvNetEventFriendListClosed) return;
    stopListening();
    if (ui().uiMode != QvUIModeFrontEnd) {
        if (p->inSession())
            leaveFor("Pause Main Network");
        else
            ui().popPage(0, 0, nullptr);
        return;
    }
    if (p->inSession())
        leaveFor(p->hostExists() ? "Network Host Options" : "Network Client Options");
    else
        leaveFor(qvNetworkMainPage(*p));
}

// What the pages share

bool QvFriendPageBase::inRace() const {
    return const_cast<QvFriendPageBase*>(this)->ui().uiMode != QvUIModeFrontEnd;
}

void QvFriendPageBase::listen() {
    if (QvNetPagePort* p = qvNetPagePort(); p && !listening_) {
        p->addListener(this);
        listening_ = true;
    }
}

void QvFriendPageBase::stopListening() {
    if (QvNetPagePort* p = qvNetPagePort(); p && listening_) p->removeListener(this);
    listening_ = false;
}

void QvFriendPageBase::show(const char* component, bool on) {
    if (!mainLayer_) return;
    if (engine::UIComponent* c = mainLayer_->findComponent(component)) {
        c->setVisible(on ? 1 : 0);
        c->setEnabled(on ? 1 : 0);
    }
}

void QvFriendPageBase::setText(const char* component, const std::string& text) {
    if (!mainLayer_) return;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(mainLayer_->findComponent(component)))
        t->setTextRaw(text.c_str());
}

void QvFriendPageBase::setTextId(const char* component, const char* id) {
    engine::Localization* table = ui().findTextTable("NETWORK");
    const int index = table ? table->indexOf(id) : -1;
    if (index < 0) {
        ui().reportMissing("text", id);
        setText(component, "");
        return;
    }
    const char* text = table->text(index);
    setText(component, text ? text : "");
}

void QvFriendPageBase::showFriendDetails(int index) {
    const QvNetPagePort* p = qvNetPagePort();
    const std::vector<QvFriend> friends = p ? p->friendList() : std::vector<QvFriend>{};
    boxShown = index >= 0 && index < int(friends.size());
    show("Box", boxShown);
    if (!boxShown) {
        for (const char* c : {"Game Label", "Game Value", "Status Label", "Status Value", "Status Voice"})
            show(c, false);
        statusShown.clear();
        gameShown = false;
        return;
    }
    const QvFriend& f = friends[std::size_t(index)];
    statusShown = qvFriendStatusText(f.flags);
    // An offline friend plays no game; a title is cut to what the box holds.
    gameShown = !f.gameTitle.empty() && statusShown != "STR_FRIEND_LIST_STATUS_OFFLINE";
    setText("Game Value", gameShown ? f.gameTitle.substr(0, 50) : std::string());
    show("Game Label", gameShown);
    show("Game Value", gameShown);
    show("Status Label", true);
    show("Status Value", true);
    show("Status Voice", false);
    setTextId("Status Value", statusShown.c_str());
    place(gameShown);
}

void QvFriendPageBase::showPlayerDetails(const std::string& name) {
    const QvNetPagePort* p = qvNetPagePort();
    boxShown = p && !name.empty();
    show("Box", boxShown);
    show("Game Label", false);
    show("Game Value", false);
    show("Status Voice", false);
    gameShown = false;
    statusShown.clear();
    const int index = boxShown ? p->friendIndex(name) : -1;
    if (index >= 0) {
        const std::uint32_t flags = p->friendList()[std::size_t(index)].flags;
        statusShown = (flags & QvFriendRequestingUs)    ? "STR_FRIEND_LIST_STATUS_REQUESTING"
                      : (flags & QvFriendRequestedByUs) ? "STR_FRIEND_LIST_STATUS_REQUESTED"
                                                        : "STR_PLAYER_LIST_STATUS_FRIEND";
        setTextId("Status Value", statusShown.c_str());
    }
    show("Status Label", index >= 0);
    show("Status Value", index >= 0);
    place(false);
}

void QvFriendPageBase::place(bool withGame) {
    if (!mainLayer_) return;
    engine::UIComponent* box = mainLayer_->findComponent("Box");
    if (!box) return;
    float x = 0.0f, y = 0.0f;
    box->getPosition(&x, &y);
    const char* order[] = {"Game Label", "Game Value", "Status Label", "Status Value"};
    int line = 0;
    for (int i = withGame ? 0 : 2; i < 4; ++i, ++line)
        if (engine::UIComponent* c = mainLayer_->findComponent(order[i])) {
            float cx = 0.0f, cy = 0.0f;
            c->getPosition(&cx, &cy);
            c->setPosition(cx, y + LineSpacing * float(line));
        }
}

void QvFriendPageBase::ask(const char* title, const char* message, const char* first, int firstResult,
                           const char* second, int secondResult) {
    auto* popup = dynamic_cast<QvPagePopup*>(ui().findPage(QvPagePopup::PageName));
    nextPage = QvPagePopup::PageName;
    if (!popup) return;
    popup->setStringTable(inRace() ? "INGAME" : "FRONTEND");
    popup->setTexts("NETWORK", title, message);
    engine::Localization* table = ui().findTextTable("NETWORK");
    QvTextRef refs[2];
    const char* ids[2] = {first, second};
    for (int i = 0; i < 2; ++i)
        if (ids[i]) {
            refs[i].table = table;
            refs[i].index = table ? table->indexOf(ids[i]) : -1;
            if (refs[i].index < 0) ui().reportMissing("text", ids[i]);
        }
    const int count = second ? 2 : 1;
    popup->setButtons(count, refs, count - 1);
    popup->setButtonResults(count, firstResult, secondResult);
    popup->addListener(this);
}

void QvFriendPageBase::onAccept(engine::UIInputEvent* event) {
    if (canChoose()) QvBasicMenuPage::onAccept(event);
}

void QvFriendPageBase::goToNextPage() {
    // Nothing chosen: the page stays and takes its keys. A question and the lists replace the
    // page, so that the stack never holds a list and its menu twice.
    if (nextPage.empty()) {
        inputEnabled = 1;
        return;
    }
    const std::string target = nextPage;
    if (target == QvPagePopup::PageName || target == "Network Friend List" ||
        target == "Network Player List") {
        nextPage.clear();
        stopListening();
        replacePage(target);
        return;
    }
    QvBasicMenuPage::goToNextPage();
}

int QvFriendPageBase::arrange(const std::vector<const char*>& items) {
    if (!menuList_) return 0;
    float y0 = 0.0f;
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (engine::UIComponent* c = menuList_->getChild(i)) {
            float x = 0.0f, y = 0.0f;
            c->getPosition(&x, &y);
            if (firstItemY_ < 0.0f && i == 0) firstItemY_ = y;
            c->setVisible(0);
            c->setSelectable(0);
        }
    y0 = firstItemY_ < 0.0f ? 0.0f : firstItemY_;
    menuList_->setVisible(1);
    menuList_->setSelectable(1);
    int shown = 0, first = -1;
    for (int i = 0; i < menuList_->childCount(); ++i) {
        engine::UIComponent* c = menuList_->getChild(i);
        if (!c) continue;
        bool wanted = false;
        for (const char* item : items)
            wanted = wanted || engine::sameUIName(c->name().c_str(), item);
        if (!wanted) continue;
        float x = 0.0f, y = 0.0f;
        c->getPosition(&x, &y);
        c->setPosition(x, y0 + LineSpacing * float(shown));
        c->setVisible(1);
        c->setEnabled(1);
        c->setSelectable(1);
        if (first < 0) first = i;
        ++shown;
    }
    if (first >= 0) menuList_->setSelectedIndex(first);
    return shown;
}

void QvFriendPageBase::navigation(bool select) {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(select ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (select) bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

// "Network Friend List"

QvUIDynamicList* QvPageNetFriendList::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList_);
}

void QvPageNetFriendList::onLoaded() {
    QvFriendPageBase::onLoaded();
    if (QvUIDynamicList* l = list()) l->setFormatter(this);
}

int QvPageNetFriendList::rows() const {
    return int(friends_.size());
}

void QvPageNetFriendList::beginShow() {
    QvNetPagePort* p = qvNetPagePort();
    friends_ = p ? p->friendList() : std::vector<QvFriend>{};
    if (QvUIDynamicList* l = list()) {
        l->setItemCount(rows());
        l->selectItem(0);
        l->formatRows();
    }
    listen();
    show("No Players", false);
    if (inRace()) {
        show("Box", false);
        show("Menu", false);
    }
    showFriendDetails(-1);
    QvFriendPageBase::beginShow();
}

void QvPageNetFriendList::onAnimOnDone() {
    if (inRace()) show("Menu", true);
    showFriendDetails(rows() > 0 ? (list() ? list()->getSelectedItemIndex() : 0) : -1);
    QvFriendPageBase::onAnimOnDone();
}

void QvPageNetFriendList::onDeactivated() {
    stopListening();
    QvFriendPageBase::onDeactivated();
}

void QvPageNetFriendList::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* container = dynamic_cast<engine::UIContainer*>(row);
    const bool has = dataIndex >= 0 && dataIndex < rows();
    engine::UIComponent* name = container && container->childCount() > 0 ? container->getChild(0) : row;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(name))
        t->setTextRaw(has ? friends_[std::size_t(dataIndex)].name.c_str() : "");
    if (!container) return;
    // The status mark: hidden for a friend offline and for a row without a friend.
    const std::uint32_t color = has ? qvFriendIconColor(friends_[std::size_t(dataIndex)].flags) : 0;
    if (container->childCount() > 1)
        if (engine::UIComponent* icon = container->getChild(1)) {
            if (color) icon->setColor(color);
            icon->setVisible(color ? 1 : 0);
        }
    for (int i = 2; i < container->childCount(); ++i)
        if (engine::UIComponent* c = container->getChild(i)) c->setVisible(0);
}

void QvPageNetFriendList::onSelectionChanged(engine::UIComponent*, int, int dataIndex) {
    showFriendDetails(dataIndex);
}

void QvPageNetFriendList::chooseNextPage() {
    QvNetPagePort* p = qvNetPagePort();
    nextPage.clear();
    if (!p || rows() == 0) return;
    p->selectedFriend = list() ? list()->getSelectedItemIndex() : 0;
    nextPage = QvPageNetFriendMenu::PageName;
}

void QvPageNetFriendList::goBack() {
    stopListening();
    replacePage("Popup Network Close Friend List");
}

void QvPageNetFriendList::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    stopListening();
    replacePage("Popup Network Close Friend List");
}

// "Network Friend Menu"

QvFriend QvPageNetFriendMenu::selected() const {
    const QvNetPagePort* p = qvNetPagePort();
    if (!p) return {};
    const std::vector<QvFriend> friends = p->friendList();
    if (p->selectedFriend < 0 || p->selectedFriend >= int(friends.size())) return {};
    return friends[std::size_t(p->selectedFriend)];
}

bool QvPageNetFriendMenu::canChoose() const {
    return selectable_ > 0;
}

void QvPageNetFriendMenu::build() {
    const QvNetPagePort* p = qvNetPagePort();
    const QvFriend f = selected();
    kind = qvFriendMenuKind(f.flags);
    const bool session = p && p->inSession();
    // Our service tells no friend's session apart from ours: a friend is taken as outside it.
    const bool invite = session;
    offered.clear();
    switch (kind) {
    case 1:
        offered = {"Accept Request", "Decline Request"};
        break;
    case 2:
        offered = {"Cancel Request"};
        break;
    case 5:
        offered = {"Remove Friend", "Cancel Invite"};
        break;
    case 6:
        offered = {"Remove Friend", "Accept Invite", "Decline Invite"};
        if (f.flags & QvFriendInvitedByUs)
            offered.push_back("Cancel Invite");
        else if (invite)
            offered.push_back("Invite");
        break;
    case 7:
        offered = {"Join"};
        if (session) offered.push_back("Invite");
        offered.push_back("Remove Friend");
        break;
    default:
        if (invite) offered.push_back("Invite");
        offered.push_back("Remove Friend");
        break;
    }
    std::vector<const char*> names;
    for (const std::string& o : offered)
        names.push_back(o.c_str());
    selectable_ = arrange(names);
    if (closing == 0) showFriendDetails(p ? p->selectedFriend : -1);
    updateNavigationBar();
}

void QvPageNetFriendMenu::beginShow() {
    closing = 0;
    friendName = selected().name;
    setText("Player Name", friendName);
    listen();
    QvFriendPageBase::beginShow();
    build();
}

void QvPageNetFriendMenu::onAnimOnDone() {
    QvFriendPageBase::onAnimOnDone();
    if (closing == 0) build();
}

void QvPageNetFriendMenu::update(float dt) {
    QvFriendPageBase::update(dt);
    if (closing != 0) {
        closing = 0;
        backToList();
    }
}

void QvPageNetFriendMenu::backToList() {
    QvNetPagePort* p = qvNetPagePort();
    if (p && !p->friendList().empty()) {
        replacePage(QvPageNetFriendList::PageName);
        return;
    }
    if (p) p->friendListKind = 0;
    ask(nullptr, "STR_NO_FRIENDS", "STR_OK", ResultNoFriends, nullptr, -1);
    replacePage(QvPagePopup::PageName);
}

void QvPageNetFriendMenu::joinFriend() {
    QvNetPagePort* p = qvNetPagePort();
    if (!p) return;
    if (p->inSession()) {
        ask("STR_WARNING", "STR_QUESTION_END_SESSION", "STR_CONTINUE", ResultEndSession, "STR_BACK", 0);
    } else if (!inRace()) {
        p->friendListKind = 0;
        nextPage = "Popup Network Friend Search";
    } else {
        ask("STR_WARNING", "STR_WARNING_QUIT_ACTIVITY", "STR_YES", ResultQuitActivity, "STR_NO", 0);
    }
}

void QvPageNetFriendMenu::chooseNextPage() {
    chooseItem(getSelectedItemName());
}

void QvPageNetFriendMenu::chooseItem(const std::string& item) {
    QvNetPagePort* p = qvNetPagePort();
    nextPage.clear();
    if (!p || std::find(offered.begin(), offered.end(), item) == offered.end()) return;
    const std::string name = selected().name;
    auto is = [&](const char* n) { return engine::sameUIName(item, n); };
    if (is("Remove Friend")) {
        ask("STR_WARNING", "STR_QUESTION_REMOVE_FRIEND", "STR_YES", ResultRemove, "STR_NO", 0);
    } else if (is("Accept Request")) {
        p->friendAction(QvFriendAction::AcceptRequest, name);
        nextPage = QvPageNetFriendList::PageName;
    } else if (is("Decline Request")) {
        ask("STR_WARNING", "STR_QUESTION_DECLINE_FRIEND_REQUEST", "STR_YES", ResultDeclineRequest, "STR_NO",
            0);
    } else if (is("Cancel Request")) {
        ask("STR_WARNING", "STR_QUESTION_CANCEL_FRIEND_REQUEST", "STR_YES", ResultCancelRequest, "STR_NO", 0);
    } else if (is("Invite")) {
        p->friendAction(QvFriendAction::Invite, name);
        nextPage = QvPageNetFriendList::PageName;
    } else if (is("Cancel Invite")) {
        p->friendAction(QvFriendAction::CancelInvite, name);
        nextPage = QvPageNetFriendList::PageName;
    } else if (is("Decline Invite")) {
        ask("STR_WARNING", "STR_QUESTION_DECLINE_INVITE", "STR_YES", ResultDeclineInvite, "STR_NO", 0);
    } else if (is("Accept Invite")) {
        p->joinUninvited = 0;
        p->friendAction(QvFriendAction::AcceptInvite, name);
        joinFriend();
    } else if (is("Join")) {
        p->joinUninvited = 1;
        joinFriend();
    }
}

void QvPageNetFriendMenu::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    QvNetPagePort* p = qvNetPagePort();
    if (!p) return;
    const std::string name = selected().name;
    auto action = [&](QvFriendAction a) {
        p->friendAction(a, name);
        p->selectedFriend = -1;
        stopListening();
        backToList();
    };
    switch (result) {
    case 0:
        replacePage(PageName);
        break;
    case ResultRemove:
        action(QvFriendAction::Remove);
        break;
    case ResultDeclineRequest:
        action(QvFriendAction::DeclineRequest);
        break;
    case ResultCancelRequest:
        action(QvFriendAction::CancelRequest);
        break;
    case ResultDeclineInvite:
        action(QvFriendAction::DeclineInvite);
        break;
    case ResultNoFriends:
        replacePage("Popup Network Close Friend List");
        break;
    case ResultEndSession: {
        p->friendListKind = 0;
        const bool host = p->hostExists();
        if (!host) p->destroyClient();
        const char* target = host ? "Popup Network Host Delete" : "Popup Network Friend Search";
        if (!inRace()) {
            replacePage(target);
        } else {
            stopListening();
            ui().popPage(0, 0, nullptr);
            if (ui().onGameStateRequest) ui().onGameStateRequest(2);
        }
        break;
    }
    case ResultQuitActivity:
        p->friendListKind = 0;
        stopListening();
        p->networkMode = QvNetJoinFriend;
        ui().popPage(0, 0, nullptr);
        if (ui().onGameStateRequest) ui().onGameStateRequest(2);
        break;
    default:
        break;
    }
}

void QvPageNetFriendMenu::onNetEvent(std::int32_t code, const void*) {
    if (closing != 0) return;
    const QvNetPagePort* p = qvNetPagePort();
    if (!p) return;
    if (code == QvNetEventFriendChanged) {
        // The list changed under the menu: a friend the service took off it closes its menu
        // at the next update; one still there is found again by its name.
        const int index = p->friendIndex(friendName);
        if (index < 0) {
            stopListening();
            closing = p->friendList().empty() ? 2 : 1;
        } else {
            qvNetPagePort()->selectedFriend = index;
            build();
        }
        return;
    }
    if (code == net::EventHostPlayerLeft || code == 22 || code == QvNetEventInvitations) build();
}

// "Network Player List"

QvUIDynamicList* QvPageNetPlayerList::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList_);
}

void QvPageNetPlayerList::onLoaded() {
    QvFriendPageBase::onLoaded();
    if (QvUIDynamicList* l = list()) l->setFormatter(this);
}

void QvPageNetPlayerList::beginShow() {
    listen();
    if (inRace()) {
        show("Box", false);
        show("Menu", false);
    }
    showPlayerDetails({});
    QvFriendPageBase::beginShow();
    refreshPlayers();
}

void QvPageNetPlayerList::onAnimOnDone() {
    if (inRace()) show("Menu", true);
    QvFriendPageBase::onAnimOnDone();
    refreshPlayers();
}

void QvPageNetPlayerList::refreshPlayers() {
    const QvNetPagePort* p = qvNetPagePort();
    players_ = p ? p->sessionPlayers() : std::vector<QvSessionPlayer>{};
    show("No Players", players_.empty());
    if (QvUIDynamicList* l = list()) {
        l->updateItemCount(int(players_.size()));
        if (!players_.empty() && l->getSelectedItemIndex() >= int(players_.size())) l->selectItem(0);
        l->formatRows();
    }
    if (players_.empty()) showPlayerDetails({});
    updateNavigationBar();
}

void QvPageNetPlayerList::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* container = dynamic_cast<engine::UIContainer*>(row);
    const bool has = dataIndex >= 0 && dataIndex < int(players_.size());
    engine::UIComponent* name = container && container->childCount() > 0 ? container->getChild(0) : row;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(name)) {
        t->setTextRaw(has ? players_[std::size_t(dataIndex)].name.c_str() : "");
        if (has) t->setColor(players_[std::size_t(dataIndex)].left ? historyColor : activeColor);
    }
    if (container)
        for (int i = 1; i < container->childCount(); ++i)
            if (engine::UIComponent* c = container->getChild(i)) c->setVisible(0);
}

void QvPageNetPlayerList::onSelectionChanged(engine::UIComponent*, int, int dataIndex) {
    showPlayerDetails(dataIndex >= 0 && dataIndex < int(players_.size())
                          ? players_[std::size_t(dataIndex)].name
                          : std::string());
}

void QvPageNetPlayerList::chooseNextPage() {
    QvNetPagePort* p = qvNetPagePort();
    nextPage.clear();
    if (!p || players_.empty()) return;
    const int index = list() ? list()->getSelectedItemIndex() : 0;
    if (index < 0 || index >= int(players_.size())) return;
    p->selectedPlayer = players_[std::size_t(index)].name;
    nextPage = QvPageNetPlayerMenu::PageName;
}

void QvPageNetPlayerList::goBack() {
    stopListening();
    replacePage("Popup Network Close Friend List");
}

void QvPageNetPlayerList::onNetEvent(std::int32_t code, const void*) {
    switch (code) {
    case 5:
    case 18:
    case 19:
    case 22:
    case QvNetEventFriendChanged:
    case QvNetEventInvitations:
    case 28:
        refreshPlayers();
        break;
    default:
        break;
    }
}

// "Network Player Menu"

void QvPageNetPlayerMenu::build() {
    const QvNetPagePort* p = qvNetPagePort();
    offered.clear();
    if (p && !p->selectedPlayer.empty()) {
        if (p->hostExists()) offered.push_back("Ban Player");
        if (p->friendIndex(p->selectedPlayer) < 0) offered.push_back("Add Friend");
    }
    std::vector<const char*> names;
    for (const std::string& o : offered)
        names.push_back(o.c_str());
    arrange(names);
    showPlayerDetails(p ? p->selectedPlayer : std::string());
    updateNavigationBar();
}

void QvPageNetPlayerMenu::beginShow() {
    const QvNetPagePort* p = qvNetPagePort();
    setText("Player Name", p ? p->selectedPlayer : std::string());
    listen();
    QvFriendPageBase::beginShow();
    build();
}

void QvPageNetPlayerMenu::onAnimOnDone() {
    QvFriendPageBase::onAnimOnDone();
    build();
}

void QvPageNetPlayerMenu::chooseNextPage() {
    chooseItem(getSelectedItemName());
}

void QvPageNetPlayerMenu::chooseItem(const std::string& item) {
    nextPage.clear();
    if (std::find(offered.begin(), offered.end(), item) == offered.end()) return;
    if (item == "Ban Player")
        ask("STR_WARNING", "STR_QUESTION_BAN_CLIENT", "STR_YES", ResultBan, "STR_NO", 0);
    else if (item == "Add Friend")
        ask(nullptr, "STR_ADD_FRIEND_MESSAGE", "STR_CONTINUE", ResultAddFriend, nullptr, -1);
}

void QvPageNetPlayerMenu::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    QvNetPagePort* p = qvNetPagePort();
    if (!p || !p->friendsExist()) return;
    switch (result) {
    case 0:
        replacePage(PageName);
        break;
    case ResultBan:
        p->banPlayer(p->selectedPlayer);
        stopListening();
        replacePage(QvPageNetPlayerList::PageName);
        break;
    case ResultAddFriend:
        p->requestFriend(p->selectedPlayer);
        stopListening();
        replacePage(QvPageNetPlayerList::PageName);
        break;
    default:
        break;
    }
}

void QvPageNetPlayerMenu::goBack() {
    stopListening();
    QvFriendPageBase::goBack();
    if (QvNetPagePort* p = qvNetPagePort()) p->selectedPlayer.clear();
}

void QvPageNetPlayerMenu::onNetEvent(std::int32_t code, const void*) {
    if (!inputEnabled) return;
    if (code == 18 || code == 22 || code == QvNetEventFriendChanged || code == QvNetEventInvitations) build();
}

} // namespace game
