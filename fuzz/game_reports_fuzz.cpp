// Fuzzes the game list's reports: the service's UDP endpoint fed the input as datagrams from
// two senders (records of a sender, a time step and a length, then the bytes) against a store that lists one
// game, the reader, and a host's answer to the input as the service's query.
#include "net/online/game_report.h"
#include "net/online/nat_negotiation.h"
#include "net/service/nat_server.h"
#include "net/service/service.h"
#include "net/service/sql.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string secret(64, 'c');
    std::shared_ptr<service::SqlDatabase> store = service::openSqlite(":memory:", nullptr);
    if (!store || !service::migrateStore(*store, nullptr)) __builtin_trap();
    store->exec("INSERT INTO accounts (id, name, pass, created) VALUES (1, 'fuzz', 'x', 0)", {}, nullptr,
                nullptr);
    store->exec(
        "INSERT INTO games (id, account_id, public_ip, private_ip, port, keys, expires) VALUES (1, 1, '', "
        "'', 7001, '', 4000000000)",
        {}, nullptr, nullptr);
    store->exec("INSERT INTO game_reports (game_id, secret) VALUES (1, ?)", {secret}, nullptr, nullptr);
    service::NatConfig config;
    config.maxCookies = 4;
    service::NatNegotiator negotiator(config, store);
    service::GameReports reports(store);
    std::int64_t now = 1'000'000'000;
    for (std::size_t at = 0; at + 3 <= size;) {
        const platform::SocketAddress from{0x0A000001u + (data[at] & 1u),
                                           std::uint16_t(1000 + (data[at] & 2))};
        now += data[at + 1] * 1000;
        const std::size_t length = std::size_t(data[at + 2]) * 4 + ((data[at] >> 2) & 3u);
        at += 3;
        const std::size_t n = length < size - at ? length : size - at;
        const bool report = n > 0 && data[at] == online::ReportMagic;
        const auto replies = report ? reports.handle(data + at, n, from, now, &negotiator)
                                    : negotiator.handle(data + at, n, from, now);
        for (const service::NatReply& r : replies) {
            online::ReportDatagram q;
            online::NatDatagram d;
            const bool readable = report ? online::readReport(r.bytes.data(), r.bytes.size(), q) &&
                                               q.kind == online::ReportKind::Challenge
                                         : online::readNatDatagram(r.bytes.data(), r.bytes.size(), d);
            if (!readable || !(r.to == from || !report)) __builtin_trap();
            // A challenge is never longer than what drew it.
            if (report && r.bytes.size() > n) __builtin_trap();
        }
        at += n;
    }
    // A forged report is never taken: the input knows no secret.
    if (reports.accepted != 0) __builtin_trap();

    online::ReportDatagram d;
    online::readReport(data, size, d);
    const net::NetworkAddress endpoint = net::NetworkAddress::fromSocket({0x0A000009u, 7002});
    online::GameReporter host;
    host.set(1, secret, endpoint);
    bool keysSent = false;
    const auto answer =
        host.answer(data, size, endpoint, std::vector<std::uint8_t>(data, data + size % 64), keysSent);
    if (!answer.empty()) {
        online::ReportDatagram r;
        if (!online::readReport(answer.data(), answer.size(), r) || r.kind != online::ReportKind::Response ||
            r.gameId != 1 || r.mac != online::reportMac(secret, answer.data(), answer.size()))
            __builtin_trap();
    }
    return 0;
}
