#include "net/service/sql.h"

#include <sqlite3.h>

namespace service {

namespace {

class SqliteDatabase final : public SqlDatabase {
public:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    ~SqliteDatabase() override { sqlite3_close(db_); }
    Dialect dialect() const override { return Sqlite; }

    bool exec(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
              std::string* error) override {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) != SQLITE_OK)
            return failed(error, st);
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            const int rc = params[i]
                               ? sqlite3_bind_text(st, at, params[i]->data(),
                                                   static_cast<int>(params[i]->size()), SQLITE_TRANSIENT)
                               : sqlite3_bind_null(st, at);
            if (rc != SQLITE_OK) return failed(error, st);
        }
        if (rows) rows->clear();
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) return failed(error, st);
            if (!rows) continue;
            SqlRow row;
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row.emplace_back(std::nullopt);
                    continue;
                }
                const unsigned char* t = sqlite3_column_text(st, c);
                row.emplace_back(std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c)));
            }
            rows->push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return true;
    }

private:
    bool failed(std::string* error, sqlite3_stmt* st) {
        if (error) *error = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return false;
    }
    sqlite3* db_;
};

} // namespace

std::unique_ptr<SqlDatabase> openSqlite(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr,
                 nullptr, nullptr);
    return std::make_unique<SqliteDatabase>(db);
}

} // namespace service
