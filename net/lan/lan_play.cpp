#include "net/lan/lan_play.h"

#include "net/modules/join_messages.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <random>

namespace net {

namespace {

std::uint64_t randomBits() {
    std::random_device device;
    return std::uint64_t(device()) << 32 ^ device();
}

std::int32_t intAttribute(const NetworkGameAttributeList& list, const char* name, std::int32_t fallback) {
    const NetworkGameAttribute* a = list.find(name);
    if (!a || !a->value[0]) return fallback;
    return std::int32_t(std::strtol(a->value, nullptr, 10));
}

std::string textAttribute(const NetworkGameAttributeList& list, const char* name) {
    const NetworkGameAttribute* a = list.find(name);
    return a ? std::string(a->value) : std::string();
}

} // namespace

std::vector<LanInterface> lanInterfaces() {
    std::vector<LanInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_BROADCAST))
            continue;
        if (!i->ifa_broadaddr) continue;
        LanInterface lan;
        lan.name = i->ifa_name ? i->ifa_name : "";
        lan.ip = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        lan.broadcast = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_broadaddr)->sin_addr.s_addr);
        out.push_back(lan);
    }
    freeifaddrs(list);
    return out;
}

bool chooseLanInterface(const std::string& wanted, LanInterface& out) {
    const std::vector<LanInterface> list = lanInterfaces();
    if (wanted.empty()) {
        if (list.empty()) return false;
        out = list.front();
        return true;
    }
    const std::uint32_t ip = platform::parseIPv4(wanted.c_str());
    for (const LanInterface& i : list)
        if (i.name == wanted || (ip && i.ip == ip)) {
            out = i;
            return true;
        }
    return false;
}

// The stack.

bool LanNetworkStack::start(const void* config) {
    if (started_) return false;
    settings_ = config ? *static_cast<const LanSettings*>(config) : LanSettings{};
    if (!chooseLanInterface(settings_.address, interface_)) return false;
    started_ = linkUp_ = true;
    sinceLinkCheck_ = 0.0f;
    if (onLocalAddress) onLocalAddress(interface_.ip);
    setLinkState(ModemConnected, 0);
    return true;
}

void LanNetworkStack::stop() {
    if (!started_) return;
    started_ = linkUp_ = false;
    setLinkState(Idle, 0);
}

int LanNetworkStack::tick(float seconds) {
    if (started_ && (sinceLinkCheck_ += seconds) >= 0.5f) {
        sinceLinkCheck_ = 0.0f;
        const std::vector<LanInterface> list = lanInterfaces();
        const bool up = std::any_of(list.begin(), list.end(),
                                    [this](const LanInterface& i) { return i.ip == interface_.ip; });
        if (up != linkUp_) {
            linkUp_ = up;
            setLinkState(up ? ModemConnected : EthernetCableUnplugged, 0);
        }
    }
    return GameObject::tick(seconds);
}

// Discovery.

bool LanDiscovery::open(std::uint16_t port, std::uint32_t bindIp) {
    return socket_.open(port, bindIp, true);
}

bool LanDiscovery::sendSearch(const platform::SocketAddress& to, std::uint16_t sessionPort,
                              std::uint32_t ownIp) {
    if (!isOpen()) return false;
    SearchRequest r;
    r.identity[0] = std::uint8_t(sessionPort & 0x0F);
    r.identity[1] = std::uint8_t(sessionPort & 0xF0);
    r.identity[2] = std::uint8_t(ownIp & 0x0F);
    r.identity[3] = std::uint8_t(ownIp & 0xF0);
    // The rest is random, so that another machine's answer is not taken for ours.
    const std::uint64_t bits = randomBits();
    for (int i = 4; i < 8; ++i)
        r.identity[std::size_t(i)] = std::uint8_t(bits >> (8 * i));
    const bool broadcast = to.ip == 0;
    r.target = broadcast ? 0 : to.ip;
    std::uint8_t bytes[SearchSize];
    writeSearchRequest(bytes, r);
    identity_ = r.identity;
    searched_ = true;
    const platform::SocketAddress target{broadcast ? broadcastIp : to.ip, to.port};
    return socket_.sendTo(target, bytes, sizeof bytes) == long(sizeof bytes);
}

void LanDiscovery::poll(float seconds) {
    if ((answerWindow_ += seconds) >= 1.0f) answerWindow_ = 0.0f, answersInWindow_ = 0;
    if (!isOpen()) return;
    std::uint8_t bytes[DescriptionSize + 1];
    for (int n = 0; n < DatagramsPerPoll; ++n) {
        platform::SocketAddress from;
        const long length = socket_.receiveFrom(bytes, sizeof bytes, from);
        if (length <= 0) return;
        const std::size_t size = std::size_t(length);
        if (size > DescriptionSize) {
            ++refused;
            continue;
        }
        if (bytes[0] == SearchKind && answering) {
            SearchRequest request;
            if (!readSearchRequest(bytes, size, request) || answersInWindow_ >= AnswersPerSecond) {
                ++refused;
                continue;
            }
            // The answer goes to where the request came from, whatever address it names.
            GameDescription d = advertised;
            d.identity = request.identity;
            d.challenge = joinChallenge(hostSecret, from.ip);
            std::uint8_t reply[DescriptionSize];
            writeGameDescription(reply, d);
            if (socket_.sendTo(from, reply, sizeof reply) == long(sizeof reply))
                ++answered, ++answersInWindow_;
        } else if (bytes[0] == DescriptionKind && !answering && searched_) {
            Found f;
            if (!readGameDescription(bytes, size, f.description)) {
                ++refused;
                continue;
            }
            if (f.description.identity != identity_ || (directIp && from.ip != directIp)) {
                ++ignored;
                continue;
            }
            f.from = from;
            if (onGameFound) onGameFound(f);
        } else {
            ++ignored;
        }
    }
}

// The game list.

void LanNetworkServer::start(std::int32_t, std::int32_t a, std::int32_t b) {
    if (a && b) {
        notifyListeners(1);
        return;
    }
    reset();
    notifyListeners(0);
}

void LanNetworkServer::setKeyNames(const char* const* names, int count) {
    keyNames_.clear();
    for (int i = 0; names && i < count; ++i)
        keyNames_.push_back(printableText(names[i] ? names[i] : "", 255));
}

int LanNetworkServer::tick(float seconds) {
    if (stack_ && !stack_->linkUp()) {
        reset();
        return 1;
    }
    return NetworkServer::tick(seconds);
}

// The host.

bool LanNetworkHost::attachWithDiscovery(NetworkSession* session, NetworkServer* server,
                                         const LanSettings& settings, std::uint32_t broadcastIp) {
    attach(session);
    server_ = server;
    discovery_.broadcastIp = broadcastIp;
    return discovery_.open(settings.discoveryPort);
}

bool LanNetworkHost::startHosting(const char* name, const std::string& password) {
    if (!NetworkHost::startHosting(name)) return false;
    password_ = password;
    answers_.clear();
    discovery_.hostSecret = randomBits();
    discovery_.answering = true;
    updateAttributes();
    return true;
}

void LanNetworkHost::stopHosting() {
    discovery_.answering = false;
    answers_.clear();
    NetworkHost::stopHosting();
}

void LanNetworkHost::updateAttributes() {
    GameDescription& d = discovery_.advertised;
    const NetworkGameAttributeList empty;
    const NetworkGameAttributeList& a = server_ ? server_->attributes() : empty;
    d.gameName = textAttribute(a, "gamename");
    d.hostName = textAttribute(a, "hostname");
    if (d.hostName.empty()) d.hostName = localName_;
    d.customTrackName = textAttribute(a, "customTrackName");
    d.numPlayers = std::clamp(occupiedCount(), 0, Slots);
    d.maxPlayers = std::clamp(intAttribute(a, "maxplayers", Slots), 1, Slots);
    d.numPlayers = std::min(d.numPlayers, d.maxPlayers);
    d.numLaps = intAttribute(a, "numlaps", 0);
    d.duration = intAttribute(a, "duration", 0);
    d.difficulty = intAttribute(a, "difficulty", 0);
    d.allVehicles = intAttribute(a, "allvehicles", 1);
    d.customTrackCrc = intAttribute(a, "customTrackCRC", 0);
    d.trackId = intAttribute(a, "trackID", 0);
    d.activityId = intAttribute(a, "activityID", 0);
    d.sessionId = intAttribute(a, "sessionid", session_ ? session_->sessionUID() : 0);
    d.sessionType = intAttribute(a, "sessiontype", 0);
    d.hasPassword = password_.empty() ? 0 : 1;
    d.friendGame = intAttribute(a, "friendgame", 0);
    d.eventType = intAttribute(a, "eventtype", 0);
    d.vehicleMask = intAttribute(a, "vehiclemask", -1);
    std::string hex;
    for (int i = 1; i <= StuntAttributePieces; ++i)
        hex += textAttribute(a, ("stuntset" + std::to_string(i)).c_str());
    if (!stuntKeysFromHex(hex, d.stuntKeys)) d.stuntKeys.fill(0);
    d.hostIp = session_ ? session_->localAddress.hostIp() : 0;
    d.sessionPort = session_ ? session_->localPort() : 0;
}

int LanNetworkHost::tick(float seconds) {
    if (hosting()) {
        const int players = std::min(occupiedCount(), discovery_.advertised.maxPlayers);
        discovery_.advertised.numPlayers = players;
    }
    discovery_.poll(seconds);
    return NetworkHost::tick(seconds);
}

void LanNetworkHost::refuse(int connection, std::int32_t result) {
    const int slot = slotOfConnection(connection);
    JoinReply reply;
    reply.result = result;
    reply.slot = slot;
    std::snprintf(reply.hostName, sizeof reply.hostName, "%s", localName_);
    std::uint8_t bytes[JoinReplySize];
    writeJoinReply(bytes, reply);
    sendJoinMessage(connection, bytes, sizeof bytes);
    if (slot >= 1) clearSlot(slot);
    session_->disconnect(connection);
}

int LanNetworkHost::onMessage(NetworkSession* session, const Message& m, int connection) {
    const std::uint32_t id = m.gameId();
    if (!hosting()) return NetworkHost::onMessage(session, m, connection);
    if (id == JoinAnswerId) {
        const int slot = slotOfConnection(connection);
        if (m.length != JoinAnswerSize || slot < 1 || slots_[std::size_t(slot)].ready) return 1;
        std::uint64_t answer = 0;
        for (int i = 0; i < 8; ++i)
            answer |= std::uint64_t(m.payload[4 + i]) << (8 * i);
        answers_.erase(std::remove_if(answers_.begin(), answers_.end(),
                                      [connection](const auto& a) { return a.first == connection; }),
                       answers_.end());
        answers_.emplace_back(connection, answer);
        return 1;
    }
    if (id == JoinRequestId && !password_.empty()) {
        const int slot = slotOfConnection(connection);
        if (slot < 1 || slots_[std::size_t(slot)].ready)
            return NetworkHost::onMessage(session, m, connection);
        const auto it = std::find_if(answers_.begin(), answers_.end(),
                                     [connection](const auto& a) { return a.first == connection; });
        const std::uint64_t expected = passwordAnswer(
            joinChallenge(discovery_.hostSecret, session_->peerAddress(connection).hostIp()), password_);
        const bool right = it != answers_.end() && it->second == expected;
        if (it != answers_.end()) answers_.erase(it);
        if (!right) {
            ++wrongPasswords;
            refuse(connection, JoinWrongPassword);
            return 1;
        }
    }
    return NetworkHost::onMessage(session, m, connection);
}

void LanNetworkHost::onConnectionLost(NetworkSession* session, int connection) {
    answers_.erase(std::remove_if(answers_.begin(), answers_.end(),
                                  [connection](const auto& a) { return a.first == connection; }),
                   answers_.end());
    NetworkHost::onConnectionLost(session, connection);
}

// The client.

bool LanNetworkClient::attach(NetworkSession* session, NetworkServer* server, const LanSettings& settings,
                              std::uint32_t broadcastIp) {
    NetworkClient::attach(session);
    server_ = server;
    discoveryPort_ = settings.discoveryPort;
    defaultSessionPort_ = NetworkSession::Settings{}.port;
    discovery_.broadcastIp = broadcastIp;
    discovery_.onGameFound = [this](const LanDiscovery::Found& f) {
        if (!searching_) return;
        // A host that answers twice is listed once.
        for (LanDiscovery::Found& had : found_)
            if (had.from == f.from) {
                had = f;
                return;
            }
        if (found_.size() < MaxFound) found_.push_back(f);
    };
    // The searches go to the discovery port and the answers come back to their source: the
    // client's socket takes any free port, so that a host on this same machine, which holds
    // the discovery port, can be found.
    return discovery_.open(0);
}

void LanNetworkClient::removeSearchListener(LanSearchListener* l) {
    searchListeners_.erase(std::remove(searchListeners_.begin(), searchListeners_.end(), l),
                           searchListeners_.end());
}

bool LanNetworkClient::search(const platform::SocketAddress& to) {
    found_.clear();
    const platform::SocketAddress target{to.ip, to.port ? to.port : discoveryPort_};
    const std::uint16_t port = session_ ? session_->localPort() : 0;
    const std::uint32_t ip = session_ ? session_->localAddress.hostIp() : 0;
    if (!discovery_.sendSearch(target, port, ip)) return false;
    searching_ = true;
    searchTimer_ = 0.0f;
    return true;
}

void LanNetworkClient::fillGameAttributes(int index, NetworkGameAttributeList& out) const {
    out.clear();
    if (index < 0 || std::size_t(index) >= found_.size()) return;
    const GameDescription& d = found_[std::size_t(index)].description;
    out.addString("gamename", d.gameName.c_str(), 1);
    out.addString("hostname", d.hostName.c_str(), 1);
    out.addString("customTrackName", d.customTrackName.c_str(), 1);
    const std::pair<const char*, std::int32_t> numbers[] = {
        {"numplayers", d.numPlayers},
        {"maxplayers", d.maxPlayers},
        {"numlaps", d.numLaps},
        {"duration", d.duration},
        {"difficulty", d.difficulty},
        {"allvehicles", d.allVehicles},
        {"customTrackCRC", d.customTrackCrc},
        {"trackID", d.trackId},
        {"activityID", d.activityId},
        {"sessionid", d.sessionId},
        {"sessiontype", d.sessionType},
        {"password", d.hasPassword},
        {"friendgame", d.friendGame},
        {"eventtype", d.eventType},
        {"vehiclemask", d.vehicleMask},
    };
    for (const auto& [name, value] : numbers)
        out.addInt(name, value, 1);
    const std::string hex = stuntKeysToHex(d.stuntKeys);
    for (int i = 0; i < StuntAttributePieces; ++i) {
        const std::string piece = hex.substr(std::size_t(i) * StuntPieceChars, StuntPieceChars);
        out.addString(("stuntset" + std::to_string(i + 1)).c_str(), piece.c_str(), 1);
    }
}

bool LanNetworkClient::join(int index, const char* name, const std::string& password) {
    const LanDiscovery::Found* f = nullptr;
    if (index >= 0 && std::size_t(index) < found_.size()) f = &found_[std::size_t(index)];
    std::uint32_t ip = 0;
    std::uint16_t port = defaultSessionPort_;
    if (discovery_.directIp) {
        ip = discovery_.directIp;
        if (f && f->from.ip != ip) f = nullptr;
    } else if (f) {
        // The address the description came from, never one written inside it.
        ip = f->from.ip;
    }
    if (!ip) return false;
    if (f && f->description.sessionPort) port = f->description.sessionPort;
    sendAnswer_ = f && f->description.hasPassword;
    answer_ = sendAnswer_ ? passwordAnswer(f->description.challenge, password) : 0;
    NetworkAddress host;
    host.ip = toNetworkOrder(ip);
    host.port = port;
    return NetworkClient::join(host, name);
}

void LanNetworkClient::onConnectResult(NetworkSession* session, int connection, bool accepted) {
    if (sendAnswer_ && accepted && connection == hostConnection()) {
        std::uint8_t bytes[JoinAnswerSize];
        for (int i = 0; i < 4; ++i)
            bytes[i] = std::uint8_t(JoinAnswerId >> (8 * i));
        for (int i = 0; i < 8; ++i)
            bytes[4 + i] = std::uint8_t(answer_ >> (8 * i));
        sendJoinMessage(connection, bytes, sizeof bytes);
        sendAnswer_ = false;
    }
    NetworkClient::onConnectResult(session, connection, accepted);
}

int LanNetworkClient::tick(float seconds) {
    if (searching_ && (searchTimer_ += seconds) > SearchTime) {
        searching_ = false;
        // Answers that were not ours or not whole tell why a search that should have found
        // a host found none.
        platform::trace(
            platform::TraceLevel::Info, "Net",
            "the LAN search ended: %zu found (since the socket opened, %llu not ours, %llu damaged)",
            found_.size(), static_cast<unsigned long long>(discovery_.ignored),
            static_cast<unsigned long long>(discovery_.refused));
        for (std::size_t i = 0; i < found_.size(); ++i)
            for (LanSearchListener* l : std::vector<LanSearchListener*>(searchListeners_))
                l->onGameFound(int(i));
        for (LanSearchListener* l : std::vector<LanSearchListener*>(searchListeners_))
            l->onSearchComplete();
    }
    discovery_.poll(seconds);
    return NetworkClient::tick(seconds);
}

} // namespace net
