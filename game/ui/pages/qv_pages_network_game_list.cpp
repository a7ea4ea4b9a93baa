#include "game/ui/pages/qv_pages_network_game_list.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <cstring>
#include <limits>

namespace game {

namespace {

void show(engine::UILayer* layer, const char* name, bool on) {
    if (!layer) return;
    if (engine::UIComponent* c = layer->findComponent(name)) {
        c->setVisible(on ? 1 : 0);
        c->setEnabled(on ? 1 : 0);
    }
}

void textOf(engine::UIComponent* row, int child, const std::string& text) {
    auto* container = dynamic_cast<engine::UIContainer*>(row);
    if (!container || child >= container->childCount()) return;
    if (auto* t = dynamic_cast<engine::UITextComponent*>(container->getChild(child)))
        t->setTextRaw(text.c_str());
}

} // namespace

QvPageNetGameList::QvPageNetGameList(QvUIManager& manager)
    : QvBasicMenuPage(manager), clock([] { return platform::tickCount(); }) {}

QvUIDynamicList* QvPageNetGameList::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList_);
}

void QvPageNetGameList::onLoaded() {
    QvBasicMenuPage::onLoaded();
    if (QvUIDynamicList* l = list()) l->setFormatter(this);
}

void QvPageNetGameList::clearEntries() {
    entries_.clear();
    if (QvUIDynamicList* l = list()) {
        l->setItemCount(0);
        l->formatRows();
    }
}

void QvPageNetGameList::showSearching(bool on) {
    show(mainLayer_, "Animation", on);
}

void QvPageNetGameList::listen() {
    if (QvNetPagePort* port = qvNetPagePort(); port && !listening_) {
        port->addListener(this);
        listening_ = true;
    }
}

void QvPageNetGameList::stopListening() {
    if (QvNetPagePort* port = qvNetPagePort(); port && listening_) port->removeListener(this);
    listening_ = false;
}

void QvPageNetGameList::beginShow() {
    inputEnabled = 0;
    searchFinished_ = true;
    nextRefreshMs_ = 0;
    clearEntries();
    QvBasicMenuPage::beginShow();
    inputEnabled = 0;
    showSearching(false);
    show(mainLayer_, "No Tracks", false);
}

void QvPageNetGameList::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    startSearch();
}

void QvPageNetGameList::startSearch() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    inputEnabled = 0;
    if (!port->clientExists()) port->createClient();
    searchFinished_ = false;
    nextRefreshMs_ = clock() + RefreshPauseMs;
    listen();
    if (!port->searchServers(false, 0)) {
        // No search went out: the list stands empty and may be refreshed.
        onNetEvent(net::EventSearchComplete, nullptr);
        return;
    }
    showSearching(true);
}

bool QvPageNetGameList::refreshSearch() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port || !searchFinished_ || clock() <= nextRefreshMs_) return false;
    clearEntries();
    show(mainLayer_, "No Tracks", false);
    show(mainLayer_, "Info", false);
    port->stopServerSearch();
    startSearch();
    return true;
}

void QvPageNetGameList::onButtonY(engine::UIInputEvent*) {
    refreshSearch();
}

void QvPageNetGameList::onNetEvent(std::int32_t code, const void* data) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    inputEnabled = 1;
    if (code == net::EventGameFound) {
        std::int32_t index = -1;
        if (data) std::memcpy(&index, data, sizeof index);
        const net::NetworkGameAttributeList* attributes = port->serverAttributes(index);
        if (!attributes || entryCount() >= MaxEntries) return;
        // A game that would refuse the local vehicle choice is not offered.
        constexpr std::int32_t NoMask = std::numeric_limits<std::int32_t>::min();
        const std::int32_t mask = qvAttributeNumber(*attributes, "vehiclemask", NoMask);
        if (mask == NoMask || (mask & ~port->vehicleMask) != 0) return;
        for (const Entry& e : entries_)
            if (e.server == index) return;
        Entry& e = entries_.emplace_back();
        e.server = index;
        e.attributes.copyFrom(*attributes);
        e.locked = qvHasPassword(*attributes);
        if (QvUIDynamicList* l = list()) {
            l->setItemCount(entryCount());
            l->formatRows();
            if (entryCount() == 1) l->selectItem(0);
        }
        show(mainLayer_, "Info", true);
    } else if (code == net::EventSearchComplete) {
        searchFinished_ = true;
        // Told on the log: the page takes its keys again once the search is over.
        platform::trace(platform::TraceLevel::Info, "UI", "the search for games ended: %d found",
                        int(entries_.size()));
        if (entries_.empty()) show(mainLayer_, "No Tracks", true);
        showSearching(false);
        stopListening();
    }
}

void QvPageNetGameList::formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) {
    if (dataIndex < 0 || dataIndex >= entryCount()) {
        textOf(row, 0, "");
        return;
    }
    const Entry& e = entry(dataIndex);
    textOf(row, 0, qvAttributeText(e.attributes, "hostname"));
    // A game behind a password is marked by the tables' word: our rows' font has no icon
    // glyphs, where a glyph code would show as a digit.
    std::string mark;
    if (e.locked) {
        engine::Localization* t = ui().findTextTable("NETWORK");
        const int at = t ? t->indexOf("STR_NET_GAME_LOCKED") : -1;
        if (at >= 0 && t->text(at))
            mark = t->text(at);
        else
            ui().reportMissing("text", "STR_NET_GAME_LOCKED");
    }
    textOf(row, rowIndex == 0 ? 1 : 2, mark);
}

int QvPageNetGameList::selectedEntry() const {
    if (entries_.empty()) return -1;
    const QvUIDynamicList* l = list();
    const int i = l ? l->getSelectedItemIndex() : 0;
    return i >= 0 && i < entryCount() ? i : -1;
}

void QvPageNetGameList::onAccept(engine::UIInputEvent* event) {
    if (entries_.empty() || selectedEntry() < 0) return;
    if (QvNetPagePort* port = qvNetPagePort()) port->stopServerSearch();
    QvBasicMenuPage::onAccept(event);
}

void QvPageNetGameList::chooseNextPage() {
    QvNetPagePort* port = qvNetPagePort();
    const int chosen = selectedEntry();
    if (!port || chosen < 0) return;
    const Entry& e = entry(chosen);
    stopListening();
    port->readServerAttributes(e.server);
    port->selectedServer = e.server;
    port->networkRoute = QvRouteGameList;
    if (!e.locked) {
        nextPage = "Network Player Options";
        return;
    }
    // Only the flag is published: the player types the password and the host checks it.
    port->sessionPassword = -1;
    if (auto* popup = dynamic_cast<QvPagePopup*>(ui().findPage(QvPagePopup::PageName))) {
        popup->setStringTable("NETWORK");
        popup->setTexts("NETWORK", nullptr, "STR_SESSION_PASSWORD_REQUIRED");
        engine::Localization* table = ui().findTextTable("NETWORK");
        QvTextRef buttons[2];
        for (int i = 0; i < 2; ++i) {
            buttons[i].table = table;
            buttons[i].index = table ? table->indexOf(i == 0 ? "STR_ENTER_PASSWORD" : "STR_BACK") : -1;
        }
        popup->setButtons(2, buttons, 1);
        popup->setButtonResults(2, ResultPassword, 0);
        popup->addListener(this);
    }
    nextPage = QvPagePopup::PageName;
}

void QvPageNetGameList::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    if (result == ResultPassword) {
        ui().popPage(0, 0, nullptr);
        nextPage = "Network Session Password Join";
        goToNextPage();
    } else {
        ui().popPage(0, 0, nullptr);
        replacePage(PageName);
    }
}

void QvPageNetGameList::onButtonX(engine::UIInputEvent* event) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    stopListening();
    port->destroyClient();
    port->isNetworkHost = 1;
    port->sessionName = port->localPlayerName;
    port->sessionPassword = -1;
    port->gameSearchId = -1;
    previousPage = "Network Event Preferences";
    if (auto* preferences = dynamic_cast<QvPageNetEventPreferences*>(ui().findPage(previousPage)))
        preferences->resetPending = true;
    QvBasicMenuPage::onBack(event);
}

void QvPageNetGameList::onBack(engine::UIInputEvent* event) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    stopListening();
    port->stopServerSearch();
    port->destroyClient();
    previousPage = qvNetworkMainPage(*port);
    inputEnabled = 1;
    QvBasicMenuPage::onBack(event);
}

void QvPageNetGameList::onHideStarted() {
    QvBasicMenuPage::onHideStarted();
    show(mainLayer_, "Info", false);
    show(mainLayer_, "No Tracks", false);
    showSearching(false);
}

void QvPageNetGameList::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(4);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    bar->setButton(2, 3, "STR_REFRESH", QvCodeButtonY);
    bar->setButton(3, 2, "STR_CREATE_SESSION", QvCodeButtonX);
}

} // namespace game
