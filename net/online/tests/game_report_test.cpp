// The game list's report datagrams: each kind read back as written, every damage refused, and
// the host's answer given only to its own game's challenge from the service, signed so that
// a changed byte shows.
#include "net/online/game_report.h"

#include <gtest/gtest.h>

#include <cstring>

namespace online {
namespace {

const std::string Secret(64, '7');
const net::NetworkAddress Service = net::NetworkAddress::fromSocket({0x0A000009u, 7002});

ReportDatagram challengeOf(std::uint64_t game) {
    ReportDatagram d;
    d.kind = ReportKind::Challenge;
    d.gameId = game;
    for (std::size_t i = 0; i < d.challenge.size(); ++i)
        d.challenge[i] = std::uint8_t(0xA0 + i);
    return d;
}

TEST(OnlineReportDatagrams, EachKindReadsBackAsWritten) {
    ReportDatagram beat;
    beat.gameId = 0x0102030405060708ull;
    ReportDatagram response = challengeOf(99);
    response.kind = ReportKind::Response;
    response.mac.fill(0x5C);
    response.keys = {1, 2, 3, 4, 5};
    for (const ReportDatagram& d : {beat, challengeOf(42), response}) {
        const auto bytes = writeReport(d);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], 0xFE);
        // Only the challenge goes to a host, so only it begins as the session's queries do.
        EXPECT_EQ(bytes[1], d.kind == ReportKind::Challenge ? 0xFD : 0xFC);
        ReportDatagram back;
        ASSERT_TRUE(readReport(bytes.data(), bytes.size(), back)) << int(d.kind);
        EXPECT_EQ(back.kind, d.kind);
        EXPECT_EQ(back.gameId, d.gameId);
        if (d.kind != ReportKind::Heartbeat) {
            EXPECT_EQ(back.challenge, d.challenge);
        }
        if (d.kind == ReportKind::Response) {
            EXPECT_EQ(back.mac, d.mac);
            EXPECT_EQ(back.keys, d.keys);
        }
    }
    EXPECT_EQ(writeReport(beat).size(), ReportHeartbeatSize);
    EXPECT_EQ(writeReport(beat).size(), writeReport(challengeOf(1)).size()); // no more back than in
    // A response's keys fill it to the bound, never past it; a game id 0 is none.
    response.keys.assign(MaxReportKeyBytes, 0);
    EXPECT_EQ(writeReport(response).size(), MaxReportBytes);
    response.keys.push_back(0);
    EXPECT_TRUE(writeReport(response).empty());
    beat.gameId = 0;
    EXPECT_TRUE(writeReport(beat).empty());
}

TEST(OnlineReportDatagrams, DamagedDatagramsAreRefused) {
    ReportDatagram r = challengeOf(7);
    r.kind = ReportKind::Response;
    r.keys = {9, 9, 9};
    const auto response = writeReport(r);
    ReportDatagram h;
    h.gameId = 7;
    const auto beat = writeReport(h);
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
        b[at] = v;
        return b;
    };
    auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
        b.resize(n);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    auto zeroId = beat;
    std::fill(zeroId.begin() + 4, zeroId.begin() + 12, 0);
    auto longer = response;
    longer.push_back(0);
    const std::vector<Case> cases = {
        {"another magic", with(beat, 0, 0xFD)},
        {"a heartbeat going to a host", with(beat, 1, 0xFD)},
        {"a challenge going to the service", with(writeReport(challengeOf(7)), 1, 0xFC)},
        {"another version", with(beat, 2, 2)},
        {"kind 0", with(beat, 3, 0)},
        {"kind 4", with(beat, 3, 4)},
        {"game id 0", zeroId},
        {"a heartbeat's reserved byte set", with(beat, 27, 1)},
        {"a heartbeat a byte short", cut(beat, ReportHeartbeatSize - 1)},
        {"a heartbeat a byte long",
         [&] {
             auto b = beat;
             b.push_back(0);
             return b;
         }()},
        {"a response without its key length", cut(response, ReportResponseHeader - 1)},
        {"a response shorter than its keys", cut(response, response.size() - 1)},
        {"a response longer than its keys", longer},
        {"a response whose key length is too long", with(response, 61, 0xFF)},
        {"more than any report",
         [&] {
             auto b = response;
             b.resize(MaxReportBytes + 1);
             return b;
         }()},
        {"empty", {}},
    };
    for (const Case& k : cases) {
        ReportDatagram out;
        EXPECT_FALSE(readReport(k.bytes.data(), k.bytes.size(), out)) << k.what;
    }
    ReportDatagram out;
    EXPECT_FALSE(readReport(nullptr, ReportHeartbeatSize, out));
    EXPECT_TRUE(readReport(response.data(), response.size(), out)); // the undamaged one still reads
}

TEST(OnlineReportDatagrams, TheHostAnswersOnlyItsGamesChallengeFromTheServiceAndSignsIt) {
    GameReporter reporter;
    reporter.set(42, Secret, Service);
    ASSERT_TRUE(reporter.ready());
    ReportDatagram beat;
    ASSERT_TRUE(readReport(reporter.heartbeat().data(), ReportHeartbeatSize, beat));
    EXPECT_EQ(beat.kind, ReportKind::Heartbeat);
    EXPECT_EQ(beat.gameId, 42u);

    const std::vector<std::uint8_t> keys = {3, 1, 4, 1, 5};
    const auto challenge = writeReport(challengeOf(42));
    bool keysSent = false;
    const auto answer = reporter.answer(challenge.data(), challenge.size(), Service, keys, keysSent);
    ReportDatagram r;
    ASSERT_TRUE(readReport(answer.data(), answer.size(), r));
    EXPECT_TRUE(keysSent);
    EXPECT_EQ(r.kind, ReportKind::Response);
    EXPECT_EQ(r.challenge, challengeOf(42).challenge);
    EXPECT_EQ(r.keys, keys);
    EXPECT_EQ(r.mac, reportMac(Secret, answer.data(), answer.size()));
    // Every byte but the MAC's own is signed: any change gives another MAC.
    for (std::size_t i = 0; i < answer.size(); ++i) {
        if (i >= 28 && i < 60) continue;
        auto changed = answer;
        changed[i] ^= 0x01;
        EXPECT_NE(reportMac(Secret, changed.data(), changed.size()), r.mac) << "byte " << i;
    }
    EXPECT_NE(reportMac(std::string(64, '8'), answer.data(), answer.size()), r.mac);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        net::NetworkAddress from;
    };
    const std::vector<Case> refused = {
        {"another game's challenge", writeReport(challengeOf(43)), Service},
        {"a challenge from elsewhere", challenge, net::NetworkAddress::fromSocket({0x0A000009u, 7003})},
        {"a heartbeat", reporter.heartbeat(), Service},
        {"a cut challenge", std::vector<std::uint8_t>(challenge.begin(), challenge.end() - 1), Service},
    };
    for (const Case& k : refused) {
        const std::uint64_t before = reporter.refused;
        EXPECT_TRUE(reporter.answer(k.bytes.data(), k.bytes.size(), k.from, keys, keysSent).empty())
            << k.what;
        EXPECT_EQ(reporter.refused, before + 1) << k.what;
    }
    // Keys too many for a datagram: the answer goes without them, and says so.
    const auto big = reporter.answer(challenge.data(), challenge.size(), Service,
                                     std::vector<std::uint8_t>(MaxReportKeyBytes + 1, 1), keysSent);
    ASSERT_TRUE(readReport(big.data(), big.size(), r));
    EXPECT_FALSE(keysSent);
    EXPECT_TRUE(r.keys.empty());
}

TEST(OnlineReportDatagrams, AReporterWithoutAUsableSecretOrEndpointSendsNothing) {
    struct Case {
        const char* what;
        std::uint64_t game;
        std::string secret;
        net::NetworkAddress endpoint;
    };
    std::string upper = Secret;
    upper[0] = 'A';
    const std::vector<Case> cases = {
        {"no game", 0, Secret, Service},
        {"no secret", 42, "", Service},
        {"a secret a digit short", 42, Secret.substr(1), Service},
        {"a secret not in lower-case hex", 42, upper, Service},
        {"no endpoint", 42, Secret, {}},
    };
    for (const Case& k : cases) {
        GameReporter r;
        r.set(42, Secret, Service);
        r.set(k.game, k.secret, k.endpoint);
        EXPECT_FALSE(r.ready()) << k.what;
        EXPECT_TRUE(r.heartbeat().empty()) << k.what;
        const auto challenge = writeReport(challengeOf(42));
        bool sent = true;
        EXPECT_TRUE(r.answer(challenge.data(), challenge.size(), Service, {}, sent).empty()) << k.what;
    }
}

} // namespace
} // namespace online
