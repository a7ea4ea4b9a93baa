// Loads kestrun-service on loopback as many players would: each signs in, then asks in a
// closed loop (the next request as soon as the last is answered) a mix of game-list searches,
// presence, friend lists and race reports. Prints requests a second and latency percentiles,
// and checks that every acknowledged race report is in the store exactly once.
//
//   online_service_load [--store sqlite|URL] [--players N] [--seconds S] [--instances K]
//                       [--threads T] [--cost C] [--interval-ms I]
#include "net/online/game_filter.h"
#include "net/online/service_client.h"
#include "net/online/tls.h"
#include "net/service/service.h"
#include "net/service/tcp_server.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::unique_ptr<service::SqlDatabase> open(const std::string& store, const std::string& file) {
    std::string why;
    auto db = store == "sqlite" ? service::openSqlite(file, &why) : service::openPostgres(store, &why);
    if (!db) {
        std::fprintf(stderr, "cannot open the store: %s\n", why.c_str());
        std::exit(1);
    }
    return db;
}

} // namespace

int main(int argc, char** argv) {
    std::string store = "sqlite";
    int players = 1000, seconds = 10, instances = 1, cost = 12, intervalMs = 0, threads = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--store")
            store = v;
        else if (a == "--players")
            players = std::atoi(v.c_str());
        else if (a == "--seconds")
            seconds = std::atoi(v.c_str());
        else if (a == "--instances")
            instances = std::atoi(v.c_str());
        else if (a == "--cost")
            cost = std::atoi(v.c_str());
        else if (a == "--interval-ms")
            intervalMs = std::atoi(v.c_str());
    }
    char folder[] = "/tmp/kestrun-load-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string file = std::string(folder) + "/service.db";
    if (store != "sqlite") {
        auto db = open(store, file);
        db->exec("DROP SCHEMA public CASCADE", {}, nullptr, nullptr);
        db->exec("CREATE SCHEMA public", {}, nullptr, nullptr);
    }

    service::ServiceConfig config;
    config.cost.log2N = cost;
    // Every simulated player creates its account from loopback.
    config.accountsPerAddress = players;
    // Under TLS, as the program serves: a certificate made for the run, pinned by the players.
    const std::string cert = std::string(folder) + "/service.crt", key = std::string(folder) + "/service.key";
    std::string tlsWhy;
    if (!online::makeSelfSignedCertificate(cert, key, {0x7F000001u}, tlsWhy)) {
        std::fprintf(stderr, "certificate: %s\n", tlsWhy.c_str());
        return 1;
    }
    const auto serviceTls = online::TlsContext::forService(cert, key, tlsWhy);
    const std::shared_ptr<const online::TlsContext> playerTls =
        online::TlsContext::forClient("", online::certificateFingerprint(cert), tlsWhy);
    if (!serviceTls || !playerTls) {
        std::fprintf(stderr, "TLS: %s\n", tlsWhy.c_str());
        return 1;
    }
    std::vector<std::unique_ptr<service::Service>> services;
    std::vector<std::unique_ptr<service::TcpServer>> servers;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads_;
    // An instance: threads servers on one port, each with its own store connection.
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < instances; ++i) {
        std::uint16_t port = 0;
        for (int t = 0; t < threads; ++t) {
            services.push_back(std::make_unique<service::Service>(open(store, file), config));
            std::string why;
            if (!services.back()->migrate(&why)) {
                std::fprintf(stderr, "migrate: %s\n", why.c_str());
                return 1;
            }
            servers.push_back(std::make_unique<service::TcpServer>(*services.back()));
            servers.back()->useTls(serviceTls.get());
            if (!servers.back()->listen(0x7F000001u, port, &why, threads > 1)) {
                std::fprintf(stderr, "listen: %s\n", why.c_str());
                return 1;
            }
            port = servers.back()->port();
            threads_.emplace_back([&, s = servers.back().get()] {
                while (!stop)
                    s->step(10);
            });
        }
        ports.push_back(port);
    }

    struct Player {
        std::unique_ptr<online::ServiceClient> client;
        std::string name;
        int phase = 0; // 0 account, 1 sign-in, 2 hosting, 3 loop
        bool busy = false;
        Clock::time_point sent;
        std::uint64_t nextReport = 1;
        Clock::time_point due;
    };
    std::vector<Player> all(static_cast<std::size_t>(players));
    std::vector<double> latencies;
    latencies.reserve(4'000'000);
    long acknowledgedReports = 0, failures = 0, requests = 0;
    long byStatus[8] = {};
    bool measuring = false;
    for (int i = 0; i < players; ++i) {
        all[i].client = std::make_unique<online::ServiceClient>(0x7F000001u,
                                                                ports[std::size_t(i % instances)], playerTls);
        // The sign-up of all at once queues behind every slow hash: not what is measured.
        all[i].client->timeoutMs = 60000;
        all[i].name = "player_" + std::to_string(i);
    }
    auto done = [&](Player& p, online::Status s) {
        p.busy = false;
        if (measuring) {
            latencies.push_back(ms(Clock::now() - p.sent));
            ++requests;
        }
        if (s != online::Status::Ok) {
            ++failures;
            ++byStatus[static_cast<int>(s) & 7];
        }
    };
    const auto start = Clock::now();
    Clock::time_point measureStart;
    std::uint64_t turn = 0;
    while (true) {
        const auto now = Clock::now();
        int ready = 0;
        for (Player& p : all)
            ready += p.phase == 3;
        if (!measuring && ready == players) {
            measuring = true;
            measureStart = now;
            std::printf("%d players signed in and hosting or browsing after %.1f s\n", players,
                        ms(now - start) / 1000);
        }
        if (measuring && now - measureStart > std::chrono::seconds(seconds)) break;
        if (now - start > std::chrono::seconds(seconds + 300)) {
            std::fprintf(stderr, "the players did not sign in in time\n");
            return 1;
        }
        for (Player& p : all) {
            p.client->update();
            if (p.busy) continue;
            if (p.phase == 3 && intervalMs > 0) {
                // Each player keeps its own pace, spread over the interval at the start.
                if (p.due == Clock::time_point()) {
                    p.due = now + std::chrono::milliseconds(intervalMs * (&p - all.data()) / players);
                    continue;
                }
                if (now < p.due) continue;
                p.due += std::chrono::milliseconds(intervalMs);
                if (p.due < now) p.due = now;
            }
            p.busy = true;
            p.sent = Clock::now();
            Player* me = &p;
            switch (p.phase) {
            case 0:
                p.client->createAccount(p.name, "password-" + p.name, [&, me](online::Status s) {
                    me->busy = false;
                    if (s != online::Status::Ok) {
                        ++failures, ++byStatus[static_cast<int>(s) & 7];
                        std::fprintf(stderr, "account of %s: %s\n", me->name.c_str(),
                                     me->client->lastError().c_str());
                    }
                    me->phase = 1;
                });
                break;
            case 1:
                p.client->signIn(p.name, "password-" + p.name, [&, me](online::Status s, online::SignedIn) {
                    me->busy = false;
                    if (s != online::Status::Ok) {
                        ++failures, ++byStatus[static_cast<int>(s) & 7];
                        std::fprintf(stderr, "sign-in of %s: %s\n", me->name.c_str(),
                                     me->client->lastError().c_str());
                    }
                    me->phase = s == online::Status::Ok ? 2 : 1;
                });
                break;
            case 2: {
                // One player in six hosts a game.
                if (&p - all.data() < players / 6) {
                    online::HostedGame g;
                    g.port = 11000;
                    g.keys = {{"hostname", p.name},
                              {"maxplayers", "6"},
                              {"trackID", std::to_string((&p - all.data()) % 12)}};
                    p.client->hostGame(g, [&, me](online::Status s, std::int64_t) {
                        me->busy = false;
                        if (s != online::Status::Ok) ++failures;
                        me->phase = 3;
                    });
                } else {
                    p.busy = false;
                    p.phase = 3;
                }
                break;
            }
            default: {
                const std::uint64_t k = (turn++) % 20;
                if (k < 14) {
                    p.client->searchGames(
                        online::buildFilter({{"maxplayers", "6"}, {"trackID", std::to_string(k % 12)}}),
                        [&, me](online::Status s, std::vector<online::GameListing>) { done(*me, s); });
                } else if (k < 17) {
                    p.client->setPresence(2, "qvfa05pc:" + p.name,
                                          [&, me](online::Status s) { done(*me, s); });
                } else if (k < 19) {
                    p.client->friends(
                        [&, me](online::Status s, std::vector<online::FriendEntry>) { done(*me, s); });
                } else {
                    online::RaceReport r;
                    r.reportId = p.nextReport++;
                    r.trackId = "t" + std::to_string(k % 12);
                    r.timeMs = 60000 + static_cast<std::int64_t>(turn % 5000);
                    r.position = 1 + static_cast<int>(turn % 6);
                    p.client->reportRace(r, [&, me](online::Status s) {
                        if (s == online::Status::Ok) ++acknowledgedReports;
                        done(*me, s);
                    });
                }
            }
            }
        }
    }
    const double elapsed = ms(Clock::now() - measureStart) / 1000;
    // Let the answers in flight arrive so the count of reports is final.
    for (int round = 0; round < 2000; ++round) {
        bool any = false;
        for (Player& p : all) {
            p.client->update();
            any = any || p.client->waiting();
        }
        if (!any) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    for (auto& t : threads_)
        t.join();

    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[std::size_t(q * (latencies.size() - 1))];
    };
    std::printf(
        "store %s, %d instance(s), %d players, %.1f s: %ld requests, %.0f a second, latency p50 %.2f ms, "
        "p99 %.2f ms, max %.2f ms, %ld failed\n",
        store == "sqlite" ? "SQLite" : "PostgreSQL", instances, players, elapsed, requests,
        requests / elapsed, pct(0.5), pct(0.99), latencies.empty() ? 0.0 : latencies.back(), failures);
    for (int i = 1; i < 8; ++i)
        if (byStatus[i]) std::printf("  status %d: %ld\n", i, byStatus[i]);

    auto db = open(store, file);
    std::vector<service::SqlRow> rows;
    db->exec("SELECT COUNT(*) FROM races", {}, &rows, nullptr);
    const long stored = rows.empty() || !rows[0][0] ? -1 : std::atol(rows[0][0]->c_str());
    std::printf("race reports acknowledged %ld, stored %ld\n", acknowledgedReports, stored);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return stored == acknowledgedReports && failures == 0 ? 0 : 1;
}
