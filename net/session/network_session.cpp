#include "net/session/network_session.h"

#include "net/session/network_object.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace net {

namespace {

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

std::uint32_t Message::gameId() const {
    return (type & 0x7F) == GameMessage && length >= 4 && payload ? get32(payload) : 0;
}

bool PacketBuffer::append(std::uint8_t type, const std::uint8_t* payload, std::size_t length) {
    if (length > 255 || bytes_[0] >= MaxMessages || size_ + 2 + length > Capacity) return false;
    bytes_[size_] = type;
    bytes_[size_ + 1] = std::uint8_t(length);
    if (length) std::memcpy(bytes_ + size_ + 2, payload, length);
    size_ += 2 + length;
    ++bytes_[0];
    return true;
}

NetworkSession::NetworkSession(Transport::Clock clock) : GameObject(true), clock_(clock), transport_(clock) {}

NetworkSession::~NetworkSession() {
    stopServiceThread();
    close();
    transport_.shutdown();
}

std::uint32_t NetworkSession::now() const {
    return clock_ ? clock_() : platform::tickCount();
}

void NetworkSession::init(int typeTableSize) {
    typeTableSize_ = std::max(typeTableSize, 0);
    messageBuffer_.assign(64 * 1024, 0);
}

bool NetworkSession::open(std::int32_t uid, const Settings& settings) {
    if (open_) return false;
    if (!transport_.started() && transport_.startup(this, settings.threaded) < 0) return false;
    transportSession_ = transport_.open(settings.port, this, uid, settings.bindIp);
    if (transportSession_ < 0) return false;
    settings_ = settings;
    uid_ = uid;
    open_ = true;
    const std::int32_t port = transport_.localPort(transportSession_);
    publicAddress.port = localAddress.port = port;
    publicAddress.ip = localAddress.ip =
        toNetworkOrder(settings.bindIp ? settings.bindIp : platform::localIPv4());
    return true;
}

void NetworkSession::close() {
    if (transportSession_ >= 0) transport_.close(transportSession_);
    transportSession_ = -1;
    open_ = false;
    for (Channel* c : {&unreliable_, &reliable_, &throttled_}) {
        c->current.clear();
        c->waiting.clear();
    }
}

int NetworkSession::connect(const NetworkAddress& peer, int cookie) {
    if (!open_) return -1;
    if (peer.ip == localAddress.ip && peer.port == localAddress.port) return -1;
    return transport_.connect(transportSession_, peer.toSocket(), std::uint16_t(cookie));
}

bool NetworkSession::disconnect(int connection) {
    return open_ && transport_.disconnect(transportSession_, connection) > 0;
}

bool NetworkSession::setSessionUID(std::int32_t uid) {
    if (!open_ || transport_.setUID(transportSession_, uid) < 0) return false;
    uid_ = uid;
    return true;
}

bool NetworkSession::append(Channel& channel, std::uint8_t type, const void* payload, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(payload);
    if (channel.current.append(type, p, length)) return true;
    // A full packet goes out whole in the next flush, and the message starts a new one.
    if (channel.waiting.size() >= MaxWaitingPackets) return false;
    channel.waiting.push_back(channel.current);
    channel.current.clear();
    return channel.current.append(type, p, length);
}

bool NetworkSession::queueMessage(std::uint8_t type, const void* payload, std::size_t length,
                                  std::uint32_t flags) {
    if (type == 0 || (type & 0x7F) == 0 || length > 255 || (length && !payload)) return false;
    if (flags & Reliable) return append(reliable_, type, payload, length);
    if (flags & Throttled) return open_ && append(throttled_, type, payload, length);
    return append(unreliable_, type, payload, length);
}

bool NetworkSession::sendToConnection(int connection, const void* payload, std::size_t length,
                                      std::uint32_t flags) {
    if (flags & Raw) {
        if (!open_ || length > MaxPayload) return false;
        return transport_.send(transportSession_, connection, payload, length, Transport::SendReliable,
                               settings_.reliableBudgetMs) > 0;
    }
    return flushToConnection(connection, GameMessage, payload, length, flags);
}

bool NetworkSession::flushToConnection(int connection, std::uint8_t type, const void* payload,
                                       std::size_t length, std::uint32_t flags) {
    PacketBuffer packet;
    if (!open_ || !packet.append(type, static_cast<const std::uint8_t*>(payload), length)) return false;
    const bool reliable = flags & Reliable;
    const int r = transport_.send(transportSession_, connection, packet.data(), packet.size(),
                                  reliable ? Transport::SendReliable : 0u,
                                  reliable ? settings_.reliableBudgetMs : 1000);
    if (r <= 0) return false;
    ++packetsSent;
    windowBytes_ += packet.size();
    return true;
}

bool NetworkSession::sendRawBroadcast(const void* data, std::size_t length, std::uint32_t flags) {
    if (!(flags & Raw)) return true;
    if (!open_ || length + 1 > MaxPayload || (length && !data)) return false;
    std::uint8_t packet[MaxPayload];
    packet[0] = PacketBuffer::RawMarker;
    if (length) std::memcpy(packet + 1, data, length);
    const bool reliable = flags & Reliable;
    return transport_.send(transportSession_, -1, packet, length + 1, reliable ? Transport::SendReliable : 0u,
                           reliable ? settings_.reliableBudgetMs : 0) >= 0;
}

void NetworkSession::addCallbacks(SessionListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void NetworkSession::removeCallbacks(SessionListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    *it = listeners_.back();
    listeners_.pop_back();
}

bool NetworkSession::registerObjectType(NetworkObject* object) {
    if (!object) return false;
    if (object->typeNumber == 1) {
        if (nextTypeNumber_ > 127) return false;
        object->typeNumber = nextTypeNumber_++;
    }
    if (object->typeNumber < 2 || object->typeNumber > 127) return false;
    auto it = types_.find(object->typeNumber);
    if (it != types_.end() && it->second != object) return false;
    types_[object->typeNumber] = object;
    if (std::find(registered_.begin(), registered_.end(), object) == registered_.end())
        registered_.push_back(object);
    return true;
}

void NetworkSession::unregisterObjectType(NetworkObject* object) {
    registered_.erase(std::remove(registered_.begin(), registered_.end(), object), registered_.end());
    for (auto it = types_.begin(); it != types_.end();)
        it = it->second == object ? types_.erase(it) : std::next(it);
}

NetworkObject* NetworkSession::objectOfType(int type) const {
    auto it = types_.find(type);
    return it == types_.end() ? nullptr : it->second;
}

bool NetworkSession::sendChannel(Channel& channel, bool reliable) {
    while (channel.packets()) {
        PacketBuffer& packet = channel.waiting.empty() ? channel.current : channel.waiting.front();
        if (!open_) return false;
        const int r = transport_.send(transportSession_, -1, packet.data(), packet.size(),
                                      reliable ? Transport::SendReliable : 0u,
                                      reliable ? settings_.reliableBudgetMs : 0);
        if (r < 0) return false;
        for (SessionListener* l : std::vector<SessionListener*>(listeners_))
            l->onPacketSent(this, -1, packet.data(), packet.size(), reliable);
        windowBytes_ += packet.size();
        ++packetsSent;
        if (channel.waiting.empty())
            channel.current.clear();
        else
            channel.waiting.pop_front();
    }
    return true;
}

void NetworkSession::sendThrottled() {
    while (throttled_.packets()) {
        PacketBuffer& packet = throttled_.waiting.empty() ? throttled_.current : throttled_.waiting.front();
        // What does not fit this second's window waits for the next.
        if (!open_ || windowBytes_ + packet.size() > ThrottleWindowBytes) return;
        if (transport_.send(transportSession_, -1, packet.data(), packet.size(), 0u, 0) < 0) return;
        windowBytes_ += packet.size();
        throttledBytes_ += packet.size();
        ++packetsSent;
        if (throttled_.waiting.empty())
            throttled_.current.clear();
        else
            throttled_.waiting.pop_front();
    }
}

void NetworkSession::flush() {
    const std::uint32_t t = now();
    if (!timersStarted_) {
        timersStarted_ = true;
        windowStart_ = lastProbe_ = t;
    }
    sendChannel(unreliable_, false);
    sendChannel(reliable_, true);
    sendThrottled();
    if (t - windowStart_ > 1000) {
        windowStart_ = t;
        windowBytes_ = throttledBytes_ = 0;
    }
    if (t - lastProbe_ > ProbeIntervalMs) {
        lastProbe_ = t;
        if (latencyEnabled) {
            std::uint8_t probe[LatencyMessageSize] = {};
            put32(probe, LatencyProbe);
            put32(probe + 4, t);
            queueGameMessage(probe, sizeof probe, 0);
        }
    }
    if (options & OptionObjectSends)
        for (NetworkObject* o : std::vector<NetworkObject*>(registered_))
            if ((o->flags & (NetworkObject::SendEachFlush | NetworkObject::SendDue)) ==
                (NetworkObject::SendEachFlush | NetworkObject::SendDue))
                o->send(o->sendValue);
    if (open_) transport_.dispatchEvents();
}

bool NetworkSession::startServiceThread() {
    if (service_.joinable()) return true;
    serviceRunning_ = true;
    try {
        service_ = std::thread([this] {
            while (serviceRunning_) {
                flush();
                std::this_thread::yield();
            }
        });
    } catch (...) {
        serviceRunning_ = false;
        return false;
    }
    return true;
}

void NetworkSession::stopServiceThread() {
    serviceRunning_ = false;
    if (service_.joinable()) service_.join();
}

int NetworkSession::tick(float seconds) {
    stopServiceThread();
    flush();
    return GameObject::tick(seconds);
}

void NetworkSession::parsePacket(int connection, const std::uint8_t* data, std::size_t length) {
    if (!data || length == 0) return;
    const std::uint8_t count = data[0];
    if (count == PacketBuffer::RawMarker) {
        for (SessionListener* l : std::vector<SessionListener*>(listeners_))
            if (l->onRawData(this, data + 1, length - 1, connection)) break;
        return;
    }
    std::size_t at = 1;
    for (int i = 0; i < count; ++i) {
        if (length - at < 2 || length - at - 2 < data[at + 1]) {
            // The count promised more than arrived: the rest is not read.
            ++malformedPackets;
            return;
        }
        Message m{data[at], data[at + 1], nullptr};
        if (messageBuffer_.size() < 256) messageBuffer_.assign(64 * 1024, 0);
        std::memcpy(messageBuffer_.data(), data + at + 2, m.length);
        m.payload = messageBuffer_.data();
        at += 2 + m.length;
        int handled = 0;
        if ((m.type & 0x7F) >= 2)
            if (NetworkObject* o = objectOfType(m.type & 0x7F);
                o && (o->flags & NetworkObject::ReceivesMessages)) {
                receiving_ = connection;
                handled = o->receive(this, m.payload, m.length, (m.type & 0x80) != 0);
                receiving_ = -1;
            }
        if (!handled)
            for (SessionListener* l : std::vector<SessionListener*>(listeners_))
                if (l->onMessage(this, m, connection)) break;
        latency(connection, m);
    }
}

void NetworkSession::latency(int connection, const Message& m) {
    if ((m.type & 0x7F) != GameMessage || m.length != LatencyMessageSize) return;
    const std::uint32_t id = m.gameId();
    if (id == LatencyProbe) {
        std::uint8_t echo[LatencyMessageSize];
        std::memcpy(echo, m.payload, sizeof echo);
        put32(echo, LatencyEcho);
        const std::uint32_t t = now();
        put32(echo + 8, t);
        put32(echo + 12, t);
        sendToConnection(connection, echo, sizeof echo, 0);
    } else if (id == LatencyEcho && latencyEnabled) {
        // The echo's two readings are the same moment, so the round trip is now - sent.
        const std::uint32_t sent = get32(m.payload + 4);
        const std::uint32_t there = get32(m.payload + 8), thereOut = get32(m.payload + 12);
        const float roundTrip = float(std::int32_t(now() + thereOut - sent - there));
        for (SessionListener* l : std::vector<SessionListener*>(listeners_))
            if (l->onLatency(this, connection, roundTrip)) break;
    }
}

void NetworkSession::onData(void*, int connection, const std::uint8_t* data, std::size_t length) {
    windowBytes_ += length;
    ++packetsReceived;
    for (SessionListener* l : std::vector<SessionListener*>(listeners_))
        l->onPacketReceived(this, connection, data, length);
    parsePacket(connection, data, length);
}

void NetworkSession::onConnectResult(void*, int connection, bool accepted) {
    for (SessionListener* l : std::vector<SessionListener*>(listeners_))
        l->onConnectResult(this, connection, accepted);
}

void NetworkSession::onConnectionLost(void*, int connection) {
    for (SessionListener* l : std::vector<SessionListener*>(listeners_))
        l->onConnectionLost(this, connection);
}

void NetworkSession::onConnectRequest(void*, int connection, const SocketAddress& peer,
                                      std::uint16_t cookie) {
    const NetworkAddress address = NetworkAddress::fromSocket(peer);
    bool accept = true;
    for (SessionListener* l : std::vector<SessionListener*>(listeners_))
        if (!l->onConnectRequest(this, address, connection, cookie)) {
            accept = false;
            break;
        }
    transport_.accept(transportSession_, connection, accept);
}

void NetworkSession::onDeliveryFailed(void*, int connection) {
    for (SessionListener* l : std::vector<SessionListener*>(listeners_))
        l->onDeliveryFailed(this, connection);
}

void NetworkSession::onNatDatagram(void*, const SocketAddress& from, const std::uint8_t* data,
                                   std::size_t length) {
    if (natHandler) natHandler(data, length, NetworkAddress::fromSocket(from));
}

bool NetworkSession::sendNatDatagram(const NetworkAddress& to, const std::uint8_t* data, std::size_t length) {
    return open_ && transport_.sendNat(transportSession_, to.toSocket(), data, length) == long(length);
}

bool NetworkSession::sendQueryDatagram(const NetworkAddress& to, const std::uint8_t* data,
                                       std::size_t length) {
    return open_ && transport_.sendQuery(transportSession_, to.toSocket(), data, length) == long(length);
}

void NetworkSession::onQueryDatagram(void*, const SocketAddress& from, const std::uint8_t* data,
                                     std::size_t length) {
    if (queryHandler && networkMode != ModeLan) queryHandler(data, length, NetworkAddress::fromSocket(from));
}

std::uint16_t NetworkSession::localPort() const {
    return open_ ? transport_.localPort(transportSession_) : 0;
}

int NetworkSession::connectionCount() const {
    return open_ ? transport_.connectionCount(transportSession_) : 0;
}

bool NetworkSession::connected(int connection) const {
    return open_ && transport_.connected(transportSession_, connection);
}

NetworkAddress NetworkSession::peerAddress(int connection) const {
    return open_ ? NetworkAddress::fromSocket(transport_.peer(transportSession_, connection))
                 : NetworkAddress{};
}

} // namespace net
