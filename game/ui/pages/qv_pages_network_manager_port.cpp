#include "game/ui/pages/qv_pages_network_manager_port.h"

#include "engine/ui/ui_names.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/network/qv_network_record.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "platform/net/udp_socket.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace game {

QvNetManagerPagePort::QvNetManagerPagePort(net::NetManager& manager)
    : discoveryPort(manager.lan.discoveryPort), manager_(manager) {
    manager_.addListener(this);
}

QvNetManagerPagePort::~QvNetManagerPagePort() {
    // The pages reach the port through the process's pointer: a port gone is none.
    if (qvNetPagePort() == this) setQvNetPagePort(nullptr);
    manager_.removeListener(this);
}

std::string QvNetManagerPagePort::filterWords(const std::string& text) const {
    char buffer[engine::WordFilter::MaxText] = {};
    text.copy(buffer, sizeof buffer - 1);
    manager_.dirtyWords().filter(buffer);
    return buffer;
}

void QvNetManagerPagePort::addListener(net::NetManagerListener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void QvNetManagerPagePort::removeListener(net::NetManagerListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

void QvNetManagerPagePort::onNetEvent(std::int32_t code, const void* data) {
    if (code == net::EventGameFound) {
        std::int32_t index = -1;
        if (data) std::memcpy(&index, data, sizeof index);
        const net::NetworkGameAttributeList* list = serverAttributes(index);
        if (!list || !meetsCriteria(*list)) return;
    }
    // A page may leave (or another) during its call.
    const std::vector<net::NetManagerListener*> copy = listeners_;
    for (net::NetManagerListener* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->onNetEvent(code, data);
}

bool QvNetManagerPagePort::meetsCriteria(const net::NetworkGameAttributeList& list) const {
    for (const auto& [name, value] : criteria) {
        // The password is published as a flag: "-1" asks for a game without one.
        if (engine::sameUIName(name, "password")) {
            if ((value == "-1") == qvHasPassword(list)) return false;
            continue;
        }
        if (qvAttributeText(list, name.c_str()) != value) return false;
    }
    return true;
}

namespace {

// The game's event is its activity's: the game list's search and every lobby read it.
std::int32_t eventTypeOf(int activityType) {
    return activityType >= 0 ? getEventTypeOfActivity(activityType) : 0;
}

} // namespace

void QvNetManagerPagePort::createServer(int mode) {
    manager_.networkMode = mode == QvNetLan ? net::NetworkSession::ModeLan : net::NetworkSession::ModeOnline;
    manager_.createServer(0);
}

bool QvNetManagerPagePort::startHosting() {
    manager_.localName = localPlayerName.empty() ? std::string(DefaultName) : localPlayerName;
    manager_.hostName = sessionName.empty() ? manager_.localName : sessionName;
    manager_.password = sessionPassword == -1 ? std::string() : std::to_string(sessionPassword);
    manager_.sessionType = sessionType;
    manager_.allVehicles = allVehicles;
    manager_.maxPlayers = std::clamp(maxPlayers, 1, int(net::NetManager::MaxPlayers));
    manager_.vehicleMask = qvRaceableMask(vehicleMask, offeredVehicles);
    manager_.friendGame = gameSearchId;
    manager_.setup.laps = laps;
    manager_.setup.duration = durationSeconds;
    manager_.setup.difficulty = difficulty;
    manager_.activityType = activityType;
    manager_.eventType = eventTypeOf(activityType);
    return manager_.startHosting();
}

void QvNetManagerPagePort::publishGameAttributes() {
    manager_.vehicleMask = qvRaceableMask(vehicleMask, offeredVehicles);
    manager_.setup.laps = laps;
    manager_.setup.duration = durationSeconds;
    manager_.setup.difficulty = difficulty;
    manager_.activityType = activityType;
    manager_.eventType = eventTypeOf(activityType);
    manager_.publishGameAttributes();
}

void QvNetManagerPagePort::destroyClient() {
    manager_.destroyClient();
    found_.clear();
}

bool QvNetManagerPagePort::joinSelectedServer() {
    manager_.localName = localPlayerName.empty() ? std::string(DefaultName) : localPlayerName;
    manager_.password = sessionPassword == -1 ? std::string() : std::to_string(sessionPassword);
    return manager_.joinServerByIndex(selectedServer);
}

bool QvNetManagerPagePort::searchServers(bool, std::uint32_t address) {
    found_.clear();
    // Address 0: the search is broadcast to the stack's interface; a typed port is asked
    // only at the typed address.
    const std::uint16_t target = address != 0 && directPort != 0 ? directPort : discoveryPort;
    const bool sent = manager_.joinServer({address, target});
    platform::trace(platform::TraceLevel::Info, "UI", "the search for games goes to %s:%u%s",
                    address ? platform::formatIPv4(address).c_str() : "every machine", unsigned(target),
                    sent ? "" : ", and cannot be sent");
    return sent;
}

const net::NetworkGameAttributeList* QvNetManagerPagePort::serverAttributes(int index) const {
    // The LAN's discovery or the online service's list, whichever the manager searched.
    if (index < 0 || index >= manager_.foundCount()) return nullptr;
    auto& kept = found_[index];
    if (!kept) kept = std::make_unique<net::NetworkGameAttributeList>();
    kept->clear();
    manager_.foundAttributes(index, *kept);
    return kept->count() ? kept.get() : nullptr;
}

bool QvNetManagerPagePort::lobbyPlayer(int slot, QvLobbyPlayer& out) const {
    const net::LobbySlot* s = manager_.getSlot(slot);
    if (!s || s->kind == net::LobbySlot::Empty) return false;
    out.name.assign(s->name, strnlen(s->name, sizeof s->name));
    out.latencyMs = s->latency;
    out.status = s->status;
    // The rider's vehicle as its record tells it; a record without one shows none.
    std::int32_t type = -1, bikeClass = 0;
    const std::size_t size = s->kind == net::LobbySlot::Full    ? NetworkRecordSize
                             : s->kind == net::LobbySlot::Short ? ShortRecordSize
                                                                : 0;
    if (!readRecordVehicle(s->record.data(), size, type, bikeClass)) type = -1, bikeClass = 0;
    out.vehicleType = type;
    out.bikeClass = bikeClass;
    return true;
}

namespace {

// The vehicle type and class of the record the manager builds for this machine; false without.
bool ownVehicle(const net::NetManager& manager, std::int32_t& type, std::int32_t& bikeClass) {
    if (!manager.buildLocalRecord) return false;
    std::uint8_t record[NetworkRecordSize] = {};
    manager.buildLocalRecord(record);
    if (readRecordVehicle(record, sizeof record, type, bikeClass)) return true;
    type = -1;
    bikeClass = 0;
    return true;
}

} // namespace

int QvNetManagerPagePort::localVehicleType() const {
    std::int32_t type = 0, bikeClass = 0;
    return ownVehicle(manager_, type, bikeClass) ? type : QvNetPagePort::localVehicleType();
}

int QvNetManagerPagePort::localBikeClass() const {
    std::int32_t type = 0, bikeClass = 0;
    return ownVehicle(manager_, type, bikeClass) ? bikeClass : QvNetPagePort::localBikeClass();
}

std::vector<QvSessionPlayer> QvNetManagerPagePort::sessionPlayers() const {
    const net::NetworkGame* game = manager_.gameModule();
    if (!game) return QvNetPagePort::sessionPlayers();
    std::vector<QvSessionPlayer> players;
    const int own = manager_.localSlot();
    for (const net::ResultRow& row : game->resultRows()) {
        const std::string name(row.name, strnlen(row.name, sizeof row.name));
        if (name.empty() || (row.slot >= 0 && row.slot == own)) continue;
        players.push_back({name, row.slot < 0});
    }
    return players;
}

void QvNetManagerPagePort::sendLocalStatus(int status) {
    manager_.setLocalPlayerValue(status);
    manager_.sendLocalPlayerInfo();
}

namespace {

// Collects one replay of the chat's history.
struct HistoryCollector : net::ChatCallbackListener {
    std::vector<QvChatEntry> entries;
    void onChatLine(const net::ChatMessage&) override {}
    void onHistoryLine(const net::ChatMessage* m) override {
        if (m) entries.push_back({m->sender, m->text});
    }
};

} // namespace

std::vector<QvChatEntry> QvNetManagerPagePort::chatHistory() const {
    net::Chat* chat = manager_.chat();
    if (!chat || !chat->hasHistory()) return {};
    HistoryCollector collector;
    chat->addListener(&collector);
    chat->replayHistory(0);
    chat->removeListener(&collector);
    return collector.entries;
}

QvLobbyGame QvNetManagerPagePort::lobbyGame() const {
    QvLobbyGame g;
    g.eventType = manager_.eventType;
    g.laps = manager_.setup.laps;
    g.durationSeconds = manager_.setup.duration;
    g.difficulty = manager_.setup.difficulty;
    g.vehicleMask = manager_.setup.vehicleMask;
    g.customTrackCrc = std::uint32_t(manager_.setup.customTrackCrc);
    g.customTrackPresent = g.customTrackCrc == 0 || (manager_.hasCustomTrack &&
                                                     manager_.hasCustomTrack(manager_.setup.customTrackCrc));
    if (trackName) g.trackName = trackName(manager_.setup.trackId);
    return g;
}

} // namespace game
