// Fuzzes the transport's handling of what peers send: the input is a run of datagrams (a
// little-endian u16 length, then that many bytes; the top bit of the length's high byte picks
// the second peer address), handed to a session that already has one connected peer, with
// processor turns and the owner's dispatch between them.
#include "net/transport/transport.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Owner : net::TransportCallbacks {
    net::Transport* transport = nullptr;
    void onConnectRequest(void*, int c, const net::SocketAddress&, std::uint16_t cookie) override {
        transport->accept(0, c, cookie & 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t clock = 1000;
    net::Transport transport([&] { return clock; });
    Owner owner;
    owner.transport = &transport;
    transport.startup(&owner, false);
    const int s = transport.open(0, &owner, 1, platform::LoopbackIPv4);
    if (s < 0) return 0;
    // Nothing may leave the machine: every send is dropped.
    transport.setSendFilter(
        [](int, const net::SocketAddress&, const std::uint8_t*, std::size_t) { return false; });
    const net::SocketAddress peers[2] = {{0x7F000002u, 4000}, {0x7F000003u, 4001}};
    std::uint8_t request[net::HeaderSize];
    net::writeHeader(request, {net::ConnectRequest, 0, 1, 1, 0});
    transport.inject(s, request, sizeof request, peers[0]);
    transport.dispatchEvents();
    std::size_t at = 0;
    int n = 0;
    while (at + 2 <= size) {
        const std::size_t word = std::size_t(data[at] | data[at + 1] << 8);
        const net::SocketAddress& from = peers[(word >> 15) & 1];
        std::size_t length = word & 0x7FFF;
        at += 2;
        if (length > size - at) length = size - at;
        transport.inject(s, data + at, length, from);
        at += length;
        if (++n % 4 == 0) {
            clock += 250;
            transport.turn();
            transport.dispatchEvents();
        }
    }
    clock += 30000;
    transport.turn();
    transport.dispatchEvents();
    transport.setSendFilter({});
    return 0;
}
