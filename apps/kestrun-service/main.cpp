// kestrun-service: the game's online service, on a SQLite file by default or on PostgreSQL.
#include "net/service/service_options.h"
#include "net/service/tcp_server.h"
#include "platform/net/udp_socket.h"
#include "platform/os/user_folders.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
service::TcpServer* running = nullptr;
void onSignal(int) {
    if (running) running->stop();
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
    std::unique_ptr<service::SqlDatabase> db;
    std::string where = options.store;
    if (where.rfind("postgres", 0) == 0 || where.find("dbname=") != std::string::npos) {
        db = service::openPostgres(where, &error);
        where = "PostgreSQL"; // the URL may hold a password: never printed
    } else {
        if (where.empty()) {
            const std::filesystem::path folder = platform::userDataFolder();
            if (folder.empty()) {
                std::fprintf(
                    stderr, "kestrun-service: no data folder (set HOME or XDG_DATA_HOME), or give --store\n");
                return 1;
            }
            std::error_code ec;
            std::filesystem::create_directories(folder / "kestrun", ec);
            where = (folder / "kestrun" / "service.db").string();
        }
        db = service::openSqlite(where, &error);
    }
    if (!db) {
        std::fprintf(stderr, "kestrun-service: cannot open the store: %s\n", error.c_str());
        return 1;
    }
    service::ServiceConfig config;
    config.cost.log2N = options.cost;
    service::Service svc(std::move(db), config);
    if (!svc.migrate(&error)) {
        std::fprintf(stderr, "kestrun-service: cannot prepare the store: %s\n", error.c_str());
        return 1;
    }
    service::TcpServer server(svc);
    if (!server.listen(options.ip, options.port, &error)) {
        std::fprintf(stderr, "kestrun-service: cannot listen on %s:%u: %s\n",
                     platform::formatIPv4(options.ip).c_str(), options.port, error.c_str());
        return 1;
    }
    running = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("kestrun-service: serving on %s:%u, store %s\n", platform::formatIPv4(options.ip).c_str(),
                server.port(), where.c_str());
    std::fflush(stdout);
    server.run();
    return 0;
}
