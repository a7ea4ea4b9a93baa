#include "net/modules/network_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace net {

namespace {

void copyName(char* out, const char* name) {
    std::snprintf(out, PlayerNameSize, "%s", name ? name : "");
}

template <class T> void eraseOne(std::vector<T*>& v, T* item) {
    v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

} // namespace

NetworkGame::~NetworkGame() {
    if (session_) {
        session_->removeCallbacks(this);
        if (session_->natOwner == this) session_->natHandler = nullptr, session_->natOwner = nullptr;
    }
}

void NetworkGame::attach(NetworkSession* session) {
    if (session_) {
        session_->removeCallbacks(this);
        if (session_->natOwner == this) session_->natHandler = nullptr, session_->natOwner = nullptr;
    }
    if (session) {
        session->addCallbacks(this);
        // The game module attached last is the current one: the negotiation's datagrams go to it.
        session->natOwner = this;
        session->natHandler = [this](const std::uint8_t* data, std::size_t length,
                                     const NetworkAddress& from) { onNatDatagram(data, length, from); };
    }
    init(session);
}

void NetworkGame::clearNatRecords() {
    natRecords_.clear();
}

bool NetworkGame::addNatRecord(const NatRecord& record) {
    if (natRecords_.size() >= MaxNatRecords || (record.slot >= 0 && natRecordOf(record.slot))) return false;
    for (const NatRecord& r : natRecords_)
        if (r.cookie == record.cookie) return false;
    natRecords_.push_back(record);
    return true;
}

void NetworkGame::dropNatRecord(std::int32_t cookie) {
    std::erase_if(natRecords_, [cookie](const NatRecord& r) { return r.cookie == cookie; });
}

NatRecord* NetworkGame::natRecordOf(int slot) {
    for (NatRecord& r : natRecords_)
        if (r.slot == slot) return &r;
    return nullptr;
}

bool NetworkGame::cancelNatNegotiation(int slot) {
    const NatRecord* r = natRecordOf(slot);
    if (!r) return false;
    dropNatRecord(r->cookie);
    return true;
}

int NetworkGame::tick(float seconds) {
    // One negotiation at a time: the first record, once the one before it is done.
    if (!natRecords_.empty() && !natRecords_.front().started) {
        NatRecord offered = natRecords_.front();
        const std::int32_t cookie = offered.cookie;
        if (beginNatNegotiation(offered)) {
            for (NatRecord& r : natRecords_)
                if (r.cookie == cookie) r = offered;
        } else {
            dropNatRecord(cookie);
        }
    }
    return NetworkModule::tick(seconds);
}

void NetworkGame::removeListener(NetworkGameListener* l) {
    eraseOne(gameListeners_, l);
}

int NetworkGame::slotOfConnection(int connection) const {
    if (connection < 0) return -1;
    for (int i = 0; i < Slots; ++i)
        if (slots_[std::size_t(i)].connection == connection) return i;
    return -1;
}

int NetworkGame::occupiedCount() const {
    return int(std::count_if(slots_.begin(), slots_.end(), [](const PlayerSlot& s) { return s.occupied; }));
}

void NetworkGame::setLocalPlayer(const char* name, std::int32_t value) {
    copyName(localName_, name);
    localValue_ = value;
}

void NetworkGame::clearSlot(int i) {
    slots_[std::size_t(i)] = PlayerSlot{};
}

bool NetworkGame::sendJoinMessage(int connection, const std::uint8_t* payload, std::size_t length) {
    return session_ && session_->sendToConnection(connection, payload, length, NetworkSession::Reliable);
}

PlayerNotice NetworkGame::noticeOf(int i, std::int32_t kind) const {
    const PlayerSlot& s = slots_[std::size_t(i)];
    PlayerNotice n;
    n.slot = i;
    n.value = s.value;
    copyName(n.name, s.name);
    n.nameCount = s.nameCount ? 1 : 0;
    n.kind = kind;
    n.publicAddress = s.addresses[0];
    n.localAddress = s.addresses[1];
    return n;
}

void NetworkGame::enterRow(int slot) {
    const PlayerSlot& s = slots_[std::size_t(slot)];
    ResultRow* row = nullptr;
    for (ResultRow& r : rows_)
        if (r.key == s.value && std::strcmp(r.name, s.name) == 0) row = &r;
    if (!row && rows_.size() < std::size_t(ResultRows)) {
        rows_.push_back({});
        row = &rows_.back();
    }
    if (!row)
        for (ResultRow& r : rows_)
            if (r.slot < 0 && !row) row = &r;
    if (!row) return;
    copyName(row->name, s.name);
    row->key = s.value;
    row->address = s.addresses[2];
    row->slot = slot;
    row->order = ++orderCounter_;
    const ResultRow changed = *row;
    sortRows();
    for (NetworkGameListener* l : std::vector<NetworkGameListener*>(gameListeners_))
        l->onResultRowChanged(changed);
}

void NetworkGame::markRowGone(int slot) {
    for (ResultRow& r : rows_) {
        if (r.slot != slot) continue;
        r.slot = -1;
        r.order = ++orderCounter_;
        const ResultRow changed = r;
        sortRows();
        for (NetworkGameListener* l : std::vector<NetworkGameListener*>(gameListeners_))
            l->onResultRowChanged(changed);
        return;
    }
}

void NetworkGame::sortRows() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const ResultRow& a, const ResultRow& b) {
        const bool ia = a.slot >= 0, ib = b.slot >= 0;
        if (ia != ib) return ia;
        if (!ia && (a.order == 0) != (b.order == 0)) return b.order == 0;
        return a.order < b.order;
    });
}

// The host.

NetworkHost::~NetworkHost() = default;

void NetworkHost::removeListener(NetworkHostListener* l) {
    eraseOne(listeners_, l);
}

bool NetworkHost::startHosting(const char* name) {
    if (!session_ || hosting_) return false;
    for (int i = 0; i < Slots; ++i)
        clearSlot(i);
    copyName(localName_, name);
    PlayerSlot& s = slots_[0];
    copyName(s.name, name);
    s.nameCount = 1;
    s.occupied = s.ready = true;
    s.connection = -2;
    s.value = localValue_;
    s.addresses[0] = session_->publicAddress;
    s.addresses[1] = s.addresses[2] = session_->localAddress;
    hosting_ = true;
    for (NetworkHostListener* l : std::vector<NetworkHostListener*>(listeners_))
        l->onHostingStarted(1);
    return true;
}

void NetworkHost::stopHosting() {
    if (!hosting_) return;
    if (session_) session_->setSessionUID(1);
    for (int i = 1; i < Slots; ++i) {
        PlayerSlot& s = slots_[std::size_t(i)];
        if (!s.occupied) continue;
        if (s.connection >= 0 && session_) session_->disconnect(s.connection);
        markRowGone(i);
        clearSlot(i);
    }
    clearSlot(0);
    hosting_ = false;
    for (NetworkHostListener* l : std::vector<NetworkHostListener*>(listeners_))
        l->onHostingStopped(1);
}

bool NetworkHost::isRemoved(const NetworkAddress& a) const {
    return std::find(removed_.begin(), removed_.end(), a) != removed_.end();
}

int NetworkHost::onConnectRequest(NetworkSession*, const NetworkAddress& peer, int connection, int) {
    if (!hosting_ || occupiedCount() >= Slots || isRemoved(peer)) return 0;
    for (int i = 1; i < Slots; ++i) {
        PlayerSlot& s = slots_[std::size_t(i)];
        if (s.occupied) continue;
        clearSlot(i);
        s.occupied = true;
        s.connection = connection;
        s.addresses[2] = peer;
        return 1;
    }
    return 0;
}

int NetworkHost::onMessage(NetworkSession*, const Message& m, int connection) {
    const std::uint32_t id = m.gameId();
    if (!hosting_) return 0;
    if (id == JoinRequestId) {
        JoinRequest request;
        const int slot = slotOfConnection(connection);
        if (slot < 1 || !readJoinRequest(m.payload, m.length, request)) return 1;
        admit(slot, connection, request);
        return 1;
    }
    if (id == NatRequestId) {
        NatRequest r;
        // Relayed only between two players of this game, from the sender's own slot.
        const int from = slotOfConnection(connection);
        if (readNatRequest(m.payload, m.length, r) && from >= 1 && r.fromSlot == from && r.toSlot >= 1 &&
            r.toSlot != from && slots_[std::size_t(r.toSlot)].ready &&
            slots_[std::size_t(r.toSlot)].connection >= 0)
            sendJoinMessage(slots_[std::size_t(r.toSlot)].connection, m.payload, m.length);
        return 1;
    }
    return 0;
}

void NetworkHost::admit(int slot, int connection, const JoinRequest& request) {
    PlayerSlot& s = slots_[std::size_t(slot)];
    JoinReply reply;
    reply.slot = slot;
    reply.hostValue = localValue_;
    // What the joiner waits for: the host, itself and the players it is told of below. A
    // slot of a machine that connected but is not admitted yet is not among them: that one
    // joins later and connects to this one itself.
    reply.occupied = 2;
    for (int i = 1; i < Slots; ++i) {
        const PlayerSlot& other = slots_[std::size_t(i)];
        if (i != slot && other.occupied && other.ready && !other.kicked) ++reply.occupied;
    }
    copyName(reply.hostName, localName_);
    if (occupiedCount() > Slots)
        reply.result = JoinRefused;
    else if (!s.occupied || s.ready)
        reply.result = JoinNoSlot;
    else
        for (NetworkHostListener* l : std::vector<NetworkHostListener*>(listeners_)) {
            std::int32_t result = JoinRefused;
            if (!l->onJoinRequest(slot, connection, request.name, request.nameCount, &result)) {
                reply.result = result < 0 ? result : JoinRefused;
                break;
            }
        }
    if (reply.result == JoinAdmitted) {
        s.addresses[0] = request.publicAddress;
        s.addresses[1] = request.localAddress;
        if (s.addresses[0].ip == s.addresses[1].ip) s.addresses[0].port = s.addresses[1].port;
        reply.publicAddress = session_->publicAddress;
        reply.localAddress = session_->localAddress;
    }
    std::uint8_t bytes[JoinReplySize];
    writeJoinReply(bytes, reply);
    sendJoinMessage(connection, bytes, sizeof bytes);
    if (reply.result != JoinAdmitted) {
        // A second request on an admitted player's connection: that machine gave up its join
        // (its reply or last acknowledgement was lost) and asks again. The player it was is
        // gone for everyone, the host's lobby too; it joins afresh on a new connection.
        if (s.occupied && s.ready && !s.kicked) {
            for (NetworkHostListener* l : std::vector<NetworkHostListener*>(listeners_))
                l->onPlayerLeft(slot, connection);
            std::uint8_t notice[PlayerNoticeSize];
            writePlayerNotice(notice, noticeOf(slot, NoticeLeft));
            for (int j = 1; j < Slots; ++j)
                if (j != slot && slots_[std::size_t(j)].ready && slots_[std::size_t(j)].connection >= 0)
                    sendJoinMessage(slots_[std::size_t(j)].connection, notice, sizeof notice);
        }
        markRowGone(slot);
        clearSlot(slot);
        session_->disconnect(connection);
        return;
    }
    copyName(s.name, request.name);
    s.nameCount = 1;
    s.value = request.value;
    s.ready = true;
    enterRow(slot);
    std::uint8_t notice[PlayerNoticeSize];
    for (int i = 1; i < Slots; ++i) {
        const PlayerSlot& other = slots_[std::size_t(i)];
        if (i == slot || !other.occupied || !other.ready || other.kicked) continue;
        writePlayerNotice(notice, noticeOf(slot, NoticeJoined));
        sendJoinMessage(other.connection, notice, sizeof notice);
        writePlayerNotice(notice, noticeOf(i, NoticeExisting));
        sendJoinMessage(connection, notice, sizeof notice);
    }
    std::uint8_t attribute[AttributeSize];
    for (std::size_t i = 0; i < attributes_.count(); ++i) {
        AttributeMessage a;
        std::memcpy(a.name, attributes_.at(i).name, sizeof a.name);
        std::memcpy(a.value, attributes_.at(i).value, sizeof a.value);
        writeAttribute(attribute, a);
        sendJoinMessage(connection, attribute, sizeof attribute);
    }
}

void NetworkHost::onConnectionLost(NetworkSession*, int connection) {
    const int slot = slotOfConnection(connection);
    if (slot < 1) return;
    const bool announced = slots_[std::size_t(slot)].ready && !slots_[std::size_t(slot)].kicked;
    for (NetworkHostListener* l : std::vector<NetworkHostListener*>(listeners_))
        l->onPlayerLeft(slot, connection);
    if (announced) {
        std::uint8_t notice[PlayerNoticeSize];
        writePlayerNotice(notice, noticeOf(slot, NoticeLeft));
        session_->queueGameMessage(notice, sizeof notice, NetworkSession::Reliable);
    }
    markRowGone(slot);
    clearSlot(slot);
}

bool NetworkHost::kickPlayer(const NetworkAddress& address) {
    for (int i = 1; i < Slots; ++i) {
        PlayerSlot& s = slots_[std::size_t(i)];
        if (!s.occupied || s.kicked || !(s.addresses[2] == address)) continue;
        removed_.push_back(address);
        std::uint8_t notice[PlayerNoticeSize];
        writePlayerNotice(notice, noticeOf(i, NoticeLeft));
        for (int j = 1; j < Slots; ++j)
            if (j != i && slots_[std::size_t(j)].ready && slots_[std::size_t(j)].connection >= 0)
                sendJoinMessage(slots_[std::size_t(j)].connection, notice, sizeof notice);
        writePlayerNotice(notice, noticeOf(i, NoticeRemoved));
        sendJoinMessage(s.connection, notice, sizeof notice);
        markRowGone(i);
        s.kicked = true;
        s.kickTimer = KickGrace;
        return true;
    }
    return false;
}

int NetworkHost::tick(float seconds) {
    for (int i = 1; i < Slots; ++i) {
        PlayerSlot& s = slots_[std::size_t(i)];
        if (!s.kicked) continue;
        s.kickTimer -= seconds;
        // Not left to the removed machine: its connection is closed here.
        if (s.kickTimer <= 0.0f) {
            if (session_ && s.connection >= 0) session_->disconnect(s.connection);
            clearSlot(i);
        }
    }
    return NetworkGame::tick(seconds);
}

// The client.

NetworkClient::~NetworkClient() = default;

void NetworkClient::removeListener(NetworkClientListener* l) {
    eraseOne(listeners_, l);
}

bool NetworkClient::join(const NetworkAddress& host, const char* name) {
    if (!session_ || hostConnection_ >= 0 || state_ != Idle) return false;
    copyName(localName_, name);
    for (int i = 0; i < Slots; ++i)
        clearSlot(i);
    hostConnection_ = session_->connect(host, 0);
    if (hostConnection_ < 0) return false;
    slots_[0].addresses[2] = host;
    return true;
}

void NetworkClient::leave() {
    for (int i = 0; i < Slots; ++i) {
        PlayerSlot& s = slots_[std::size_t(i)];
        if (s.connection >= 0 && session_) session_->disconnect(s.connection);
        if (s.occupied) markRowGone(i);
        clearSlot(i);
    }
    if (hostConnection_ >= 0 && session_) session_->disconnect(hostConnection_);
    hostConnection_ = -1;
    localSlot_ = -1;
    for (int i = 0; i < Slots; ++i)
        cancelNatNegotiation(i);
    clearNatRecords();
    state_ = Idle;
    timer_ = 0.0f;
    toAnnounce_ = announced_ = 0;
}

void NetworkClient::fail(int result) {
    leave();
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onJoinResult(-1, result, nullptr, 0);
}

void NetworkClient::onConnectResult(NetworkSession* session, int connection, bool accepted) {
    if (connection == hostConnection_ && state_ == Idle) {
        if (!accepted) {
            const int status = session->transport().lastConnectStatus();
            fail(status == -1 ? JoinRefused : JoinNoAnswer);
            return;
        }
        state_ = WaitingForReply;
        timer_ = ReplyTime;
        JoinRequest request;
        copyName(request.name, localName_);
        request.publicAddress = session->publicAddress;
        request.localAddress = session->localAddress;
        request.value = localValue_;
        std::uint8_t bytes[JoinRequestSize];
        writeJoinRequest(bytes, request);
        sendJoinMessage(connection, bytes, sizeof bytes);
        return;
    }
    const int slot = slotOfConnection(connection);
    if (slot < 1 || slot == localSlot_) return;
    if (accepted) {
        slots_[std::size_t(slot)].occupied = true;
        enterRow(slot);
    }
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onPlayerConnection(slot, connection, accepted ? 1 : 0);
    if (!accepted) {
        fail(JoinNoSlot);
        return;
    }
    checkAllConnected();
}

void NetworkClient::checkAllConnected() {
    if (state_ != WaitingForPlayers || announced_ < toAnnounce_) return;
    for (int i = 1; i < Slots; ++i) {
        const PlayerSlot& s = slots_[std::size_t(i)];
        if (i != localSlot_ && s.ready && !s.occupied) return;
    }
    state_ = Joined;
    timer_ = 0.0f;
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onAllPlayersConnected();
}

int NetworkClient::onMessage(NetworkSession*, const Message& m, int connection) {
    const std::uint32_t id = m.gameId();
    if (id < JoinRequestId || id > NatRequestId) return 0;
    // Only the host speaks the join protocol to a client.
    if (connection != hostConnection_ || hostConnection_ < 0) return 1;
    if (id == JoinReplyId) {
        JoinReply reply;
        if (state_ == WaitingForReply && readJoinReply(m.payload, m.length, reply)) onReply(reply);
        return 1;
    }
    if (id == PlayerNoticeId) {
        if (state_ < WaitingForPlayers) {
            fail(JoinNoAnswer);
            return 1;
        }
        PlayerNotice notice;
        if (readPlayerNotice(m.payload, m.length, notice)) onNotice(notice);
        return 1;
    }
    if (id == NatRequestId) {
        // The host forwards another player's request to negotiate with us: that player, once
        // announced, asks for our own slot.
        NatRequest r;
        if (state_ >= WaitingForPlayers && readNatRequest(m.payload, m.length, r) && r.toSlot == localSlot_ &&
            r.fromSlot >= 1 && r.fromSlot < Slots && r.fromSlot != localSlot_ && r.cookie != 0) {
            cancelNatNegotiation(r.fromSlot); // a newer request replaces an older one
            NatRecord record;
            record.cookie = r.cookie;
            record.slot = r.fromSlot;
            addNatRecord(record);
        }
        return 1;
    }
    if (id == AttributeId) {
        AttributeMessage a;
        if (state_ < WaitingForPlayers || !readAttribute(m.payload, m.length, a)) return 1;
        if (!attributes_.setString(a.name, a.value)) attributes_.addString(a.name, a.value, 1);
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onAttributeChanged(a.name, a.value);
        return 1;
    }
    return 1;
}

void NetworkClient::onReply(const JoinReply& reply) {
    if (reply.result != JoinAdmitted) {
        const int result = reply.result < 0 ? reply.result : JoinRefused;
        leave();
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onJoinResult(-1, result, reply.hostName, reply.nameCount);
        return;
    }
    PlayerSlot& host = slots_[0];
    const NetworkAddress inUse = host.addresses[2];
    clearSlot(0);
    host.occupied = host.ready = true;
    host.connection = hostConnection_;
    copyName(host.name, reply.hostName);
    host.nameCount = 1;
    host.value = reply.hostValue;
    host.addresses[0] = reply.publicAddress;
    host.addresses[1] = reply.localAddress;
    host.addresses[2] = inUse;
    localSlot_ = reply.slot;
    PlayerSlot& own = slots_[std::size_t(localSlot_)];
    // A connection taken into our own slot before the reply came was no player's.
    if (own.connection >= 0) session_->disconnect(own.connection);
    clearSlot(localSlot_);
    own.occupied = own.ready = true;
    own.connection = -2;
    copyName(own.name, localName_);
    own.nameCount = 1;
    own.value = localValue_;
    enterRow(0);
    enterRow(localSlot_);
    toAnnounce_ = reply.occupied - 2;
    announced_ = 0;
    state_ = WaitingForPlayers;
    timer_ = ReplyTime;
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onJoinResult(localSlot_, JoinAdmitted, reply.hostName, 1);
    checkAllConnected();
}

void NetworkClient::onNotice(const PlayerNotice& n) {
    if (n.kind == NoticeRemoved) {
        const int slot = localSlot_;
        leave();
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onRemovedByHost(slot, JoinRemoved);
        return;
    }
    // Slot 0 is the host and the own slot is this machine: no notice describes them.
    if (n.slot == 0 || n.slot == localSlot_) return;
    PlayerSlot& s = slots_[std::size_t(n.slot)];
    if (n.kind == NoticeLeft) {
        cancelNatNegotiation(n.slot);
        if (s.connection >= 0) session_->disconnect(s.connection);
        if (s.ready) {
            markRowGone(n.slot);
            for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
                l->onPlayerLeft(n.slot, s.connection);
        }
        clearSlot(n.slot);
        // The player may be the last one this machine waited for.
        checkAllConnected();
        return;
    }
    if (s.ready) return; // announced already
    const bool early = n.kind == NoticeJoined && s.occupied && s.connection >= 0;
    const int earlyConnection = s.connection;
    const NetworkAddress earlyAddress = s.addresses[2];
    clearSlot(n.slot);
    copyName(s.name, n.name);
    s.nameCount = n.nameCount;
    s.value = n.value;
    s.addresses[0] = n.publicAddress;
    s.addresses[1] = n.localAddress;
    s.ready = true;
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onPlayerAnnounced(n.slot, s.name, s.nameCount);
    if (early) {
        s.occupied = true;
        s.connection = earlyConnection;
        s.addresses[2] = earlyAddress;
        enterRow(n.slot);
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onPlayerConnection(n.slot, earlyConnection, 1);
    }
    if (n.kind == NoticeJoined) return; // the new player connects to us
    ++announced_;
    if (n.publicAddress.ip == session_->publicAddress.ip) {
        s.addresses[2] = n.localAddress; // behind the same router
        s.connection = session_->connect(s.addresses[2], localSlot_);
    } else if (n.publicAddress.ip == n.localAddress.ip) {
        s.addresses[2] = n.publicAddress;
        s.connection = session_->connect(s.addresses[2], localSlot_);
    } else {
        // Behind a router of its own: reached through a negotiation, which the tick starts.
        NatRecord r;
        r.cookie = newNatCookie();
        r.slot = n.slot;
        r.initiator = 1;
        if (addNatRecord(r)) {
            checkAllConnected();
            return;
        }
        s.connection = -1;
    }
    if (s.connection < 0)
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onPlayerConnection(n.slot, -1, 0);
    checkAllConnected();
}

bool NetworkClient::beginNatNegotiation(NatRecord& r) {
    // Without a negotiation service the player is tried at its public address.
    if (!r.initiator || r.slot < 1 || r.slot >= Slots || !session_) return false;
    connectNegotiated(r.slot, slots_[std::size_t(r.slot)].addresses[0]);
    return false;
}

void NetworkClient::connectNegotiated(int slot, const NetworkAddress& address) {
    PlayerSlot& s = slots_[std::size_t(slot)];
    if (!s.ready || s.connection >= 0) return;
    s.addresses[2] = address;
    s.connection = session_->connect(address, localSlot_);
    if (s.connection >= 0) return;
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onPlayerConnection(slot, -1, 0);
    fail(JoinNoSlot);
}

bool NetworkClient::negotiating() const {
    for (const NatRecord& r : natRecords_)
        if (r.initiator) return true;
    return false;
}

void NetworkClient::onNatComplete(std::int32_t cookie, bool success, const NetworkAddress& address) {
    NatRecord* found = nullptr;
    for (NatRecord& r : natRecords_)
        if (r.cookie == cookie) found = &r;
    if (!found) return;
    const NatRecord r = *found;
    dropNatRecord(cookie);
    if (r.join) {
        // The host is joined where its router lets us in.
        char name[PlayerNameSize];
        std::memcpy(name, localName_, sizeof name);
        if (success && state_ == Idle && hostConnection_ < 0 && NetworkClient::join(address, name)) return;
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onJoinResult(-1, JoinNoAnswer, nullptr, 0);
        return;
    }
    if (r.slot < 1 || r.slot >= Slots) return;
    if (!r.initiator) {
        // The other side connects; a player's own connection request ends the wait for it.
        if (success) slots_[std::size_t(r.slot)].addresses[2] = address;
        return;
    }
    if (success) {
        connectNegotiated(r.slot, address);
        return;
    }
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onPlayerConnection(r.slot, -1, 0);
    fail(JoinNoSlot);
}

std::int32_t NetworkClient::newNatCookie() {
    // Random, so that games negotiating at once through one service do not meet each other.
    std::int32_t cookie = 0;
    while (cookie == 0)
        cookie = std::int32_t(random_());
    return cookie;
}

int NetworkClient::onConnectRequest(NetworkSession*, const NetworkAddress& peer, int connection, int cookie) {
    // Only a player of this game may connect, and only into its own slot. The host tells the
    // new player and us at once, so the player's request may come before our notice does: it
    // is taken, and dropped unless the notice follows in time. On a slow or lossy link it may
    // even come before the host's reply to us: it is taken the same way.
    if (state_ < WaitingForReply || cookie < 1 || cookie > 5 || cookie == localSlot_) return 0;
    PlayerSlot& s = slots_[std::size_t(cookie)];
    if (s.occupied || s.connection >= 0) return 0;
    // A player that negotiated with us arrives: its negotiation has served.
    cancelNatNegotiation(cookie);
    s.connection = connection;
    s.addresses[2] = peer;
    s.occupied = true;
    if (!s.ready) {
        s.verifyTimer = ReplyTime;
        return 1;
    }
    enterRow(cookie);
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onPlayerConnection(cookie, connection, 1);
    return 1;
}

void NetworkClient::onConnectionLost(NetworkSession*, int connection) {
    if (connection == hostConnection_) {
        const int slot = 0;
        leave();
        for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
            l->onPlayerLeft(slot, connection);
        return;
    }
    const int slot = slotOfConnection(connection);
    if (slot < 1) return;
    markRowGone(slot);
    for (NetworkClientListener* l : std::vector<NetworkClientListener*>(listeners_))
        l->onPlayerLeft(slot, connection);
    clearSlot(slot);
}

int NetworkClient::tick(float seconds) {
    for (int i = 1; i < Slots; ++i) {
        PlayerSlot& s = slots_[std::size_t(i)];
        if (!s.occupied || s.ready || s.verifyTimer <= 0.0f) continue;
        s.verifyTimer -= seconds;
        if (s.verifyTimer <= 0.0f) {
            if (session_ && s.connection >= 0) session_->disconnect(s.connection);
            clearSlot(i);
        }
    }
    if (state_ == WaitingForReply || (state_ == WaitingForPlayers && !negotiating())) {
        timer_ -= seconds;
        if (timer_ <= 0.0f) fail(state_ == WaitingForReply ? JoinNoAnswer : JoinNoSlot);
    }
    return NetworkGame::tick(seconds);
}

} // namespace net
