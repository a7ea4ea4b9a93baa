#include "net/session/network_address.h"

#include <arpa/inet.h>

namespace net {

std::uint32_t toNetworkOrder(std::uint32_t hostIp) {
    return htonl(hostIp);
}

NetworkAddress NetworkAddress::fromSocket(const platform::SocketAddress& a) {
    return {htonl(a.ip), a.port, 4};
}

platform::SocketAddress NetworkAddress::toSocket() const {
    return {ntohl(ip), std::uint16_t(port)};
}

std::uint32_t NetworkAddress::hostIp() const {
    return ntohl(ip);
}

} // namespace net
