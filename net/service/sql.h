// The service's two stores behind one small interface: statements with bound parameters only
// (written with ? and numbered for PostgreSQL), every value and result as text or null.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace service {

using SqlValue = std::optional<std::string>;
using SqlRow = std::vector<SqlValue>;

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    enum Dialect { Sqlite, Postgres };
    virtual Dialect dialect() const = 0;
    // Runs one statement; its rows (when it gives any) into rows. False with the store's
    // message in error on failure.
    virtual bool exec(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
                      std::string* error) = 0;
};

// A SQLite file (made when missing); nullptr with the reason in error.
std::unique_ptr<SqlDatabase> openSqlite(const std::string& path, std::string* error);
// A PostgreSQL connection ("postgresql://..." or "host=... dbname=..."); nullptr with the reason.
std::unique_ptr<SqlDatabase> openPostgres(const std::string& url, std::string* error);

} // namespace service
