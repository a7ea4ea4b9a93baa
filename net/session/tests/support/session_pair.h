// Two message sessions on loopback with one fake clock, turned and flushed by the test.
#pragma once

#include "net/session/network_session.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace net::testing {

struct SessionRig {
    std::uint32_t clock = 50000;
    std::vector<std::unique_ptr<NetworkSession>> sessions;

    NetworkSession& add(std::int32_t uid = 1) {
        sessions.push_back(std::make_unique<NetworkSession>([this] { return clock; }));
        NetworkSession& s = *sessions.back();
        s.init(59);
        NetworkSession::Settings settings;
        settings.port = 0;
        settings.bindIp = platform::LoopbackIPv4;
        settings.threaded = false;
        s.open(uid, settings);
        return s;
    }
    static NetworkAddress addressOf(const NetworkSession& s) {
        return NetworkAddress::fromSocket({platform::LoopbackIPv4, s.localPort()});
    }
    // One frame of the given milliseconds on every machine: turns, then the flushes.
    void frame(std::uint32_t ms = 33) {
        clock += ms;
        for (int i = 0; i < 3; ++i)
            for (auto& s : sessions)
                s->transport().turn();
        for (auto& s : sessions)
            s->flush();
        for (int i = 0; i < 3; ++i)
            for (auto& s : sessions)
                s->transport().turn();
        for (auto& s : sessions)
            s->flush();
    }
    void run(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += 33)
            frame();
    }
};

} // namespace net::testing
