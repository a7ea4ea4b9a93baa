#include "net/online/nat_negotiation.h"

#include <cstring>

namespace online {

namespace {

std::size_t sizeOf(NatKind kind) {
    switch (kind) {
    case NatKind::Init:
        return NatInitSize;
    case NatKind::Answer:
        return NatAnswerSize;
    case NatKind::Punch:
        return NatPunchSize;
    case NatKind::Listen:
        return NatListenSize;
    case NatKind::Call:
        return NatCallSize;
    case NatKind::Offer:
        return NatOfferSize;
    }
    return 0;
}

} // namespace

std::size_t writeNatDatagram(std::uint8_t* out, const NatDatagram& d) {
    const std::size_t size = sizeOf(d.kind);
    std::memset(out, 0, size);
    std::memcpy(out, NatMagic, sizeof NatMagic);
    out[6] = NatVersion;
    out[7] = std::uint8_t(d.kind);
    for (int i = 0; i < 4; ++i)
        out[8 + i] = std::uint8_t(d.cookie >> (8 * i));
    if (d.kind == NatKind::Listen) {
        // No cookie: the game id takes its place.
        for (int i = 0; i < 8; ++i)
            out[8 + i] = std::uint8_t(d.gameId >> (8 * i));
        return size;
    }
    out[12] = d.index;
    if (d.kind == NatKind::Call) {
        for (int i = 0; i < 8; ++i)
            out[13 + i] = std::uint8_t(d.gameId >> (8 * i));
    } else if (d.kind == NatKind::Answer) {
        std::memcpy(out + 13, &d.peer.ip, 4); // already in network order
        out[17] = std::uint8_t(std::uint32_t(d.peer.port) >> 8);
        out[18] = std::uint8_t(d.peer.port);
    } else if (d.kind == NatKind::Punch) {
        out[13] = d.heard ? 1 : 0;
    }
    return size;
}

bool readNatDatagram(const std::uint8_t* data, std::size_t length, NatDatagram& out) {
    if (!data || length < NatInitSize || std::memcmp(data, NatMagic, sizeof NatMagic) != 0 ||
        data[6] != NatVersion)
        return false;
    const NatKind kind = NatKind(data[7]);
    if (kind < NatKind::Init || kind > NatKind::Offer || length != sizeOf(kind)) return false;
    NatDatagram d;
    d.kind = kind;
    auto u64 = [&](std::size_t at) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t(data[at + std::size_t(i)]) << (8 * i);
        return v;
    };
    if (kind == NatKind::Listen) {
        d.gameId = u64(8);
        if (d.gameId == 0) return false;
        out = d;
        return true;
    }
    if (data[12] > 1) return false;
    for (int i = 0; i < 4; ++i)
        d.cookie |= std::uint32_t(data[8 + i]) << (8 * i);
    d.index = data[12];
    if (kind == NatKind::Call) {
        d.gameId = u64(13);
        if (d.gameId == 0 || d.index != 0) return false;
    } else if (kind == NatKind::Answer) {
        std::memcpy(&d.peer.ip, data + 13, 4);
        d.peer.port = (std::int32_t(data[17]) << 8) | data[18];
        if (d.peer.ip == 0 || d.peer.port == 0) return false;
    } else if (kind == NatKind::Punch) {
        if (data[13] > 1) return false;
        d.heard = data[13] == 1;
    }
    out = d;
    return true;
}

NatNegotiation::NatNegotiation(std::uint32_t cookie, std::uint8_t index, const net::NetworkAddress& service,
                               Send send, std::uint64_t callGameId)
    : cookie_(cookie), index_(index ? 1 : 0), callGameId_(index ? 0 : callGameId), service_(service),
      send_(std::move(send)) {}

void NatNegotiation::start() {
    state_ = State::Asking;
    tries_ = 0;
    sendInit();
}

void NatNegotiation::sendInit() {
    std::uint8_t bytes[NatCallSize];
    NatDatagram d{NatKind::Init, cookie_, index_, {}, false, callGameId_};
    if (callGameId_) d.kind = NatKind::Call;
    const std::size_t n = writeNatDatagram(bytes, d);
    ++tries_;
    ++sent_;
    timer_ = AskSeconds;
    if (send_) send_(service_, bytes, n);
}

void NatNegotiation::sendPunch() {
    std::uint8_t bytes[NatPunchSize];
    const std::size_t n = writeNatDatagram(bytes, {NatKind::Punch, cookie_, index_, {}, heard_});
    ++tries_;
    ++sent_;
    if (heard_) ++afterHeard_;
    timer_ = PunchSeconds;
    if (send_) send_(peer_, bytes, n);
}

void NatNegotiation::tick(float seconds) {
    if (state_ == State::Done || state_ == State::Failed) return;
    timer_ -= seconds;
    if (timer_ > 0.0f) return;
    if (state_ == State::Asking) {
        if (tries_ >= AskTries)
            state_ = State::Failed;
        else
            sendInit();
        return;
    }
    // Heard and told enough times: the peer's punches may all have been lost on its way, but
    // ours reach it, and the connection's own handshake finishes the rest.
    if (heard_ && afterHeard_ >= PunchesAfterHeard) {
        state_ = State::Done;
        return;
    }
    if (tries_ >= PunchTries)
        state_ = State::Failed;
    else
        sendPunch();
}

void NatNegotiation::onDatagram(const std::uint8_t* data, std::size_t length,
                                const net::NetworkAddress& from) {
    NatDatagram d;
    if (state_ == State::Done || state_ == State::Failed || !readNatDatagram(data, length, d) ||
        d.cookie != cookie_)
        return;
    if (d.kind == NatKind::Answer) {
        if (state_ != State::Asking || !(from.ip == service_.ip && from.port == service_.port) ||
            d.index == index_)
            return;
        peer_ = d.peer;
        state_ = State::Punching;
        tries_ = 0;
        sendPunch();
        return;
    }
    // A punch from the peer's router: its port may differ from the one the service saw (the
    // router picked another for us), so the address it comes from is the one to use.
    if (d.kind != NatKind::Punch || d.index == index_ || state_ != State::Punching || from.ip != peer_.ip)
        return;
    peer_ = from;
    const bool first = !heard_;
    heard_ = true;
    peerHeard_ = peerHeard_ || d.heard;
    if (first || peerHeard_) sendPunch(); // tells the peer it is heard
    if (peerHeard_) state_ = State::Done;
}

} // namespace online
