// The game's client of kestrun-service: one TCP connection under TLS, opened at the first call
// and again after it broke, requests written as they come and answers matched in order. A
// broken or refused connection, a service whose certificate does not pass, an answer that is
// not a valid frame, or no answer within the time-out ends every waiting call with
// Unavailable.
#pragma once

#include "net/online/message_service.h"
#include "net/online/online_settings.h"
#include "net/online/tls.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace online {

class ServiceClient final : public MessageService {
public:
    using Clock = std::function<std::int64_t()>; // milliseconds
    // The service's IPv4 address (host order) and port, and the TLS that checks it; without
    // TLS (null) the connection is plain, which only tests on loopback use.
    ServiceClient(std::uint32_t ip, std::uint16_t port, std::shared_ptr<const TlsContext> tls,
                  Clock clock = {});
    ~ServiceClient() override;
    ServiceClient(const ServiceClient&) = delete;
    ServiceClient& operator=(const ServiceClient&) = delete;

    std::int64_t timeoutMs = 10000;
    bool connected() const { return fd_ >= 0 && !connecting_; }
    std::size_t waiting() const { return pending_.size(); }
    std::pair<std::uint32_t, std::uint16_t> natEndpoint() const override {
        return {ip_, port_ == 65535 ? 0 : std::uint16_t(port_ + 1)};
    }
    // Why the last connection failed ("" when none did).
    const std::string& lastError() const { return lastError_; }

protected:
    void send(const Message& request, Answer onAnswer) override;
    void pump() override;

private:
    void fail(Status s);
    bool open();
    std::uint32_t ip_;
    std::uint16_t port_;
    Clock clock_;
    std::shared_ptr<const TlsContext> tls_;
    std::unique_ptr<TlsStream> stream_;
    std::string lastError_;
    int fd_ = -1;
    bool connecting_ = false;
    std::vector<std::uint8_t> out_, in_;
    struct Pending {
        Answer answer;
        std::int64_t sentAt;
    };
    std::deque<Pending> pending_;
};

// "host:port" (an IPv4 address) for the game's setting; false for anything else.
bool parseServiceAddress(const std::string& text, std::uint32_t& ip, std::uint16_t& port);

// The service the settings name, over TLS as they say; none (every call "unavailable") for
// no address, or a CA file or fingerprint that cannot be used (the reason in error).
std::unique_ptr<OnlineService> makeOnlineService(const OnlineSettings& settings,
                                                 std::string* error = nullptr);

} // namespace online
