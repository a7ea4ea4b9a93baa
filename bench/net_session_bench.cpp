// The message session's goals: six machines at the game's send rate cost each main thread
// under 1 ms a frame; a 200-byte reliable message reaches a peer on loopback in under 2 ms
// (median); 10,000 reliable messages through 20% loss each way all arrive, once and in order.
#include "net/session/network_session.h"
#include "net/session/tests/support/session_pair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace net;

struct Counter : SessionListener {
    std::uint64_t messages = 0;
    std::uint64_t duplicates = 0;
    std::uint64_t outOfOrder = 0;
    std::int64_t last = -1;
    int onMessage(NetworkSession*, const Message& m, int) override {
        ++messages;
        if (m.length >= 8 && m.type == 5) {
            std::int64_t n = 0;
            std::memcpy(&n, m.payload, 8);
            if (n <= last)
                ++duplicates;
            else if (n != last + 1)
                ++outOfOrder;
            last = std::max(last, n);
        }
        return 1;
    }
};

NetworkSession::Settings loopback() {
    NetworkSession::Settings s;
    s.port = 0;
    s.bindIp = platform::LoopbackIPv4;
    return s;
}

NetworkAddress addressOf(const NetworkSession& s) {
    return NetworkAddress::fromSocket({platform::LoopbackIPv4, s.localPort()});
}

// Six machines, all connected to each other, with their transports' own threads; one
// iteration is one frame of all six: each queues a vehicle's and a rider's state (the game's
// send rate) and a reliable message every tenth frame, and flushes. The time is the main
// thread's processor time, for all six.
void SixPeersFrame(benchmark::State& state) {
    std::vector<std::unique_ptr<NetworkSession>> peers;
    std::vector<std::unique_ptr<Counter>> counters;
    for (int i = 0; i < 6; ++i) {
        peers.push_back(std::make_unique<NetworkSession>());
        peers.back()->init(59);
        peers.back()->open(1, loopback());
        counters.push_back(std::make_unique<Counter>());
        peers.back()->addCallbacks(counters.back().get());
    }
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            peers[std::size_t(j)]->connect(addressOf(*peers[std::size_t(i)]), j);
    for (int k = 0; k < 400; ++k) {
        for (auto& p : peers)
            p->flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bool all = true;
        for (auto& p : peers)
            all = all && p->connectionCount() == 5;
        if (all) break;
    }
    std::uint8_t vehicle[96] = {}, rider[64] = {}, lobby[40] = {};
    int frame = 0;
    for (auto _ : state) {
        for (auto& p : peers) {
            p->queueMessage(3, vehicle, sizeof vehicle, 0);
            p->queueMessage(4, rider, sizeof rider, 0);
            if (frame % 10 == 0) p->queueGameMessage(lobby, sizeof lobby, NetworkSession::Reliable);
            p->flush();
        }
        ++frame;
        // The rest of a 30 Hz frame, so that the peers' traffic flows as in a race.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
    std::uint64_t received = 0;
    for (auto& c : counters)
        received += c->messages;
    state.counters["connections_per_peer"] = double(peers[0]->connectionCount());
    state.counters["messages_received"] = double(received);
    state.counters["cpu_per_machine_frame"] = benchmark::Counter(
        double(state.iterations()) * 6.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SixPeersFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// One 200-byte reliable message from A's flush to B's listener, each on its own thread's
// transport; the wall time of each trip, median and 90th percentile as counters.
void ReliableLatency(benchmark::State& state) {
    NetworkSession a, b;
    a.init(59);
    b.init(59);
    a.open(1, loopback());
    b.open(1, loopback());
    Counter heard;
    b.addCallbacks(&heard);
    const int c = a.connect(addressOf(b), 1);
    for (int k = 0; k < 2000 && !a.connected(c); ++k) {
        a.flush();
        b.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::uint8_t message[200] = {};
    std::vector<double> trips;
    for (auto _ : state) {
        const std::uint64_t before = heard.messages;
        const auto start = std::chrono::steady_clock::now();
        a.queueGameMessage(message, sizeof message, NetworkSession::Reliable);
        a.flush();
        while (heard.messages == before) {
            b.flush();
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2)) break;
        }
        trips.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        a.flush(); // the acknowledgements
    }
    std::sort(trips.begin(), trips.end());
    state.counters["median_ms"] = trips[trips.size() / 2];
    state.counters["p90_ms"] = trips[trips.size() * 9 / 10];
    state.counters["max_ms"] = trips.back();
}
BENCHMARK(ReliableLatency)->Unit(benchmark::kMillisecond)->Iterations(1000)->UseRealTime();

// 10,000 reliable messages through 20% loss in both directions, on the fake clock: all must
// arrive once and in order; the counters say so, with the simulated seconds it took.
void TenThousandThroughLoss(benchmark::State& state) {
    for (auto _ : state) {
        net::testing::SessionRig rig;
        NetworkSession& a = rig.add();
        NetworkSession& b = rig.add();
        Counter heard;
        b.addCallbacks(&heard);
        const int c = a.connect(net::testing::SessionRig::addressOf(b), 1);
        rig.run(200);
        if (!a.connected(c)) state.SkipWithError("no connection");
        std::mt19937 random(2026);
        auto lossy = [&](int, const platform::SocketAddress&, const std::uint8_t*, std::size_t) {
            return std::uniform_int_distribution<int>(0, 99)(random) >= 20;
        };
        a.transport().setSendFilter(lossy);
        b.transport().setSendFilter(lossy);
        std::int64_t next = 0;
        std::uint32_t frames = 0;
        while ((heard.messages < 10000 || next < 10000) && frames < 100000) {
            for (int i = 0; i < 40 && next < 10000; ++i, ++next)
                a.queueMessage(5, &next, sizeof next, NetworkSession::Reliable);
            rig.frame();
            ++frames;
        }
        a.transport().setSendFilter({});
        b.transport().setSendFilter({});
        state.counters["delivered"] = double(heard.messages);
        state.counters["duplicates"] = double(heard.duplicates);
        state.counters["out_of_order"] = double(heard.outOfOrder);
        state.counters["connected_at_end"] = a.connected(c) ? 1 : 0;
        state.counters["simulated_s"] = frames * 0.033;
    }
}
BENCHMARK(TenThousandThroughLoss)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
