// UDP sockets over POSIX: one non-blocking datagram socket bound to a local port, with the
// machine's own IPv4 address found through its interfaces. Addresses are in host order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct SocketAddress {
    std::uint32_t ip = 0; // host order: 0x7F000001 is 127.0.0.1
    std::uint16_t port = 0;
    bool operator==(const SocketAddress&) const = default;
};

inline constexpr std::uint32_t LoopbackIPv4 = 0x7F000001u;

// "a.b.c.d" in host order, or 0 for text that is not one.
std::uint32_t parseIPv4(const char* text);
std::string formatIPv4(std::uint32_t ip);
// The first IPv4 address of an interface that is up and not the loopback one; the loopback
// address when there is none.
std::uint32_t localIPv4();

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket() { close(); }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Binds to the port (0: one the system picks) of the address (0: every local one).
    // False, with the reason traced, when the socket cannot be made or bound.
    bool open(std::uint16_t port, std::uint32_t bindIp = 0, bool broadcast = false);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    std::uint16_t localPort() const { return port_; }
    int descriptor() const { return fd_; }

    // The bytes sent, or -1 when the system refused them.
    long sendTo(const SocketAddress& to, const void* data, std::size_t length);
    // One waiting datagram: its length (which may exceed capacity: the rest was cut off), 0
    // when none waits, -1 on an error.
    long receiveFrom(void* buffer, std::size_t capacity, SocketAddress& from);
    // True when a datagram waits within the time-out (0: a poll).
    bool waitReadable(int timeoutMs) const;

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace platform
