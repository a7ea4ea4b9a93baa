#include "platform/net/udp_socket.h"

#include "platform/os/trace.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

sockaddr_in toSockaddr(const SocketAddress& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    s.sin_port = htons(a.port);
    s.sin_addr.s_addr = htonl(a.ip);
    return s;
}

} // namespace

std::uint32_t parseIPv4(const char* text) {
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return 0;
    return ntohl(a.s_addr);
}

std::string formatIPv4(std::uint32_t ip) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    return text;
}

std::uint32_t localIPv4() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return LoopbackIPv4;
    std::uint32_t found = LoopbackIPv4;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        break;
    }
    freeifaddrs(list);
    return found;
}

bool UdpSocket::open(std::uint16_t port, std::uint32_t bindIp, bool broadcast) {
    close();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        trace(TraceLevel::Warning, "net", "socket: %s", std::strerror(errno));
        return false;
    }
    const int on = 1;
    if (broadcast) setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    const sockaddr_in s = toSockaddr({bindIp, port});
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&s), sizeof s) != 0) {
        trace(TraceLevel::Warning, "net", "bind to port %u: %s", port, std::strerror(errno));
        ::close(fd);
        return false;
    }
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    fd_ = fd;
    port_ = ntohs(bound.sin_port);
    return true;
}

void UdpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

long UdpSocket::sendTo(const SocketAddress& to, const void* data, std::size_t length) {
    if (fd_ < 0) return -1;
    const sockaddr_in s = toSockaddr(to);
    const ssize_t sent =
        ::sendto(fd_, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&s), sizeof s);
    return sent < 0 ? -1 : static_cast<long>(sent);
}

long UdpSocket::receiveFrom(void* buffer, std::size_t capacity, SocketAddress& from) {
    if (fd_ < 0) return -1;
    sockaddr_in s{};
    socklen_t size = sizeof s;
    // MSG_TRUNC reports the datagram's whole length, so that an oversized one is seen as such.
    const ssize_t got = ::recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &size);
    if (got < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
    from = {ntohl(s.sin_addr.s_addr), ntohs(s.sin_port)};
    // An empty datagram reads as a datagram of no bytes; callers treat 0 as none waiting,
    // which is what an empty datagram is worth.
    return static_cast<long>(got);
}

bool UdpSocket::waitReadable(int timeoutMs) const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN);
}

} // namespace platform
