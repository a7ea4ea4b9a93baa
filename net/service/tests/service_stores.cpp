#include "net/service/tests/service_stores.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service::testing {

TempFolder::TempFolder() {
    char name[] = "/tmp/kestrun-service-XXXXXX";
    if (::mkdtemp(name)) path_ = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {

struct PostgresServer {
    std::string folder, url, why, ctl, data, runAs;
    ~PostgresServer() {
        if (!url.empty())
            std::system((runAs + ctl + " -D " + data + " -m immediate stop >/dev/null 2>&1").c_str());
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    void start() {
        std::string bin;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(e.path() / "bin" / "initdb")) bin = (e.path() / "bin").string();
        if (bin.empty()) {
            why = "PostgreSQL is not installed (no initdb under /usr/lib/postgresql)";
            return;
        }
        char name[] = "/tmp/kestrun-pg-XXXXXX";
        if (!::mkdtemp(name)) {
            why = "no temporary folder";
            return;
        }
        folder = name;
        data = folder + "/data";
        ctl = bin + "/pg_ctl";
        // The server refuses to run as root: then it runs as the postgres account.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw || ::chown(folder.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                why = "running as root without a postgres account";
                return;
            }
            runAs = "runuser -u postgres -- ";
        }
        const std::string log = folder + "/initdb.log";
        const std::string init =
            runAs + bin + "/initdb -D " + data + " -A trust -U kestrun >" + log + " 2>&1";
        if (std::system(init.c_str()) != 0) {
            why = "initdb failed (see " + log + ")";
            return;
        }
        // Unix socket in the folder only: no TCP port at all.
        // The server's log is written by the server's account, into the folder it owns.
        const std::string start = runAs + ctl + " -D " + data + " -l " + folder + "/server.log -w -o \"-k " +
                                  folder + " -c listen_addresses='' -c fsync=off\" start >/dev/null 2>&1";
        if (std::system(start.c_str()) != 0) {
            why = "the server did not start (see " + folder + "/server.log)";
            return;
        }
        url = "host=" + folder + " user=kestrun dbname=postgres";
    }
};

PostgresServer& server() {
    static PostgresServer s;
    static bool started = false;
    if (!started) {
        started = true;
        s.start();
    }
    return s;
}

} // namespace

std::string postgresUrl(std::string* why) {
    PostgresServer& s = server();
    if (why) *why = s.why;
    return s.url;
}

std::unique_ptr<SqlDatabase> freshStore(const std::string& kind, TempFolder& folder, std::string* why) {
    if (kind == "sqlite") return openSqlite(folder.path() + "/service.db", why);
    const std::string url = postgresUrl(why);
    if (url.empty()) return nullptr;
    auto db = openPostgres(url, why);
    if (db && !db->exec("DROP SCHEMA public CASCADE", {}, nullptr, why)) return nullptr;
    if (db && !db->exec("CREATE SCHEMA public", {}, nullptr, why)) return nullptr;
    return db;
}

std::unique_ptr<SqlDatabase> sameStore(const std::string& kind, TempFolder& folder, std::string* why) {
    if (kind == "sqlite") return openSqlite(folder.path() + "/service.db", why);
    const std::string url = postgresUrl(why);
    return url.empty() ? nullptr : openPostgres(url, why);
}

} // namespace service::testing
