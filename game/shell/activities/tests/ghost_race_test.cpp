// The ghost race on the built-in valley, headless, with stand-in cars: the player alone with
// its ghost, the ghost hidden until a lap is recorded, then the best lap replayed on the ghost
// from the next crossing on, step by step where the player went, and the session over after
// its laps; the mode is made for ghost-allowing types only.
#include "engine/core/virtual_network.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using engine::RacerRecord;
using engine::Vec3;
using test::KinematicCar;

// Every activity message 26 of the activity, with its racer and value.
class GhostMessages : public engine::VNObject {
public:
    explicit GhostMessages(engine::VNObject* source) : VNObject(0) {
        engine::VirtualNetwork::instance()->connect(this, source, engine::VNConnectMessages);
    }
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        if (m.kind == QvActivity::MessageKind && m.type == QvActivityGhostRace::MessageGhostLap)
            values.push_back(m.value);
        return 1;
    }
    std::vector<std::int32_t> values;
};

class GhostRace : public test::RaceWorldFixture {
protected:
    GhostRace() : RaceWorldFixture({"Common.pak", "Valley.pak"}) {}
    void load(int laps, int races = 1) {
        RaceSetup setup;
        setup.track = "Valley";
        setup.activity = "GhostRace";
        setup.laps = laps;
        // Asked for, yet a time trial has none.
        setup.opponents = 3;
        setup.computerDrivesPlayer = true;
        setup.races = races;
        std::string why;
        ASSERT_TRUE(loadWorld(setup, why)) << why;
        ghost = dynamic_cast<QvActivityGhostRace*>(world->activity());
        ASSERT_NE(ghost, nullptr);
    }
    QvVehicle& player() { return *world->vehicles().front(); }
    QvVehicle& ghostCar() { return *world->vehicles().back(); }
    QvPlayer& ghostPlayer() { return *world->players().back(); }

    QvActivityGhostRace* ghost = nullptr;
};

TEST_F(GhostRace, TheGhostOfTheFirstLapRacesTheSecondWhereThePlayerWentAndTheSessionEnds) {
    ASSERT_NO_FATAL_FAILURE(load(3));
    GhostMessages heard(ghost);
    ASSERT_EQ(world->vehicles().size(), 2u) << "the player alone with its ghost";
    EXPECT_EQ(ghostPlayer().getEffectivePlayerType(), QvPlayer::Ghost);
    RacerRecord* mine = player().racer();
    RacerRecord* shadow = ghostCar().racer();
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(mine->vehicle->linkedRacer, shadow);
    EXPECT_TRUE(shadow->has(RacerRecord::FlagGhost));
    EXPECT_FALSE(shadow->has(RacerRecord::FlagLocalPlayer));

    // Where the player was at each step of each lap, from the first crossing on.
    std::vector<std::vector<Vec3>> tracks;
    std::vector<Vec3> ghostOnLap2;
    int lastDone = -1;
    bool ghostSeenOnLap1 = false;
    int ghostLapsTimed = 0;
    for (int i = 0; i < 30 * 60 * 12 && results.empty(); ++i) {
        // A step records the player where the last step left it.
        if (ghost->recorder && ghost->recorder->isRecording()) {
            if (ghost->lapsDone != lastDone) {
                lastDone = ghost->lapsDone;
                tracks.emplace_back();
            }
            tracks.back().push_back(player().worldPosition);
        }
        root.tick(Step);
        // The ghost's times are the recorded lap's, whatever its replay measured.
        if (shadow->lastLapTime > 0.0f) {
            ++ghostLapsTimed;
            ASSERT_FALSE(ghost->laps().empty());
            EXPECT_EQ(shadow->lastLapTime, ghost->laps().back().ghostTime) << "step " << i;
        }
        if (shadow->bestLapTime > 0.0f) {
            EXPECT_EQ(shadow->bestLapTime, ghost->ghostLapTime) << "step " << i;
        }
        if (ghost->lapsDone == 0 && ghostPlayer().isActive()) ghostSeenOnLap1 = true;
        if (ghost->lapsDone == 1 && ghostPlayer().isActive())
            ghostOnLap2.push_back(ghostCar().networkState.position);
    }
    ASSERT_EQ(results.size(), 1u) << "the session ends after its laps";
    EXPECT_NE(results[0].find("ghost laps:"), std::string::npos) << results[0];
    EXPECT_FALSE(ghostSeenOnLap1) << "no ghost before a lap is recorded";
    EXPECT_GT(ghostLapsTimed, 0) << "the ghost finished a lap it replayed";
    EXPECT_EQ(ghost->lapsDone, 3);

    // The first lap became the ghost (message 26, kind 1) and raced the second.
    const auto& laps = ghost->laps();
    ASSERT_GE(laps.size(), 3u);
    EXPECT_FALSE(laps[0].raced);
    EXPECT_TRUE(laps[0].becameGhost);
    ASSERT_TRUE(laps[1].raced);
    EXPECT_FLOAT_EQ(laps[1].ghostTime, laps[0].time);
    EXPECT_TRUE(laps[1].matched);
    EXPECT_GT(laps[1].playedSteps, 100);
    ASSERT_FALSE(heard.values.empty());
    EXPECT_EQ(heard.values.front(), 1);
    // A lap replaces the ghost only when it is faster than the ghost it raced.
    float best = laps[0].time;
    for (std::size_t i = 1; i < laps.size(); ++i) {
        if (!(laps[i].time > 0.0f)) continue;
        EXPECT_EQ(laps[i].becameGhost, laps[i].time < best) << "lap " << i + 1;
        if (laps[i].becameGhost) best = laps[i].time;
    }
    EXPECT_FLOAT_EQ(ghost->ghostLapTime, best);

    // On lap 2 the ghost stood, step by step, where the player was on lap 1.
    ASSERT_GE(tracks.size(), 2u);
    ASSERT_GT(ghostOnLap2.size(), 100u);
    const std::vector<Vec3>& lap1 = tracks[0];
    // The playback reads one recorded step ahead (it interpolates towards the next): the
    // ghost stands at the step of the same time or the one after it.
    const auto apart = [](const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    std::size_t compared = 0;
    for (std::size_t i = 0; i + 1 < ghostOnLap2.size() && i + 1 < lap1.size(); ++i, ++compared)
        ASSERT_LT(std::min(apart(ghostOnLap2[i], lap1[i]), apart(ghostOnLap2[i], lap1[i + 1])), 0.001f)
            << "step " << i;
    EXPECT_GT(compared, 100u);
    EXPECT_EQ(ghost->packetsRefused, 0);
}

TEST_F(GhostRace, AClearedGhostStaysHiddenAndADamagedStepIsRefused) {
    ASSERT_NO_FATAL_FAILURE(load(2));
    for (int i = 0; i < 30 * 60 * 6 && ghost->lapsDone < 1; ++i)
        root.tick(Step);
    ASSERT_EQ(ghost->lapsDone, 1);
    ASSERT_EQ(ghost->ghostAvailable, 1);
    root.tick(Step);
    EXPECT_TRUE(ghostPlayer().isActive());

    // A replayed step that is short, or not a number, moves nothing.
    const Vec3 before = ghostCar().worldPosition;
    std::uint8_t step[QvActivityGhostRace::StepBytes] = {};
    const float nan = std::nanf("");
    std::memcpy(step, &nan, sizeof nan);
    const int refused = ghost->packetsRefused;
    ghost->parsePacket(step, static_cast<std::int32_t>(sizeof step), 0);
    ghost->parsePacket(step, 4, 0);
    ghost->parsePacket(step, static_cast<std::int32_t>(sizeof step), 3);
    EXPECT_EQ(ghost->packetsRefused, refused + 3);
    EXPECT_FLOAT_EQ(ghostCar().worldPosition.x, before.x);

    ghost->clearGhost();
    EXPECT_EQ(ghost->ghostAvailable, 0);
    EXPECT_EQ(ghost->ghostLapTime, 0.0f);
}

TEST_F(GhostRace, TheNextSessionRacesItsFirstLapAgainstTheGhostOfTheLast) {
    ASSERT_NO_FATAL_FAILURE(load(2, 2));
    // The ghost's own laps, timed by the race from its crossings, against the laps it replays.
    std::vector<std::pair<float, float>> ghostLaps;
    for (int i = 0; i < 30 * 60 * 12 && results.size() < 2; ++i) {
        const float before = ghostCar().racer()->lastLapTime;
        root.tick(Step);
        const float after = ghostCar().racer()->lastLapTime;
        if (after > 0.0f && after != before) ghostLaps.emplace_back(after, ghost->ghostLapTime);
    }
    ASSERT_EQ(results.size(), 2u) << "each session ends after its laps";
    EXPECT_NE(results[0].find("lap 1  1:"), std::string::npos) << results[0];
    EXPECT_NE(results[1].find("steps replayed, as recorded"), std::string::npos) << results[1];
    ASSERT_FALSE(ghost->laps().empty());
    EXPECT_TRUE(ghost->laps().front().raced);
    EXPECT_TRUE(ghost->laps().front().matched);
    // Within the steps of the playback's lead and of the crossings' own steps.
    EXPECT_FALSE(ghostLaps.empty());
    for (const auto& [timed, replayed] : ghostLaps)
        EXPECT_NEAR(timed, replayed, 4.0f * Step);
}

TEST(GhostRaceMode, AtTheCountdownALocalRacersBestLapShowsTheGhostsTime) {
    engine::VirtualNetwork bus(true);
    QvActivityInfo info;
    info.type = ActivityNational;
    info.name = "GhostRace";
    QvActivityGhostRace race;
    race.setupNetworked(&info, nullptr, nullptr);
    GhostMessages heard(&race);
    KinematicCar mine, shadow;
    QvPlayer me(QvPlayer::LocalHuman), ghost(QvPlayer::Ghost);
    me.bindVehicle(&mine);
    ghost.bindVehicle(&shadow);
    ASSERT_EQ(race.addParticipant(&ghost), 0) << "a ghost needs its owner's racer first";
    ASSERT_EQ(race.addParticipant(&me), 1);
    ASSERT_EQ(race.addParticipant(&ghost), 1);
    EXPECT_EQ(mine.raceStatus().linkedRacer, shadow.racer());
    EXPECT_FALSE(ghost.isActive()) << "hidden until there is a ghost";
    race.settings.raceMode = QvActivitySettings::RaceGhost;
    race.applySettings();
    race.enable();
    race.reset();
    race.start();
    EXPECT_EQ(race.race().raceKind, engine::RaceStatusClass::KindGhost);
    EXPECT_EQ(race.race().lapCount, 0);
    ASSERT_NE(race.recorder, nullptr);
    race.ghostAvailable = 1;
    race.ghostLapTime = 61.5f;
    race.onCountdown();
    EXPECT_FLOAT_EQ(mine.racer()->bestLapTime, 61.5f);
    EXPECT_EQ(heard.values, std::vector<std::int32_t>{0});
    race.removeParticipant(&ghost);
    race.removeParticipant(&me);
}

TEST(GhostRaceMode, OnlyGhostAllowingTypesMakeAGhostRace) {
    for (int type = 0; type < ActivityTypeCount; ++type) {
        auto a = QvActivityManager::newActivityOfType(type, QvActivitySettings::RaceGhost);
        const bool isGhost = dynamic_cast<QvActivityGhostRace*>(a.get()) != nullptr;
        EXPECT_EQ(isGhost, activityTypeAllowsGhost(type)) << type;
        auto plain = QvActivityManager::newActivityOfType(type, QvActivitySettings::RaceCompetition);
        EXPECT_EQ(dynamic_cast<QvActivityGhostRace*>(plain.get()), nullptr) << type;
    }
    QvActivityGhostRace g;
    EXPECT_NE(g.audioFlags & QvActivityGhostRace::GhostAudioFlag, 0u);
}

} // namespace
} // namespace game
