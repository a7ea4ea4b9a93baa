// A long course for the allocation test and the benchmark: a ring of sections, each a
// main segment that forks into two branches bulging to either side and meeting again at
// the next section's main segment, and scripted vehicles that drive round it, each on one
// side of the forks.
#pragma once

#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/race/race_status_class.h"
#include "engine/race/tests/race_test_support.h"

#include <cmath>
#include <deque>

namespace race_test {

struct BranchingCourse {
    int sections = 20;
    int mainNodes = 40;
    int branchNodes = 30;
    float radius = 2000.0f;
    float bulge = 25.0f;
    float width = 30.0f;
    float mainShare = 0.5f; // of a section's angle

    int nodeCount() const { return sections * (mainNodes + 2 * branchNodes); }
    float sectionAngle() const { return TwoPi / static_cast<float>(sections); }

    // Outward offset from the circle at an angle, on side +1 or -1 of the forks.
    float offset(float angle, int side) const {
        const float s = sectionAngle();
        float u = std::fmod(angle, s) / s;
        if (u < 0) u += 1.0f;
        if (u < mainShare) return 0.0f;
        return static_cast<float>(side) * bulge * std::sin(Pi * (u - mainShare) / (1.0f - mainShare));
    }
    Vec3 at(float angle, int side) const {
        const float r = radius + offset(angle, side);
        return Vec3{r * std::cos(angle), 0.0f, r * std::sin(angle), 1.0f};
    }

    TrackDefinitionSource source() const {
        TrackDefinitionSource out;
        const float s = sectionAngle();
        const auto chain = [&](TrackDefinitionSegment& seg, float from, float to, int count, int side) {
            for (int k = 0; k < count; ++k) {
                TrackDefinitionNode n;
                n.centre =
                    at(from + (to - from) * static_cast<float>(k) / static_cast<float>(count - 1), side);
                seg.nodes.push_back(n);
            }
            for (std::size_t k = 0; k < seg.nodes.size(); ++k)
                trackNodeEdgesForWidth(seg.nodes, k, width);
        };
        for (int i = 0; i < sections; ++i) {
            const float a0 = s * static_cast<float>(i);
            const float fork = a0 + s * mainShare;
            const auto base = static_cast<std::uint32_t>(3 * i);
            const auto nextMain = static_cast<std::uint32_t>(3 * ((i + 1) % sections));
            TrackDefinitionSegment& main = out.segments.emplace_back();
            main.index = base;
            chain(main, a0, fork, mainNodes, 1);
            main.connections = {base + 1, base + 2};
            for (int side : {1, -1}) {
                TrackDefinitionSegment& branch = out.segments.emplace_back();
                branch.index = side > 0 ? base + 1 : base + 2;
                chain(branch, fork, a0 + s, branchNodes, side);
                branch.connections = {nextMain};
            }
        }
        // The line a quarter of the way along segment 0, facing the arriving racers.
        const float a = s * mainShare * 0.25f;
        TrackDefinitionGate finish;
        finish.centre = at(a, 1);
        finish.direction = Vec3{std::sin(a), 0.0f, -std::cos(a), 0.0f};
        finish.axis = Vec3{std::cos(a), 0.0f, std::sin(a), 0.0f};
        finish.width = width * 1.5f;
        out.finishGate = finish;
        return out;
    }
};

// Racers driving round a branching course, loaded into a race through the data folder.
class BranchingRace {
public:
    explicit BranchingRace(int racers, const BranchingCourse& course = {}) : course_(course) {
        engine::PakWriter pak;
        pak.add("data\\branching.tdf", writeTrackDefinition(course_.source()));
        files_.addPak(pak, "branching.pak");
        race.setListener(&activity);
        race.raceMode = RaceStatusClass::ModePathRace;
        race.raceKind = RaceStatusClass::KindCompetition;
        race.flags = 0x5E00 | RaceStatusClass::FlagTrackForwardProgress;
        race.maxLapRecords = 10;
        race.lapCount = 1000;
        loaded = race.loadTrack("branching.tdf", 1) == 1;
        for (int i = 0; i < racers; ++i) {
            ScriptedVehicle& v = vehicles_.emplace_back("racer");
            Driver& d = drivers_.emplace_back();
            d.vehicle = &v;
            d.side = i % 2 ? -1 : 1;
            d.angle = course_.sectionAngle() * (0.2f + 0.02f * static_cast<float>(i));
            d.speed = 80.0f + 4.0f * static_cast<float>(i);
            place(d);
            std::uint32_t flags = i == 0 ? RacerRecord::LocalPlayerFlags : RacerRecord::AiFlags;
            if (i % 2) flags |= RacerRecord::FlagTargetFromPath;
            v.racer = race.addRacer(&v, flags, RaceStatusClass::FlagsSet, -1);
        }
        race.reset();
        race.startDelay = 0.0f;
        race.startCountdown();
    }

    // Moves every vehicle on by its speed, then steps the race.
    void step(float dt) {
        for (Driver& d : drivers_) {
            d.angle += d.speed * dt / course_.radius;
            place(d);
        }
        race.tick(dt);
    }

    bool loaded = false;
    ScriptedActivity activity;
    RaceStatusClass race;

private:
    struct Driver {
        ScriptedVehicle* vehicle = nullptr;
        int side = 1;
        float angle = 0.0f;
        float speed = 0.0f;
    };

    void place(Driver& d) {
        d.vehicle->position = course_.at(d.angle, d.side);
        d.vehicle->forward = Vec3{-std::sin(d.angle), 0.0f, std::cos(d.angle), 0.0f};
        d.vehicle->velocity =
            Vec3{d.vehicle->forward.x * d.speed, 0.0f, d.vehicle->forward.z * d.speed, 0.0f};
    }

    BranchingCourse course_;
    engine::test::FileSystemFixture files_;
    std::deque<ScriptedVehicle> vehicles_;
    std::deque<Driver> drivers_;
};

} // namespace race_test
