#include "net/transport/transport.h"

#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

namespace {

constexpr std::uint8_t NatMagic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
// Reliable datagrams kept for resending per connection; beyond them a send is refused, so that
// a peer that does not acknowledge cannot make the sender grow without end.
constexpr std::size_t MaxResend = 4096;
// How far ahead of the next expected number a datagram may be held.
constexpr std::int32_t MaxHoldDistance = 4096;

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::int32_t nextSeq(std::int32_t s) {
    return std::int32_t((std::uint32_t(s) + 1) % SequenceModulus);
}

std::int32_t seqOf(std::uint32_t word) {
    return std::int32_t((word >> 2) % SequenceModulus);
}

void note(const char* format, std::int32_t a = 0, std::int32_t b = 0) {
    platform::trace(platform::TraceLevel::Debug, "net", format, a, b);
}

} // namespace

void writeHeader(std::uint8_t* out, const DatagramHeader& h) {
    out[0] = h.type;
    out[1] = h.accepted;
    out[2] = std::uint8_t(h.value);
    out[3] = std::uint8_t(h.value >> 8);
    put32(out + 4, h.uid);
    put32(out + 8, h.sequenceWord);
}

bool readHeader(const std::uint8_t* data, std::size_t length, DatagramHeader& h) {
    if (!data || length < HeaderSize) return false;
    h.type = data[0];
    h.accepted = data[1];
    h.value = std::uint16_t(data[2] | data[3] << 8);
    h.uid = get32(data + 4);
    h.sequenceWord = get32(data + 8);
    return true;
}

std::int32_t sequenceDistance(std::int32_t a, std::int32_t b) {
    const std::int64_t m = SequenceModulus;
    std::int64_t d = ((std::int64_t(a) - b) % m + m) % m;
    if (d > m / 2) d -= m;
    return std::int32_t(d);
}

Transport::Transport(Clock clock)
    : clock_(std::move(clock)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Transport::~Transport() {
    shutdown();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

std::uint32_t Transport::now() const {
    return clock_ ? clock_() : platform::tickCount();
}

int Transport::startup(TransportCallbacks* callbacks, bool threaded) {
    std::lock_guard lock(sessionMutex_);
    if (started_) return -1;
    callbacks_ = callbacks;
    {
        std::lock_guard q(queueMutex_);
        queue_.clear();
        dataEvents_ = 0;
    }
    stop_ = false;
    ackPassStarted_ = false;
    started_ = true;
    if (threaded) {
        try {
            thread_ = std::thread([this] { threadBody(); });
        } catch (...) {
            started_ = false;
            return -1;
        }
    }
    return 1;
}

int Transport::shutdown() {
    for (int s = 0; s < MaxSessions; ++s)
        close(s);
    {
        std::lock_guard lock(sessionMutex_);
        stop_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(wakeFd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(sessionMutex_);
    started_ = false;
    std::lock_guard q(queueMutex_);
    queue_.clear();
    dataEvents_ = outsideEvents_ = 0;
    return 1;
}

void Transport::threadBody() {
    std::unique_lock lock(sessionMutex_);
    while (!stop_) {
        turn();
        // Up to a turn's time, but woken by a datagram at once: what arrives is handed over
        // without waiting for the turn to come round.
        pollfd fds[MaxSessions + 1];
        nfds_t n = 0;
        fds[n++] = {wakeFd_, POLLIN, 0};
        for (const Session& s : sessions_)
            if (s.inUse) fds[n++] = {s.socket.descriptor(), POLLIN, 0};
        lock.unlock();
        ::poll(fds, n, int(TurnMs));
        lock.lock();
        if (fds[0].revents & POLLIN) {
            std::uint64_t v;
            [[maybe_unused]] const ssize_t r = ::read(wakeFd_, &v, sizeof v);
        }
    }
}

int Transport::open(std::uint16_t port, void* owner, std::int32_t uid, std::uint32_t bindIp) {
    std::lock_guard lock(sessionMutex_);
    if (!owner) return -1;
    for (const Session& s : sessions_)
        if (s.inUse && port != 0 && s.socket.localPort() == port) return -1;
    int index = -1;
    for (int s = 0; s < MaxSessions && index < 0; ++s)
        if (!sessions_[s].inUse) index = s;
    if (index < 0) {
        note("transport: every session is in use");
        return -1;
    }
    Session& s = sessions_[index];
    if (!s.socket.open(port, bindIp)) return -1;
    s.inUse = true;
    s.uid = uid;
    s.connectionCount = 0;
    s.owner = owner;
    for (Connection& c : s.connections)
        c = Connection{};
    return index;
}

int Transport::close(int session) {
    std::lock_guard lock(sessionMutex_);
    if (!validSession(session)) return -1;
    Session& s = sessions_[session];
    for (int c = 0; c < MaxConnections; ++c)
        if (s.connections[c].inUse) disconnectLocked(session, c, false);
    s.socket.close();
    s.inUse = false;
    s.uid = 0;
    s.connectionCount = 0;
    s.owner = nullptr;
    return 1;
}

int Transport::setUID(int session, std::int32_t uid) {
    std::lock_guard lock(sessionMutex_);
    if (!validSession(session)) return -1;
    sessions_[session].uid = uid;
    return 1;
}

int Transport::findConnection(const Session& s, const SocketAddress& a) const {
    for (int c = 0; c < MaxConnections; ++c)
        if (s.connections[c].inUse && s.connections[c].peer == a) return c;
    return -1;
}

void Transport::freeConnection(Session& s, Connection& c) {
    if (!c.inUse) return;
    c = Connection{};
    --s.connectionCount;
}

long Transport::rawSend(int session, const SocketAddress& to, const std::uint8_t* data, std::size_t length) {
    ++sentByType_[data[0] & 15];
    sentBytes_ += length;
    if (sendFilter_ && !sendFilter_(session, to, data, length)) return long(length); // lost on the way
    return sessions_[session].socket.sendTo(to, data, length);
}

long Transport::sendNat(int session, const SocketAddress& to, const std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(sessionMutex_);
    if (!validSession(session) || !data || length == HeaderSize || length < sizeof NatMagic ||
        length > DatagramSize || std::memcmp(data, NatMagic, sizeof NatMagic) != 0)
        return -1;
    return rawSend(session, to, data, length);
}

long Transport::sendQuery(int session, const SocketAddress& to, const std::uint8_t* data,
                          std::size_t length) {
    std::lock_guard lock(sessionMutex_);
    if (!validSession(session) || !data || length < 2 || length == HeaderSize || length > DatagramSize ||
        data[0] != 0xFE)
        return -1;
    return rawSend(session, to, data, length);
}

void Transport::sendControl(int session, const SocketAddress& to, std::uint8_t type, std::uint32_t word) {
    std::uint8_t d[HeaderSize];
    writeHeader(d, {type, 0, 0, std::uint32_t(sessions_[session].uid), word});
    rawSend(session, to, d, sizeof d);
}

bool Transport::post(Event event) {
    std::lock_guard q(queueMutex_);
    // Data, and the datagrams anyone may send from outside a connection, wait in a queue of
    // fixed size; connection events are bounded by the connections and never dropped.
    const bool data = event.kind == EventData;
    const bool outside = event.kind == EventNat || event.kind == EventQuery;
    if ((data && dataEvents_ >= QueueSize) || (outside && outsideEvents_ >= QueueSize)) return false;
    dataEvents_ += data;
    outsideEvents_ += outside;
    queue_.push_back(std::move(event));
    return true;
}

int Transport::connect(int session, const SocketAddress& peer, std::uint16_t cookie) {
    std::lock_guard lock(sessionMutex_);
    if (!validSession(session)) return -1;
    Session& s = sessions_[session];
    if (s.connectionCount >= MaxConnections - 1) {
        note("transport: every connection of the session is in use");
        return -1;
    }
    if (peer.ip == 0 || peer.port == 0 || findConnection(s, peer) >= 0) return -1;
    int index = s.connections[0].inUse ? -1 : 0;
    for (int c = 1; c < MaxConnections && index < 0; ++c)
        if (!s.connections[c].inUse) index = c;
    if (index < 0) return -1;
    Connection& c = s.connections[index];
    const std::uint32_t t = now();
    c = Connection{};
    c.inUse = true;
    c.outgoing = true;
    c.peer = peer;
    c.cookie = cookie;
    c.silenceMs = HeartbeatMs;
    c.lastTick = t;
    ++s.connectionCount;
    ResendEntry e;
    e.isConnectRequest = e.isControl = e.ordered = true;
    e.seq = c.nextSendSeq;
    e.datagram.resize(HeaderSize);
    writeHeader(e.datagram.data(),
                {ConnectRequest, 0, cookie, std::uint32_t(s.uid), std::uint32_t(e.seq) << 2});
    e.timeLeftMs = ControlBudgetMs;
    e.lastSent = t;
    c.nextSendSeq = nextSeq(c.nextSendSeq);
    rawSend(session, peer, e.datagram.data(), e.datagram.size());
    c.resend.push_back(std::move(e));
    return index;
}

int Transport::accept(int session, int connection, bool accept) {
    std::lock_guard lock(sessionMutex_);
    if (!validSession(session) || connection < 0 || connection >= MaxConnections) return -1;
    Session& s = sessions_[session];
    Connection& c = s.connections[connection];
    if (!c.inUse || c.connected || c.outgoing) return -1;
    std::vector<std::uint8_t> reply(HeaderSize);
    writeHeader(reply.data(), {ConnectReply, std::uint8_t(accept ? 1 : 0), s.socket.localPort(),
                               std::uint32_t(s.uid), std::uint32_t(c.nextSendSeq) << 2});
    const SocketAddress peer = c.peer;
    if (!accept) {
        note("transport: connection %d denied", connection);
        freeConnection(s, c);
        rawSend(session, peer, reply.data(), reply.size());
        return 1;
    }
    const std::uint32_t t = now();
    c.connected = true;
    c.silenceMs = HeartbeatMs;
    c.heartbeatsSent = 0;
    c.lastTick = t;
    ResendEntry e;
    e.isControl = e.ordered = true;
    e.seq = c.nextSendSeq;
    e.datagram = reply;
    e.timeLeftMs = ControlBudgetMs;
    e.lastSent = t;
    c.reply = reply;
    c.nextSendSeq = nextSeq(c.nextSendSeq);
    rawSend(session, peer, reply.data(), reply.size());
    c.resend.push_back(std::move(e));
    deliverHeld(session, connection);
    return 1;
}

int Transport::disconnect(int session, int connection) {
    std::lock_guard lock(sessionMutex_);
    if (session < 0 || session >= MaxSessions || connection < 0 || connection >= MaxConnections) return -1;
    return disconnectLocked(session, connection, false);
}

int Transport::disconnectLocked(int session, int connection, bool tellOwner) {
    Session& s = sessions_[session];
    Connection& c = s.connections[connection];
    if (!s.inUse || !c.inUse) return -1;
    const SocketAddress peer = c.peer;
    freeConnection(s, c);
    sendControl(session, peer, Disconnect, 0);
    if (tellOwner) post({EventLost, s.owner, connection, 0, peer, {}});
    return 1;
}

int Transport::send(int session, int connection, const void* data, std::size_t length, std::uint32_t flags,
                    std::int32_t budgetMs) {
    std::lock_guard lock(sessionMutex_);
    if (session < 0 || session >= MaxSessions || connection < -1 || connection >= MaxConnections) return -1;
    if (length > MaxPayload || (length && !data) || (flags & SendGroup) || !sessions_[session].inUse)
        return -1;
    if (connection >= 0) return sendOne(session, connection, data, length, flags, budgetMs);
    Session& s = sessions_[session];
    // All or none: a broadcast that one peer's full resend list refuses is kept by the caller
    // for later, so no peer may have been sent it already.
    if (flags & SendReliable)
        for (const Connection& c : s.connections)
            if (c.inUse && c.connected && c.resend.size() >= MaxResend) return -1;
    int sum = 0;
    for (int c = 0; c < MaxConnections; ++c)
        if (s.connections[c].inUse && s.connections[c].connected)
            sum += sendOne(session, c, data, length, flags, budgetMs);
    return sum;
}

int Transport::sendOne(int session, int connection, const void* data, std::size_t length, std::uint32_t flags,
                       std::int32_t budgetMs) {
    Session& s = sessions_[session];
    Connection& c = s.connections[connection];
    if (!c.inUse || !c.connected) return -1;
    const bool reliable = flags & SendReliable;
    if (reliable && c.resend.size() >= MaxResend) return -1;
    std::vector<std::uint8_t> d(HeaderSize + length);
    const std::uint32_t word = reliable ? (std::uint32_t(c.nextSendSeq) << 2 | 1u) : 0u;
    writeHeader(d.data(), {Data, 0, 0, std::uint32_t(s.uid), word});
    if (length) std::memcpy(d.data() + HeaderSize, data, length);
    const long sent = rawSend(session, c.peer, d.data(), d.size());
    if (reliable) {
        ResendEntry e;
        e.seq = c.nextSendSeq;
        e.datagram = std::move(d);
        // A reliable datagram without a budget gets the handshake's, rather than being given up
        // (and its connection with it) at once.
        e.timeLeftMs = budgetMs > 0 ? budgetMs : ControlBudgetMs;
        e.lastSent = now();
        e.ordered = flags & SendOrdered;
        c.nextSendSeq = nextSeq(c.nextSendSeq);
        c.resend.push_back(std::move(e));
    }
    return sent >= 0 ? 1 : 0;
}

int Transport::dispatchEvents() {
    std::deque<Event> events;
    {
        std::lock_guard q(queueMutex_);
        events.swap(queue_);
        dataEvents_ = outsideEvents_ = 0;
    }
    if (!callbacks_) return 1;
    for (const Event& e : events) {
        switch (e.kind) {
        case EventData:
            callbacks_->onData(e.owner, e.connection, e.data.data(), e.data.size());
            break;
        case EventConnectResult:
            lastConnectStatus_ = e.value;
            callbacks_->onConnectResult(e.owner, e.connection, e.value == 1);
            lastConnectStatus_ = 1;
            break;
        case EventLost:
            callbacks_->onConnectionLost(e.owner, e.connection);
            break;
        case EventRequest:
            callbacks_->onConnectRequest(e.owner, e.connection, e.address, std::uint16_t(e.value));
            break;
        case EventDeliveryFailed:
            callbacks_->onDeliveryFailed(e.owner, e.connection);
            break;
        case EventNat:
            callbacks_->onNatDatagram(e.owner, e.address, e.data.data(), e.data.size());
            break;
        case EventQuery:
            callbacks_->onQueryDatagram(e.owner, e.address, e.data.data(), e.data.size());
            break;
        default:
            break;
        }
    }
    return 1;
}

void Transport::turn() {
    std::lock_guard lock(sessionMutex_);
    const std::uint32_t t = now();
    for (int s = 0; s < MaxSessions; ++s)
        if (sessions_[s].inUse && sessions_[s].socket.waitReadable(0)) receive(s);
    resendPass(t);
    ackPass(t);
    heartbeatPass(t);
    for (int s = 0; s < MaxSessions; ++s)
        if (sessions_[s].inUse)
            for (int c = 0; c < MaxConnections; ++c)
                deliverHeld(s, c);
}

void Transport::inject(int session, const std::uint8_t* data, std::size_t length, const SocketAddress& from) {
    std::lock_guard lock(sessionMutex_);
    if (validSession(session) && data && length <= DatagramSize) handle(session, data, length, from);
}

void Transport::receive(int session) {
    // One byte more than a datagram may hold, so that a longer one shows as longer.
    std::uint8_t buffer[DatagramSize + 1];
    Session& s = sessions_[session];
    for (int n = 0; n < MaxReceivesPerTurn && s.inUse; ++n) {
        SocketAddress from;
        const long got = s.socket.receiveFrom(buffer, sizeof buffer, from);
        if (got <= 0) break;
        if (std::size_t(got) > DatagramSize) {
            note("transport: dropped a datagram of %d bytes", std::int32_t(got));
            continue;
        }
        handle(session, buffer, std::size_t(got), from);
    }
}

void Transport::handle(int session, const std::uint8_t* data, std::size_t length, const SocketAddress& from) {
    Session& s = sessions_[session];
    if (length != HeaderSize && length >= sizeof NatMagic &&
        std::memcmp(data, NatMagic, sizeof NatMagic) == 0) {
        post({EventNat, s.owner, 0, 0, from, std::vector<std::uint8_t>(data, data + length)});
        return;
    }
    if (length >= 2 && data[0] == 0xFE && data[1] == 0xFD) {
        post({EventQuery, s.owner, 0, 0, from, std::vector<std::uint8_t>(data, data + length)});
        return;
    }
    DatagramHeader h;
    if (!readHeader(data, length, h)) return;
    // Sessions of other games share ports and addresses with this one: only our UID counts.
    if (h.uid != std::uint32_t(s.uid)) {
        note("transport: dropped a datagram of session %d (ours %d)", std::int32_t(h.uid), s.uid);
        return;
    }
    const int index = findConnection(s, from);
    Connection* c = index >= 0 ? &s.connections[index] : nullptr;
    if (c && h.type != ConnectRequest && h.type != ConnectReply && h.type != Data && h.type != Heartbeat &&
        h.type != HeartbeatReply && h.type != Disconnect && h.type != Acknowledgement)
        return;
    if (c) {
        c->silenceMs = HeartbeatMs;
        c->heartbeatsSent = 0;
    }
    switch (h.type) {
    case ConnectRequest: {
        if (length != HeaderSize) return;
        if (c) {
            // The peer did not hear the accepting reply: the same reply again. A request still
            // waiting for the owner's answer is not answered on the owner's behalf.
            if (c->connected && !c->outgoing && !c->reply.empty())
                rawSend(session, c->peer, c->reply.data(), c->reply.size());
            return;
        }
        int free = s.connections[0].inUse ? -1 : 0;
        for (int i = 1; i < MaxConnections && free < 0; ++i)
            if (!s.connections[i].inUse) free = i;
        if (free < 0) return;
        Connection& n = s.connections[free];
        n = Connection{};
        n.inUse = true;
        n.peer = from;
        n.cookie = h.value;
        n.lastTick = now();
        n.silenceMs = HeartbeatMs;
        // The request is the peer's number 0: its data starts behind it.
        n.nextDeliverSeq = nextSeq(seqOf(h.sequenceWord));
        ++s.connectionCount;
        post({EventRequest, s.owner, free, h.value, from, {}});
        return;
    }
    case ConnectReply: {
        if (!c || !c->outgoing || length != HeaderSize) return;
        if (c->connected) {
            c->ackDue = true; // our acknowledgement was lost
            return;
        }
        if (!h.accepted) {
            freeConnection(s, *c);
            post({EventConnectResult, s.owner, index, -1, from, {}});
            return;
        }
        c->connected = true;
        c->nextDeliverSeq = nextSeq(seqOf(h.sequenceWord));
        c->ackDue = true;
        for (ResendEntry& e : c->resend)
            if (e.isConnectRequest) e.acked = true;
        post({EventConnectResult, s.owner, index, 1, from, {}});
        deliverHeld(session, index);
        return;
    }
    case Heartbeat:
        if (c) sendControl(session, from, HeartbeatReply, 0);
        return;
    case HeartbeatReply:
        return;
    case Disconnect:
        if (!c) return;
        freeConnection(s, *c);
        post({EventLost, s.owner, index, 0, from, {}});
        return;
    case Acknowledgement: {
        if (!c) return;
        const std::int32_t acked = seqOf(h.sequenceWord);
        for (ResendEntry& e : c->resend)
            if (sequenceDistance(e.seq, acked) <= 0) e.acked = true;
        return;
    }
    case Data:
        if (!c) {
            note("transport: data from an address with no connection (%d/%d)", seqOf(h.sequenceWord), s.uid);
            return;
        }
        if (h.sequenceWord & 2u) return; // group data is never sent here
        receiveData(session, index, h, data + HeaderSize, length - HeaderSize);
        return;
    default:
        return;
    }
}

void Transport::receiveData(int session, int index, const DatagramHeader& h, const std::uint8_t* payload,
                            std::size_t length) {
    Session& s = sessions_[session];
    Connection& c = s.connections[index];
    if (!(h.sequenceWord & 1u)) {
        if (c.connected && length) post({EventData, s.owner, index, 0, c.peer, {payload, payload + length}});
        return;
    }
    const std::int32_t seq = seqOf(h.sequenceWord);
    const std::int32_t ahead = sequenceDistance(seq, c.nextDeliverSeq);
    if (ahead < 0) {
        c.ackDue = true; // a duplicate: the peer missed our acknowledgement
        return;
    }
    if (ahead == 0 && c.connected) {
        // Counted as received only once it is in the queue: a datagram the full queue refuses
        // is not acknowledged, and the peer sends it again.
        if (length && !post({EventData, s.owner, index, 0, c.peer, {payload, payload + length}})) return;
        c.nextDeliverSeq = nextSeq(c.nextDeliverSeq);
        c.ackDue = true;
        deliverHeld(session, index);
        return;
    }
    // Acknowledged again (unchanged) while the gap is open.
    c.ackDue = c.connected;
    if (ahead < MaxHoldDistance && c.held.size() < MaxHeld)
        c.held.emplace(seq, std::vector<std::uint8_t>(payload, payload + length));
}

void Transport::deliverHeld(int session, int index) {
    Session& s = sessions_[session];
    Connection& c = s.connections[index];
    while (c.inUse && c.connected && !c.held.empty()) {
        auto it = c.held.find(c.nextDeliverSeq);
        if (it == c.held.end()) {
            // Whatever is now behind the next number was delivered before.
            while (!c.held.empty() && sequenceDistance(c.held.begin()->first, c.nextDeliverSeq) < 0)
                c.held.erase(c.held.begin());
            return;
        }
        if (!it->second.empty() && !post({EventData, s.owner, index, 0, c.peer, it->second})) return;
        c.held.erase(it);
        c.nextDeliverSeq = nextSeq(c.nextDeliverSeq);
        c.ackDue = true;
    }
}

void Transport::resendPass(std::uint32_t t) {
    for (int si = 0; si < MaxSessions; ++si) {
        Session& s = sessions_[si];
        if (!s.inUse) continue;
        for (int ci = 0; ci < MaxConnections; ++ci) {
            Connection& c = s.connections[ci];
            if (!c.inUse) continue;
            for (auto it = c.resend.begin(); it != c.resend.end();) {
                if (it->acked || it->timeLeftMs <= 0) {
                    const bool failed = !it->acked;
                    const bool request = it->isConnectRequest, control = it->isControl;
                    it = c.resend.erase(it);
                    if (!failed) continue;
                    if (request) {
                        note("transport: connect to connection %d failed", ci);
                        const SocketAddress peer = c.peer;
                        freeConnection(s, c);
                        post({EventConnectResult, s.owner, ci, 0, peer, {}});
                        break;
                    }
                    if (!control) {
                        // The stream behind it can never be delivered in order: both ends close.
                        note("transport: reliable data to connection %d not delivered", ci);
                        post({EventDeliveryFailed, s.owner, ci, 0, c.peer, {}});
                        disconnectLocked(si, ci, true);
                        break;
                    }
                    continue;
                }
                if (it->ordered) {
                    if (it != c.resend.begin()) break;
                    it->ordered = false;
                }
                if (t - it->lastSent > ResendMs) {
                    rawSend(si, c.peer, it->datagram.data(), it->datagram.size());
                    it->timeLeftMs -= std::int32_t(t - it->lastSent);
                    it->lastSent = t;
                }
                ++it;
            }
        }
    }
}

void Transport::ackPass(std::uint32_t t) {
    if (ackPassStarted_ && t - lastAckPass_ <= AckDelayMs) return;
    ackPassStarted_ = true;
    lastAckPass_ = t;
    for (int si = 0; si < MaxSessions; ++si) {
        Session& s = sessions_[si];
        if (!s.inUse) continue;
        for (Connection& c : s.connections) {
            if (!c.inUse || !c.connected || !c.ackDue) continue;
            const std::int32_t last = sequenceDistance(c.nextDeliverSeq, 0) == 0
                                          ? std::int32_t(SequenceModulus - 1)
                                          : c.nextDeliverSeq - 1;
            sendControl(si, c.peer, Acknowledgement, std::uint32_t(last) << 2);
            c.ackDue = false;
        }
    }
}

void Transport::heartbeatPass(std::uint32_t t) {
    for (int si = 0; si < MaxSessions; ++si) {
        Session& s = sessions_[si];
        if (!s.inUse) continue;
        for (int ci = 0; ci < MaxConnections; ++ci) {
            Connection& c = s.connections[ci];
            if (!c.inUse || !c.connected || c.silenceMs > 0) continue;
            if (c.heartbeatsSent >= MaxHeartbeats) {
                note("transport: connection %d silent, dropped", ci);
                disconnectLocked(si, ci, true);
                continue;
            }
            sendControl(si, c.peer, Heartbeat, 0);
            c.silenceMs = HeartbeatMs;
            ++c.heartbeatsSent;
        }
        for (Connection& c : s.connections) {
            if (!c.inUse) continue;
            c.silenceMs -= std::int32_t(t - c.lastTick);
            c.lastTick = t;
        }
    }
}

std::uint16_t Transport::localPort(int session) const {
    std::lock_guard lock(sessionMutex_);
    return validSession(session) ? sessions_[session].socket.localPort() : 0;
}

int Transport::socketDescriptor(int session) const {
    std::lock_guard lock(sessionMutex_);
    return validSession(session) ? sessions_[session].socket.descriptor() : -1;
}

int Transport::connectionCount(int session) const {
    std::lock_guard lock(sessionMutex_);
    return validSession(session) ? sessions_[session].connectionCount : 0;
}

bool Transport::inUse(int session, int connection) const {
    std::lock_guard lock(sessionMutex_);
    return validSession(session) && connection >= 0 && connection < MaxConnections &&
           sessions_[session].connections[connection].inUse;
}

bool Transport::connected(int session, int connection) const {
    std::lock_guard lock(sessionMutex_);
    return inUse(session, connection) && sessions_[session].connections[connection].connected;
}

SocketAddress Transport::peer(int session, int connection) const {
    std::lock_guard lock(sessionMutex_);
    return inUse(session, connection) ? sessions_[session].connections[connection].peer : SocketAddress{};
}

std::size_t Transport::resendCount(int session, int connection) const {
    std::lock_guard lock(sessionMutex_);
    return inUse(session, connection) ? sessions_[session].connections[connection].resend.size() : 0;
}

std::size_t Transport::pendingEvents() const {
    std::lock_guard q(queueMutex_);
    return queue_.size();
}

std::uint64_t Transport::sentOfType(std::uint8_t type) const {
    std::lock_guard lock(sessionMutex_);
    return sentByType_[type & 15];
}

std::uint64_t Transport::sentBytes() const {
    std::lock_guard lock(sessionMutex_);
    return sentBytes_;
}

void Transport::setSendFilter(SendFilter filter) {
    std::lock_guard lock(sessionMutex_);
    sendFilter_ = std::move(filter);
}

} // namespace net
