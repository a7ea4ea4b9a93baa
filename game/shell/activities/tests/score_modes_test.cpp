// The score challenges with test riders: what each trick scores in a high-score, a combo
// and a big-air challenge, the messages of kind 4, the ranking at the end and the results
// that peers send.
#include "engine/core/data/pak_file_system.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_follow_leader.h"
#include "game/shell/activities/qv_activity_high_score.h"
#include "game/shell/tests/mode_riders.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using HSC = QvActivityHighScoreChallenge;

class Heard : public engine::VNObject {
public:
    explicit Heard(engine::VNObject* source) : VNObject(0) {
        engine::VirtualNetwork::instance()->connect(this, source, engine::VNConnectMessages);
    }
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        if (m.kind == HSC::ScoreMessageKind && m.type != HSC::ScoreTimeLeft) scored.push_back(m.type);
        if (m.kind == HSC::ScoreMessageKind && m.type == HSC::ScoreTimeLeft)
            timeLeft.push_back(*static_cast<float*>(m.data));
        return 1;
    }
    std::vector<std::int32_t> scored;
    std::vector<float> timeLeft;
};

struct Challenge {
    explicit Challenge(int type, int riders = 2) {
        info.type = type;
        info.name = "Stunts";
        activity.setup(&info, nullptr);
        activity.settings.raceMode = QvActivitySettings::RaceCompetition;
        activity.applySettings();
        activity.enable();
        activity.start();
        crew = std::make_unique<test::ModeRiders>(activity, riders);
        crew->racing();
    }
    QvActivityInfo info;
    HSC activity;
    std::unique_ptr<test::ModeRiders> crew;
};

TEST(ScoreChallenges, EachTypeScoresItsTricks) {
    engine::VirtualNetwork bus(true);
    {
        Challenge c(ActivityHighScoreChallenge);
        Heard heard(&c.activity);
        c.crew->trick(0, {3}, 100.0f);
        c.crew->trick(0, {3, 4}, 50.0f);
        c.crew->trick(0, {5}, 400.0f, false); // a crash scores nothing
        const HSC::ScoreRecord* s = c.activity.recordOf(c.crew->players[0].get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->last, 200.0f);
        EXPECT_EQ(s->best, 200.0f);
        EXPECT_EQ(s->combos, 1);
        EXPECT_EQ(s->biggestCombo, 2);
        EXPECT_EQ(s->totalStunts, 3);
        EXPECT_EQ(heard.scored, (std::vector<std::int32_t>{HSC::ScoreTrick, HSC::ScoreTrick}));
    }
    {
        Challenge c(ActivityComboChallenge);
        Heard heard(&c.activity);
        c.crew->trick(0, {3}, 100.0f);
        EXPECT_TRUE(heard.scored.empty()) << "a single stunt is no combo";
        c.crew->trick(0, {3, 7, 9}, 10.0f);
        EXPECT_EQ(heard.scored.size(), 1u);
        EXPECT_EQ(c.activity.recordOf(c.crew->players[0].get())->biggestCombo, 3);
    }
    {
        Challenge c(ActivityBigAirChallenge);
        Heard heard(&c.activity);
        c.crew->trick(0, {1}, 300.0f);
        c.crew->trick(0, {1}, 120.0f); // weaker: the best jump stands
        c.crew->trick(0, {1, 2}, 200.0f);
        const HSC::ScoreRecord* s = c.activity.recordOf(c.crew->players[0].get());
        EXPECT_EQ(s->best, 400.0f);
        EXPECT_EQ(c.crew->racer(0)->score, 400.0f);
        EXPECT_EQ(heard.scored,
                  (std::vector<std::int32_t>{HSC::ScoreTrick, HSC::ScoreBigAirNotBetter, HSC::ScoreTrick}));
    }
}

// Points a racer earns outside a trick (a gap cleared adds them to its score) count in its
// record at the next tick; a big air challenge counts its jumps alone, and a score that is no
// number changes nothing.
TEST(ScoreChallenges, PointsEarnedOutsideATrickCountInTheRecordButInABigAirChallenge) {
    engine::VirtualNetwork bus(true);
    const struct {
        int type;
        float added, best;
    } cases[] = {{ActivityHighScoreChallenge, 2500.0f, 2500.0f},
                 {ActivityComboChallenge, 2500.0f, 2500.0f},
                 {ActivityBigAirChallenge, 2500.0f, 0.0f},
                 {ActivityHighScoreChallenge, std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {ActivityHighScoreChallenge, std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.added);
        Challenge ch(c.type);
        ch.crew->racer(0)->score += c.added;
        ch.activity.tick(1.0f / 30.0f);
        const HSC::ScoreRecord* mine = ch.activity.recordOf(ch.crew->players[0].get());
        const HSC::ScoreRecord* theirs = ch.activity.recordOf(ch.crew->players[1].get());
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->best, c.best);
        EXPECT_EQ(theirs->best, 0.0f);
        EXPECT_EQ(mine->totalStunts, 0) << "no stunt was made";
    }
}

TEST(ScoreChallenges, TheRankingGoesByBestThenCombosThenBiggestComboAndKeepsTies) {
    HSC a;
    engine::PlayerBase* p[5];
    static QvPlayer players[5];
    for (int i = 0; i < 5; ++i)
        p[i] = &players[i];
    a.scores[0] = {p[0], 100, 0, 1, 2, 0};
    a.scores[1] = {nullptr, 900, 0, 9, 9, 0};
    a.scores[2] = {p[1], 100, 0, 2, 2, 0};
    a.scores[3] = {p[2], 100, 0, 2, 3, 0};
    a.scores[4] = {p[3], 500, 0, 0, 0, 0};
    a.scores[5] = {p[4], 100, 0, 1, 2, 0}; // ties with p[0] on all three
    a.rank();
    std::vector<engine::PlayerBase*> order;
    for (const auto& s : a.scores)
        order.push_back(s.player);
    EXPECT_EQ(order, (std::vector<engine::PlayerBase*>{p[3], p[2], p[1], p[0], p[4], nullptr}));
}

TEST(ScoreChallenges, TheTimeLeftCountsDownFromTheChallengesTwoMinutes) {
    engine::VirtualNetwork bus(true);
    QvActivityInfo info;
    info.type = ActivityHighScoreChallenge;
    HSC a;
    a.setup(&info, nullptr);
    EXPECT_EQ(a.settings.duration, 120.0f);
    test::ModeRiders crew(a, 1);
    a.settings.raceMode = QvActivitySettings::RaceCompetition;
    a.applySettings();
    a.enable();
    a.reset();
    a.start();
    Heard heard(&a);
    for (int i = 0; i < 30 * 6 && a.state != QvActivity::StateRacing; ++i)
        a.tick(1.0f / 30.0f);
    ASSERT_EQ(a.state, QvActivity::StateRacing);
    for (int i = 0; i < 30; ++i)
        a.tick(1.0f / 30.0f);
    ASSERT_FALSE(heard.timeLeft.empty());
    EXPECT_NEAR(heard.timeLeft.front(), 120.0f, 0.1f);
    EXPECT_NEAR(heard.timeLeft.back(), 119.0f, 0.1f);
    EXPECT_TRUE(std::is_sorted(heard.timeLeft.rbegin(), heard.timeLeft.rend()));
}

// Each score mode's defaults are in the built-in data, read at its load without a warning:
// two minutes without laps, and follow the leader's combos drawn from them.
TEST(ScoreModes, TheDefaultsOfEveryScoreModeAreInTheDataAndReadWithoutAWarning) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0)
        << "build the content first";
    engine::VirtualNetwork bus(true);
    for (const int type : {ActivityHighScoreChallenge, ActivityComboChallenge, ActivityBigAirChallenge,
                           ActivityFollowTheLeader}) {
        QvActivityInfo info;
        info.type = type;
        info.name = "Stunts";
        info.defaultActivityFile = std::string("Env\\") + getActivityTypeKeyForm(type) + ".aty";
        std::unique_ptr<QvActivity> mode;
        if (type == ActivityFollowTheLeader)
            mode = std::make_unique<QvActivityFollowTheLeader>();
        else
            mode = std::make_unique<HSC>();
        mode->setup(&info, nullptr);
        std::vector<std::string> warned;
        platform::TraceSink previous =
            platform::setTraceSink([&](platform::TraceLevel level, std::string_view, std::string_view text) {
                if (level >= platform::TraceLevel::Warning) warned.emplace_back(text);
            });
        EXPECT_EQ(mode->load(), 1);
        platform::setTraceSink(previous);
        EXPECT_TRUE(warned.empty()) << info.defaultActivityFile << ": " << warned.front();
        EXPECT_EQ(mode->settings.duration, 120.0f) << info.defaultActivityFile;
        EXPECT_EQ(mode->settings.laps, 0) << info.defaultActivityFile;
        if (auto* ftl = dynamic_cast<QvActivityFollowTheLeader*>(mode.get())) {
            EXPECT_EQ(ftl->comboCount, QvActivityFollowTheLeader::MaxCombos);
        }
    }
}

} // namespace
} // namespace game
