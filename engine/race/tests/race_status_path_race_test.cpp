#include "engine/race/race_status_class.h"

#include "engine/race/tests/race_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace race_test;
using engine::RaceStatusClass;

// The centre line of the square course, d feet from the origin the way it is driven.
Vec3 along(float d) {
    d = std::fmod(d, 400.0f);
    if (d < 0) d += 400.0f;
    if (d < 100) return point(0, 0, d);
    if (d < 200) return point(d - 100, 0, 100);
    if (d < 300) return point(100, 0, 300 - d);
    return point(400 - d, 0, 0);
}

Vec3 heading(float d) {
    d = std::fmod(d, 400.0f);
    if (d < 0) d += 400.0f;
    if (d < 100) return Vec3{0, 0, 1, 0};
    if (d < 200) return Vec3{1, 0, 0, 0};
    if (d < 300) return Vec3{0, 0, -1, 0};
    return Vec3{-1, 0, 0, 0};
}

// A lap race on the square course as the lap activities set it up.
class PathRace : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        race.raceMode = RaceStatusClass::ModePathRace;
        race.raceKind = RaceStatusClass::KindCompetition;
        race.flags = 0x5E00;
        race.maxLapRecords = 10;
        race.lapCount = 2;
        race.wrongWayIndicatorDelay = 1.0f;
    }
    RacerRecord* place(ScriptedVehicle& v, float d, std::uint32_t flags) {
        v.position = shifted(along(d));
        v.forward = heading(d);
        distance[&v] = d;
        return add(v, flags);
    }
    void go() {
        race.reset();
        race.startDelay = 0.0f;
        race.startCountdown();
    }
    // Every vehicle moves by its speed (feet a step) along the course, then a step of 0.1 s.
    void drive(int steps) {
        for (int i = 0; i < steps; ++i) {
            for (auto& [v, d] : distance) {
                d += speed[v];
                v->position = shifted(along(d));
                v->forward = speed[v] < 0 ? Vec3{-heading(d).x, 0, -heading(d).z, 0} : heading(d);
                v->velocity =
                    Vec3{v->forward.x * 10 * std::fabs(speed[v]), 0, v->forward.z * 10 * std::fabs(speed[v])};
            }
            race.tick(0.1f);
        }
    }

    Vec3 shifted(const Vec3& p) const { return point(p.x + shift.x, p.y, p.z + shift.z); }

    std::map<ScriptedVehicle*, float> distance;
    std::map<ScriptedVehicle*, float> speed;
    // Where the course lies: the square moved by this much (shiftedCourse).
    Vec3 shift{0, 0, 0, 0};
};

// The course text with every node moved by (dx, dz).
std::string shiftedCourse(std::string_view text, float dx, float dz) {
    std::istringstream in{std::string(text)};
    std::string line, out;
    while (std::getline(in, line)) {
        float x = 0, y = 0, z = 0;
        char rest[64] = {};
        if (std::sscanf(line.c_str(), "node %f %f %f %63[^\n]", &x, &y, &z, rest) == 4)
            line = "node " + std::to_string(x + dx) + " " + std::to_string(y) + " " + std::to_string(z + dz) +
                   " " + rest;
        out += line + "\n";
    }
    return out;
}

TEST_F(PathRace, LapsAreCountedAtTheFinishLine) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::LocalPlayerFlags);
    go();
    EXPECT_EQ(r->onTrack, 1);
    EXPECT_NEAR(r->lapDistance, 389.0f, 0.01f);
    speed[&v] = 10;
    float last = r->progress;
    for (int i = 0; i < 38; ++i) {
        drive(1);
        EXPECT_GT(r->progress, last) << i;
        last = r->progress;
    }
    EXPECT_EQ(r->laps, 0);
    drive(1); // 441 to 451: across the line
    EXPECT_EQ(r->laps, 1);
    EXPECT_NEAR(r->lastLapTime, 3.8f, 1e-3f) << "the clock of the steps before this one";
    EXPECT_EQ(r->bestLapIndex, 0);
    EXPECT_EQ(count("a:lap"), 1);
    EXPECT_EQ(count("race:gate-passed"), 1);
    EXPECT_EQ(count("race:best-lap"), 1);
    EXPECT_NEAR(r->completedDistance, 389.0f, 0.01f);
    EXPECT_NEAR(r->lapDistance, 400.0f, 0.02f);
    EXPECT_NEAR(r->progress, 389.0f, 0.05f) << "placed on the line itself";
    drive(40);
    EXPECT_EQ(r->laps, 2);
    EXPECT_TRUE(r->flags & RacerRecord::FlagFinished);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagFirstFinish);
    EXPECT_NEAR(r->lastLapTime, 4.0f, 1e-3f);
    EXPECT_EQ(r->lapRecords->lapNumber, 2);
    drive(1);
    EXPECT_EQ(count("race:race-over"), 1) << "the one human is done";
    EXPECT_EQ(count("a:wrong-way-changed"), 0);
    EXPECT_EQ(count("a:off-track-warning"), 0);
}

// A track may lie anywhere: on the square moved to each side of the world's origin the lap
// is counted at the line all the same, and progress goes on past it.
class PathRaceAnywhere : public PathRace, public testing::WithParamInterface<Vec3> {};

TEST_P(PathRaceAnywhere, LapsAreCountedWhereverTheTrackLies) {
    shift = GetParam();
    ASSERT_TRUE(loadCourse(shiftedCourse(SquareCourse, shift.x, shift.z)));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::AiFlags);
    go();
    speed[&v] = 10;
    drive(39);
    EXPECT_EQ(r->laps, 1);
    const float progress = r->progress;
    drive(5);
    EXPECT_NEAR(r->progress, progress + 51.0f, 0.05f) << "50 feet on from 1 foot past the line";
}

INSTANTIATE_TEST_SUITE_P(Shifts, PathRaceAnywhere,
                         testing::Values(Vec3{0, 0, 0, 0}, Vec3{-1000, 0, 0, 0}, Vec3{0, 0, -1000, 0},
                                         Vec3{-5000, 0, -5000, 0}, Vec3{3000, 0, 3000, 0}));

// Places go by laps done first: a racer a lap up stands ahead of one with more progress on
// the lap before (here one that started further on and has not reached the line yet).
TEST_F(PathRace, PlacesGoByLapsDoneFirst) {
    race.lapCount = 3;
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& ahead = vehicle("a");
    ScriptedVehicle& lapped = vehicle("b");
    RacerRecord* a = place(ahead, 61, RacerRecord::AiFlags);
    RacerRecord* b = place(lapped, 45, RacerRecord::AiFlags);
    go();
    speed[&ahead] = 12;
    speed[&lapped] = 10;
    drive(30);
    ASSERT_EQ(a->laps, 0);
    ASSERT_EQ(b->laps, 1);
    ASSERT_GT(a->progress, b->progress);
    EXPECT_EQ(b->position, 1);
    EXPECT_EQ(a->position, 2);
}

// A racer that stands beside the path at the start, outside every span, counts from the
// line's place and not from the path's first node far round the lap: once on the track it
// is located, the line counts its lap and its progress grows from there.
TEST_F(PathRace, ARacerBesideThePathAtTheStartCountsFromTheLine) {
    // The square course with its line far round the lap from the path's first node.
    ASSERT_TRUE(loadCourse(R"(
segment 0
node 0 0 0 width 20
node 0 0 100 width 20
node 100 0 100 width 20
next 1
segment 1
node 100 0 100 width 20
node 100 0 0 width 20
node 0 0 0 width 20
next 0
finish on 1 0 0.5 width 30
)"));
    ScriptedVehicle& v = vehicle("a");
    v.position = point(116, 0, 75); // 16 ft beside the 20-ft path, 25 ft before the line
    v.forward = Vec3{0, 0, -1, 0};
    RacerRecord* r = add(v, RacerRecord::LocalPlayerFlags);
    go();
    // Onto the track, then down the straight across the line at z = 50.
    float last = -1e9f;
    for (float z = 75; z > 20; z -= 5) {
        v.position = point(100, 0, z);
        v.velocity = Vec3{0, 0, -50, 0};
        race.tick(0.1f);
        if (z < 70) {
            EXPECT_NE(r->onTrack, 0) << z;
        }
        // Behind the line, as on the grid, it has none yet.
        if (z < 50) {
            EXPECT_GT(r->progress, last) << z;
        }
        last = r->progress;
    }
    EXPECT_EQ(r->laps, 1) << "the line counts";
}

TEST_F(PathRace, DrivingBackwardsAcrossTheLineCountsNoLap) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 161, RacerRecord::LocalPlayerFlags);
    go();
    speed[&v] = -10;
    drive(9);
    EXPECT_FALSE(r->flags & RacerRecord::FlagWrongWayShown) << "not yet a second";
    drive(2);
    EXPECT_TRUE(r->flags & RacerRecord::FlagWrongWayShown);
    EXPECT_NEAR(r->progress, 0.0f, 0.01f) << "moving back is not accepted";
    drive(2); // back across the line
    EXPECT_EQ(r->laps, 0);
    speed[&v] = 10;
    drive(8); // forward across it again, from behind where the racer was accepted, and on
    EXPECT_FALSE(r->flags & RacerRecord::FlagWrongWayShown);
    EXPECT_EQ(count("a:wrong-way-changed"), 2);
    EXPECT_EQ(r->laps, 0);
    EXPECT_EQ(count("race:gate-passed"), 0);
}

TEST_F(PathRace, ARollingStartOnlyStartsTheClock) {
    ASSERT_TRUE(loadCourse(std::string("track-flags rolling-start,no-first-lap-time\n") + SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 31, RacerRecord::LocalPlayerFlags);
    go();
    EXPECT_TRUE(r->flags & RacerRecord::FlagAwaitingStart);
    EXPECT_TRUE(r->flags & RacerRecord::FlagNoBestLap);
    speed[&v] = 10;
    drive(2);
    EXPECT_FALSE(r->flags & RacerRecord::FlagAwaitingStart);
    EXPECT_FALSE(r->flags & RacerRecord::FlagNoBestLap);
    EXPECT_EQ(r->laps, 0);
    EXPECT_NEAR(r->lapTime, 0.1f, 1e-5f) << "the lap clock waited for the line";
    EXPECT_NEAR(r->raceTime, 0.2f, 1e-5f);
    EXPECT_EQ(count("race:best-lap"), 0);
    EXPECT_EQ(count("race:first-crossing"), 0) << "told only in a ghost race";
    drive(40);
    EXPECT_EQ(r->laps, 1);
    EXPECT_EQ(count("race:best-lap"), 1);
}

TEST_F(PathRace, OffTheTrackTheWarningRepeatsOnceASecond) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::LocalPlayerFlags);
    go();
    v.position = point(500, 0, 500);
    run(70, 0.05f); // 3.5 s
    EXPECT_EQ(r->onTrack, 0);
    EXPECT_TRUE(r->flags & RacerRecord::FlagOffTrackShown) << "at once, steady";
    EXPECT_EQ(count("a:off-track-warning"), 4) << "at 0, 1, 2 and 3 seconds";
    EXPECT_EQ(count("race:off-track-warning"), 4);
    EXPECT_EQ(count("a:off-track-changed"), 3) << "each reset's, then on";
    run(20, 0.05f);
    EXPECT_EQ(count("a:off-track-warning"), 5);
    const int changes = count("a:off-track-changed");
    v.position = along(62);
    run(1, 0.05f);
    EXPECT_FALSE(r->flags & RacerRecord::FlagOffTrackShown);
    EXPECT_EQ(count("a:off-track-changed"), changes + 1);
    EXPECT_EQ(r->offTrackTime, 0.0f) << "a racer without the reset flag keeps no off-track time";
}

TEST_F(PathRace, StandingStillDisqualifiesAfterTwoSeconds) {
    race.flags |= RaceStatusClass::FlagTrackForwardProgress;
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::LocalPlayerFlags);
    go();
    speed[&v] = 10;
    drive(3);
    speed[&v] = 0;
    drive(19);
    EXPECT_FALSE(r->flags & RacerRecord::FlagDisqualified);
    EXPECT_EQ(count("a:no-progress"), 19);
    drive(1);
    EXPECT_TRUE(r->flags & RacerRecord::FlagDisqualified);
    EXPECT_EQ(count("race:disqualified"), 1);
    EXPECT_EQ(count("a:disqualified"), 1);
    drive(5);
    EXPECT_EQ(count("a:disqualified"), 1) << "a disqualified racer is checked no more";
}

TEST_F(PathRace, ARacerAllowedToBeResetIsPutBackAfterTheDelay) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::AiFlags | RacerRecord::FlagOffTrackReset);
    go();
    v.position = point(500, 0, 500);
    run(48);
    EXPECT_EQ(count("a:off-track-reset"), 0);
    run(3);
    EXPECT_EQ(count("a:off-track-reset"), 1);
    EXPECT_EQ(count("race:off-track-reset"), 1);
    EXPECT_EQ(r->offTrackTime, 0.0f);
    // Far from the line, the race points it at the path 62.5 feet on from where it left.
    const float dx = 23.5f - 500, dz = 100.0f - 500;
    EXPECT_NEAR(r->targetDirection.x, dx / std::sqrt(dx * dx + dz * dz), 1e-3f);
}

TEST_F(PathRace, AJumpFarAheadOntoTheCourseKeepsTheOldProgress) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::LocalPlayerFlags);
    go();
    speed[&v] = 10;
    drive(2);
    const float progress = r->progress;
    v.position = along(250);
    run(3);
    EXPECT_EQ(r->progress, progress);
    EXPECT_NEAR(r->lastGoodTrackPosition.fraction, 0.81f, 1e-4f) << "still where it was accepted";
    v.position = along(90);
    run(1);
    EXPECT_NEAR(r->progress, progress + 9.0f, 0.01f) << "back near it, accepted again";
}

TEST_F(PathRace, AfterTheRaceTheOthersGetAFinishFromTheLeadersTimeAndTheirGap) {
    race.lapCount = 1;
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& human = vehicle("a");
    ScriptedVehicle& ai = vehicle("b");
    RacerRecord* a = place(human, 61, RacerRecord::LocalPlayerFlags);
    RacerRecord* b = place(ai, 61, RacerRecord::AiFlags);
    go();
    speed[&human] = 10;
    speed[&ai] = 5;
    drive(39);
    ASSERT_TRUE(a->flags & RacerRecord::FlagFinished);
    EXPECT_EQ(a->position, 1);
    EXPECT_GT(b->gap, 0.0f);
    const float gap = b->gap;
    drive(1);
    EXPECT_TRUE(race.flags & RaceStatusClass::FlagOver);
    drive(1);
    EXPECT_TRUE(b->flags & RacerRecord::FlagFinished);
    EXPECT_EQ(b->laps, 1);
    EXPECT_GE(b->raceTime, a->raceTime + gap - 1e-3f);
    EXPECT_GE(b->bestLapTime, 0.0f);
    EXPECT_EQ(count("race:race-over"), 1);
}

TEST_F(PathRace, TargetsFromThePathLeadAlongIt) {
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& v = vehicle("a");
    RacerRecord* r = place(v, 61, RacerRecord::AiFlags | RacerRecord::FlagTargetFromPath);
    go();
    speed[&v] = 10;
    drive(1);
    EXPECT_EQ(r->targetTrackPosition, r->lastGoodTrackPosition);
    EXPECT_NEAR(v.targetPoint.z, 71.0f, 1e-3f);
    // 45 feet on from 71 is round the corner at (16, 100).
    const float dx = 16, dz = 100 - 71;
    const float l = std::sqrt(dx * dx + dz * dz);
    EXPECT_NEAR(v.targetDirection.x, dx / l, 1e-3f);
    EXPECT_NEAR(v.targetDirection.z, dz / l, 1e-3f);
}

TEST_F(PathRace, TheGhostRunsTheBestLap) {
    race.raceKind = RaceStatusClass::KindGhost;
    ASSERT_TRUE(loadCourse(SquareCourse));
    ScriptedVehicle& player = vehicle("p");
    ScriptedVehicle& ghostCar = vehicle("g");
    RacerRecord* p = place(player, 31, RacerRecord::LocalPlayerFlags);
    RacerRecord* g = race.addLinkedRacer(p, &ghostCar, RacerRecord::GhostFlags);
    ASSERT_NE(g, nullptr);
    go();
    EXPECT_TRUE(p->flags & RacerRecord::FlagAwaitingStart);
    EXPECT_FALSE(g->flags & RacerRecord::FlagRacing);
    speed[&player] = 10;
    drive(2);
    EXPECT_EQ(count("race:first-crossing"), 1);
    EXPECT_NEAR(p->raceTime, 0.1f, 1e-5f) << "a ghost race's clock starts at the line";
    drive(40);
    EXPECT_EQ(p->runs, 1);
    EXPECT_EQ(p->laps, 0) << "the next run begins";
    EXPECT_EQ(count("race:ghost-restarted"), 1);
    EXPECT_EQ(count("race:ghost-improved"), 1);
    EXPECT_EQ(count("race:ghost-started"), 1);
    EXPECT_TRUE(g->flags & RacerRecord::FlagRacing);
    EXPECT_NEAR(g->bestLapTime, 4.0f, 1e-3f);
    EXPECT_FALSE(p->flags & RacerRecord::FlagFinished) << "a ghost race never finishes its player";
}

} // namespace
