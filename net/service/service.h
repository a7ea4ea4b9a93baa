// The online service's request handling: one request message in, one answer out, with all
// state in the store (SQLite or PostgreSQL), so that several instances can share one
// PostgreSQL. Every field is checked against its bound before it reaches a statement, and
// every statement binds its values.
#pragma once

#include "net/online/wire.h"
#include "net/service/password.h"
#include "net/service/sql.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace service {

struct ServiceConfig {
    ScryptCost cost;
    std::int64_t sessionSeconds = 7 * 24 * 3600;
    std::int64_t gameSeconds = 60;            // a hosted game not refreshed within this leaves the list
    std::int64_t presenceSeconds = 300;       // presence not refreshed within this reads as offline
    int signInFailures = 5;                   // failed sign-ins of one name within the window...
    std::int64_t signInWindowSeconds = 60;    // ...refuse further attempts until it ends
    int accountsPerAddress = 5;               // accounts one address may create within the window...
    std::int64_t accountWindowSeconds = 3600; // ...before further creations are refused until it ends
};

// A hosted game's keys: the game declares 32 of at most 19 characters.
inline constexpr std::size_t MaxHostKeys = 40, MaxHostValueBytes = 48, MaxSearchRows = 50;
inline constexpr std::size_t MaxPresenceTextBytes = 64, MaxPathBytes = 128, MaxFileBytes = 4096;

// Makes the store's tables that are missing; false with the store's reason.
bool migrateStore(SqlDatabase& db, std::string* error);
// A hosted game's keys from a request's k_<key> fields: false when one breaks a bound.
bool hostKeys(const online::Fields& fields, online::Message& keys);
// The keys as the games table keeps them.
std::string gameKeysText(const online::Message& keys);

class Service {
public:
    using Clock = std::function<std::int64_t()>; // seconds
    Service(std::unique_ptr<SqlDatabase> db, ServiceConfig config, Clock clock = {});
    // Makes the tables that are missing; false with the store's reason.
    bool migrate(std::string* error);
    // The answer to a request from the peer (IPv4, host order, as the connection shows it).
    online::Message handle(const online::Message& request, std::uint32_t peerIp);

private:
    online::Message handleOp(const online::Message& r, std::uint32_t peerIp);
    bool exec(const std::string& sql, const std::vector<SqlValue>& params,
              std::vector<SqlRow>* rows = nullptr);
    std::int64_t account(const online::Message& r); // the session's account, 0 when none
    // The id of the account the request's "name" field names: Ok with it, or why not.
    online::Status accountNamed(const online::Message& r, std::string* id);
    std::unique_ptr<SqlDatabase> db_;
    ServiceConfig config_;
    Clock clock_;
    bool storeFailed_ = false;
};

} // namespace service
