// The clock every machine of a network game shares: the host's. Each machine counts its own
// clock from the frame times; a client asks the host for its time once a minute and keeps the
// offset between the two clocks, worked out as NTP does from the four stamps of one request
// and its reply. The clock is kept in seconds as a double, so no fraction of a millisecond is
// lost from frame to frame.
#pragma once

#include "net/session/network_module.h"
#include "net/session/network_session.h"

#include <array>
#include <cstdint>
#include <vector>

namespace net {

inline constexpr std::uint32_t TimeMessage = 4112;
inline constexpr std::uint32_t TimeMessageLast = 4128;
inline constexpr std::size_t TimeMessageSize = 24;

class NetworkGlobalTime : public NetworkModule, private SessionListener {
public:
    static constexpr float RequestInterval = 60.0f;
    // A client without an answer asks again this soon: one lost datagram would otherwise keep
    // it off the shared clock (and out of the race's start) for a minute.
    static constexpr float UnansweredRetry = 1.0f;

    ~NetworkGlobalTime() override;
    NetworkModule* init(NetworkSession* session) override;
    int tick(float seconds) override;

    // Seconds.
    double getGlobalTime() const { return offsetSeconds + localClockMs * 0.001; }
    // On a client the synchronisation is forgotten.
    void resetSync();
    // -1 on the host; the host's connection on a client (set when a game is joined).
    void setServerConnection(int connection);
    int serverConnection() const { return serverConnection_; }
    bool synced() const { return synced_; }

    double offsetSeconds = 0.0;
    double localClockMs = 0.0;
    float requestTimer = 0.0f;
    int requestCounter = 1;
    // Requests this host answered, for tests.
    std::uint64_t repliesSent = 0;

private:
    struct Pending {
        std::array<std::uint32_t, 6> words{};
        int connection = -1;
        bool pending = false;
    };
    int onMessage(NetworkSession* session, const Message& message, int connection) override;
    void send(int connection, const std::array<std::uint32_t, 6>& words);

    int serverConnection_ = -1;
    bool synced_ = false;
    std::vector<Pending> pending_;
    int state_ = 0;
};

} // namespace net
