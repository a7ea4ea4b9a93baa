#include "net/service/tcp_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service {

namespace {
std::int64_t monoSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TcpServer::TcpServer(Service& service) : clock(monoSeconds), service_(service) {}

TcpServer::~TcpServer() {
    for (Connection& c : connections_) {
        c.tls.reset();
        ::close(c.fd);
    }
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool TcpServer::listen(std::uint32_t ip, std::uint16_t port, std::string* error, bool sharePort) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (sharePort) ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(ip);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 512) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    return true;
}

void TcpServer::run() {
    while (!stop_)
        step(200);
}

void TcpServer::accept() {
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        const int fd =
            ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        if (connections_.size() >= MaxConnections) {
            ::close(fd);
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection c{fd, ntohl(a.sin_addr.s_addr), {}, {}, now(), now(), nullptr};
        if (tls_) c.tls = std::make_unique<online::TlsStream>(*tls_, fd, c.peer);
        connections_.push_back(std::move(c));
    }
}

// False when the connection is to be closed; more when TLS may hold bytes already read off the
// socket that poll will not announce.
bool TcpServer::serve(Connection& c, bool& more) {
    more = false;
    const std::size_t readLimit = online::MaxFrameBytes + online::FrameHeaderBytes + 1;
    bool closed = false;
    if (c.tls) {
        if (!c.tls->established()) {
            const online::TlsStream::Result r = c.tls->handshake();
            if (r == online::TlsStream::Failed || r == online::TlsStream::Closed) return false;
            c.lastActive = now();
            if (r == online::TlsStream::Waiting) return true;
        }
        const std::size_t before = c.in.size();
        const online::TlsStream::Result r = c.tls->read(c.in, readLimit);
        if (r == online::TlsStream::Failed) return false;
        closed = r == online::TlsStream::Closed;
        more = r == online::TlsStream::Ok;
        if (c.in.size() != before) c.lastActive = now();
    }
    std::uint8_t buffer[16384];
    for (; !c.tls;) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.in.insert(c.in.end(), buffer, buffer + n);
            c.lastActive = now();
            if (c.in.size() >= readLimit) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        closed = true;
        break;
    }
    std::size_t at = 0;
    for (;;) {
        bool tooLarge = false;
        auto body = online::frameBodyLength(c.in.data() + at, c.in.size() - at, tooLarge);
        if (tooLarge) return false;
        if (!body || c.in.size() - at - online::FrameHeaderBytes < *body) break;
        online::Message request;
        if (!online::decodeBody(c.in.data() + at + online::FrameHeaderBytes, *body, request)) return false;
        at += online::FrameHeaderBytes + *body;
        std::vector<std::uint8_t> frame = online::encodeFrame(service_.handle(request, c.peer));
        if (frame.empty()) {
            online::Message failed;
            failed.code = static_cast<std::uint16_t>(online::Status::ServerError);
            frame = online::encodeFrame(failed);
        }
        c.out.insert(c.out.end(), frame.begin(), frame.end());
        if (c.out.size() > MaxPendingBytes) return false;
    }
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(at));
    if (c.tls && c.tls->write(c.out) == online::TlsStream::Failed) return false;
    while (!c.tls && !c.out.empty()) {
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(c.out.begin(), c.out.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        return false;
    }
    return !closed;
}

void TcpServer::step(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.push_back(pollfd{listenFd_, POLLIN, 0});
    for (const Connection& c : connections_)
        fds.push_back(pollfd{
            c.fd,
            static_cast<short>(POLLIN | (c.out.empty() && !(c.tls && c.tls->wantsWrite()) ? 0 : POLLOUT)),
            0});
    if (::poll(fds.data(), fds.size(), timeoutMs) < 0) return;
    const std::int64_t at = now();
    std::vector<Connection> kept;
    kept.reserve(connections_.size());
    for (std::size_t i = 0; i < connections_.size(); ++i) {
        Connection& c = connections_[i];
        bool keep = true;
        if (fds[i + 1].revents) {
            bool more = true;
            while (keep && more)
                keep = serve(c, more);
        } else if (at - c.lastActive > idleSeconds) {
            keep = false;
        }
        if (keep && c.tls && !c.tls->established() && at - c.opened > handshakeSeconds) keep = false;
        if (keep) {
            kept.push_back(std::move(c));
        } else {
            c.tls.reset();
            ::close(c.fd);
        }
    }
    connections_ = std::move(kept);
    if (fds[0].revents & POLLIN) accept();
}

} // namespace service
