// Follow the leader with test riders: the combo list drawn from the combo tables (its tiers
// by the difficulty, its draws bounded however small a tier), the stunts a landed trick
// completes among the first three open combos, the end of the event, and the combo list a
// host sends taken only when whole.
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_follow_leader.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/tests/mode_riders.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace game {
namespace {

using FTL = QvActivityFollowTheLeader;

// Tiers of the given sizes; combo c of tier t holds the stunt numbers of its text.
std::string comboTables(const std::vector<std::vector<std::string>>& tiers) {
    std::string t = "[Combos]\nNumTiers = " + std::to_string(tiers.size()) + "\n";
    for (std::size_t i = 0; i < tiers.size(); ++i) {
        t += "[Tier" + std::to_string(i + 1) + "]\nNumCombos = " + std::to_string(tiers[i].size()) + "\n";
        for (std::size_t c = 0; c < tiers[i].size(); ++c) {
            t += "[T" + std::to_string(i + 1) + "_C" + std::to_string(c + 1) + "]\n";
            std::size_t k = 1, at = 0;
            const std::string& stunts = tiers[i][c];
            while (at < stunts.size()) {
                const std::size_t end = std::min(stunts.find(' ', at), stunts.size());
                t += "Stunt" + std::to_string(k++) + " = " + stunts.substr(at, end - at) + "\n";
                at = end + 1;
            }
        }
    }
    return t;
}

void draw(FTL& a, const std::string& text, int difficulty) {
    engine::ParamFile file;
    file.loadText(text);
    a.settings.difficulty = difficulty;
    a.readCombos(file);
}

TEST(FollowTheLeader, TheDifficultySetsTheTiersTheCombosComeFrom) {
    platform::seedRandom(11);
    const std::string tables = comboTables({{"1", "2", "3", "4", "5", "6", "7", "8"},
                                            {"11", "12", "13", "14", "15", "16", "17", "18"},
                                            {"21", "22", "23", "24", "25", "26", "27", "28"}});
    for (int difficulty : {80, 125, 200}) {
        FTL a;
        draw(a, tables, difficulty);
        ASSERT_EQ(a.comboCount, FTL::MaxCombos);
        std::array<int, 3> byTier{};
        for (int i = 0; i < a.comboCount; ++i)
            ++byTier[a.combos[static_cast<std::size_t>(i)].tier];
        const int expected = difficulty == 80 ? 0 : 2;
        EXPECT_GT(byTier[static_cast<std::size_t>(expected)], a.comboCount / 2) << difficulty;
    }
}

// A tier of fewer combos than draws (always so in a split screen), a tier of none, more
// stunts than a combo holds and stunt numbers beyond the use table.
TEST(FollowTheLeader, DrawsAreBoundedWhateverTheTablesHold) {
    platform::seedRandom(3);
    {
        FTL a;
        a.splitScreen = true;
        draw(a, comboTables({{"B W S 3 4 520 7 8"}, {"9"}}), 125);
        ASSERT_EQ(a.comboCount, FTL::MaxCombos) << "one combo drawn again and again";
        const FollowTheLeaderCombo& c = a.combos[0];
        EXPECT_EQ(c.tier, 0);
        ASSERT_EQ(c.stuntCount, FollowTheLeaderCombo::MaxStunts);
        EXPECT_EQ(c.codes, (std::array<std::int32_t, 6>{FTL::CodeBackflip, FTL::CodeWheelie, FTL::CodeStoppie,
                                                        FTL::CodeLeft360, FTL::CodeRight360, 520 & 0xFF}));
    }
    for (const char* text : {"[Combos]\nNumTiers = 2\n[Tier1]\nNumCombos = 0\n[Tier2]\nNumCombos = 0\n",
                             "[Combos]\nNumTiers = 1\n[Tier1]\nNumCombos = -4\n", "[Combos]\nNumTiers = 0\n",
                             "[Combos]\n", "[Combos]\nNumTiers = 100000\n[Tier1]\nNumCombos = 100000000\n"}) {
        FTL a;
        draw(a, text, 100);
        EXPECT_LE(a.comboCount, FTL::MaxCombos) << text;
        for (int i = 0; i < a.comboCount; ++i)
            EXPECT_EQ(a.combos[static_cast<std::size_t>(i)].stuntCount, 0) << text;
    }
}

struct Event {
    explicit Event(const std::string& tables, int riders = 2,
                   std::int32_t kind = QvActivitySettings::RaceCompetition) {
        info.type = ActivityFollowTheLeader;
        info.name = "Leader";
        engine::ParamFile file;
        file.loadText("[Stunt03]\nName = backflip\nPointValue = 500\n[Stunt05]\nName = wheelie\n"
                      "PointValue = 250\n");
        stunts.read(file);
        activity.stuntTableOf = [this](engine::PlayerBase*) { return &stunts; };
        activity.setup(&info, nullptr);
        activity.splitScreen = true; // every combo from the first tier, in the file's order
        draw(activity, tables, 100);
        activity.settings.raceMode = kind;
        crew = std::make_unique<test::ModeRiders>(activity, riders);
        activity.applySettings();
        activity.enable();
        activity.start();
        crew->racing();
    }
    FollowTheLeaderPlayerData& data(int i) { return *activity.dataOf(crew->players[i].get()); }
    QvActivityInfo info;
    QvStuntTable stunts;
    FTL activity;
    std::unique_ptr<test::ModeRiders> crew;
};

TEST(FollowTheLeader, ALandedTrickCompletesTheOpenCombosItHolds) {
    engine::VirtualNetwork bus(true);
    // Tier 1 holds one combo: backflip then wheelie; the list is that combo twenty times.
    Event e(comboTables({{"B W"}}));
    FollowTheLeaderPlayerData& d = e.data(0);
    EXPECT_EQ(d.remaining, FTL::MaxCombos);
    EXPECT_EQ(d.combos[0].indices[0], 2);
    EXPECT_EQ(d.combos[0].indices[1], 4);
    EXPECT_EQ(d.combos[0].points, 750.0f);
    e.crew->trick(0, {2}, 100.0f);
    EXPECT_EQ(d.remaining, FTL::MaxCombos) << "a backflip alone";
    e.crew->trick(0, {4, 2}, 100.0f, false);
    EXPECT_EQ(d.remaining, FTL::MaxCombos) << "a crash";
    // Each of the three open combos counts the trick afresh.
    e.crew->trick(0, {4, 2}, 100.0f);
    EXPECT_EQ(d.remaining, FTL::MaxCombos - 3);
    EXPECT_EQ(d.score, e.crew->racer(0)->score);
    EXPECT_EQ(e.data(1).remaining, FTL::MaxCombos) << "the other rider's list";
    // The rest of the list, then the event ends.
    for (int i = 0; i < 6; ++i)
        e.crew->trick(0, {2, 4, 9}, 10.0f);
    EXPECT_EQ(d.remaining, 0);
    e.activity.state = QvActivity::StateRacing;
    e.activity.tick(1.0f / 30.0f);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(e.crew->racer(i)->flags & engine::RacerRecord::FlagFinished, 0u);
    e.activity.rank();
    EXPECT_EQ(e.activity.players[0]->player, e.crew->players[0].get()) << "fewest combos left first";
}

TEST(FollowTheLeader, InPracticeARiderWhoFinishesTheListGetsANewOne) {
    engine::VirtualNetwork bus(true);
    Event e(comboTables({{"B"}}), 1, QvActivitySettings::RacePractice);
    // Three open combos a trick: the seventh finishes the list, the eighth starts the new one.
    for (int i = 0; i < 7; ++i)
        e.crew->trick(0, {2}, 10.0f);
    EXPECT_EQ(e.data(0).remaining, FTL::MaxCombos);
    e.crew->trick(0, {2}, 10.0f);
    EXPECT_EQ(e.data(0).remaining, FTL::MaxCombos - 3);
    e.activity.state = QvActivity::StateRacing;
    e.activity.tick(1.0f / 30.0f);
    EXPECT_EQ(e.crew->racer(0)->flags & engine::RacerRecord::FlagFinished, 0u) << "the event goes on";
}

TEST(FollowTheLeader, StuntsBeyondTheUseTableNeverComplete) {
    engine::VirtualNetwork bus(true);
    Event e(comboTables({{"200"}}));
    EXPECT_EQ(e.data(0).combos[0].indices[0], -1);
    e.crew->trick(0, {200 & 0xFF, 87, -1, 90}, 10.0f);
    EXPECT_EQ(e.data(0).remaining, FTL::MaxCombos);
}

class RawSession : public QvActivitySession {
public:
    std::int32_t networkMode() const override { return 1; }
    bool isHost() const override { return false; }
    std::int32_t connectionCount() const override { return 1; }
    float globalTime() const override { return 0.0f; }
    bool clockSynchronised() const override { return true; }
    void send(const std::uint8_t* m, std::size_t, bool) override { sent.push_back(m[0]); }
    std::int32_t connectionOf(const engine::PlayerBase*) const override { return -1; }
    std::int32_t indexOnMachine(const engine::PlayerBase*) const override { return 0; }
    std::vector<std::uint8_t> sent;
};

TEST(FollowTheLeader, AHostsComboListIsTakenOnlyWhenWhole) {
    engine::VirtualNetwork bus(true);
    RawSession session;
    QvActivityInfo info;
    info.type = ActivityFollowTheLeader;
    FTL a;
    a.setupNetworked(&info, nullptr, &session);
    const auto datagram = [&](int count, int stunts, std::size_t length) {
        std::vector<std::uint8_t> d(FTL::ModeDataSize, 0);
        const std::int32_t tag = FTL::ModeDataTag;
        std::memcpy(d.data(), &tag, 4);
        d[4] = static_cast<std::uint8_t>(a.kindBit & 0xFF);
        const float duration = 90.0f;
        std::memcpy(d.data() + 5, &duration, 4);
        d[9] = static_cast<std::uint8_t>(count);
        std::size_t at = 10;
        for (int i = 0; i < count && at < d.size(); ++i) {
            d[at++] = static_cast<std::uint8_t>(stunts);
            for (int k = 0; k < stunts && at + 4 <= d.size(); ++k, at += 4) {
                const std::int32_t code = FTL::CodeWheelie;
                std::memcpy(d.data() + at, &code, 4);
            }
        }
        d.resize(length);
        return d;
    };
    const struct {
        int count, stunts;
        std::size_t length;
    } forged[] = {{21, 1, FTL::ModeDataSize},
                  {255, 6, FTL::ModeDataSize},
                  {3, 7, FTL::ModeDataSize},
                  {20, 6, 100},
                  {1, 2, 12}};
    for (const auto& f : forged) {
        const std::vector<std::uint8_t> d = datagram(f.count, f.stunts, f.length);
        session.sent.clear();
        EXPECT_EQ(a.onRawData(&session, d.data(), d.size(), 0), 1);
        EXPECT_EQ(session.sent, (std::vector<std::uint8_t>{FTL::MsgReady})) << "ready, whatever the list";
        EXPECT_EQ(a.comboCount, 0) << f.count << " combos of " << f.stunts;
        EXPECT_EQ(a.settings.duration, FTL::DefaultDuration);
    }
    const std::vector<std::uint8_t> whole = datagram(2, 3, FTL::ModeDataSize);
    EXPECT_EQ(a.onRawData(&session, whole.data(), whole.size(), 5), 0) << "a connection it does not have";
    EXPECT_EQ(a.onRawData(&session, whole.data(), 3, 0), 0);
    EXPECT_EQ(a.onRawData(&session, whole.data(), whole.size(), 0), 1);
    EXPECT_EQ(a.comboCount, 2);
    EXPECT_EQ(a.combos[1].stuntCount, 3);
    EXPECT_EQ(a.combos[1].codes[2], FTL::CodeWheelie);
    EXPECT_EQ(a.settings.duration, 90.0f);
}

} // namespace
} // namespace game
