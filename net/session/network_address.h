// The address of a peer as the network modules exchange it: an IPv4 address in network byte
// order, a port in host order and the family (4).
#pragma once

#include "platform/net/udp_socket.h"

#include <cstdint>

namespace net {

struct NetworkAddress {
    std::uint32_t ip = 0; // network byte order
    std::int32_t port = 0;
    std::int32_t family = 4;

    static NetworkAddress fromSocket(const platform::SocketAddress& a);
    platform::SocketAddress toSocket() const;
    // The address in host order.
    std::uint32_t hostIp() const;
    bool operator==(const NetworkAddress&) const = default;
};

std::uint32_t toNetworkOrder(std::uint32_t hostIp);

} // namespace net
