#include "net/online/service_client.h"

#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace online {

namespace {
std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

bool parseServiceAddress(const std::string& text, std::uint32_t& ip, std::uint16_t& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon > 15) return false;
    const std::string host = text.substr(0, colon);
    auto p = parseInt(std::string_view(text).substr(colon + 1), 1, 65535);
    const std::uint32_t a = platform::parseIPv4(host.c_str());
    if (!p || a == 0) return false;
    ip = a;
    port = static_cast<std::uint16_t>(*p);
    return true;
}

std::unique_ptr<OnlineService> makeOnlineService(const std::string& address) {
    OnlineSettings settings;
    settings.service = address;
    return makeOnlineService(settings);
}

std::unique_ptr<OnlineService> makeOnlineService(const OnlineSettings& settings, std::string* error) {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    if (!parseServiceAddress(settings.service, ip, port)) return makeNoOnlineService();
    std::string why;
    std::shared_ptr<const TlsContext> tls = TlsContext::forClient(settings.caFile, settings.fingerprint, why);
    if (!tls) {
        if (error) *error = why;
        return makeNoOnlineService();
    }
    return std::make_unique<ServiceClient>(ip, port, std::move(tls));
}

ServiceClient::ServiceClient(std::uint32_t ip, std::uint16_t port, std::shared_ptr<const TlsContext> tls,
                             Clock clock)
    : ip_(ip), port_(port), clock_(clock ? std::move(clock) : Clock(steadyMs)), tls_(std::move(tls)) {}

ServiceClient::~ServiceClient() {
    stream_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool ServiceClient::open() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(ip_);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        connecting_ = false;
        return true;
    }
    if (errno == EINPROGRESS) {
        connecting_ = true;
        return true;
    }
    ::close(fd_);
    fd_ = -1;
    return false;
}

void ServiceClient::fail(Status s) {
    if (stream_ && !stream_->error().empty()) lastError_ = stream_->error();
    stream_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    connecting_ = false;
    out_.clear();
    in_.clear();
    std::deque<Pending> failed;
    failed.swap(pending_);
    for (Pending& p : failed)
        defer([answer = std::move(p.answer), s] {
            Message a;
            a.code = static_cast<std::uint16_t>(s);
            answer(a);
        });
}

void ServiceClient::send(const Message& request, Answer onAnswer) {
    std::vector<std::uint8_t> frame = encodeFrame(request);
    if (frame.empty()) {
        defer([onAnswer] {
            Message a;
            a.code = static_cast<std::uint16_t>(Status::BadRequest);
            onAnswer(a);
        });
        return;
    }
    pending_.push_back(Pending{std::move(onAnswer), clock_()});
    if (fd_ < 0 && !open()) return fail(Status::Unavailable);
    out_.insert(out_.end(), frame.begin(), frame.end());
}

void ServiceClient::pump() {
    if (fd_ < 0) return;
    if (connecting_) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) <= 0) {
            if (!pending_.empty() && clock_() - pending_.front().sentAt > timeoutMs)
                fail(Status::Unavailable);
            return;
        }
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err != 0) {
            lastError_ = std::strerror(err);
            return fail(Status::Unavailable);
        }
        connecting_ = false;
        lastError_.clear();
    }
    if (tls_ && !stream_) stream_ = std::make_unique<TlsStream>(*tls_, fd_, ip_);
    if (stream_ && !stream_->established()) {
        const TlsStream::Result r = stream_->handshake();
        if (r == TlsStream::Failed || r == TlsStream::Closed) return fail(Status::Unavailable);
        if (r == TlsStream::Waiting) {
            if (!pending_.empty() && clock_() - pending_.front().sentAt > timeoutMs)
                fail(Status::Unavailable);
            return;
        }
    }
    const std::size_t readLimit = MaxFrameBytes + FrameHeaderBytes + 16384;
    bool closed = false;
    if (stream_) {
        if (stream_->write(out_) == TlsStream::Failed) return fail(Status::Unavailable);
        const TlsStream::Result r = stream_->read(in_, readLimit);
        if (r == TlsStream::Failed) return fail(Status::Unavailable);
        closed = r == TlsStream::Closed;
    }
    while (!stream_ && !out_.empty()) {
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(out_.begin(), out_.begin() + n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        return fail(Status::Unavailable);
    }
    std::uint8_t buffer[16384];
    for (; !stream_;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            in_.insert(in_.end(), buffer, buffer + n);
            if (in_.size() > readLimit) break;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        // The service closed the connection: what was read is still answered below.
        closed = true;
        break;
    }
    std::size_t at = 0;
    while (true) {
        bool tooLarge = false;
        auto body = frameBodyLength(in_.data() + at, in_.size() - at, tooLarge);
        if (tooLarge) return fail(Status::ServerError);
        if (!body || in_.size() - at - FrameHeaderBytes < *body) break;
        Message a;
        if (pending_.empty() || !decodeBody(in_.data() + at + FrameHeaderBytes, *body, a))
            return fail(Status::ServerError);
        at += FrameHeaderBytes + *body;
        Answer answer = std::move(pending_.front().answer);
        pending_.pop_front();
        // The next waiting call's time counts from the answer before it.
        if (!pending_.empty()) pending_.front().sentAt = clock_();
        defer([answer = std::move(answer), a = std::move(a)] { answer(a); });
    }
    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(at));
    if (closed) return fail(Status::Unavailable);
    if (!pending_.empty() && clock_() - pending_.front().sentAt > timeoutMs) fail(Status::Unavailable);
}

} // namespace online
