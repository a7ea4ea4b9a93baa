// kestrun-service: the game's online service, on a SQLite file by default or on PostgreSQL.
#include "net/online/tls.h"
#include "net/service/nat_server.h"
#include "net/service/service_options.h"
#include "net/service/tcp_server.h"
#include "platform/net/udp_socket.h"
#include "platform/os/user_folders.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
std::vector<service::TcpServer*> running;
service::NatServer* runningNat = nullptr;
void onSignal(int) {
    for (service::TcpServer* s : running)
        s->stop();
    if (runningNat) runningNat->stop();
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    service::ServiceOptions options;
    std::string error;
    if (!service::parseServiceOptions(args, options, error)) {
        std::fprintf(stderr, "kestrun-service: %s\n%s", error.c_str(), service::ServiceUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(service::ServiceUsage, stdout);
        return 0;
    }
    std::string where = options.store;
    const bool postgres = where.rfind("postgres", 0) == 0 || where.find("dbname=") != std::string::npos;
    const bool ownCertificate = options.certFile.empty();
    if ((!postgres && where.empty()) || ownCertificate) {
        const std::filesystem::path folder = platform::userDataFolder();
        if (folder.empty()) {
            std::fprintf(stderr,
                         "kestrun-service: no data folder (set HOME or XDG_DATA_HOME), or give --store, "
                         "--cert and --key\n");
            return 1;
        }
        std::error_code ec;
        std::filesystem::create_directories(folder / "kestrun", ec);
        if (!postgres && where.empty()) where = (folder / "kestrun" / "service.db").string();
        if (ownCertificate) {
            options.certFile = (folder / "kestrun" / "service.crt").string();
            options.keyFile = (folder / "kestrun" / "service.key").string();
        }
    }
    // The service speaks only TLS: without a certificate of its own it makes one, once.
    if (ownCertificate &&
        !(std::filesystem::exists(options.certFile) && std::filesystem::exists(options.keyFile))) {
        std::vector<std::uint32_t> names{0x7F000001u};
        if (options.ip != 0 && options.ip != names[0]) names.push_back(options.ip);
        if (!online::makeSelfSignedCertificate(options.certFile, options.keyFile, names, error)) {
            std::fprintf(stderr, "kestrun-service: %s\n", error.c_str());
            return 1;
        }
    }
    const std::unique_ptr<online::TlsContext> tls =
        online::TlsContext::forService(options.certFile, options.keyFile, error);
    if (!tls) {
        std::fprintf(stderr, "kestrun-service: %s\n", error.c_str());
        return 1;
    }
    service::ServiceConfig config;
    config.cost.log2N = options.cost;
    // One service, store connection and listener a thread, all on one port.
    std::vector<std::unique_ptr<service::Service>> services;
    std::vector<std::unique_ptr<service::TcpServer>> servers;
    std::uint16_t port = options.port;
    for (int i = 0; i < options.threads; ++i) {
        auto db = postgres ? service::openPostgres(where, &error) : service::openSqlite(where, &error);
        if (!db) {
            std::fprintf(stderr, "kestrun-service: cannot open the store: %s\n", error.c_str());
            return 1;
        }
        services.push_back(std::make_unique<service::Service>(std::move(db), config));
        if (i == 0 && !services[0]->migrate(&error)) {
            std::fprintf(stderr, "kestrun-service: cannot prepare the store: %s\n", error.c_str());
            return 1;
        }
        servers.push_back(std::make_unique<service::TcpServer>(*services.back()));
        servers.back()->useTls(tls.get());
        if (!servers.back()->listen(options.ip, port, &error, options.threads > 1)) {
            std::fprintf(stderr, "kestrun-service: cannot listen on %s:%u: %s\n",
                         platform::formatIPv4(options.ip).c_str(), port, error.c_str());
            return 1;
        }
        port = servers.back()->port();
        running.push_back(servers.back().get());
    }
    // NAT negotiation and the game list's reports on UDP, the port after the listener's unless
    // told; with a listener on a port the system picked, one it picks too. Its own store
    // connection: it runs on a thread of its own.
    auto natStore = postgres ? service::openPostgres(where, &error) : service::openSqlite(where, &error);
    if (!natStore) {
        std::fprintf(stderr, "kestrun-service: cannot open the store: %s\n", error.c_str());
        return 1;
    }
    service::ReportConfig reports;
    reports.gameSeconds = config.gameSeconds;
    service::NatServer nat({}, std::move(natStore), reports);
    const std::uint16_t natPort = options.natPort     ? *options.natPort
                                  : options.port == 0 ? 0
                                                      : std::uint16_t(options.port + 1);
    if ((!options.natPort && options.port == 65535) || !nat.listen(options.ip, natPort, &error)) {
        std::fprintf(stderr, "kestrun-service: cannot listen for NAT negotiation and reports on %s:%u\n",
                     platform::formatIPv4(options.ip).c_str(), natPort);
        return 1;
    }
    runningNat = &nat;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // The URL may hold a password: never printed.
    std::printf("kestrun-service: serving on %s:%u with %d threads, store %s\n",
                platform::formatIPv4(options.ip).c_str(), port, options.threads,
                postgres ? "PostgreSQL" : where.c_str());
    std::printf("kestrun-service: game reports and NAT negotiation on UDP port %u\n", nat.port());
    std::printf("kestrun-service: TLS certificate %s, SHA-256 fingerprint %s\n", options.certFile.c_str(),
                online::certificateFingerprint(options.certFile).c_str());
    std::fflush(stdout);
    std::vector<std::thread> threads;
    threads.emplace_back([&nat] { nat.run(); });
    for (std::size_t i = 1; i < servers.size(); ++i)
        threads.emplace_back([s = servers[i].get()] { s->run(); });
    servers[0]->run();
    for (service::TcpServer* s : running)
        s->stop();
    nat.stop();
    for (std::thread& t : threads)
        t.join();
    return 0;
}
