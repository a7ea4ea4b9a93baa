// NAT negotiation through the online service: two machines behind routers find the public
// address each other's router shows, then open their routers to each other with punch
// datagrams, all from the game session's own socket (the transport hands the datagrams up by
// their magic). The format is in docs/formats/nat_negotiation.md.
//
// Every datagram: the six magic bytes, a version byte, a kind byte, the cookie (u32,
// little-endian) and the sender's client index (0 or 1); an answer adds the peer's address
// (four bytes of IPv4 in network order, the port big-endian), a punch whether its sender has
// heard the peer already.
#pragma once

#include "net/session/network_address.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace online {

inline constexpr std::uint8_t NatMagic[6] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
inline constexpr std::uint8_t NatVersion = 1;
// Listen: a host behind a router keeps the endpoint told where its game is; Call: a joiner's
// request that also asks the endpoint to offer the cookie to the game's host; Offer: that.
enum class NatKind : std::uint8_t { Init = 1, Answer = 2, Punch = 3, Listen = 4, Call = 5, Offer = 6 };
inline constexpr std::size_t NatInitSize = 13, NatAnswerSize = 19, NatPunchSize = 14, NatListenSize = 16,
                             NatCallSize = 21, NatOfferSize = 13;

struct NatDatagram {
    NatKind kind = NatKind::Init;
    std::uint32_t cookie = 0;
    std::uint8_t index = 0;   // the sender's side: 0 the side that asked, 1 the other
    net::NetworkAddress peer; // Answer: the other side as the service saw it
    bool heard = false;       // Punch: its sender has heard the peer
    std::uint64_t gameId = 0; // Listen, Call: the listed game
};

// Writers fill exactly the kind's size and return it.
std::size_t writeNatDatagram(std::uint8_t* out, const NatDatagram& d);
// False for anything but one whole datagram of this version: the magic, a known kind at its
// exact length, an index of 0 or 1, a punch's flag 0 or 1, an answer's address not 0 and its
// port not 0, a game id not 0.
bool readNatDatagram(const std::uint8_t* data, std::size_t length, NatDatagram& out);

// One side's negotiation: asks the service (again every AskSeconds, AskTries times at most)
// until it answers with the peer's address, then punches the peer (every PunchSeconds,
// PunchTries times at most) until both sides have heard each other. Done with the address the
// peer's datagrams come from; Failed when the tries run out.
class NatNegotiation {
public:
    enum class State { Asking, Punching, Done, Failed };
    static constexpr float AskSeconds = 0.5f, PunchSeconds = 0.2f;
    static constexpr int AskTries = 10, PunchTries = 25;
    // Once it hears the peer, a side sends this many punches at most for the peer to hear it.
    static constexpr int PunchesAfterHeard = 5;
    using Send =
        std::function<bool(const net::NetworkAddress& to, const std::uint8_t* data, std::size_t length)>;

    // callGameId nonzero: side 0's requests are calls, which have the cookie offered to that
    // game's host.
    NatNegotiation(std::uint32_t cookie, std::uint8_t index, const net::NetworkAddress& service, Send send,
                   std::uint64_t callGameId = 0);
    // Sends the first request.
    void start();
    void tick(float seconds);
    // A datagram the session handed up; those of other cookies, of this side's own index, and
    // answers from anyone but the service are ignored.
    void onDatagram(const std::uint8_t* data, std::size_t length, const net::NetworkAddress& from);
    State state() const { return state_; }
    std::uint32_t cookie() const { return cookie_; }
    std::uint8_t index() const { return index_; }
    // The peer's address: the service's view until its datagrams come, then theirs.
    const net::NetworkAddress& peer() const { return peer_; }
    int sent() const { return sent_; }

private:
    void sendInit();
    void sendPunch();
    std::uint32_t cookie_;
    std::uint8_t index_;
    std::uint64_t callGameId_ = 0;
    net::NetworkAddress service_, peer_;
    Send send_;
    State state_ = State::Asking;
    float timer_ = 0.0f;
    int tries_ = 0, afterHeard_ = 0, sent_ = 0;
    bool heard_ = false, peerHeard_ = false;
};

} // namespace online
