#include "game/ui/pages/qv_pages_network_lobby.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_network_attributes.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

const char* const EventNames[11] = {"STR_EVENT_SUPERCROSS",       "STR_EVENT_NATIONALS",
                                    "STR_EVENT_SHORT_TRACK",      "STR_EVENT_WAYPOINT",
                                    "STR_EVENT_HILL_CLIMB",       "STR_EVENT_OPEN_CLASS_RACING",
                                    "STR_EVENT_SUPERMOTO",        "STR_EVENT_HIGH_SCORE_CHALLENGE",
                                    "STR_EVENT_COMBO_CHALLENGE",  "STR_EVENT_FOLLOW_THE_LEADER",
                                    "STR_EVENT_BIG_AIR_CHALLENGE"};

QvLobbyLine label(const char* id) {
    QvLobbyLine l;
    l.kind = QvLobbyLine::Label;
    l.textId = id;
    return l;
}

QvLobbyLine value(const char* id) {
    QvLobbyLine l;
    l.textId = id;
    return l;
}

QvLobbyLine number(const char* id, int n) {
    QvLobbyLine l = value(id);
    l.number = n;
    l.hasNumber = true;
    return l;
}

// A table text with its "%d" replaced by the number (the text is never a format string).
std::string resolve(QvUIManager& ui, const QvLobbyLine& line) {
    if (line.textId.empty()) return line.literal;
    engine::Localization* t = ui.findTextTable("FRONTEND");
    const int index = t ? t->indexOf(line.textId.c_str()) : -1;
    if (index < 0) {
        ui.reportMissing("text", line.textId);
        return {};
    }
    const char* shown = t->text(index);
    std::string text = shown ? shown : "";
    if (line.hasNumber)
        if (const std::size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(line.number));
    return text;
}

} // namespace

const char* qvLatencyIcon(float ms) {
    if (!(ms < 450.0f)) return "UI\\Tex\\lobby_ping_r"; // also a latency that is not a number
    return ms < 200.0f ? "UI\\Tex\\lobby_ping_g" : "UI\\Tex\\lobby_ping_y";
}

const char* qvStatusIcon(int status) {
    switch (status) {
    case 0:
        return "UI\\Tex\\online_ready_icon";
    case 1:
        return "UI\\Tex\\online_connect_icon";
    case 2:
        return "UI\\Tex\\online_options_icon";
    case 3:
        return "UI\\Tex\\online_chat_icon";
    case 4:
        return "UI\\Tex\\online_helmet_icon";
    default:
        return "";
    }
}

const char* qvRiderVehicleId(int type, int bikeClass) {
    static const char* const Classes[4] = {"STR_LOBBY_RIDER_50CC", "STR_LOBBY_RIDER_125CC",
                                           "STR_LOBBY_RIDER_250CC", "STR_LOBBY_RIDER_500CC"};
    static const char* const Types[9] = {nullptr,
                                         "STR_LOBBY_RIDER_ATV",
                                         "STR_LOBBY_RIDER_PLANE",
                                         "STR_LOBBY_RIDER_HELICOPTER",
                                         "STR_LOBBY_RIDER_BUGGY",
                                         "STR_LOBBY_RIDER_MONSTER_TRUCK",
                                         "STR_LOBBY_RIDER_BAJA_TRUCK",
                                         "STR_LOBBY_RIDER_GOLF_CART",
                                         "STR_LOBBY_RIDER_SAND_RAIL"};
    if (type == 0) return bikeClass >= 0 && bikeClass < 4 ? Classes[bikeClass] : "";
    return type > 0 && type < 9 ? Types[type] : "";
}

std::vector<int> qvAllowedVehicleBits(std::int32_t mask) {
    std::vector<int> bits;
    if (mask & (1 << QvBitMotocross))
        for (int bit = QvBitClass50; bit <= QvBitClass500; ++bit)
            if (mask & (1 << bit)) bits.push_back(bit);
    for (int bit = QvBitAtv; bit <= QvBitSandRail; ++bit)
        if (mask & (1 << bit)) bits.push_back(bit);
    return bits;
}

std::vector<const char*> qvVehicleNameIds(std::int32_t mask) {
    std::vector<const char*> ids;
    for (const int bit : qvAllowedVehicleBits(mask))
        ids.push_back(qvVehicleBitName(bit));
    return ids;
}

std::vector<const char*> qvVehicleShortIds(std::int32_t mask) {
    std::vector<const char*> ids;
    for (const int bit : qvAllowedVehicleBits(mask))
        ids.push_back(bit >= QvBitClass50 ? qvRiderVehicleId(0, bit - QvBitClass50)
                                          : qvRiderVehicleId(bit, 0));
    return ids;
}

std::vector<std::string> qvPackNames(const std::vector<std::string>& names, std::size_t room) {
    std::vector<std::string> lines;
    if (room == 0) return lines;
    std::string line;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        const std::string cut = name.substr(0, room);
        if (!line.empty() && line.size() + 2 + cut.size() <= room) {
            line += ", " + cut;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line = cut;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool qvVehicleAllowed(std::int32_t mask, int type, int bikeClass) {
    if (type < 0 || type > 8) return false;
    if (!(mask & (1 << type))) return false;
    return type != 0 || (bikeClass >= 0 && bikeClass < 4 && (mask & (1 << (9 + bikeClass))));
}

std::vector<std::string> qvChatLines(const std::string& text, std::size_t width, std::size_t lines) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < lines && width > 0) {
        std::size_t end = std::min(text.size(), at + width);
        if (end < text.size()) {
            const std::size_t space = text.rfind(' ', end);
            if (space != std::string::npos && space > at) end = space;
        }
        out.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && text[at] == ' ')
            ++at;
    }
    return out;
}

std::vector<QvLobbyLine> qvLobbyLines(const QvLobbyGame& game, const TextLookup& lookup, std::size_t room,
                                      std::size_t rows) {
    std::vector<QvLobbyLine> lines;
    lines.push_back(label("STR_EVENT_LABEL"));
    const int type = game.eventType;
    if (type >= 0 && type <= 10) lines.push_back(value(EventNames[type]));
    lines.push_back(label("STR_EVENT_OPTIONS_LABEL"));
    // A duration that is not a number or out of range shows as none.
    const float seconds =
        std::isfinite(game.durationSeconds) && game.durationSeconds > 0.0f && game.durationSeconds < 1.0e6f
            ? game.durationSeconds
            : 0.0f;
    const int minutes = int(seconds * 0.016666668f);
    if (type >= 0 && type <= 6)
        lines.push_back(number("STR_LOBBY_LAPS", game.laps));
    else if (type == 7 || type == 8 || type == 10)
        lines.push_back(number("STR_LOBBY_DURATION", minutes));
    else if (type == 9) {
        lines.push_back(number("STR_LOBBY_DURATION", minutes));
        lines.push_back(number("STR_LOBBY_DIFFICULTY", game.difficulty));
    }
    lines.push_back(label("STR_VEHICLE_LABEL"));
    // By name: the layer's font has no icon glyphs, where a vehicle's code would show as a digit.
    const auto pack = [&](const std::vector<const char*>& ids) {
        std::vector<std::string> names;
        if (lookup)
            for (const char* id : ids)
                names.push_back(lookup(id));
        return qvPackNames(names, room);
    };
    std::vector<std::string> vehicles = pack(qvVehicleNameIds(game.vehicleMask));
    // Vehicles below the rows shown would be missed: their short names take fewer lines.
    if (rows > 0 && lines.size() + vehicles.size() > rows) {
        std::vector<std::string> shorter = pack(qvVehicleShortIds(game.vehicleMask));
        if (shorter.size() < vehicles.size()) vehicles = std::move(shorter);
    }
    for (const std::string& text : vehicles) {
        QvLobbyLine l;
        l.kind = QvLobbyLine::Vehicles;
        l.literal = text;
        lines.push_back(l);
    }
    if (lines.size() > std::size_t(QvPageNetLobby::MaxLines)) lines.resize(QvPageNetLobby::MaxLines);
    return lines;
}

// QvPageNetLobby

void QvPageNetLobby::listen() {
    if (QvNetPagePort* port = qvNetPagePort(); port && !listening_) {
        port->addListener(this);
        listening_ = true;
    }
}

void QvPageNetLobby::stopListening() {
    if (QvNetPagePort* port = qvNetPagePort(); port && listening_) port->removeListener(this);
    listening_ = false;
}

void QvPageNetLobby::beginShow() {
    QvBasicMenuPage::beginShow();
    informationDirty_ = false;
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setFormatter(this);
        list->setInputLocked(1);
    }
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    if (mainLayer_)
        if (engine::UIComponent* logo = mainLayer_->findComponent("Game Spy Logo"))
            logo->setVisible(port->networkMode == QvNetOnline ? 1 : 0);
    if (port->localStatus() != 1) port->sendLocalStatus(0);
    refreshPlayers();
    refreshInformation();
    listen();
    refreshChat();
    if (port->friendsExist()) port->setFriendsStatus(8);
    port->setInLobby(true);
    checkVehicle();
}

void QvPageNetLobby::checkVehicle() {
    mismatchTimer = 0.0f;
    const QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    if (!qvVehicleAllowed(port->lobbyGame().vehicleMask, port->localVehicleType(), port->localBikeClass()))
        mismatchTimer = MismatchDelay;
}

void QvPageNetLobby::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (informationDirty_) {
        informationDirty_ = false;
        refreshInformation();
    }
    if (trackMessagePending_) {
        trackMessagePending_ = false;
        showPopupMessage(ui(), "STR_NO_CUSTOM_TRACK", "STR_NO_CUSTOM_TRACK_NOT_FOUND", this, "STR_OK_BUTTON",
                         "TQ");
        return;
    }
    if (mismatchTimer > 0.0f) {
        mismatchTimer -= dt;
        if (mismatchTimer <= 0.0f) {
            mismatchTimer = 0.0f;
            ask("STR_WARNING", "STR_PREFERRED_VEHICLE_MISMATCH", 1, ResultMismatch, -1, 0);
            ui().pushPage(QvPagePopup::PageName, 0);
        }
    }
}

void QvPageNetLobby::onDeactivated() {
    QvBasicMenuPage::onDeactivated();
    stopListening();
}

void QvPageNetLobby::refreshPlayers() {
    const QvNetPagePort* port = qvNetPagePort();
    for (int i = 0; i < QvNetPagePort::LobbySlots; ++i) {
        Row& r = rows_[i];
        QvLobbyPlayer p;
        if (!port || !port->lobbyPlayer(i, p)) {
            r = Row{};
            continue;
        }
        r.name = p.name.substr(0, QvNetPagePort::NameMax);
        r.latencyIcon = qvLatencyIcon(p.latencyMs);
        r.statusIcon = qvStatusIcon(p.status);
        r.vehicle = p.status == 1 ? std::string() : qvRiderVehicleId(p.vehicleType, p.bikeClass);
    }
    showRows();
}

void QvPageNetLobby::showRows() {
    auto* list = mainLayer_ ? dynamic_cast<engine::UIContainer*>(mainLayer_->findComponent("List")) : nullptr;
    if (!list) return;
    for (int i = 0; i < QvNetPagePort::LobbySlots && i < list->childCount(); ++i) {
        auto* row = dynamic_cast<engine::UIContainer*>(list->getChild(i));
        if (!row) continue;
        const Row& r = rows_[i];
        if (auto* name = dynamic_cast<engine::UITextComponent*>(row->getChild(0)))
            name->setTextRaw(r.name.c_str());
        if (row->childCount() > 1) row->getChild(1)->setVisible(r.latencyIcon.empty() ? 0 : 1);
        if (row->childCount() > 2) row->getChild(2)->setVisible(r.statusIcon.empty() ? 0 : 1);
        if (row->childCount() > 3)
            if (auto* code = dynamic_cast<engine::UITextComponent*>(row->getChild(3))) {
                // By its short name: a code would show as a digit in our font.
                std::string name;
                if (!r.vehicle.empty()) {
                    engine::Localization* t = ui().findTextTable("FRONTEND");
                    const int at = t ? t->indexOf(r.vehicle.c_str()) : -1;
                    if (const char* shown = at >= 0 ? t->text(at) : nullptr)
                        name = shown;
                    else
                        ui().reportMissing("text", r.vehicle);
                }
                code->setTextRaw(name.c_str());
                code->setVisible(name.empty() ? 0 : 1);
            }
    }
}

void QvPageNetLobby::refreshInformation() {
    const QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    const QvLobbyGame game = port->lobbyGame();
    lines_.clear();
    if (game.customTrackCrc != 0 && !game.customTrackPresent) {
        // Told once the lobby stands: a push from inside its showing would land beneath it.
        trackMessagePending_ = true;
        return;
    }
    if (mainLayer_)
        if (auto* name = dynamic_cast<engine::UITextComponent*>(mainLayer_->findComponent("Track Name")))
            name->setTextRaw(game.trackName.c_str());
    const TextLookup names = [this](const char* id) {
        engine::Localization* t = ui().findTextTable("FRONTEND");
        const int at = t ? t->indexOf(id) : -1;
        const char* shown = at >= 0 ? t->text(at) : nullptr;
        if (!shown) ui().reportMissing("text", id);
        return std::string(shown ? shown : "");
    };
    const std::size_t rows = menuList_ ? std::size_t(std::max(0, menuList_->childCount())) : 0;
    lines_ = qvLobbyLines(game, names, QvLobbyVehicleRoom, rows);
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) {
        list->setItemCount(int(lines_.size()));
        list->formatRows();
    }
}

void QvPageNetLobby::refreshChat() {
    chat_.clear();
    const QvNetPagePort* port = qvNetPagePort();
    std::string text;
    int slot = -1;
    if (port && port->lastChatMessage(text, slot)) {
        chat_ = qvChatLines(text, ChatWidth, ChatLineCount);
    } else if (port) {
        const std::vector<QvChatEntry> history = port->chatHistory();
        if (!history.empty()) chat_ = qvChatLines(history.back().text, ChatWidth, ChatLineCount);
    }
    for (int i = 0; i < int(ChatLineCount); ++i) {
        const std::string name = "Log Line " + std::to_string(i + 1);
        if (!mainLayer_) break;
        if (auto* line = dynamic_cast<engine::UITextComponent*>(mainLayer_->findComponent(name.c_str())))
            line->setTextRaw(i < int(chat_.size()) ? chat_[std::size_t(i)].c_str() : "");
    }
}

void QvPageNetLobby::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    if (dataIndex < 0 || dataIndex >= int(lines_.size())) {
        text->setTextRaw("");
        return;
    }
    text->setTextRaw(resolve(ui(), lines_[std::size_t(dataIndex)]).c_str());
}

void QvPageNetLobby::onUpDown(engine::UIInputEvent*, int up) {
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) list->scrollOneStep(up != 0);
}

void QvPageNetLobby::ask(const char* title, const char* message, int buttons, int first, int second,
                         int defaultButton) {
    auto* popup = dynamic_cast<QvPagePopup*>(ui().findPage(QvPagePopup::PageName));
    if (!popup) return;
    popup->setStringTable("NETWORK");
    popup->setTexts("NETWORK", title, message);
    engine::Localization* table = ui().findTextTable("NETWORK");
    QvTextRef refs[2];
    const char* ids[2] = {buttons == 1 ? "STR_OK" : "STR_YES", "STR_NO"};
    for (int i = 0; i < 2; ++i) {
        refs[i].table = table;
        refs[i].index = table ? table->indexOf(ids[i]) : -1;
    }
    popup->setButtons(buttons, refs, defaultButton);
    popup->setButtonResults(buttons, first, second);
    popup->addListener(this);
}

void QvPageNetLobby::onAccept(engine::UIInputEvent*) {
    if (!host_) return;
    // The question stands above the lobby, which keeps listening while it is asked.
    playSound(acceptSound);
    ask("STR_WARNING", "STR_QUESTION_LAUNCH_GAME", 2, ResultLaunch, 0, 1);
    ui().pushPage(QvPagePopup::PageName, 0);
}

void QvPageNetLobby::chooseNextPage() {
    nextPage.clear();
}

void QvPageNetLobby::goBack() {
    QvNetPagePort* port = qvNetPagePort();
    if (port) port->setInLobby(false);
    if (host_) {
        replacePage("Popup Network Host Close Session");
        return;
    }
    stopListening();
    ask("STR_WARNING", "STR_QUESTION_QUIT_SESSION", 2, ResultQuit, 0, 1);
    replacePage(QvPagePopup::PageName);
}

void QvPageNetLobby::onButtonY(engine::UIInputEvent*) {
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    if (host_) {
        port->networkRoute = QvRouteHostLobby;
        nextPage = "Network Host Options";
    } else if (port->localStatus() != 1) {
        port->networkRoute = QvRouteClientLobby;
        nextPage = "Network Client Options";
    } else {
        return; // still connecting
    }
    goToNextPage();
}

void QvPageNetLobby::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    const QvNetPagePort* port = qvNetPagePort();
    if (host_) {
        bar->setButtonCount(3);
        bar->setButton(0, 1, "STR_BACK", QvCodeBack);
        bar->setButton(1, 0, "STR_LAUNCH", QvCodeAccept);
        bar->setButton(2, 3, "STR_OPTIONS", QvCodeButtonY);
        return;
    }
    const bool options = port && port->localStatus() != 1;
    bar->setButtonCount(options ? 2 : 1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    if (options) bar->setButton(1, 3, "STR_OPTIONS", QvCodeButtonY);
}

void QvPageNetLobby::onNetEvent(std::int32_t code, const void*) {
    switch (code) {
    case 0:
        informationDirty_ = true;
        break;
    case 1:
    case 4:
    case 5:
    case 8:
    case 11:
    case 27:
    case 28:
        refreshPlayers();
        break;
    case 2:
        stopListening();
        break;
    case 26:
        refreshChat();
        break;
    case 10:
        if (host_) break;
        stopListening();
        ask(nullptr, "STR_CLIENT_FAILED_CONNECT", 1, ResultConnectFailed, -1, 0);
        replacePage(QvPagePopup::PageName);
        break;
    case 17:
        if (!host_) updateNavigationBar();
        break;
    default:
        break;
    }
}

void QvPageNetLobby::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    QvNetPagePort* port = qvNetPagePort();
    switch (result) {
    case ResultTrackMissing:
        ui().popPage(0, 0, nullptr);
        ui().popPage(0, 0, nullptr);
        if (port) {
            port->destroyClient();
            ui().pushPage(qvNetworkMainPage(*port), 0);
        }
        break;
    case ResultMismatch:
        ui().popPage(0, 0, nullptr);
        break;
    case 0:
        // The question on top goes; a lobby that left for it comes back.
        ui().popPage(0, 0, nullptr);
        if (!ui().isPageOnStack(this, 0)) ui().pushPage(std::string(name()), 0);
        break;
    case ResultLaunch:
        ui().popPage(0, 0, nullptr);
        if (port) port->launchRace();
        break;
    case ResultQuit:
    case ResultConnectFailed:
        if (port) {
            port->destroyClient();
            replacePage(qvNetworkMainPage(*port));
        }
        break;
    default:
        break;
    }
}

// QvPageNetLobbyOptions

void QvPageNetLobbyOptions::beginShow() {
    QvBasicMenuPage::beginShow();
    QvNetPagePort* port = qvNetPagePort();
    if (!port) return;
    port->sendLocalStatus(2);
    if (!menuList_) return;
    const int selectable = port->networkMode == QvNetLan ? 0 : 1;
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (engine::UIComponent* line = menuList_->getChild(i))
            if (engine::sameUIName(line->name().c_str(), "Get Friend List") ||
                engine::sameUIName(line->name().c_str(), "Get Player List"))
                line->setSelectable(selectable);
}

bool QvPageNetLobbyOptions::chooseFor(const std::string& item) {
    QvNetPagePort* port = qvNetPagePort();
    const bool friends = engine::sameUIName(item, "Get Friend List");
    if (!port || (!friends && !engine::sameUIName(item, "Get Player List"))) return false;
    port->friendListKind = friends ? 1 : 0;
    if (auto* list = dynamic_cast<QvPage*>(ui().findPage("Popup Network Get Friend List")))
        if (engine::UIPage* top = ui().getTopPage(0)) list->previousPage = std::string(top->name());
    nextPage = "Popup Network Get Friend List";
    return true;
}

void QvPageNetLobbyOptions::chooseNextPage() {
    if (!chooseFor(getSelectedItemName())) QvBasicMenuPage::chooseNextPage();
}

} // namespace game
