#include "game/ui/pages/qv_pages_network_entry.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_network_flow_charts.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/trace.h"

namespace game {

namespace {

bool named(const std::string& item, const char* name) {
    return engine::sameUIName(item, name);
}

void showOn(engine::UILayer* layer, const char* name, bool on) {
    if (!layer) return;
    if (engine::UIComponent* c = layer->findComponent(name)) c->setVisible(on ? 1 : 0);
}

} // namespace

void qvNetTitleFrom(QvPage& page, const char* table, const char* id) {
    engine::Localization* t = page.ui().findTextTable(table);
    const int index = t ? t->indexOf(id) : -1;
    if (index < 0) {
        page.ui().reportMissing("text", id);
        return;
    }
    const char* text = t->text(index);
    page.setTitleText(text ? text : "");
}

QvNetRouteStep qvNetRouteStep(int route, const QvNetPagePort& port) {
    const char* join = "Popup Network Join Game";
    switch (route) {
    case QvRouteQuickSearch:
    case QvRouteFriendSearch:
        return {join, qvNetworkMainPage(port), true};
    case QvRouteGameList:
        return {join, "Network Game List", true};
    case QvRouteHostPreferences:
        return {"Network Event Type",
                port.networkMode == QvNetLan ? "Network Event Preferences LAN" : "Network Event Preferences",
                false};
    case QvRouteHostLobby:
        return {"Network Lobby Host", "Network Host Options", false};
    case QvRouteClientLobby:
        return {"Network Lobby Client", "Network Client Options", false};
    case QvRouteDirectConnect:
        return {join, nullptr, false};
    default:
        return {};
    }
}

// QvMultiplayerTypeSelection

QvMultiplayerTypeSelection::QvMultiplayerTypeSelection(QvUIManager& manager)
    : QvBasicMenuPage(manager), login_(std::make_unique<QvUINetworkLoginFlowChart>(qvPagesServices().flows)) {
    login_->addDoneListener(this);
}

QvMultiplayerTypeSelection::~QvMultiplayerTypeSelection() {
    login_->clearDoneListeners();
}

void QvMultiplayerTypeSelection::onAccept(engine::UIInputEvent* event) {
    const engine::UIComponent* line = menuList_ ? menuList_->getSelectedComponent() : nullptr;
    const std::string item = getSelectedItemName();
    prepareFor(item, line && line->selectable);
    // A way this build cannot take is said on the page, which stays.
    if (const char* why = unavailable(item)) {
        showNote(why);
        return;
    }
    // Online goes on through the user agreement, whose accepting starts the login chart (which
    // shows the name and password page itself); without the agreement's page, the chart at once.
    if (named(item, "Online")) {
        auto* agreement = dynamic_cast<QvNetEULAPage*>(ui().findPage(QvNetEULAPage::PageName));
        if (agreement) agreement->opener = this;
        if (qvPagesServices().startChart) {
            if (agreement) {
                ui().pushPage(QvNetEULAPage::PageName, 0);
                return;
            }
            startLogin();
            return;
        }
    }
    QvBasicMenuPage::onAccept(event);
}

void QvMultiplayerTypeSelection::startLogin() {
    if (!qvPagesServices().startChart) return;
    inputEnabled = 0;
    qvPagesServices().startChart(*login_);
}

void QvMultiplayerTypeSelection::onFlowChartDone(engine::FlowChart* chart) {
    if (chart == login_.get()) onLoginDone(chart->result);
}

void QvMultiplayerTypeSelection::beginShow() {
    QvBasicMenuPage::beginShow();
    showNote(nullptr);
}

const char* QvMultiplayerTypeSelection::unavailable(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    if (named(item, "Online") && !(port && port->onlineAvailable())) return "STR_NET_ONLINE_UNAVAILABLE";
    if (named(item, "LAN") && !(port && port->networkReady())) return "STR_NET_LAN_UNAVAILABLE";
    // The race takes one local player: the event pages set up no second one.
    if (named(item, "Split Screen")) return "STR_NET_WAY_UNAVAILABLE";
    const std::string before = nextPage;
    chooseFor(item);
    const bool missing = !nextPage.empty() && !ui().findPage(nextPage);
    nextPage = before;
    return missing ? "STR_NET_WAY_UNAVAILABLE" : nullptr;
}

void QvMultiplayerTypeSelection::showNote(const char* id) {
    auto* note =
        mainLayer_ ? dynamic_cast<engine::UITextComponent*>(mainLayer_->findComponent(NoteName)) : nullptr;
    if (!note) return;
    note->setTextId(id ? id : "STR_NONE");
    note->setTextById(id ? id : "STR_NONE");
    platform::trace(platform::TraceLevel::Info, "UI", "the page %s says %s", PageName, id ? id : "nothing");
}

void QvMultiplayerTypeSelection::prepareFor(const std::string& item, bool selectable) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port || !selectable) return;
    if (named(item, "Online")) {
        port->networkMode = QvNetOnline;
        port->createServer(QvNetOnline);
        port->startNetworkStack(2);
        port->openSession();
    } else if (named(item, "LAN")) {
        port->networkMode = QvNetLan;
        port->startNetworkStack(1);
        port->createServer(QvNetLan);
        port->openSession();
        port->takeLocalName();
    }
}

void QvMultiplayerTypeSelection::chooseFor(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    if (named(item, "Split Screen")) {
        if (port) {
            port->networkMode = QvNetSplitScreen;
            port->isNetworkHost = 1;
        }
        nextPage = "Event Type";
    } else if (named(item, "Online")) {
        nextPage = "Enter Name And Password";
    } else if (named(item, "LAN")) {
        nextPage = QvPageLanMain::PageName;
    }
}

void QvMultiplayerTypeSelection::goBack() {
    previousPage = "Main Menu";
    QvBasicMenuPage::goBack();
}

void QvMultiplayerTypeSelection::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 2, "STR_SELECT", QvCodeButtonX);
}

void QvMultiplayerTypeSelection::onLoginDone(int result) {
    QvNetPagePort* port = qvNetPagePort();
    if (result == 0 && port) {
        ui().pushPage(qvNetworkMainPage(*port), 0);
    } else if (result == 1 || result == 2) {
        // This page is still on the stack beneath the name page: it shows itself again.
        engine::UIPage* top = ui().getTopPage(0);
        if (top && top != this && ui().isPageOnStack(this, 0)) {
            ui().popPage(0, 0, nullptr);
            inputEnabled = 1;
            beginShow();
        } else if (top != this) {
            ui().pushPage(PageName, 0);
        } else {
            inputEnabled = 1;
        }
    }
}

// The agreement

void QvNetEULAPage::beginShow() {
    QvBasicMenuPage::beginShow();
    lines_.clear();
    engine::Localization* table = ui().findTextTable("FRONTEND");
    for (int i = 1; table && i <= MaxLines; ++i) {
        const int index = table->indexOf((std::string(TitleId) + "_LINE_" + std::to_string(i)).c_str());
        if (index < 0) break;
        const char* text = table->text(index);
        lines_.emplace_back(text ? text : "");
    }
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setFormatter(this);
        list->setItemCount(int(lines_.size()));
        list->formatRows();
    }
    if (engine::UILayer* slider = ui().findLayer("WinSlider")) slider->setVisible(1);
    allowBack = 1;
}

void QvNetEULAPage::onUpDown(engine::UIInputEvent*, int up) {
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) list->scrollOneStep(up != 0);
}

void QvNetEULAPage::formatRow(engine::UIComponent* row, int, int dataIndex) {
    if (auto* text = dynamic_cast<engine::UITextComponent*>(row))
        text->setTextRaw(
            dataIndex >= 0 && dataIndex < int(lines_.size()) ? lines_[std::size_t(dataIndex)].c_str() : "");
}

void QvNetEULAPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_CANCEL", QvCodeBack);
    bar->setButton(1, 0, "STR_ACCEPT", QvCodeAccept);
}

void QvNetEULAPage::goToNextPage() {
    ui().popPage(0, 0, nullptr);
    if (QvNetPagePort* port = qvNetPagePort()) port->networkMode = QvNetOnline;
    if (opener) opener->startLogin();
}

void QvNetEULAPage::goBack() {
    ui().popPage(0, 0, nullptr);
    if (!opener) return;
    opener->enteredForward = 1;
    // The opener showed the agreement over itself: it is shown again, never stacked twice.
    if (!ui().isPageOnStack(opener, 0)) ui().pushPage(QvMultiplayerTypeSelection::PageName, 0);
}

void QvNetEULAPage::onDeactivated() {
    QvBasicMenuPage::onDeactivated();
    if (engine::UILayer* slider = ui().findLayer("WinSlider")) slider->setVisible(0);
    allowBack = 0;
}

// The hubs

bool QvPageNetHub::chooseCommon(const std::string& item, const char* hostPreferences) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return false;
    if (named(item, "Host")) {
        port->isNetworkHost = 1;
        port->sessionName = port->localPlayerName;
        port->sessionPassword = -1;
        port->gameSearchId = -1;
        nextPage = hostPreferences;
    } else if (named(item, "Quick Search")) {
        port->isNetworkHost = 0;
        port->sessionName = port->localPlayerName;
        port->sessionPassword = -1;
        port->gameSearchId = -1;
        port->resetVehicleMask();
        nextPage = "Popup Network Quick Search";
    } else if (named(item, "Search")) {
        port->isNetworkHost = 0;
        port->sessionName.clear();
        port->sessionPassword = -1;
        port->gameSearchId = -1;
        port->resetVehicleMask();
        return false; // the hub names the page
    } else {
        return false;
    }
    return true;
}

QvPageNetHub::~QvPageNetHub() {
    if (QvNetPagePort* port = qvNetPagePort()) port->removeListener(this);
}

void QvPageNetHub::chooseFor(const std::string&) {}

void QvPageNetHub::goBack() {
    previousPage = QvMultiplayerTypeSelection::PageName;
    if (QvNetPagePort* port = qvNetPagePort()) port->shutDownOnline(false);
    QvBasicMenuPage::goBack();
}

void QvPageNetHub::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    if (QvNetPagePort* port = qvNetPagePort()) port->addListener(this);
}

void QvPageNetHub::onDeactivated() {
    if (QvNetPagePort* port = qvNetPagePort()) port->removeListener(this);
    QvBasicMenuPage::onDeactivated();
}

// QvPageNetMain

void QvPageNetMain::beginShow() {
    QvBasicMenuPage::beginShow();
    // Online play is left through "Log Off" only.
    allowBack = 0;
    qvNetTitleFrom(*this, "FRONTEND", "STR_ONLINE");
    ui().networkMode = QvNetOnline;
    if (QvNetPagePort* port = qvNetPagePort()) {
        if (!port->friendsExist()) port->createFriends();
        port->statsLogin();
        port->setFriendsStatus(4);
        port->localPlayerSlot = -1;
        port->shutDownOnline(true);
    }
    showOn(mainLayer_, "Online Icons", false);
    refreshInvitations();
}

void QvPageNetMain::onDeactivated() {
    allowBack = 1;
    QvPageNetHub::onDeactivated();
}

void QvPageNetMain::chooseFor(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    if (named(item, "Scoreboards")) {
        nextPage = "Online Scoreboard";
    } else if (chooseCommon(item, "Network Event Preferences")) {
    } else if (named(item, "Search")) {
        nextPage = "Network Optimatch";
    } else if (named(item, "Friends")) {
        if (port) port->friendListKind = 1;
        if (auto* list = dynamic_cast<QvPage*>(ui().findPage("Popup Network Get Friend List")))
            if (engine::UIPage* top = ui().getTopPage(0)) list->previousPage = std::string(top->name());
        nextPage = "Popup Network Get Friend List";
    } else if (named(item, "Log Off")) {
        nextPage = "Popup Network Log Off";
    }
}

void QvPageNetMain::onNetEvent(std::int32_t code, const void*) {
    if (code == QvNetEventInvitations) refreshInvitations();
}

void QvPageNetMain::update(float dt) {
    QvPageNetHub::update(dt);
    if (invitationDue_.empty() || !inputEnabled || ui().getTopPage(0) != this) return;
    askInvitation();
}

void QvPageNetMain::askInvitation() {
    inviter = invitationDue_;
    invitationDue_.clear();
    // The inviter's name is shown as it stands, never looked up as a text id.
    engine::Localization* t = ui().findTextTable("NETWORK");
    const int entry = t ? t->indexOf(InviterEntry) : -1;
    if (entry >= 0)
        t->setText(entry, inviter.c_str());
    else
        ui().reportMissing("text", InviterEntry);
    asking_ = true;
    platform::trace(platform::TraceLevel::Info, "UI", "an invitation to a game asked about");
    showPopupQuestion(ui(), entry >= 0 ? InviterEntry : nullptr, "STR_FRIEND_LIST_STATUS_INVITING", this,
                      "STR_ACCEPT_INVITE", "STR_DECLINE_INVITE", "NETWORK", "NETWORK");
}

void QvPageNetMain::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    QvNetPagePort* port = qvNetPagePort();
    if (!asking_ || !port) {
        replacePage(PageName);
        return;
    }
    asking_ = false;
    const int index = port->friendIndex(inviter);
    if (result == QvPagePopup::ResultFirst && index >= 0) {
        // Accepted: the friend's game searched and joined, its password not asked.
        port->selectedFriend = index;
        port->joinUninvited = 0;
        port->friendListKind = 0;
        port->friendAction(QvFriendAction::AcceptInvite, inviter);
        replacePage("Popup Network Friend Search");
        return;
    }
    if (result == QvPagePopup::ResultSecond) port->friendAction(QvFriendAction::DeclineInvite, inviter);
    replacePage(PageName);
}

void QvPageNetMain::refreshInvitations() {
    QvNetPagePort* port = qvNetPagePort();
    const std::uint32_t bits = port && port->friendsExist() ? port->pendingInvitationBits() : 0;
    const bool request = (bits & (1u << 15)) != 0;
    const bool invite = (bits & ((1u << 8) | (1u << 9))) != 0;
    requestShown = request;
    inviteShown = invite;
    // The first friend inviting us, asked about once; none left: the next one is new.
    std::string from;
    if (invite && port)
        for (const QvFriend& f : port->friendList())
            if (f.flags & QvFriendInvitingUs) {
                from = f.name;
                break;
            }
    if (from.empty()) {
        inviter.clear();
        invitationDue_.clear();
    } else if (from != inviter && !asking_) {
        invitationDue_ = from;
    }
    showOn(mainLayer_, "Request", request);
    showOn(mainLayer_, "Invite", invite);
    // The marks push the menu aside once, whichever of them shows.
    menuOffset = request || invite ? SlideUnits : 0.0f;
}

// QvPageLanMain

void QvPageLanMain::beginShow() {
    QvBasicMenuPage::beginShow();
    qvNetTitleFrom(*this, "TQ", "STR_LAN");
    allowBack = 1;
    ui().networkMode = QvNetLan;
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    port->directAddress = 0;
    port->directPort = 0;
    port->directConnect = false;
    if (port->friendsExist()) port->setFriendsStatus(4);
    port->localPlayerSlot = -1;
    port->shutDownOnline(true);
    // The message goes on top once this page stands: a push from inside its showing would
    // land beneath it.
    trackMessagePending_ = port->customTrackMissing;
}

void QvPageLanMain::update(float dt) {
    QvPageNetHub::update(dt);
    if (!trackMessagePending_) return;
    trackMessagePending_ = false;
    showPopupMessage(ui(), "STR_NO_CUSTOM_TRACK", "STR_NO_CUSTOM_TRACK_NOT_FOUND", this, "STR_OK_BUTTON",
                     "TQ");
}

void QvPageLanMain::chooseFor(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    if (named(item, "Username")) {
        nextPage = "Name Or Password Keyboard";
    } else if (chooseCommon(item, "Network Event Preferences LAN")) {
    } else if (named(item, "Search")) {
        if (port) port->clearCriteria();
        nextPage = "Network Game List";
    } else if (named(item, "DirectConnect")) {
        nextPage = "Network Session Name";
    }
}

void QvPageLanMain::onPopupResult(QvPagePopup* popup, int) {
    QvNetPagePort* port = qvNetPagePort();
    if (port && port->customTrackMissing) {
        port->customTrackMissing = false;
        if (popup) popup->removeListener(this);
        ui().popPage(0, 0, nullptr);
        return;
    }
    if (popup) popup->removeListener(this);
    replacePage(PageName);
}

// QvPageNetPlayerOptions

void QvPageNetPlayerOptions::chooseNextPage() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    const QvNetRouteStep step = qvNetRouteStep(port->networkRoute, *port);
    if (step.next) nextPage = step.next;
}

void QvPageNetPlayerOptions::goBack() {
    QvNetPagePort* port = qvNetPagePort();
    if (port) {
        const QvNetRouteStep step = qvNetRouteStep(port->networkRoute, *port);
        if (step.releaseClient) port->destroyClient();
        if (step.back) previousPage = step.back;
    }
    QvBasicMenuPage::goBack();
}

void QvPageNetPlayerOptions::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
}

} // namespace game
