#include "net/online/service_game.h"

#include "net/lan/lan_datagrams.h"
#include "net/lan/lan_play.h"
#include "net/modules/join_messages.h"
#include "net/online/game_filter.h"
#include "net/session/network_session.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace online {

ServiceNetworkHost::~ServiceNetworkHost() {
    *alive_ = false;
    releaseQueries();
    if (gameId_) service_->stopHosting(gameId_, [](Status) {});
}

void ServiceNetworkHost::releaseQueries() {
    if (session_ && session_->queryOwner == this)
        session_->queryHandler = nullptr, session_->queryOwner = nullptr;
}

void ServiceNetworkHost::attach(net::NetworkSession* session) {
    releaseQueries();
    NetworkHost::attach(session);
    if (!session) return;
    session->queryOwner = this;
    session->queryHandler = [this](const std::uint8_t* data, std::size_t length,
                                   const net::NetworkAddress& from) { onQuery(data, length, from); };
}

void ServiceNetworkHost::attachTo(net::NetworkSession* session, net::NetworkServer* server) {
    attach(session);
    server_ = server;
}

namespace {

// The salt's key in the listing: sixteen hex digits.
constexpr const char* SaltKey = "joinsalt";

std::string hex64(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

bool parseHex64(const std::string& text, std::uint64_t& out) {
    if (text.size() != 16) return false;
    out = 0;
    for (const char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        out = (out << 4) | std::uint64_t(d);
    }
    return true;
}

// The endpoint the setting names, else the service's own.
net::NetworkAddress natEndpointOf(const net::NetworkAddress& configured, const OnlineService& service) {
    if (configured.port != 0) return configured;
    const auto [ip, port] = service.natEndpoint();
    net::NetworkAddress a;
    a.ip = ip ? net::toNetworkOrder(ip) : 0;
    a.port = port;
    return a;
}

std::unique_ptr<NatNegotiation> startNegotiation(net::NetworkSession* session, std::int32_t cookie,
                                                 std::uint8_t index, const net::NetworkAddress& endpoint,
                                                 std::uint64_t callGameId = 0) {
    auto nat = std::make_unique<NatNegotiation>(
        std::uint32_t(cookie), index, endpoint,
        [session](const net::NetworkAddress& to, const std::uint8_t* data, std::size_t length) {
            return session->sendNatDatagram(to, data, length);
        },
        callGameId);
    nat->start();
    return nat;
}

// Ticks the negotiation; when it ended, the outcome and it is gone.
bool negotiationEnded(std::unique_ptr<NatNegotiation>& nat, float seconds, std::int32_t& cookie, bool& done,
                      net::NetworkAddress& peer) {
    if (!nat) return false;
    nat->tick(seconds);
    const NatNegotiation::State state = nat->state();
    if (state != NatNegotiation::State::Done && state != NatNegotiation::State::Failed) return false;
    cookie = std::int32_t(nat->cookie());
    done = state == NatNegotiation::State::Done;
    peer = nat->peer();
    nat.reset();
    return true;
}

const std::string* keyOf(const GameListing& game, const char* key) {
    for (const auto& [k, v] : game.keys)
        if (k == key) return &v;
    return nullptr;
}

} // namespace

Fields ServiceNetworkHost::keys() const {
    Fields out;
    if (!password_.empty()) out.emplace_back(SaltKey, hex64(salt_));
    const net::NetworkGameAttributeList& list = server_ ? server_->attributes() : attributes_;
    for (std::size_t i = 0; i < list.count(); ++i) {
        const net::NetworkGameAttribute& a = list.at(i);
        if (a.name[0] == '\0' || std::strcmp(a.name, SaltKey) == 0) continue;
        std::string value;
        // Only printable text travels: the service refuses anything else.
        for (const char* p = a.value; *p; ++p)
            value.push_back(*p >= 0x20 && *p <= 0x7E ? *p : '?');
        out.emplace_back(a.name, value);
    }
    return out;
}

void ServiceNetworkHost::publish() {
    if (!hosting() || !session_) return;
    if (publishing_) {
        republish_ = true;
        return;
    }
    publishing_ = true;
    sinceBeat_ = 0.0f;
    ++refreshesSent;
    HostedGame g;
    g.gameId = gameId_;
    g.privateIp = privateIp ? privateIp : session_->localAddress.hostIp();
    g.port = session_->localPort();
    g.keys = keys();
    service_->hostGame(g, [this, alive = std::weak_ptr<bool>(alive_)](Status s, std::int64_t id) {
        if (alive.expired()) return;
        publishing_ = false;
        const bool first = gameId_ == 0;
        if (s == Status::Ok) {
            gameId_ = id;
            reporter_.set(std::uint64_t(id), service_->reportSecret(id),
                          natEndpointOf(natService, *service_));
            if (first && onRegistered) onRegistered(true);
            // The service learns at once where the game's socket is.
            if (first) heartbeat();
        } else if (s == Status::NotFound) {
            // The list dropped the game (a missed heartbeat): register it again.
            gameId_ = 0;
            reporter_.set(0, {}, {});
            republish_ = true;
        } else if (first && onRegistered) {
            onRegistered(false);
        }
        if (republish_) {
            republish_ = false;
            publish();
        }
    });
}

bool ServiceNetworkHost::startHosting(const char* name) {
    if (!NetworkHost::startHosting(name)) return false;
    gameId_ = 0;
    publish();
    return true;
}

bool ServiceNetworkHost::startListedHosting(const char* name, const std::string& password) {
    password_ = password;
    answers_.clear();
    if (!password_.empty()) {
        std::random_device random;
        salt_ = (std::uint64_t(random()) << 32) | random();
    }
    return startHosting(name);
}

void ServiceNetworkHost::refuse(int connection, std::int32_t result) {
    const int slot = slotOfConnection(connection);
    net::JoinReply reply;
    reply.result = result;
    reply.slot = slot;
    std::snprintf(reply.hostName, sizeof reply.hostName, "%s", localName_);
    std::uint8_t bytes[net::JoinReplySize];
    net::writeJoinReply(bytes, reply);
    sendJoinMessage(connection, bytes, sizeof bytes);
    if (slot >= 1) clearSlot(slot);
    session_->disconnect(connection);
}

int ServiceNetworkHost::onMessage(net::NetworkSession* session, const net::Message& m, int connection) {
    if (!hosting() || password_.empty()) return NetworkHost::onMessage(session, m, connection);
    const std::uint32_t id = m.gameId();
    const int slot = slotOfConnection(connection);
    if (id == net::JoinAnswerId) {
        if (m.length != net::JoinAnswerSize || slot < 1 || slots_[std::size_t(slot)].ready) return 1;
        std::uint64_t answer = 0;
        for (int i = 0; i < 8; ++i)
            answer |= std::uint64_t(m.payload[4 + i]) << (8 * i);
        std::erase_if(answers_, [connection](const auto& a) { return a.first == connection; });
        answers_.emplace_back(connection, answer);
        return 1;
    }
    if (id != net::JoinRequestId || slot < 1 || slots_[std::size_t(slot)].ready)
        return NetworkHost::onMessage(session, m, connection);
    const auto it = std::find_if(answers_.begin(), answers_.end(),
                                 [connection](const auto& a) { return a.first == connection; });
    const bool right = it != answers_.end() && it->second == net::passwordAnswer(salt_, password_);
    if (it != answers_.end()) answers_.erase(it);
    if (!right) {
        ++wrongPasswords;
        refuse(connection, net::JoinWrongPassword);
        return 1;
    }
    return NetworkHost::onMessage(session, m, connection);
}

void ServiceNetworkHost::onConnectionLost(net::NetworkSession* session, int connection) {
    std::erase_if(answers_, [connection](const auto& a) { return a.first == connection; });
    NetworkHost::onConnectionLost(session, connection);
}

void ServiceNetworkHost::stopHosting() {
    NetworkHost::stopHosting();
    if (gameId_) service_->stopHosting(gameId_, [](Status) {});
    gameId_ = 0;
    republish_ = false;
    reporter_.set(0, {}, {});
    waitingFor_ = -1.0f;
    udpWorks_ = keysChanged_ = false;
}

void ServiceNetworkHost::reportChange() {
    // The keys go with the answer to the challenge this heartbeat draws.
    if (hosting() && reporter_.ready() && udpWorks_) {
        keysChanged_ = true;
        heartbeat();
        return;
    }
    publish();
}

void ServiceNetworkHost::heartbeat() {
    if (!hosting() || !session_ || !reporter_.ready()) return;
    const std::vector<std::uint8_t> bytes = reporter_.heartbeat();
    if (!session_->sendQueryDatagram(reporter_.endpoint(), bytes.data(), bytes.size())) return;
    ++heartbeatsSent;
    if (waitingFor_ < 0.0f) waitingFor_ = 0.0f;
}

void ServiceNetworkHost::beat() {
    sinceBeat_ = 0.0f;
    // Heartbeats over UDP alone once the service answers them; until then the connection too.
    if (!reporter_.ready() || !udpWorks_) publish();
    heartbeat();
}

void ServiceNetworkHost::onQuery(const std::uint8_t* data, std::size_t length,
                                 const net::NetworkAddress& from) {
    if (!hosting() || !session_) return;
    Message body;
    for (const auto& [k, v] : keys())
        body.fields.emplace_back("k_" + k, v);
    bool keysSent = false;
    const std::vector<std::uint8_t> bytes = reporter_.answer(data, length, from, encodeBody(body), keysSent);
    if (bytes.empty()) return;
    session_->sendQueryDatagram(from, bytes.data(), bytes.size());
    ++challengesAnswered;
    waitingFor_ = -1.0f;
    udpWorks_ = true;
    // Keys too many for a datagram travel over the connection.
    if (!keysSent && keysChanged_) publish();
    keysChanged_ = false;
}

void ServiceNetworkHost::listen() {
    sinceListen_ = 0.0f;
    const net::NetworkAddress endpoint = natEndpointOf(natService, *service_);
    if (!gameId_ || !endpoint.ip || !endpoint.port || !session_) return;
    NatDatagram d;
    d.kind = NatKind::Listen;
    d.gameId = std::uint64_t(gameId_);
    std::uint8_t bytes[NatListenSize];
    session_->sendNatDatagram(endpoint, bytes, writeNatDatagram(bytes, d));
}

int ServiceNetworkHost::tick(float seconds) {
    service_->update();
    if (hosting()) {
        sinceBeat_ += seconds;
        if (waitingFor_ >= 0.0f) {
            waitingFor_ += seconds;
            if (waitingFor_ >= AnswerSeconds) {
                // Once: while unanswered, every beat refreshes over the connection anyway.
                waitingFor_ = -1.0f;
                if (udpWorks_) publish();
                udpWorks_ = false;
            }
        }
        if (sinceBeat_ >= HeartbeatSeconds) beat();
        // The endpoint hears from a listed game as often as the list does, and at once.
        sinceListen_ += seconds;
        if (gameId_ && (sinceListen_ >= HeartbeatSeconds || listenedFor_ != gameId_)) {
            listenedFor_ = gameId_;
            listen();
        }
    }
    std::int32_t cookie = 0;
    bool done = false;
    net::NetworkAddress peer;
    if (negotiationEnded(nat_, seconds, cookie, done, peer)) dropNatRecord(cookie);
    return NetworkHost::tick(seconds);
}

bool ServiceNetworkHost::beginNatNegotiation(net::NatRecord& r) {
    const net::NetworkAddress endpoint = natEndpointOf(natService, *service_);
    if (nat_ || !hosting() || !session_ || !endpoint.ip || !endpoint.port) return false;
    nat_ = startNegotiation(session_, r.cookie, 1, endpoint);
    r.started = 1;
    return true;
}

void ServiceNetworkHost::onNatDatagram(const std::uint8_t* data, std::size_t length,
                                       const net::NetworkAddress& from) {
    NatDatagram d;
    const net::NetworkAddress endpoint = natEndpointOf(natService, *service_);
    if (hosting() && readNatDatagram(data, length, d) && d.kind == NatKind::Offer && from == endpoint &&
        d.cookie != 0) {
        net::NatRecord r;
        r.cookie = std::int32_t(d.cookie);
        addNatRecord(r); // a repeated offer is the same record
        return;
    }
    if (nat_) nat_->onDatagram(data, length, from);
}

bool ServiceNetworkClient::search(const std::string& filter) {
    if (searching_) return false;
    searching_ = true;
    found_.clear();
    const std::uint64_t search = ++searches_;
    service_->searchGames(
        filter, [this, search, alive = std::weak_ptr<bool>(alive_)](Status s, std::vector<GameListing> l) {
            // A search stopped, or followed by another, is no longer waited for.
            if (alive.expired() || search != searches_) return;
            searching_ = false;
            lastSearch_ = s;
            found_ = std::move(l);
            for (std::size_t i = 0; i < found_.size(); ++i)
                if (onGameFound) onGameFound(static_cast<int>(i));
            if (onSearchComplete) onSearchComplete();
        });
    return true;
}

void ServiceNetworkClient::fillGameAttributes(int index, net::NetworkGameAttributeList& out) const {
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) return;
    for (const auto& [k, v] : found_[static_cast<std::size_t>(index)].keys) {
        const std::string name = k.substr(0, net::NetworkGameAttribute::TextSize - 1);
        const std::string value = v.substr(0, net::NetworkGameAttribute::TextSize - 1);
        if (!out.setString(name.c_str(), value.c_str())) out.addString(name.c_str(), value.c_str(), 1);
    }
}

bool ServiceNetworkClient::searchGames(const std::vector<std::pair<std::string, std::string>>& keys,
                                       std::function<void(int)> found, std::function<void()> complete) {
    const std::string filter = buildFilter(keys);
    if (searching_ || filter.size() > MaxFilterBytes) return false;
    onGameFound = std::move(found);
    onSearchComplete = std::move(complete);
    return search(filter);
}

bool ServiceNetworkClient::join(int index, const char* name, const std::string& password) {
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size()) return false;
    const GameListing& game = found_[static_cast<std::size_t>(index)];
    const JoinAddress a = joinAddress(game, ownPublicIp ? ownPublicIp : service_->publicIp());
    // A game with a password answers the salt it listed; one whose salt is damaged gets no
    // answer, and the host refuses the join as it would a wrong password.
    const std::string* flag = keyOf(game, "password");
    const std::string* salt = keyOf(game, SaltKey);
    std::uint64_t challenge = 0;
    sendAnswer_ = flag && *flag == "1" && salt && parseHex64(*salt, challenge);
    answer_ = sendAnswer_ ? net::passwordAnswer(challenge, password) : 0;
    if (!a.ip || !a.port) return false;
    net::NetworkAddress host;
    host.ip = net::toNetworkOrder(a.ip);
    host.port = a.port;
    const net::NetworkAddress endpoint = natEndpointOf(natService, *service_);
    const bool behindRouter = a.ip == game.publicIp && game.privateIp != 0 && game.privateIp != game.publicIp;
    if (!behindRouter || !endpoint.ip || !endpoint.port) return NetworkClient::join(host, name);
    if (!session_ || nat_ || hostConnection() >= 0 || joinState() != Idle) return false;
    std::snprintf(localName_, sizeof localName_, "%s", name ? name : "");
    clearNatRecords();
    net::NatRecord r;
    r.cookie = newNatCookie();
    r.slot = 0;
    r.initiator = r.started = r.join = 1;
    addNatRecord(r);
    joinIp_ = game.publicIp;
    nat_ = startNegotiation(session_, r.cookie, 0, endpoint, std::uint64_t(game.gameId));
    return true;
}

void ServiceNetworkClient::onConnectResult(net::NetworkSession* session, int connection, bool accepted) {
    if (sendAnswer_ && accepted && connection == hostConnection()) {
        std::uint8_t bytes[net::JoinAnswerSize];
        for (int i = 0; i < 4; ++i)
            bytes[i] = std::uint8_t(net::JoinAnswerId >> (8 * i));
        for (int i = 0; i < 8; ++i)
            bytes[4 + i] = std::uint8_t(answer_ >> (8 * i));
        sendJoinMessage(connection, bytes, sizeof bytes);
        sendAnswer_ = false;
    }
    NetworkClient::onConnectResult(session, connection, accepted);
}

int ServiceNetworkClient::tick(float seconds) {
    service_->update();
    std::int32_t cookie = 0;
    bool done = false;
    net::NetworkAddress peer;
    if (negotiationEnded(nat_, seconds, cookie, done, peer)) {
        // A join negotiation's peer must be the listed host's router, no other machine.
        for (const net::NatRecord& r : natRecords())
            if (r.cookie == cookie && r.join && peer.hostIp() != joinIp_) done = false;
        onNatComplete(cookie, done, peer);
    }
    return NetworkClient::tick(seconds);
}

bool ServiceNetworkClient::beginNatNegotiation(net::NatRecord& r) {
    const net::NetworkAddress endpoint = natEndpointOf(natService, *service_);
    // No service to negotiate through: the player is tried at its public address.
    if (endpoint.ip == 0 || endpoint.port == 0) return NetworkClient::beginNatNegotiation(r);
    if (nat_ || !session_ || r.slot < 1 || r.slot >= Slots) return false;
    if (r.initiator) {
        net::NatRequest request;
        request.fromSlot = localSlot();
        request.toSlot = r.slot;
        request.cookie = r.cookie;
        std::uint8_t bytes[net::NatRequestSize];
        net::writeNatRequest(bytes, request);
        if (!sendJoinMessage(hostConnection(), bytes, sizeof bytes)) return false;
    }
    nat_ = startNegotiation(session_, r.cookie, r.initiator ? 0 : 1, endpoint);
    r.started = 1;
    return true;
}

void ServiceNetworkClient::onNatDatagram(const std::uint8_t* data, std::size_t length,
                                         const net::NetworkAddress& from) {
    if (nat_) nat_->onDatagram(data, length, from);
}

bool ServiceNetworkClient::cancelNatNegotiation(int slot) {
    const net::NatRecord* r = natRecordOf(slot);
    if (r && nat_ && std::int32_t(nat_->cookie()) == r->cookie) nat_.reset();
    return NetworkClient::cancelNatNegotiation(slot);
}

} // namespace online
