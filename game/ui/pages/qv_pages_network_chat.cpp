#include "game/ui/pages/qv_pages_network_chat.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_network_lobby.h"

#include <algorithm>

namespace game {

// QvPageNetChat

QvUIDynamicList* QvPageNetChat::log() const {
    return mainLayer_ ? dynamic_cast<QvUIDynamicList*>(mainLayer_->findComponent("Log")) : nullptr;
}

void QvPageNetChat::listen() {
    if (QvNetPagePort* port = qvNetPagePort(); port && !listening_) {
        port->addListener(this);
        listening_ = true;
    }
}

void QvPageNetChat::stopListening() {
    if (QvNetPagePort* port = qvNetPagePort(); port && listening_) port->removeListener(this);
    listening_ = false;
}

void QvPageNetChat::beginShow() {
    QvTextEntry::beginShow();
    setText("");
    if (QvUIDynamicList* l = log()) {
        l->setFormatter(this);
        l->setItemCount(0);
    }
    listen();
    if (QvNetPagePort* port = qvNetPagePort()) port->sendLocalStatus(3);
    lines_.clear();
}

void QvPageNetChat::onAnimOnDone() {
    QvTextEntry::onAnimOnDone();
    rebuildLog();
}

void QvPageNetChat::onHideStarted() {
    stopListening();
    QvTextEntry::onHideStarted();
}

void QvPageNetChat::onDeactivated() {
    stopListening();
    QvTextEntry::onDeactivated();
}

void QvPageNetChat::rebuildLog() {
    lines_.clear();
    const QvNetPagePort* port = qvNetPagePort();
    const std::vector<QvChatEntry> history = port ? port->chatHistory() : std::vector<QvChatEntry>{};
    // The newest messages fill the log first: a full log drops the oldest, not the newest.
    std::vector<std::vector<Line>> messages;
    std::size_t total = 0;
    for (auto it = history.rbegin(); it != history.rend() && total < MaxLines; ++it) {
        std::vector<Line> wrapped;
        for (std::string& text : qvChatLines(it->text.substr(0, 4 * LineChars), WrapChars, MaxLines))
            if (total + wrapped.size() < MaxLines)
                wrapped.push_back({text.substr(0, LineChars), it->senderSlot});
        total += wrapped.size();
        messages.push_back(std::move(wrapped));
    }
    for (auto m = messages.rbegin(); m != messages.rend(); ++m)
        for (auto l = m->rbegin(); l != m->rend(); ++l)
            lines_.push_back(*l);
    if (QvUIDynamicList* l = log()) {
        l->setItemCount(int(lines_.size()));
        l->formatRows();
    }
}

std::vector<QvPageNetChat::Line> QvPageNetChat::shownLines() const {
    return std::vector<Line>(lines_.rbegin(), lines_.rend());
}

void QvPageNetChat::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    const int count = int(lines_.size());
    if (dataIndex < 0 || dataIndex >= count) {
        text->setTextRaw("");
        return;
    }
    text->setTextRaw(lines_[std::size_t(count - 1 - dataIndex)].text.c_str());
}

bool QvPageNetChat::sendText(const std::string& text) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port || text.empty()) return false;
    const bool sent = port->sendChatLine(text.substr(0, LineChars));
    setText("");
    rebuildLog();
    return sent;
}

void QvPageNetChat::onAccept(engine::UIInputEvent*) {
    const QvTextEntryKeyboard* k = keys();
    if (!fromMouse && !(k && k->cursorOnDoneKey())) return;
    const char* text = getText();
    sendText(text ? text : "");
}

void QvPageNetChat::onNetEvent(std::int32_t code, const void*) {
    if (code == net::EventChatLine) rebuildLog();
}

// QvPageNetOptimatch

void QvPageNetOptimatch::beginShow() {
    QvBasicMenuPage::beginShow();
    const QvNetPagePort* port = qvNetPagePort();
    searchIdSelectable = port && port->networkMode == QvNetOnline;
    if (!menuList_) return;
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (engine::UIComponent* line = menuList_->getChild(i))
            if (engine::sameUIName(line->name().c_str(), "Game Search ID"))
                line->setSelectable(searchIdSelectable ? 1 : 0);
    // The id typed on its keyboard shows when the page comes back.
    if (auto* id = dynamic_cast<engine::UITextComponent*>(
            mainLayer_ ? mainLayer_->findComponent("Game Search ID Value") : nullptr))
        id->setTextRaw(port && port->gameSearchId != -1 ? std::to_string(port->gameSearchId).c_str() : "");
}

void QvPageNetOptimatch::loadSettings() {
    maxPlayers = 1;
    eventOption = 0;
    fillTracks();
}

void QvPageNetOptimatch::fillTracks() {
    const QvNetPagePort* port = qvNetPagePort();
    const int type = eventOption >= 1 && eventOption <= 11 ? eventOption - 1 : -1;
    tracks = port ? port->tracksForEvent(type) : std::vector<std::pair<int, std::string>>{};
    trackId = -1;
}

bool QvPageNetOptimatch::acceptsOn(const std::string& item) const {
    return engine::sameUIName(item, "Search") || engine::sameUIName(item, "Preferred Vehicles") ||
           (searchIdSelectable && engine::sameUIName(item, "Game Search ID"));
}

void QvPageNetOptimatch::onAccept(engine::UIInputEvent* event) {
    if (acceptsOn(getSelectedItemName())) QvBasicMenuPage::onAccept(event);
}

void QvPageNetOptimatch::chooseFor(const std::string& item) {
    if (engine::sameUIName(item, "Search"))
        nextPage = "Network Game List";
    else if (engine::sameUIName(item, "Game Search ID"))
        nextPage = "Network Session Name";
    else if (engine::sameUIName(item, "Preferred Vehicles"))
        nextPage = "Network Vehicle Filter Search";
}

void QvPageNetOptimatch::saveSettings() {
    if (engine::sameUIName(getSelectedItemName(), "Search")) saveCriteria();
}

void QvPageNetOptimatch::saveCriteria() {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    port->clearCriteria();
    port->addCriterion("sessiontype", "0");
    if (port->gameSearchId != -1) port->addCriterion("friendgame", std::to_string(port->gameSearchId));
    if (maxPlayers > 1) port->addCriterion("maxplayers", std::to_string(std::min(maxPlayers, 6)));
    if (eventOption >= 1 && eventOption <= 11)
        port->addCriterion("eventtype", std::to_string(eventOption - 1));
    if (trackId >= 0) port->addCriterion("trackID", std::to_string(trackId));
}

} // namespace game
