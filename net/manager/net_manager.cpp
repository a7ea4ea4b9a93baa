#include "net/manager/net_manager.h"

#include "game/shell/network/qv_network_record.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

namespace net {

namespace {

// The keys of the game list, in the order they are declared.
const char* const Keys[] = {"hostport",        "hostname",   "sessionid",  "gamename",    "password",
                            "maxplayers",      "numplayers", "friendgame", "trackID",     "customTrackCRC",
                            "customTrackName", "activityID", "eventtype",  "sessiontype", "allvehicles",
                            "vehiclemask",     "numlaps",    "duration",   "difficulty"};

std::string stuntKey(int i) {
    return "stuntset" + std::to_string(i + 1);
}

std::int32_t get32(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

void copyName(char (&out)[RecordNameSize], const char* text) {
    std::uint8_t raw[RecordNameSize] = {};
    std::strncpy(reinterpret_cast<char*>(raw), text ? text : "", RecordNameSize - 1);
    recordName(raw, out);
}

bool typeKeepsLaps(std::int32_t t) {
    return (t >= 0 && t <= 4) || (t >= 6 && t <= 8) || t == 10 || t == 11;
}

} // namespace

NetManager::NetManager(NetworkSession& session, NetworkGlobalTime& clock,
                       std::unique_ptr<OnlineServices> online)
    : session_(session), clock_(clock),
      online_(online ? std::move(online) : std::make_unique<OnlineServices>()) {
    slotConnections_.fill(-1);
}

NetManager::~NetManager() {
    destroyHost();
    destroyClient();
    if (chat_) chat_->removeListener(this);
    if (registered_) session_.removeCallbacks(this);
}

void NetManager::init() {
    if (registered_) return;
    session_.addCallbacks(this);
    registered_ = true;
}

// The services.

NetworkServer* NetManager::createServer(std::int32_t value) {
    if (server_) return server_.get();
    if (networkMode == NetworkSession::ModeLan)
        server_ = std::make_unique<LanNetworkServer>();
    else
        server_ = online_->createServer();
    if (!server_) return nullptr;
    server_->init(value);
    server_->addListener(this);
    for (const char* key : Keys)
        server_->declareAttribute(key);
    for (int i = 0; i < StuntAttributePieces; ++i)
        server_->declareAttribute(stuntKey(i).c_str());
    server_->setIntAttribute("hostport", session_.localPort() ? session_.localPort() : HostPort);
    server_->setStringAttribute("gamename", GameName);
    return server_.get();
}

void NetManager::destroyServer() {
    if (!server_) return;
    server_->removeListener(this);
    server_.reset();
}

bool NetManager::createHost() {
    if (game_) return false;
    if (chat_) {
        chat_->clearHistory();
        chat_->createHistory(32);
    }
    hosting = true;
    localSlot_ = -1;
    if (!createServer(0)) return false;
    if (networkMode == NetworkSession::ModeLan) {
        lanHost_ = std::make_unique<LanNetworkHost>();
        if (!lanHost_->attachWithDiscovery(&session_, server_.get(), lan, broadcastIp)) {
            lanHost_.reset();
            return false;
        }
        lanHost_->addListener(static_cast<NetworkHostListener*>(this));
        game_ = lanHost_.get();
        game_->addListener(static_cast<NetworkGameListener*>(this));
        return true;
    }
    onlineHost_ = online_->createHost();
    if (!onlineHost_) return false;
    onlineHost_->attach(&session_);
    onlineHost_->addListener(static_cast<NetworkHostListener*>(this));
    game_ = onlineHost_.get();
    game_->addListener(static_cast<NetworkGameListener*>(this));
    return true;
}

bool NetManager::createClient() {
    if (game_) return false;
    if (chat_) {
        chat_->clearHistory();
        chat_->createHistory(32);
    }
    hosting = false;
    localSlot_ = -1;
    if (!createServer(0)) return false;
    if (networkMode == NetworkSession::ModeLan) {
        lanClient_ = std::make_unique<LanNetworkClient>();
        if (!lanClient_->attach(&session_, server_.get(), lan, broadcastIp)) {
            lanClient_.reset();
            return false;
        }
        lanClient_->addListener(static_cast<NetworkClientListener*>(this));
        lanClient_->addSearchListener(this);
        game_ = lanClient_.get();
        game_->addListener(static_cast<NetworkGameListener*>(this));
        return true;
    }
    onlineClient_ = online_->createClient();
    if (!onlineClient_) return false;
    onlineClient_->attach(&session_);
    onlineClient_->addListener(static_cast<NetworkClientListener*>(this));
    game_ = onlineClient_.get();
    game_->addListener(static_cast<NetworkGameListener*>(this));
    return true;
}

void NetManager::destroyHost() {
    if (!lanHost_ && !onlineHost_) return;
    // The rows this machine's own leaving clears are no news to tell.
    if (game_) game_->removeListener(static_cast<NetworkGameListener*>(this));
    session_.setSessionUID(1);
    hostName.clear();
    game_ = nullptr;
    lanHost_.reset();
    onlineHost_.reset();
    resetSlots();
    localSlot_ = -1;
    localStatus_ = 1;
    inGame = false;
}

void NetManager::destroyClient() {
    if (!lanClient_ && !onlineClient_) return;
    // The rows this machine's own leaving clears are no news to tell.
    if (game_) game_->removeListener(static_cast<NetworkGameListener*>(this));
    session_.setSessionUID(1);
    hostName.clear();
    game_ = nullptr;
    if (lanClient_) lanClient_->leave();
    if (onlineClient_) onlineClient_->leave();
    lanClient_.reset();
    onlineClient_.reset();
    resetSlots();
    localSlot_ = -1;
    localStatus_ = 1;
    inGame = false;
}

void NetManager::shutDownOnline(bool deferred) {
    shutdownDeferred_ = deferred;
    if (deferred) return;
    if (hosting) {
        stopHosting();
        destroyHost();
    } else {
        destroyClient();
    }
    if (networkMode == NetworkSession::ModeOnline) online_->statsLogout();
    if (networkMode == NetworkSession::ModeOnline) destroyServer();
}

bool NetManager::loadDirtyWords(const char* fileName) {
    std::string why;
    if (dirtyWords_.load(fileName, &why)) return true;
    platform::trace(platform::TraceLevel::Warning, "Net", "%s refused, nothing is masked: %s",
                    fileName ? fileName : "", why.c_str());
    return false;
}

void NetManager::createChat(const engine::WordFilter* filter) {
    if (chat_) return;
    chat_ = std::make_unique<Chat>();
    chat_->init(64);
    chat_->setFilter(filter ? filter : &dirtyWords_);
    chat_->createHistory(32);
    chat_->addListener(this);
    chatConnection_ = std::make_unique<SorvaneChatConnection>();
    chatConnection_->init(&session_);
    chatConnection_->setChat(chat_.get());
    chat_->setConnection(chatConnection_.get());
}

bool NetManager::sendChatLine(const std::string& text) {
    if (!chat_) return false;
    const std::string line = localName + ": " + text.substr(0, 127);
    return chat_->sayToAll(localSlot_, line.c_str());
}

void NetManager::onChatLine(const ChatMessage& message) {
    notify(EventChatLine, &message.text);
}

// The game list.

namespace {

OnlineGameBrowser* browserOf(NetworkClient* client) {
    return dynamic_cast<OnlineGameBrowser*>(client);
}

} // namespace

bool NetManager::joinServer(const platform::SocketAddress& target) {
    if (lanClient_) return lanClient_->search(target);
    return searchOnline({});
}

bool NetManager::searchOnline(const std::vector<std::pair<std::string, std::string>>& keys) {
    OnlineGameBrowser* browser = browserOf(onlineClient_.get());
    if (!browser) return false;
    // The service lists every game of its own: this game's are asked for by its name.
    std::vector<std::pair<std::string, std::string>> all{{"gamename", GameName}};
    all.insert(all.end(), keys.begin(), keys.end());
    return browser->searchGames(
        all, [this](int index) { onGameFound(index); }, [this] { onSearchComplete(); });
}

bool NetManager::searching() const {
    if (lanClient_) return lanClient_->searching();
    const OnlineGameBrowser* browser = browserOf(onlineClient_.get());
    return browser && browser->isSearching();
}

void NetManager::stopServerSearch() {
    if (lanClient_) lanClient_->stopSearch();
    if (OnlineGameBrowser* browser = browserOf(onlineClient_.get())) browser->stopSearching();
}

int NetManager::foundCount() const {
    if (lanClient_) return int(lanClient_->found().size());
    const OnlineGameBrowser* browser = browserOf(onlineClient_.get());
    return browser ? browser->gameCount() : 0;
}

void NetManager::foundAttributes(int index, NetworkGameAttributeList& out) const {
    if (index < 0 || index >= foundCount()) return;
    if (lanClient_) return lanClient_->fillGameAttributes(index, out);
    if (const OnlineGameBrowser* browser = browserOf(onlineClient_.get()))
        browser->gameAttributes(index, out);
}

void NetManager::readServerAttributes(int index) {
    NetworkGameAttributeList a;
    foundAttributes(index, a);
    if (!a.count()) return;
    auto number = [&a](const char* key, std::int32_t fallback) {
        const NetworkGameAttribute* v = a.find(key);
        return v ? std::int32_t(std::strtol(v->value, nullptr, 10)) : fallback;
    };
    session_.setSessionUID(number("sessionid", 1));
    hostName = a.find("hostname") ? a.find("hostname")->value : "";
    setup.trackId = std::max(number("trackID", 0), 0);
    setup.customTrackCrc = number("customTrackCRC", 0);
    customTrackCrcFlag = setup.customTrackCrc != 0;
    setup.activityId = std::max(number("activityID", 0), 0);
    eventType = number("eventtype", 0);
    sessionType = number("sessiontype", 0);
    allVehicles = number("allvehicles", 1);
    vehicleMask = setup.vehicleMask = number("vehiclemask", -1);
    setup.laps = std::clamp(number("numlaps", 5), 0, 99);
    setup.duration = float(std::max(number("duration", 0), 0));
    setup.difficulty = std::clamp(number("difficulty", 0), 0, 100);
    std::string hex;
    for (int i = 0; i < StuntAttributePieces; ++i)
        if (const NetworkGameAttribute* v = a.find(stuntKey(i).c_str())) hex += v->value;
    stuntKeysFromHex(hex, stuntKeys); // unchanged when the host's are damaged
}

void NetManager::publishGameAttributes() {
    if (!server_) return;
    NetworkServer& s = *server_;
    s.setStringAttribute("hostname", hostName.c_str());
    s.setIntAttribute("sessionid", session_.sessionUID());
    s.setIntAttribute("maxplayers", maxPlayers);
    s.setIntAttribute("numplayers", playerCount);
    s.setIntAttribute("friendgame", friendGame);
    // Only whether there is one: the password itself stays on the host.
    s.setIntAttribute("password", password.empty() ? 0 : 1);
    s.setIntAttribute("trackID", setup.trackId);
    s.setIntAttribute("customTrackCRC", setup.customTrackCrc);
    s.setStringAttribute("customTrackName", customTrackName.c_str());
    s.setIntAttribute("activityID", setup.activityId);
    s.setIntAttribute("eventtype", eventType);
    s.setIntAttribute("sessiontype", sessionType);
    s.setIntAttribute("allvehicles", allVehicles);
    s.setIntAttribute("vehiclemask", vehicleMask);
    s.setIntAttribute("numlaps", setup.laps);
    s.setIntAttribute("duration", std::int32_t(setup.duration));
    s.setIntAttribute("difficulty", setup.difficulty);
    const std::string hex = stuntKeysToHex(stuntKeys);
    for (int i = 0; i < StuntAttributePieces; ++i)
        s.setStringAttribute(stuntKey(i).c_str(),
                             hex.substr(std::size_t(i) * StuntPieceChars, StuntPieceChars).c_str());
    setup.vehicleMask = vehicleMask;
    if (game_ && hosting) game_->attributes().copyFrom(s.attributes());
    if (lanHost_) lanHost_->updateAttributes();
    if (auto* listed = dynamic_cast<OnlineGameHost*>(onlineHost_.get()); listed && onlineHost_->hosting())
        listed->gameChanged();
}

void NetManager::setLocalAddress(std::uint32_t hostIp) {
    // With the session's port: the other players of a game connect to it there.
    session_.localAddress.ip = session_.publicAddress.ip = toNetworkOrder(hostIp);
    session_.localAddress.port = session_.publicAddress.port = session_.localPort();
}

// The lobby.

void NetManager::resetSlots() {
    slots_ = {};
    slotConnections_.fill(-1);
    race_ = {};
}

void NetManager::fillLocalRecord(std::uint8_t* record) const {
    std::memset(record, 0, FullRecordSize);
    if (buildLocalRecord) buildLocalRecord(record);
    game::writeRecordHead(record, FullRecordSize, localName.c_str(), localSlot_, localStatus_);
}

void NetManager::fillLocalShortRecord(std::uint8_t* record) const {
    fillLocalRecord(record);
    if (!buildLocalShortRecord) return;
    std::memset(record + RecordStatusOffset + 4, 0, FullRecordSize - RecordStatusOffset - 4);
    buildLocalShortRecord(record);
}

void NetManager::storeRecord(int slot, const std::uint8_t* record, std::size_t length, std::int32_t kind,
                             int connection) {
    LobbySlot& s = slots_[std::size_t(slot)];
    const float latency = s.kind != LobbySlot::Empty ? s.latency : 1000.0f;
    s.record.fill(0);
    std::memcpy(s.record.data(), record, std::min(length, FullRecordSize));
    recordName(record, s.name);
    s.slotIndex = slot;
    s.status = get32(record + RecordStatusOffset);
    s.kind = kind;
    s.latency = latency;
    if (connection != -2) slotConnections_[std::size_t(slot)] = connection;
    recountPlayers();
}

int NetManager::connectionOfSlot(int slot) const {
    return slot >= 0 && slot < LobbySlots ? slotConnections_[std::size_t(slot)] : -1;
}

int NetManager::hostConnection() const {
    if (lanClient_) return lanClient_->hostConnection();
    if (onlineClient_) return onlineClient_->hostConnection();
    return -1;
}

void NetManager::recountPlayers() {
    playerCount = countPlayers();
}

bool NetManager::startHosting() {
    if (!createHost()) return false;
    localSlot_ = -1;
    static std::mt19937 random{std::random_device{}()};
    session_.setSessionUID(std::uniform_int_distribution<std::int32_t>(MinSessionId, MaxSessionId)(random));
    playerCount = 1;
    if (hostName.empty()) hostName = localName;
    publishGameAttributes();
    if (lanHost_) return lanHost_->startHosting(localName.c_str(), password);
    // An online host that lists its game does it at its start: the base's start alone hosts
    // a game nobody finds.
    if (auto* listed = dynamic_cast<OnlineGameHost*>(onlineHost_.get()))
        return listed->startListedHosting(localName.c_str(), password);
    return onlineHost_ && onlineHost_->startHosting(localName.c_str());
}

void NetManager::stopHosting() {
    if (lanHost_) lanHost_->stopHosting();
    if (auto* listed = dynamic_cast<OnlineGameHost*>(onlineHost_.get()))
        listed->stopListedHosting();
    else if (onlineHost_)
        onlineHost_->stopHosting();
}

bool NetManager::joinServerByIndex(int index) {
    OnlineGameBrowser* browser = browserOf(onlineClient_.get());
    if (!lanClient_ && !browser) return false;
    resetSlots();
    localSlot_ = -1;
    if (lanClient_) return lanClient_->join(index, localName.c_str(), password);
    return browser->joinGame(index, localName.c_str(), password);
}

void NetManager::broadcastGameSetup() {
    publishGameAttributes();
    std::uint8_t bytes[GameSetupSize];
    writeGameSetup(bytes, setup);
    session_.queueMessage(MsgGameSetup, bytes, sizeof bytes, 0);
}

void NetManager::sendGameSetup(int connection) {
    std::uint8_t bytes[GameSetupSize];
    writeGameSetup(bytes, setup);
    session_.flushToConnection(connection, MsgGameSetup, bytes, sizeof bytes, NetworkSession::Reliable);
}

void NetManager::sendFullPlayerRecord() {
    std::uint8_t record[FullRecordSize];
    fillLocalRecord(record);
    session_.flushToConnection(hostConnection(), MsgFullRecord, record, sizeof record,
                               NetworkSession::Reliable);
}

void NetManager::sendShortPlayerRecord(int connection) {
    if (localStatus_ == 1) return;
    std::uint8_t record[FullRecordSize];
    fillLocalShortRecord(record);
    session_.flushToConnection(connection, MsgShortRecordTo, record, ShortRecordSize,
                               NetworkSession::Reliable);
}

void NetManager::sendLocalPlayerInfo() {
    if (localSlot_ < 0 || localStatus_ == 1) return;
    std::uint8_t record[FullRecordSize];
    fillLocalRecord(record);
    std::uint8_t shortRecord[FullRecordSize];
    fillLocalShortRecord(shortRecord);
    if (hosting) {
        storeRecord(0, record, FullRecordSize, LobbySlot::Full, -1);
    } else {
        storeRecord(localSlot_, shortRecord, ShortRecordSize, LobbySlot::Short, -1);
        sendFullPlayerRecord();
    }
    slots_[std::size_t(localSlot_)].latency = 0.0f;
    session_.queueMessage(MsgShortRecord, shortRecord, ShortRecordSize, NetworkSession::Reliable);
}

void NetManager::sendContinue(std::int32_t activityId) {
    std::uint8_t bytes[ContinueSize];
    writeContinue(bytes, activityId);
    session_.queueMessage(MsgContinue, bytes, sizeof bytes, NetworkSession::Reliable);
}

void NetManager::startGame() {
    if (!hosting || localSlot_ != 0) return;
    inGame = true;
    publishGameAttributes();
    StartRecord r;
    r.setup = setup;
    for (int i = 0; i < LobbySlots; ++i) {
        const LobbySlot& s = slots_[std::size_t(i)];
        if (s.kind != LobbySlot::Full) continue;
        r.included[std::size_t(i)] = 1;
        r.records[std::size_t(i)] = s.record;
        // The record sits in the slot it names, whatever the sender wrote there.
        std::uint8_t* p = r.records[std::size_t(i)].data() + RecordSlotOffset;
        for (int b = 0; b < 4; ++b)
            p[b] = std::uint8_t(std::uint32_t(i) >> (8 * b));
    }
    enterParticipants(r);
    std::uint8_t bytes[StartRecordSize];
    writeStartRecord(bytes, r);
    session_.sendRawBroadcast(bytes, sizeof bytes, NetworkSession::Raw | NetworkSession::Reliable);
    prepareNetworkRace();
}

void NetManager::enterParticipants(const StartRecord& r) {
    race_ = {};
    race_.setup = r.setup;
    for (int i = 0; i < LobbySlots; ++i) {
        if (!r.included[std::size_t(i)]) continue;
        const std::uint8_t* record = r.records[std::size_t(i)].data();
        RaceParticipant p;
        p.slot = i;
        p.kind = i == localSlot_ ? RaceParticipant::Local : RaceParticipant::Remote;
        recordName(record, p.name);
        p.connection = i == localSlot_ ? -1 : connectionOfSlot(i);
        p.record = r.records[std::size_t(i)];
        // The materials are the game's own names; only the record's small numbers choose.
        auto variant = [record](int word, const char* base) {
            const std::int32_t v = get32(record + 4 * word);
            return std::string(base) + (v == 1 ? "_2" : v != 0 ? "_3" : "");
        };
        const bool atv = get32(record + 4 * 30) == 1;
        const bool black = get32(record + 4 * 31) == 1;
        p.nameMaterial = variant(18, "name");
        p.numberMaterial = variant(19, "number");
        p.plateMaterial = variant(20, atv ? "atvplate" : black ? "qvplate_black" : "qvplate");
        race_.participants.push_back(p);
    }
}

void NetManager::applyStartRecord(const StartRecord& r) {
    setup = r.setup;
    inGame = r.included[std::size_t(localSlot_)] != 0;
    for (int i = 0; i < LobbySlots; ++i) {
        if (r.included[std::size_t(i)])
            storeRecord(i, r.records[std::size_t(i)].data(), FullRecordSize, LobbySlot::Full, -2);
        else {
            slots_[std::size_t(i)] = {};
            slotConnections_[std::size_t(i)] = -1;
        }
    }
    recountPlayers();
    enterParticipants(r);
    prepareNetworkRace();
    notify(EventStarted, nullptr);
}

bool NetManager::prepareNetworkRace() {
    if (!inGame) return false;
    if (setup.customTrackCrc && hasCustomTrack && !hasCustomTrack(setup.customTrackCrc)) {
        customTrackMissingFlag = true;
        if (!hosting && lanClient_) lanClient_->leave();
        if (customTrackMissing) customTrackMissing();
        return false;
    }
    launchPending_ = true;
    return true;
}

void NetManager::changeActivity(std::int32_t activityId, std::int32_t type) {
    if (!hosting || type < 0 || type > 17 || activityId < 0) return;
    // Remembered by kind of activity: the lapped ones, the timed ones, and type 16.
    if (typeKeepsLaps(activityType))
        rememberedLaps_ = setup.laps;
    else if (activityType >= 13 && activityType <= 15)
        rememberedTimed_ = std::trunc(setup.duration);
    else if (activityType == 16)
        rememberedDuration16_ = setup.duration, rememberedDifficulty16_ = setup.difficulty;
    setup.activityId = activityId;
    if (type == 5 || type == 9) {
        setup.laps = 1, setup.duration = 0.0f, setup.difficulty = 0;
    } else if (type >= 13 && type <= 15) {
        setup.laps = 0, setup.difficulty = 0;
        setup.duration = rememberedTimed_ > 0.0f ? rememberedTimed_ : 180.0f;
    } else if (type == 16) {
        setup.laps = 0;
        setup.duration = rememberedDuration16_ > 0.0f ? rememberedDuration16_ : 180.0f;
        setup.difficulty = rememberedDifficulty16_ ? rememberedDifficulty16_ : 80;
    } else if (typeKeepsLaps(type)) {
        setup.laps = rememberedLaps_ ? rememberedLaps_ : 5;
        setup.duration = 0.0f, setup.difficulty = 0;
    }
    activityType = type;
    publishGameAttributes();
    startGame();
}

void NetManager::setLocalPlayerValue(std::int32_t v) {
    localStatus_ = v;
    if (localSlot_ >= 0) slots_[std::size_t(localSlot_)].status = v;
}

std::int32_t NetManager::getLocalPlayerValue() const {
    return localSlot_ >= 0 ? slots_[std::size_t(localSlot_)].status : localStatus_;
}

const LobbySlot* NetManager::getOccupiedSlot(int n) const {
    for (const LobbySlot& s : slots_)
        if (s.kind != LobbySlot::Empty && n-- == 0) return &s;
    return nullptr;
}

const LobbySlot* NetManager::getSlot(int i) const {
    return i >= 0 && i < LobbySlots ? &slots_[std::size_t(i)] : nullptr;
}

int NetManager::countPlayers() const {
    return int(std::count_if(slots_.begin(), slots_.end(), [](const LobbySlot& s) { return s.kind != 0; }));
}

void NetManager::addListener(NetManagerListener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void NetManager::removeListener(NetManagerListener* l) {
    const auto it = std::find(listeners_.begin(), listeners_.end(), l);
    if (it == listeners_.end()) return;
    *it = listeners_.back();
    listeners_.pop_back();
}

void NetManager::notify(std::int32_t code, const void* data) {
    // A listener may remove itself (or another) during its call: the walk is over a copy and
    // skips only those removed.
    const std::vector<NetManagerListener*> copy = listeners_;
    for (NetManagerListener* l : copy)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) l->onNetEvent(code, data);
}

void NetManager::update(float seconds) {
    if (server_) server_->tick(seconds);
    if (chatConnection_) chatConnection_->tick(seconds);
    if (game_) game_->tick(seconds);
    if (hostDisconnectPending_) {
        hostDisconnectPending_ = false;
        destroyClient();
        if (hostDisconnected) hostDisconnected();
    }
    if (clientBannedPending_) {
        clientBannedPending_ = false;
        destroyClient();
        if (clientBanned) clientBanned();
    }
    if (launchPending_) {
        launchPending_ = false;
        // The launch: no more probes in the race, the status tells the others.
        session_.latencyEnabled = false;
        setLocalPlayerValue(4);
        sendLocalPlayerInfo();
        if (launchRace) launchRace(race_);
    }
}

// Session callbacks.

int NetManager::onMessage(NetworkSession*, const Message& m, int connection) {
    const std::uint8_t type = m.type & 0x7F;
    if (type < MsgGameSetup || type > MsgContinue || type == 22 || type == 23) return 0;
    if (localSlot_ < 0 || !game_) return 1;
    const bool fromHost = !hosting && connection >= 0 && connection == hostConnection();
    const int senderSlot = game_->slotOfConnection(connection);
    switch (type) {
    case MsgGameSetup: {
        GameSetup s;
        if (!fromHost || !readGameSetup(m.payload, m.length, s)) break;
        setup = s;
        notify(EventSetup, nullptr);
        return 1;
    }
    case MsgFullRecord: {
        const int slot = recordSlot(m.payload, m.length);
        if (!hosting || m.length != FullRecordSize || slot < 1 || slot != senderSlot) break;
        sendGameSetup(connection);
        storeRecord(slot, m.payload, m.length, LobbySlot::Full, connection);
        notify(EventRecordStored, nullptr);
        return 1;
    }
    case MsgShortRecord:
    case MsgShortRecordTo: {
        if (hosting) return 1;
        const int slot = recordSlot(m.payload, m.length);
        if (m.length != ShortRecordSize || slot < 0 || slot != senderSlot) break;
        storeRecord(slot, m.payload, m.length, LobbySlot::Short, connection);
        notify(EventRecordStored, nullptr);
        return 1;
    }
    case MsgRequestRecord:
        if (m.length != 1 || senderSlot < 0) break;
        sendShortPlayerRecord(connection);
        return 1;
    case MsgContinue: {
        std::int32_t values[2];
        if (!fromHost || !readContinue(m.payload, m.length, values[0], values[1])) break;
        notify(EventContinue, values);
        return 1;
    }
    default:
        break;
    }
    ++refused;
    return 1;
}

int NetManager::onRawData(NetworkSession*, const std::uint8_t* data, std::size_t length, int connection) {
    if (!data || length < StartRecordSize || get32(data) != StartRecordKind) return 0;
    StartRecord r;
    if (localSlot_ < 0 || hosting || connection != hostConnection() || !readStartRecord(data, length, r)) {
        ++refused;
        return 1;
    }
    applyStartRecord(r);
    return 1;
}

int NetManager::onLatency(NetworkSession*, int connection, float milliseconds) {
    if (!game_) return 0;
    for (int i = 0; i < LobbySlots; ++i)
        if (slotConnections_[std::size_t(i)] == connection &&
            slots_[std::size_t(i)].kind != LobbySlot::Empty) {
            slots_[std::size_t(i)].latency = milliseconds;
            notify(EventLatency, nullptr);
            break;
        }
    return 0;
}

// Host callbacks.

void NetManager::onHostingStarted(int result) {
    if (result) {
        resetSlots();
        inGame = false;
        localSlot_ = 0;
        localStatus_ = 0;
        std::uint8_t record[FullRecordSize];
        fillLocalRecord(record);
        storeRecord(0, record, FullRecordSize, LobbySlot::Full, -1);
        slots_[0].latency = 0.0f;
        recountPlayers();
        clock_.setServerConnection(-1);
        clock_.offsetSeconds = 0.0;
    }
    notify(EventHostingStarted, &result);
}

int NetManager::onJoinRequest(int slot, int connection, const char* name, int, std::int32_t* result) {
    if (slot < 1 || slot >= LobbySlots || playerCount >= maxPlayers) {
        *result = JoinRefused;
        return 0;
    }
    LobbySlot& s = slots_[std::size_t(slot)];
    s = {};
    copyName(s.name, name);
    s.slotIndex = slot;
    s.status = 1;
    s.latency = 1000.0f;
    s.kind = LobbySlot::NameOnly;
    slotConnections_[std::size_t(slot)] = connection;
    recountPlayers();
    publishGameAttributes();
    sendShortPlayerRecord(connection);
    notify(EventPlayerAccepted, nullptr);
    *result = JoinAdmitted;
    return 1;
}

void NetManager::onPlayerLeft(int slot, int) {
    if (slot < 0 || slot >= LobbySlots || slots_[std::size_t(slot)].kind == LobbySlot::Empty) return;
    char name[RecordNameSize];
    std::memcpy(name, slots_[std::size_t(slot)].name, sizeof name);
    slots_[std::size_t(slot)] = {};
    slotConnections_[std::size_t(slot)] = -1;
    recountPlayers();
    if (hosting) {
        publishGameAttributes();
        notify(EventHostPlayerLeft, name);
        return;
    }
    if (slot == 0) {
        hostDisconnectPending_ = true;
        session_.latencyEnabled = false;
        notify(EventHostLeft, name);
        return;
    }
    notify(EventPlayerLeft, name);
}

void NetManager::onHostingStopped(int value) {
    notify(EventHostingStopped, &value);
}

// Game callbacks.

void NetManager::onResultRowChanged(const ResultRow& row) {
    notify(EventRowChanged, nullptr);
    // The invite names a player by address: the row of that address is the invite's now.
    if (pendingInvite_ && row.address.ip == pendingInvite_->address.ip &&
        row.address.port == pendingInvite_->address.port) {
        *pendingInvite_ = row;
        notify(EventInviteRow, nullptr);
    }
}

void NetManager::storePendingInvite(const ResultRow& row) {
    pendingInvite_ = std::make_unique<ResultRow>(row);
}

void NetManager::clearPendingInvite() {
    pendingInvite_.reset();
}

// Client callbacks.

void NetManager::onJoinResult(int slot, int result, const char* name, int) {
    if (result == JoinAdmitted && slot >= 1 && slot < LobbySlots) {
        localSlot_ = slot;
        localStatus_ = 1;
        inGame = false;
        if (slots_[0].kind == LobbySlot::Empty) {
            copyName(slots_[0].name, name);
            slots_[0].slotIndex = 0;
            slots_[0].kind = LobbySlot::NameOnly;
            slots_[0].status = 1;
            slots_[0].latency = 1000.0f;
        }
        slotConnections_[0] = hostConnection();
        LobbySlot& own = slots_[std::size_t(slot)];
        own = {};
        copyName(own.name, localName.c_str());
        own.slotIndex = slot;
        own.kind = LobbySlot::NameOnly;
        own.status = 1;
        own.latency = 0.0f;
        recountPlayers();
        clock_.setServerConnection(hostConnection());
        clock_.resetSync();
    } else {
        // A join that failed, before or after the host's reply, leaves no slot behind.
        resetSlots();
        localSlot_ = -1;
        localStatus_ = 1;
        inGame = false;
    }
    notify(EventJoinResult, &result);
}

void NetManager::onPlayerAnnounced(int slot, const char* name, int) {
    if (slot < 0 || slot >= LobbySlots || slot == localSlot_) return;
    LobbySlot& s = slots_[std::size_t(slot)];
    s = {};
    copyName(s.name, name);
    s.slotIndex = slot;
    s.kind = LobbySlot::NameOnly;
    s.status = 1;
    s.latency = 1000.0f;
    recountPlayers();
    notify(EventPlayerJoined, nullptr);
}

void NetManager::onPlayerConnection(int slot, int connection, int accepted) {
    if (!accepted) {
        notify(EventConnectionRefused, nullptr);
        return;
    }
    if (slot >= 0 && slot < LobbySlots) slotConnections_[std::size_t(slot)] = connection;
    sendShortPlayerRecord(connection);
    notify(EventPlayerConnected, nullptr);
}

void NetManager::onAllPlayersConnected() {
    localStatus_ = 0;
    std::uint8_t record[FullRecordSize];
    fillLocalRecord(record);
    storeRecord(localSlot_, record, FullRecordSize, LobbySlot::Full, -1);
    slots_[std::size_t(localSlot_)].latency = 0.0f;
    sendLocalPlayerInfo();
    const std::uint8_t zero = 0;
    session_.flushToConnection(hostConnection(), MsgRequestRecord, &zero, 1, NetworkSession::Reliable);
    notify(EventAllConnected, nullptr);
}

void NetManager::onAttributeChanged(const char*, const char*) {
    notify(EventAttributeChanged, nullptr);
}

void NetManager::onRemovedByHost(int, int) {
    clientBannedPending_ = true;
    notify(EventBanned, nullptr);
}

void NetManager::onGameFound(int index) {
    const std::int32_t values[2] = {index, foundCount()};
    notify(EventGameFound, values);
}

void NetManager::onSearchComplete() {
    notify(EventSearchComplete, nullptr);
}

} // namespace net
