// Riders for the race modes' tests: participants in kinematic cars, local or of another
// player type, and the tricks a test rider lands or crashes, fed to the activity's race
// status as a bike's stunts would be.
#pragma once

#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_player.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace game::test {

struct ModeRiders : KinematicRacers {
    ModeRiders(QvActivity& a, int count, std::int32_t firstType = QvPlayer::LocalHuman,
               std::int32_t othersType = QvPlayer::ComputerDriver)
        : activity(a) {
        EXPECT_EQ(join(activity, count, firstType, othersType), count);
    }
    ~ModeRiders() {
        for (auto& p : players)
            activity.removeParticipant(p.get());
    }
    engine::RacerRecord* racer(int i) { return cars[static_cast<std::size_t>(i)]->racer(); }
    // The race running and every racer racing, as after the start.
    void racing() {
        activity.race().flags |= engine::RaceStatusClass::FlagRunning;
        for (auto& c : cars)
            if (c->racer()) c->racer()->flags |= engine::RacerRecord::FlagRacing;
    }
    // One jump of rider i: its stunts (by stunt index), each worth points, then the landing
    // (or the crash) that commits them.
    void trick(int i, std::initializer_list<std::int32_t> stunts, float points, bool landed = true) {
        engine::RaceStatusClass& race = activity.race();
        engine::RacerRecord* r = racer(i);
        ASSERT_NE(r, nullptr);
        race.beginTricks(r);
        for (std::int32_t s : stunts)
            ASSERT_EQ(race.startTrick(r, points, 0, 0.0f, 1.0f, s, 0.0f, 0), 1);
        race.commitTricks(r, landed ? 1 : 0, 1.0f);
    }

    QvActivity& activity;
};

} // namespace game::test
