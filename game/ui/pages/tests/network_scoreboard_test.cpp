#include "game/ui/pages/qv_pages_race_results.h"
#include "game/ui/pages/qv_pages_scoreboard.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// A port whose service ranks a number of riders on each track, answering when the test says.
class RankingPort : public testing::FakeNetPort {
public:
    bool requestLeaderboard(const std::string& trackId, int count, ScoreRowsDone done) override {
        asked.push_back(trackId + " " + std::to_string(count));
        if (!service) return false;
        waiting.push_back([this, trackId, count, done] {
            std::vector<QvScoreRow> rows;
            for (int i = 0; i < std::min(count, riders); ++i)
                rows.push_back({i + 1, trackId + "-rider" + std::to_string(i + 1), 60000 + 1000 * i});
            done(ok, rows);
        });
        return true;
    }
    void answer() {
        auto now = std::move(waiting);
        waiting.clear();
        for (auto& w : now)
            w();
    }
    bool service = true, ok = true;
    int riders = 20;
    std::vector<std::string> asked;
    std::vector<std::function<void()>> waiting;
};

class Scoreboard : public ::testing::Test {
protected:
    void SetUp() override {
        setQvNetPagePort(&port);
        testing::loadNetworkPages(ui);
        port.scoreboardTracks = {"Valley", "Arena"};
        port.accountName = "Arena-rider12";
        page = dynamic_cast<QvUIPageScoreboardStats*>(ui.findPage(QvUIPageScoreboardStats::PageName));
        ASSERT_NE(page, nullptr);
        page->clock = [this] { return ms; };
    }
    void TearDown() override { setQvNetPagePort(nullptr); }
    void show() {
        ui.pushPage(QvUIPageScoreboardStats::PageName, 0);
        ui.tick(0);
    }
    std::vector<std::string> positions() const {
        std::vector<std::string> out;
        for (const auto& l : page->lines())
            out.push_back(l.pos);
        return out;
    }
    RankingPort port;
    QvUIManager ui;
    QvUIPageScoreboardStats* page = nullptr;
    std::uint32_t ms = 5000;
};

// Eight rows a page from the top: the second page is ranks 9 to 16, paging back from the first
// does nothing, a page past the last rank says there are none and goes no further; each query
// waits a second after the last, and the page waits for its answer before it pages.
TEST_F(Scoreboard, PagesOfEightRanksAskedAtMostOnceASecond) {
    show();
    ASSERT_EQ(port.asked, (std::vector<std::string>{"Valley 8"}));
    EXPECT_FALSE(page->ready);
    EXPECT_EQ(page->lines()[0].name, "") << "nothing shown before the answer";
    page->onUpDown(nullptr, 0);
    EXPECT_EQ(port.asked.size(), 1u) << "no paging while it waits";
    port.answer();
    EXPECT_EQ(positions(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(page->lines()[0].name, "Valley-rider1");
    EXPECT_EQ(page->lines()[0].time, QvResultsTable::raceTimeText(60.0f));
    page->onUpDown(nullptr, 1);
    EXPECT_EQ(port.asked.size(), 1u) << "back from the first page does nothing";
    page->onButtonY(nullptr);
    EXPECT_EQ(port.asked.size(), 1u) << "a refresh within the second is not sent";
    ms += QvUIPageScoreboardStats::QueryGapMs;
    page->onUpDown(nullptr, 0);
    ASSERT_EQ(port.asked.back(), "Valley 16");
    port.answer();
    EXPECT_EQ(positions(), (std::vector<std::string>{"9", "10", "11", "12", "13", "14", "15", "16"}));
    ms += QvUIPageScoreboardStats::QueryGapMs;
    page->onUpDown(nullptr, 0);
    port.answer();
    EXPECT_EQ(positions()[3], "20");
    EXPECT_EQ(positions()[4], "") << "rows past the last rank are empty";
    ms += QvUIPageScoreboardStats::QueryGapMs;
    page->onUpDown(nullptr, 0);
    port.answer();
    EXPECT_TRUE(page->noResults);
    ms += QvUIPageScoreboardStats::QueryGapMs;
    const std::size_t before = port.asked.size();
    page->onUpDown(nullptr, 0);
    EXPECT_EQ(port.asked.size(), before) << "no paging past a page without ranks";
    // The next track starts from its top.
    page->onLeftRight(nullptr, 0);
    EXPECT_EQ(port.asked.back(), "Arena 8");
    EXPECT_EQ(page->offset, 0);
}

// A failed query, no service to ask and a track list that is empty all show no ranks; the
// player's own rank is found among the first ranks, or said to be missing.
TEST_F(Scoreboard, NoAnswerShowsNoRanksAndMyScoresShowsTheOwnRank) {
    struct Case {
        bool service, ok, tracks, mine;
        std::string ownPos;
    };
    for (const Case& c : {Case{true, false, true, false, ""}, Case{false, true, true, false, ""},
                          Case{true, true, false, false, ""}, Case{true, true, true, true, "12"}}) {
        SCOPED_TRACE(std::to_string(c.service) + std::to_string(c.ok) + std::to_string(c.tracks) +
                     std::to_string(c.mine));
        port.service = c.service;
        port.ok = c.ok;
        port.scoreboardTracks = c.tracks ? std::vector<std::string>{"Arena"} : std::vector<std::string>{};
        page->myScores = c.mine;
        ms += 10 * QvUIPageScoreboardStats::QueryGapMs;
        show();
        port.answer();
        EXPECT_TRUE(page->ready);
        EXPECT_EQ(page->noResults, !c.mine);
        EXPECT_EQ(page->lines()[0].pos, c.ownPos);
        if (c.mine) {
            EXPECT_EQ(port.asked.back(), "Arena " + std::to_string(QvUIPageScoreboardStats::OwnRankSearch));
            EXPECT_EQ(page->lines()[1].pos, "") << "the own rank alone";
        }
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
    // The own name not among the ranks.
    port.accountName = "nobody";
    ms += 10 * QvUIPageScoreboardStats::QueryGapMs;
    show();
    port.answer();
    EXPECT_TRUE(page->noResults);
    EXPECT_EQ(page->lines()[0].pos, "");
}

} // namespace
} // namespace game
