// Fuzzes the NAT negotiation: the endpoint's handling of the input as datagrams from two
// senders (its first bytes pick the sender and the time), the reader, and a game's negotiation
// fed the input as the service's answer and the peer's punch.
#include "net/online/nat_negotiation.h"
#include "net/service/nat_server.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    service::NatConfig config;
    config.maxCookies = 4;
    service::NatNegotiator endpoint(config);
    std::int64_t now = 0;
    // Records of [sender, time step, length] and the bytes.
    for (std::size_t at = 0; at + 3 <= size;) {
        const platform::SocketAddress from{0x0A000001u + (data[at] & 1u),
                                           std::uint16_t(1000 + (data[at] & 2))};
        now += data[at + 1] * 100;
        const std::size_t length = data[at + 2] % 32;
        at += 3;
        const std::size_t n = length < size - at ? length : size - at;
        for (const service::NatReply& r : endpoint.handle(data + at, n, from, now)) {
            online::NatDatagram d;
            if (!online::readNatDatagram(r.bytes.data(), r.bytes.size(), d)) __builtin_trap();
        }
        at += n;
    }
    online::NatDatagram d;
    online::readNatDatagram(data, size, d);

    const net::NetworkAddress service = net::NetworkAddress::fromSocket({0x0A000009u, 7002});
    int sends = 0;
    online::NatNegotiation side(1, 0, service,
                                [&](const net::NetworkAddress&, const std::uint8_t*, std::size_t) {
                                    ++sends;
                                    return true;
                                });
    side.start();
    side.onDatagram(data, size, service);
    side.onDatagram(data, size, side.peer());
    for (int i = 0; i < 40; ++i)
        side.tick(0.25f);
    if (sends > online::NatNegotiation::AskTries + online::NatNegotiation::PunchTries + 2) __builtin_trap();
    return 0;
}
