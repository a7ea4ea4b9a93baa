#include "net/online/race_reporter.h"

#include "net/online/fake_online_service.h"

#include <gtest/gtest.h>

#include <set>

namespace online {
namespace {

std::vector<std::string> sentIds(const FakeOnlineService& fake) {
    std::vector<std::string> ids;
    for (const Message& r : fake.requests)
        if (r.code == static_cast<std::uint16_t>(Op::ReportRace)) ids.push_back(r.get("report"));
    return ids;
}

RaceReport report(std::uint64_t id) {
    return RaceReport{id, "valley", 201250, 2, true};
}

TEST(RaceReporterTest, AReportGoesAgainWithItsIdUntilTheServiceHasIt) {
    auto fake = std::make_shared<FakeOnlineService>();
    fake->scriptStatus(Op::ReportRace, Status::ServerError);
    fake->scriptStatus(Op::ReportRace, Status::Unavailable);
    fake->scriptStatus(Op::ReportRace, Status::Ok);
    RaceReporter reporter(fake);
    reporter.submit(report(41));
    reporter.submit(report(42));
    reporter.tick(0);
    EXPECT_EQ(sentIds(*fake), std::vector<std::string>{"41"}) << "one at a time";
    // Each failure waits its time on the reporter's own clock, then the same report goes.
    reporter.tick(RaceReporter::RetrySeconds - 1);
    EXPECT_EQ(sentIds(*fake).size(), 1u);
    reporter.tick(1);
    reporter.tick(RaceReporter::RetrySeconds);
    reporter.tick(0);
    reporter.tick(0);
    EXPECT_EQ(sentIds(*fake), (std::vector<std::string>{"41", "41", "41", "42"}));
    EXPECT_EQ(reporter.delivered(), 2u);
    EXPECT_EQ(reporter.waiting(), 0u);
}

TEST(RaceReporterTest, RefusedReportsAreDroppedAndTheWaitingOnesBounded) {
    auto fake = std::make_shared<FakeOnlineService>();
    fake->scriptStatus(Op::ReportRace, Status::BadRequest);
    fake->scriptStatus(Op::ReportRace, Status::Ok);
    RaceReporter reporter(fake);
    reporter.submit(report(1));
    reporter.submit(report(2));
    reporter.tick(0);
    reporter.tick(0);
    EXPECT_EQ(reporter.dropped(), 1u);
    EXPECT_EQ(reporter.delivered(), 1u);

    // The service away: reports pile up to the bound, the oldest waiting ones going first.
    auto away = std::make_shared<FakeOnlineService>();
    away->scriptStatus(Op::ReportRace, Status::Unavailable);
    RaceReporter held(away);
    for (std::uint64_t id = 1; id <= RaceReporter::MaxWaiting + 5; ++id)
        held.submit(report(id));
    EXPECT_EQ(held.waiting(), RaceReporter::MaxWaiting);
    EXPECT_EQ(held.dropped(), 5u);

    std::set<std::uint64_t> ids;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t id = RaceReporter::newReportId();
        EXPECT_GT(id, 0u);
        EXPECT_LE(id, 0x7FFFFFFFFFFFFFFFull);
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 1000u);
}

TEST(RaceReporterTest, AnAnswerAfterTheReporterIsGoneIsDropped) {
    auto fake = std::make_shared<FakeOnlineService>();
    {
        RaceReporter reporter(fake);
        reporter.submit(report(7));
    }
    fake->update(); // must not touch the destroyed reporter
    EXPECT_EQ(sentIds(*fake), std::vector<std::string>{"7"});
}

} // namespace
} // namespace online
