// Races of the content's cars under their computer drivers, run in the race world with fixed
// steps: each track and car with no, one and five opponents, from several seeds. Every racer
// finishes every race itself (before the race's time-out finishes it), and is put back on
// the track (after a wreck, off the track or stuck) at most once a lap. And each aircraft's
// free ride under its computer pilot flies a lap of each track above the ground.
//
// One test a track and car, so that ctest runs them side by side, each from 4 seeds (1 under
// the address sanitizer): seed 1, where six bajas on the valley once left one a lap down
// (stuck, righted, it coasted on with its engine off), then 100 on. KESTRUN_RACE_SEEDS in
// the environment sets another number (by hand: 10), KESTRUN_RACE_SEED_BASE another first
// seed.
#include "engine/core/data/pak_file_system.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_type.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/picture_random.h"
#include "engine/render/tire_track.h"
#include "engine/world/terrain_surface.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::RacerRecord;
using engine::RaceStatusClass;

// Under the address sanitizer a race runs some ten times slower: one seed a case there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int DefaultSeeds = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int DefaultSeeds = 1;
#else
constexpr int DefaultSeeds = 4;
#endif
#else
constexpr int DefaultSeeds = 4;
#endif

constexpr float Step = 1.0f / 30.0f;
constexpr int Laps = 3;
// A step further than this is a put-back (no car covers 30 ft in a step).
constexpr float PutBackJump = 30.0f;

struct Outcome {
    int racers = 0, finishedThemselves = 0, timedOut = 0;
    int mostPutBacks = 0; // of one racer in the race
    int putBacks = 0;     // of all its racers
    std::string text;
};

struct Cell {
    const char* track;
    const char* vehicle;
};

class RaceWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
};

class RaceMatrix : public RaceWorld, public ::testing::WithParamInterface<Cell> {
protected:
    Outcome race(const Cell& c, int opponents, unsigned seed) {
        platform::seedRandom(seed);
        RaceSetup setup;
        setup.track = c.track;
        setup.vehicle = c.vehicle;
        setup.laps = Laps;
        setup.opponents = opponents;
        setup.computerDrivesPlayer = true;
        setup.races = 1;
        auto* world = new QvWorld();
        std::string why;
        Outcome out;
        if (!world->load(setup, &root, nullptr, nullptr, nullptr, why)) {
            ADD_FAILURE() << why;
            world->release();
            return out;
        }
        bool over = false;
        world->onResults = [&](const std::string&) { over = true; };
        const RaceStatusClass& status = world->activity()->race();
        const std::vector<QvVehicle*>& vehicles = world->vehicles();
        std::vector<engine::Vec3> last;
        std::vector<int> putBacks(vehicles.size(), 0);
        std::vector<bool> home(vehicles.size(), false);
        for (const QvVehicle* v : vehicles)
            last.push_back(v->worldPosition);
        // KESTRUN_RACE_TRACE in the environment: each put-back, where the racer stood.
        const bool trace = std::getenv("KESTRUN_RACE_TRACE") != nullptr;
        // Far beyond any race of these laps: a race still running then is lost.
        for (float t = 0; t < 1200.0f && !over; t += Step) {
            std::vector<std::int32_t> crashBefore, stuckBefore, respawnBefore;
            std::vector<float> offBefore;
            for (const QvVehicle* v : vehicles) {
                offBefore.push_back(v->racer() ? v->racer()->offTrackTime : 0.0f);
                crashBefore.push_back(v->crashState);
                stuckBefore.push_back(v->stuckResetCount);
                respawnBefore.push_back(v->respawnCount);
            }
            root.tick(Step);
            const bool racing = (status.flags & RaceStatusClass::FlagRunning) != 0;
            for (std::size_t i = 0; i < vehicles.size(); ++i) {
                const QvVehicle& v = *vehicles[i];
                const float dx = v.worldPosition.x - last[i].x, dz = v.worldPosition.z - last[i].z;
                if (racing && dx * dx + dz * dz > PutBackJump * PutBackJump) {
                    ++putBacks[i];
                    if (trace)
                        std::printf("%s %s seed %u: racer %zu put back at %.1f s from (%.0f, %.0f), %s\n",
                                    c.track, c.vehicle, seed, i, static_cast<double>(t),
                                    static_cast<double>(last[i].x), static_cast<double>(last[i].z),
                                    crashBefore[i] != QvVehicle::CrashNone ? "after a wreck"
                                    : v.stuckResetCount != stuckBefore[i]  ? "no headway"
                                    : offBefore[i] > 0.0f                  ? "off the track"
                                    : v.respawnCount != respawnBefore[i]   ? "by itself"
                                                                           : "moved");
                }
                last[i] = v.worldPosition;
                const RacerRecord* r = v.racer();
                if (r && !home[i] && r->has(RacerRecord::FlagFinished) &&
                    !(status.flags & RaceStatusClass::FlagOver))
                    home[i] = true;
            }
        }
        out.racers = static_cast<int>(vehicles.size());
        char line[160];
        for (std::size_t i = 0; i < vehicles.size(); ++i) {
            const RacerRecord* r = vehicles[i]->racer();
            if (home[i]) ++out.finishedThemselves;
            out.mostPutBacks = std::max(out.mostPutBacks, putBacks[i]);
            out.putBacks += putBacks[i];
            std::snprintf(line, sizeof line, " [%d: %s laps %d put back %d]", static_cast<int>(i),
                          home[i] ? "home" : "not home", r ? r->laps : -1, putBacks[i]);
            out.text += line;
        }
        // Ended by its time-out (someone finished by it), or never.
        if (!over || out.finishedThemselves < out.racers) out.timedOut = 1;
        world->detach();
        world->release();
        return out;
    }
};

TEST_P(RaceMatrix, EveryRacerFinishesItselfPutBackAtMostOnceALap) {
    const Cell c = GetParam();
    int seeds = DefaultSeeds;
    if (const char* s = std::getenv("KESTRUN_RACE_SEEDS")) seeds = std::max(1, std::atoi(s));
    // KESTRUN_RACE_SEED_BASE: the seeds from this one on (the game's --seed) instead.
    const char* base = std::getenv("KESTRUN_RACE_SEED_BASE");
    const auto seedOf = [base](int i) {
        return base     ? static_cast<unsigned>(std::atoi(base) + i)
               : i == 0 ? 1u
                        : 99u + static_cast<unsigned>(i);
    };
    int races = 0, racers = 0, home = 0, timedOut = 0, worst = 0, putBacks = 0;
    for (int opponents : {0, 1, 5})
        for (int seed = 0; seed < seeds; ++seed) {
            const Outcome o = race(c, opponents, seedOf(seed));
            SCOPED_TRACE(std::string(c.track) + " " + c.vehicle + " opponents " + std::to_string(opponents) +
                         " seed " + std::to_string(seedOf(seed)) + ":" + o.text);
            ++races;
            racers += o.racers;
            home += o.finishedThemselves;
            timedOut += o.timedOut;
            putBacks += o.putBacks;
            worst = std::max(worst, o.mostPutBacks);
            EXPECT_EQ(o.finishedThemselves, o.racers) << "a racer finished by the time-out";
            EXPECT_EQ(o.timedOut, 0) << "the race ran to its time-out";
            EXPECT_LE(o.mostPutBacks, Laps) << "put back more than once a lap";
        }
    std::printf(
        "%s %s: %d races, %d of %d racers home by themselves, %d reached the time-out, put-backs a racer "
        "a lap %.3f on average, at most %d in %d laps\n",
        c.track, c.vehicle, races, home, racers, timedOut,
        static_cast<double>(putBacks) / static_cast<double>(std::max(1, racers * Laps)), worst, Laps);
}

INSTANTIATE_TEST_SUITE_P(Cars, RaceMatrix,
                         ::testing::Values(Cell{"Valley", "buggy"}, Cell{"Valley", "baja"},
                                           Cell{"Valley", "sandrail"}, Cell{"Valley", "golfcart"},
                                           Cell{"Valley", "monstertruck"}, Cell{"Arena", "buggy"},
                                           Cell{"Arena", "baja"}, Cell{"Arena", "sandrail"},
                                           Cell{"Arena", "golfcart"}, Cell{"Arena", "monstertruck"}),
                         [](const ::testing::TestParamInfo<Cell>& info) {
                             return std::string(info.param.track) + "_" + info.param.vehicle;
                         });

// Each aircraft's free ride under its computer pilot on each track: it rises and flies a lap
// of the track, over every stretch of the path, without touching the ground or rising far
// above it, and is never put back by itself. Each node of the path is passed within the
// aircraft's reach (the helicopter cuts the valley's corners).
struct Flight {
    const char* vehicle;
    float reach; // ft
};

class AircraftLap : public RaceWorld, public ::testing::WithParamInterface<Flight> {};

TEST_P(AircraftLap, TheComputerFliesALapAboveTheGround) {
    const char* vehicle = GetParam().vehicle;
    const float Reach = GetParam().reach;
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        platform::seedRandom(3);
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = vehicle;
        setup.computerDrivesPlayer = true;
        auto* world = new QvWorld();
        std::string why;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
        QvVehicle& v = *world->vehicles()[0];
        engine::TrackType& path = *world->activity()->race().mainTrack;
        std::vector<bool> passed;
        std::vector<float> nearest;
        for (const engine::TrackNode* n = path.firstSegment->firstNode; n; n = n->next) {
            passed.push_back(false);
            nearest.push_back(1e9f);
        }
        float lowest = 1e9f, highest = -1e9f;
        int wrecked = 0;
        // The free ride's start puts it on the ground by a respawn of its own.
        int respawnsBefore = -1;
        // KESTRUN_FLIGHT_TRACE in the environment: where it flies and what its pilot does, each that
        // many seconds (each second when it is no number).
        const char* traceEvery = std::getenv("KESTRUN_FLIGHT_TRACE");
        const bool trace = traceEvery != nullptr;
        const float every =
            trace && std::atof(traceEvery) > 0.0 ? static_cast<float>(std::atof(traceEvery)) : 1.0f;
        for (float t = 0; t < 150.0f; t += Step) {
            root.tick(Step);
            if (respawnsBefore < 0) respawnsBefore = v.respawnCount;
            engine::Vec3 under = v.worldPosition;
            if (v.terrain) v.terrain->getHeight(under, nullptr, 0, nullptr);
            const float height = v.worldPosition.y - under.y;
            highest = std::max(highest, height);
            // Off the ground after its take-off.
            if (t > 15.0f) lowest = std::min(lowest, height);
            if (v.crashState != QvVehicle::CrashNone) ++wrecked;
            const engine::VehicleAIRecord* pilot = v.ai().driverRecord;
            if (trace && pilot && std::fmod(t + Step / 2, every) < Step) {
                const engine::Vec3 velocity = v.body()->velocity;
                const double attack =
                    std::atan2(-engine::dot3(velocity, v.upAxis), engine::dot3(velocity, v.forwardAxis));
                std::printf(
                    "%s %s %.1f s: at (%.0f, %.0f, %.0f) %.0f ft above the ground, %.0f ft/s, nose %.2f, up "
                    "%.2f, angle of attack %.2f, crash %d, respawns %d; aims at (%.0f, %.0f), stick %.2f, "
                    "%.2f, throttle %.0f\n",
                    track, vehicle, static_cast<double>(t), static_cast<double>(v.worldPosition.x),
                    static_cast<double>(v.worldPosition.y), static_cast<double>(v.worldPosition.z),
                    static_cast<double>(height), static_cast<double>(v.speed),
                    static_cast<double>(v.forwardAxis.y), static_cast<double>(v.upAxis.y), attack,
                    static_cast<int>(v.crashState), static_cast<int>(v.respawnCount),
                    static_cast<double>(pilot->targetPoint.x), static_cast<double>(pilot->targetPoint.z),
                    static_cast<double>(pilot->steer), static_cast<double>(pilot->pitchControl),
                    static_cast<double>(pilot->throttle));
            }
            std::size_t i = 0;
            for (const engine::TrackNode* n = path.firstSegment->firstNode; n; n = n->next, ++i) {
                const float d = std::hypot(n->centre.x - v.worldPosition.x, n->centre.z - v.worldPosition.z);
                nearest[i] = std::min(nearest[i], d);
                if (d < Reach) passed[i] = true;
            }
        }
        const int respawns = v.respawnCount - respawnsBefore;
        EXPECT_EQ(wrecked, 0);
        // Flown off the ground's edge it would come back by itself.
        EXPECT_EQ(respawns, 0) << "put back by itself";
        EXPECT_GT(lowest, 10.0f) << "down to the ground";
        EXPECT_GT(highest, 30.0f);
        // Along the track, not over the hills beside it.
        EXPECT_LT(highest, 250.0f) << "flown off the track";
        const auto missed = std::count(passed.begin(), passed.end(), false);
        if (trace) {
            std::size_t k = 0;
            for (const engine::TrackNode* n = path.firstSegment->firstNode; n; n = n->next, ++k)
                if (!passed[k])
                    std::printf("missed node %zu at (%.0f, %.0f) by %.0f\n", k,
                                static_cast<double>(n->centre.x), static_cast<double>(n->centre.z),
                                static_cast<double>(nearest[k]));
        }
        EXPECT_EQ(missed, 0) << "of " << passed.size() << " nodes of the path";
        std::printf("%s %s: %.0f to %.0f ft above the ground, %d of %d nodes passed, %d frames wrecked, %d "
                    "respawns\n",
                    track, vehicle, static_cast<double>(lowest), static_cast<double>(highest),
                    static_cast<int>(passed.size() - static_cast<std::size_t>(missed)),
                    static_cast<int>(passed.size()), wrecked, respawns);
        world->detach();
        world->release();
    }
}

// Each aircraft asked for laps races the track's lap race: on the valley it flies its lap
// and finishes it, counted, before the race's time-out; the stadium's supercross bars the
// aircraft, and the pairing is refused with a message rather than raced for no lap.
TEST_F(RaceWorld, AnAircraftAskedForLapsRacesThemOrIsRefused) {
    for (const char* vehicle : {"biplane", "helicopter"})
        for (const char* track : {"Valley", "Arena"}) {
            SCOPED_TRACE(std::string(track) + " " + vehicle);
            platform::seedRandom(5);
            RaceSetup setup;
            setup.track = track;
            setup.vehicle = vehicle;
            setup.laps = 1;
            setup.computerDrivesPlayer = true;
            setup.races = 1;
            auto* world = new QvWorld();
            std::string why;
            const bool loaded = world->load(setup, &root, nullptr, nullptr, nullptr, why);
            if (std::string(track) == "Arena") {
                EXPECT_FALSE(loaded);
                EXPECT_NE(why.find("does not take the " + std::string(vehicle)), std::string::npos) << why;
                EXPECT_NE(why.find("free ride"), std::string::npos) << why;
                world->release();
                // The menu names the activity: refused the same.
                setup.activity = "LapRace";
                world = new QvWorld();
                why.clear();
                EXPECT_FALSE(world->load(setup, &root, nullptr, nullptr, nullptr, why));
                EXPECT_NE(why.find("bars the aircraft"), std::string::npos) << why;
                world->release();
                continue;
            }
            ASSERT_TRUE(loaded) << why;
            const RaceStatusClass& status = world->activity()->race();
            EXPECT_EQ(status.raceMode, RaceStatusClass::ModePathRace);
            bool over = false;
            world->onResults = [&](const std::string&) { over = true; };
            const RacerRecord* r = world->vehicles()[0]->racer();
            ASSERT_NE(r, nullptr);
            bool home = false;
            for (float t = 0; t < 600.0f && !over; t += Step) {
                root.tick(Step);
                if (r->has(RacerRecord::FlagFinished) && !(status.flags & RaceStatusClass::FlagOver))
                    home = true;
            }
            EXPECT_TRUE(over) << "the race never ended";
            EXPECT_TRUE(home) << "finished by the time-out, not by its lap";
            EXPECT_EQ(r->laps, 1);
            world->detach();
            world->release();
        }
}

// The models' moving parts are posed only where a race is drawn: posed or not, every car on
// both tracks races the same race, to the last bit of every racer's state.
TEST_F(RaceWorld, PosingTheModelsNeverChangesTheRace) {
    for (const char* vehicle : {"buggy", "baja", "sandrail", "golfcart", "monstertruck"})
        for (const char* track : {"Valley", "Arena"}) {
            SCOPED_TRACE(std::string(track) + " " + vehicle);
            auto raceHash = [&](bool posed) {
                platform::seedRandom(11);
                RaceSetup setup;
                setup.track = track;
                setup.vehicle = vehicle;
                setup.laps = 1;
                setup.opponents = 2;
                setup.computerDrivesPlayer = true;
                setup.races = 1;
                auto* world = new QvWorld();
                std::string why;
                EXPECT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
                for (QvVehicle* v : world->vehicles()) {
                    EXPECT_FALSE(v->posesModel) << "nothing is drawn";
                    v->posesModel = posed;
                }
                for (float t = 0; t < 20.0f; t += Step)
                    root.tick(Step);
                const std::uint64_t hash = world->stateHash();
                world->detach();
                world->release();
                return hash;
            };
            EXPECT_EQ(raceHash(true), raceHash(false));
        }
}

// What is drawn never moves the race: a race run while particles are emitted, tire tracks
// laid under every car and the sky's chances rolled (as a window draws them) is the race run
// with none of them drawn, to the last bit of every racer's state.
TEST_F(RaceWorld, DrawingParticlesTireTracksAndTheSkyNeverChangesTheRace) {
    auto raceHash = [&](bool drawn) {
        platform::seedRandom(31);
        engine::seedPictureRandom(31);
        RaceSetup setup;
        setup.track = "Valley";
        setup.laps = 1;
        setup.opponents = 3;
        setup.computerDrivesPlayer = true;
        setup.races = 1;
        auto* world = new QvWorld();
        std::string why;
        EXPECT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
        auto* marks = new engine::TireTrack(true);
        marks->init("Tracks\\dirt", 4, 0.05f, 0x806040);
        for (float t = 0; t < 25.0f; t += Step) {
            root.tick(Step);
            if (!drawn) continue;
            for (const QvVehicle* v : world->vehicles()) {
                marks->addPoint(v->worldPosition, v->upAxis, 0.5f, 0.5f, 1.0f);
                engine::particleRandom();
            }
            engine::fillParticleRandomTable();
            engine::pictureRandom(engine::PictureRandom::Sky).next15();
        }
        const std::uint64_t hash = world->stateHash();
        marks->release();
        world->detach();
        world->release();
        return hash;
    };
    const std::uint64_t plain = raceHash(false);
    EXPECT_EQ(raceHash(true), plain);
    EXPECT_EQ(raceHash(false), plain) << "the race itself runs the same again";
}

INSTANTIATE_TEST_SUITE_P(Aircraft, AircraftLap,
                         ::testing::Values(Flight{"helicopter", 100.0f}, Flight{"biplane", 100.0f}),
                         [](const ::testing::TestParamInfo<Flight>& info) {
                             return std::string(info.param.vehicle);
                         });

} // namespace
} // namespace game
