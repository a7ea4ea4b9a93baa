// The service's listener: one thread, poll() over the listening socket and its connections.
// A connection sends frames and gets one answer a frame, in order; a frame above the bound,
// a body that does not decode, or more than MaxPendingBytes unread of answers closes it. At
// most MaxConnections at once; an idle connection is closed after idleSeconds. With TLS every
// connection begins with its handshake, and one that fails it is closed.
#pragma once

#include "net/online/tls.h"
#include "net/service/service.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace service {

class TcpServer {
public:
    static constexpr std::size_t MaxConnections = 1024, MaxPendingBytes = 4 * 1024 * 1024;
    explicit TcpServer(Service& service);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Binds (port 0: one the system picks); false with the reason. With sharePort several
    // servers, each on a thread and a store connection of its own, listen on one port and the
    // system spreads the connections over them (the service keeps no state of its own).
    bool listen(std::uint32_t ip, std::uint16_t port, std::string* error, bool sharePort = false);
    std::uint16_t port() const { return port_; }
    // Serves until stop() (from any thread or a signal handler).
    void run();
    void stop() { stop_ = true; }
    // One round of work, waiting at most timeoutMs; for tests that drive the server themselves.
    void step(int timeoutMs);
    // Every connection under TLS with the context (kept by the caller); without, plain, which
    // only tests on loopback use.
    void useTls(const online::TlsContext* context) { tls_ = context; }

    int idleSeconds = 120;
    // A TLS connection that has not finished its handshake within this is closed: a peer that
    // opens connections and says nothing holds the service's slots no longer.
    int handshakeSeconds = 30;
    // Seconds, steady; tests set their own.
    std::function<std::int64_t()> clock;

private:
    struct Connection {
        int fd = -1;
        std::uint32_t peer = 0;
        std::vector<std::uint8_t> in, out;
        std::int64_t lastActive = 0, opened = 0;
        std::unique_ptr<online::TlsStream> tls;
    };
    void accept();
    std::int64_t now() const { return clock(); }
    bool serve(Connection& c, bool& more);
    Service& service_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    const online::TlsContext* tls_ = nullptr;
    std::vector<Connection> connections_;
};

} // namespace service
