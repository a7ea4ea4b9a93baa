// The stores the service's tests run on: a SQLite file in a folder of the test's own, and a
// PostgreSQL server the tests start in a temporary folder (skipped when the machine has none).
#pragma once

#include "net/service/service.h"

#include <memory>
#include <string>

namespace service::testing {

// A temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The PostgreSQL server of the test program, started at the first call; "" when the machine
// has no PostgreSQL (the reason in why).
std::string postgresUrl(std::string* why);
// An empty store of the kind ("sqlite" or "postgres"); nullptr with the reason.
std::unique_ptr<SqlDatabase> freshStore(const std::string& kind, TempFolder& folder, std::string* why);
// Another connection to the store freshStore made, as a second instance of the service has.
std::unique_ptr<SqlDatabase> sameStore(const std::string& kind, TempFolder& folder, std::string* why);

} // namespace service::testing
