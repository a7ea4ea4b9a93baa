#include "net/service/sql.h"

#include <libpq-fe.h>

namespace service {

namespace {

// ? placeholders become $1, $2, ... (the service's statements hold no ? inside quotes).
std::string numbered(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out.push_back(c);
    }
    return out;
}

class PostgresDatabase final : public SqlDatabase {
public:
    explicit PostgresDatabase(PGconn* c) : conn_(c) {}
    ~PostgresDatabase() override { PQfinish(conn_); }
    Dialect dialect() const override { return Postgres; }

    bool exec(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
              std::string* error) override {
        std::vector<const char*> values;
        for (const SqlValue& p : params)
            values.push_back(p ? p->c_str() : nullptr);
        const std::string text = numbered(sql);
        PGresult* r = PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                                   values.data(), nullptr, nullptr, 0);
        const ExecStatusType s = PQresultStatus(r);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            if (error) *error = PQerrorMessage(conn_);
            PQclear(r);
            if (PQstatus(conn_) != CONNECTION_OK) PQreset(conn_);
            return false;
        }
        if (rows) {
            rows->clear();
            const int n = PQntuples(r), m = PQnfields(r);
            for (int i = 0; i < n; ++i) {
                SqlRow row;
                for (int c = 0; c < m; ++c)
                    row.emplace_back(PQgetisnull(r, i, c)
                                         ? SqlValue()
                                         : SqlValue(std::string(PQgetvalue(r, i, c), PQgetlength(r, i, c))));
                rows->push_back(std::move(row));
            }
        }
        PQclear(r);
        return true;
    }

private:
    PGconn* conn_;
};

} // namespace

std::unique_ptr<SqlDatabase> openPostgres(const std::string& url, std::string* error) {
    PGconn* c = PQconnectdb(url.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        if (error) *error = c ? PQerrorMessage(c) : "out of memory";
        PQfinish(c);
        return nullptr;
    }
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return std::make_unique<PostgresDatabase>(c);
}

} // namespace service
