#include "engine/render/firework_particle_emitter.h"
#include "engine/render/fog_particle_emitter.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/light_emitter.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_simulation.h"
#include "engine/render/ring_particle_emitter.h"
#include "engine/render/tests/particle_test_support.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace engine;
using particle_test::Files;
using particle_test::Held;
using particle_test::TraceRecorder;
using particle_test::World;
using Values = std::vector<std::pair<std::string, std::string>>;
using Kind = ParticleEmitterKind;

std::string emitterFile(Kind kind, const Values& values = {}) {
    return writeEmitterParameterFile(kind, values);
}

// A file of our writer with values put in by hand, as a damaged file would have them.
std::string damaged(Kind kind, const Values& values) {
    std::string text = emitterFile(kind);
    for (const auto& [key, value] : values) {
        const std::size_t at = text.find("\n" + key + " = ");
        const std::size_t start = at + key.size() + 4, end = text.find('\n', start);
        text.replace(start, end - start, value);
    }
    return text;
}

template <typename E> Held<E> makeEmitter(World& world, const char* name, VelmiranObject* node = nullptr) {
    Held<E> emitter(new E(true));
    emitter->init(world.manager, name, node, nullptr, 0, -1, ParticleEmitter::SearchNone, 1, nullptr, 0);
    return emitter;
}

// The particles one step of the emitter makes (the manager is not ticked, so none retire).
int emitted(World& world, ParticleEmitter& emitter, float seconds) {
    const int before = world.manager->liveCount();
    emitter.tick(seconds);
    return world.manager->liveCount() - before;
}

// A group file of 10 frames with the group "g" over frames 3 to 7.
std::string groupFile() {
    ParticleGroupFileSource source;
    source.frames.resize(10);
    source.groups.push_back({true, "g", 3, 7});
    return writeParticleGroupFile(source);
}

TEST(EmitterParameters, FilesWithEveryKeyLoadTheDefaultsOfEachKind) {
    for (Kind kind : {Kind::Generic, Kind::Firework, Kind::Fog, Kind::Ring}) {
        World world(Files{{"full.txt", emitterFile(kind)}, {"empty.txt", ""}}, 400);
        auto make = [&](const char* name) -> Held<ParticleEmitter> {
            ParticleEmitter* e =
                kind == Kind::Generic    ? static_cast<ParticleEmitter*>(new GenericParticleEmitter)
                : kind == Kind::Firework ? static_cast<ParticleEmitter*>(new FireworkParticleEmitter)
                : kind == Kind::Fog      ? static_cast<ParticleEmitter*>(new FogParticleEmitter)
                                         : static_cast<ParticleEmitter*>(new RingParticleEmitter);
            e->init(world.manager, name, nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
            return Held<ParticleEmitter>(e);
        };
        Held<ParticleEmitter> full = make("full.txt"), empty = make("empty.txt");
        ASSERT_NE(full->params(), nullptr);
        ASSERT_NE(empty->params(), nullptr);
        for (ParticleEmitter* e : {full.get(), empty.get()}) {
            const ParticleEmitterParams& r = *e->params();
            SCOPED_TRACE(static_cast<int>(kind));
            EXPECT_FLOAT_EQ(r.gravityMultiplier, 3.0f);
            EXPECT_FLOAT_EQ(r.restitution, 0.55f);
            EXPECT_FLOAT_EQ(r.fadeInTillPercentAge, 0.25f);
            EXPECT_FLOAT_EQ(r.fadeOutInverse, 4.0f);
            EXPECT_FLOAT_EQ(r.sizeRange, 5.0f);
            EXPECT_FLOAT_EQ(r.minimumLife, 500.0f);
            EXPECT_FLOAT_EQ(r.lifeRange, 3000.0f);
            EXPECT_FLOAT_EQ(r.maximumEmitRate, 10.0f);
            EXPECT_FLOAT_EQ(r.growthRange, 1.0f);
            EXPECT_FLOAT_EQ(r.maxAlpha, 128.0f);
            EXPECT_FLOAT_EQ(r.maxVelocityRange.w, 128.0f);
            EXPECT_FLOAT_EQ(r.farCullDistance, 400.0f);
            EXPECT_FLOAT_EQ(r.directionalCullDistance, 100.0f);
            EXPECT_EQ(r.framesPerSet, -1);
            EXPECT_EQ(r.emitMode, EmitContinuous);
            EXPECT_EQ(r.collisionMode, CollisionNone);
            EXPECT_EQ(r.options, OptionAllocatedHere | OptionEmitterVelocity | OptionViewCull);
            EXPECT_EQ(r.flags, kind == Kind::Fog ? std::uint32_t(ParticlePersistent) : 0u);
            EXPECT_EQ(e->groundLevel, ParticleEmitterParams::NoGroundLevel);
            EXPECT_EQ(e->velocity.w, 1.0f);
        }
        // A written colour of 128 is read as 1; the key's absence leaves 128 (both draw white).
        EXPECT_FLOAT_EQ(full->params()->particleColor.x, 1.0f);
        EXPECT_FLOAT_EQ(empty->params()->particleColor.x, 128.0f);
        EXPECT_FLOAT_EQ(full->params()->particleColor.w, 128.0f);

        if (auto* g = dynamic_cast<GenericParticleEmitter*>(full.get())) {
            EXPECT_FLOAT_EQ(g->initialSizeToSpeedRatio, 0.01f);
            EXPECT_FLOAT_EQ(g->lifeToSpeedRatio, 5.0f);
            EXPECT_FLOAT_EQ(g->particlesToDistanceRatio, 0.01f);
            EXPECT_FLOAT_EQ(g->minimumEmissionSpeed, 0.0f);
            EXPECT_FLOAT_EQ(g->minimumMovementSpeed, 0.0f);
        }
        if (auto* f = dynamic_cast<FireworkParticleEmitter*>(full.get())) {
            EXPECT_FLOAT_EQ(f->streamRange, 2.0f);
            EXPECT_FLOAT_EQ(f->thicknessRange, 1.0f);
            EXPECT_FLOAT_EQ(f->particleSeparationFactor, 1.5f);
            EXPECT_FLOAT_EQ(f->tailLifeModifier, 0.6f);
            EXPECT_EQ(f->superbrightHead, 1);
            EXPECT_EQ(f->movingEmitter, 0);
        }
        if (auto* f = dynamic_cast<FogParticleEmitter*>(full.get())) {
            EXPECT_FLOAT_EQ(f->fadeDistanceSquared, 40000.0f);
            EXPECT_FLOAT_EQ(f->particlesInVolume, 100.0f);
            EXPECT_FLOAT_EQ(f->minOscillationMagnitude, -1.0f);
            EXPECT_EQ(f->volume.size(), 100u);
        }
        if (auto* r = dynamic_cast<RingParticleEmitter*>(full.get())) {
            EXPECT_FLOAT_EQ(r->maxRadius, 10.0f);
            EXPECT_FLOAT_EQ(r->expansionVelocity, 1.0f);
            EXPECT_EQ(r->expandAndContract, 0);
        }
    }
}

TEST(EmitterParameters, SwitchesAndValuesBecomeFlagsOptionsAndRanges) {
    World world(Files{{"all.txt", emitterFile(Kind::Generic, {{"Additive", "1"},
                                                              {"Fades", "T"},
                                                              {"HasVelocity", "ON"},
                                                              {"Grows", "Y"},
                                                              {"GroundLevel", "-1000"},
                                                              {"Lit", "F"},
                                                              {"FadeNonLinear", "1"},
                                                              {"Glows", "1"},
                                                              {"Gravity", "1"},
                                                              {"FadesIn", "1"},
                                                              {"HasDrag", "1"},
                                                              {"Rotates", "1"},
                                                              {"RotateStart", "90"},
                                                              {"RandomMirrorAboutX", "1"},
                                                              {"Wind", "1"},
                                                              {"MatchTerrainContour", "1"},
                                                              {"ApplyEmitterVelocity", "N"},
                                                              {"UseViewDependentCull", "OFF"},
                                                              {"FramesPerSet", "2"},
                                                              {"ParticleColor", "64, 32, 128, 7"},
                                                              {"MaximumEmitPointExtent", "2, 4, 6"},
                                                              {"EmitMode", "3"},
                                                              {"TimedTimeOn", "2"},
                                                              {"TimedTimeOff", "5"}})}});
    Held<GenericParticleEmitter> e = makeEmitter<GenericParticleEmitter>(world, "all.txt");
    const ParticleEmitterParams& r = *e->params();
    EXPECT_EQ(r.flags, ParticleAdditive | ParticleFades | ParticleMoves | ParticleGrows | ParticleTerrain |
                           ParticleAnimated | ParticleUnlit | ParticleFadeNonLinear | ParticleGlows |
                           ParticleGravity | ParticleFadesIn | ParticleDrag | ParticleRotates);
    EXPECT_EQ(r.options, OptionAllocatedHere | OptionMirrorX | OptionWind | OptionMatchTerrain);
    EXPECT_NEAR(r.rotateStart, 1.5707952f, 1e-6f);
    EXPECT_FLOAT_EQ(r.particleColor.x, 0.5f);
    EXPECT_FLOAT_EQ(r.particleColor.y, 0.25f);
    EXPECT_FLOAT_EQ(r.particleColor.w, 7.0f);
    EXPECT_FLOAT_EQ(r.extentRange.z, 6.0f);
    // A missing w comes from the default.
    EXPECT_FLOAT_EQ(r.extentRange.w, 1.0f);
    EXPECT_FLOAT_EQ(r.framesPerSetInverse, 0.5f);
    EXPECT_FLOAT_EQ(r.timeOnMax, 2.0f);
    EXPECT_FLOAT_EQ(r.timeOffMax, 5.0f);
    EXPECT_FLOAT_EQ(e->modeTimer, 2.0f);
    EXPECT_FLOAT_EQ(e->groundLevel, -1000.0f);
}

TEST(EmitterParameters, GpuCorrectionScalesOnlyForGpuParticles) {
    const Values base = {{"Velocity", "10, 20, 30"},
                         {"MinimumVelocityNoise", "-2, -2, -2"},
                         {"MaximumVelocityNoise", "2, 2, 2"}};
    Values cpu = base, gpu = base;
    cpu.push_back({"UseGpuCorrection", "1"});
    gpu.push_back({"UseVUParticles", "1"});
    World world(Files{{"plain.txt", emitterFile(Kind::Generic, base)},
                      {"corrected.txt", emitterFile(Kind::Generic, cpu)},
                      {"gpu.txt", emitterFile(Kind::Generic, gpu)}});
    auto plain = makeEmitter<GenericParticleEmitter>(world, "plain.txt");
    auto corrected = makeEmitter<GenericParticleEmitter>(world, "corrected.txt");
    auto onGpu = makeEmitter<GenericParticleEmitter>(world, "gpu.txt");
    const ParticleEmitterParams &a = *plain->params(), &b = *corrected->params(), &g = *onGpu->params();
    EXPECT_EQ(a.maximumInitialSize, b.maximumInitialSize);
    EXPECT_EQ(a.maximumLife, b.maximumLife);
    EXPECT_EQ(a.gravityMultiplier, b.gravityMultiplier);
    EXPECT_EQ(plain->velocity.z, corrected->velocity.z);
    EXPECT_FLOAT_EQ(g.maximumInitialSize, 8.5f);
    EXPECT_FLOAT_EQ(g.sizeRange, 8.5f);
    EXPECT_FLOAT_EQ(g.lifeRange, 6000.0f);
    EXPECT_FLOAT_EQ(g.growthRange, 2.0f);
    EXPECT_FLOAT_EQ(g.gravityMultiplier, 2.4f);
    EXPECT_FLOAT_EQ(onGpu->velocity.z, 18.0f);
    EXPECT_FLOAT_EQ(g.noiseRange.x, 2.0f);
}

TEST(EmitterParameters, DamagedOrMissingFilesLeaveTheEmitterIdleWithAWarning) {
    struct Case {
        Kind kind;
        Values values;
        const char* message;
    } cases[] = {
        {Kind::Generic, {{"Drag", "nan"}}, "Drag is not a finite number"},
        {Kind::Generic, {{"MaximumLife", "1e39"}}, "MaximumLife is not a finite number"},
        {Kind::Generic, {{"Velocity", "0, inf, 0"}}, "Velocity is not a finite number"},
        {Kind::Ring, {{"MaxRadius", "-inf"}}, "MaxRadius is not a finite number"},
        {Kind::Generic, {{"UseCollisionDetection", "1"}, {"MaxSearchObjects", "0"}}, "MaxSearchObjects 0"},
        {Kind::Generic,
         {{"UseAdvancedCollisionDetection", "1"}, {"MaxSearchObjects", "5000"}},
         "MaxSearchObjects"},
        {Kind::Generic, {{"FramesPerSet", "40000"}}, "FramesPerSet 40000"},
        {Kind::Fog, {{"ParticlesInVolume", "1e7"}}, "fog volume"},
        {Kind::Fog, {{"MinParticlesPerFrame", "70000"}}, "fog volume"},
        {Kind::Firework, {{"MaxStreamLength", "1e6"}}, "MaxStreamLength 1000000 is above 4096"},
        {Kind::Firework, {{"MinStreamLength", "5000"}}, "MinStreamLength 5000 is above 4096"},
        {Kind::Firework, {{"HeadThickness", "4097"}}, "HeadThickness 4097 is above 4096"},
        {Kind::Firework, {{"TailThickness", "1e9"}}, "TailThickness"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Our writer refuses to write it, for the reason the reader gives.
        std::string error;
        EXPECT_EQ(writeEmitterParameterFile(c.kind, c.values, &error), "");
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        TraceRecorder trace;
        World world(Files{{"bad.txt", damaged(c.kind, c.values)}});
        Held<ParticleEmitter> e(
            c.kind == Kind::Fog        ? static_cast<ParticleEmitter*>(new FogParticleEmitter)
            : c.kind == Kind::Ring     ? static_cast<ParticleEmitter*>(new RingParticleEmitter)
            : c.kind == Kind::Firework ? static_cast<ParticleEmitter*>(new FireworkParticleEmitter)
                                       : static_cast<ParticleEmitter*>(new GenericParticleEmitter));
        e->init(world.manager, "bad.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
        EXPECT_EQ(e->params(), nullptr);
        EXPECT_TRUE(trace.saw(c.message));
        EXPECT_TRUE(trace.saw("the emitter stays idle"));
    }

    // A missing file (the toys' default "none" among them): idle, and every step is safe.
    TraceRecorder trace;
    World world;
    auto e = makeEmitter<GenericParticleEmitter>(world, "none");
    EXPECT_EQ(e->params(), nullptr);
    EXPECT_TRUE(trace.saw("Part\\none: cannot be opened; the emitter stays idle"));
    e->start();
    e->resetTimers();
    for (int i = 0; i < 3; ++i) {
        e->tick(0.1f);
        e->prepareGeometry();
    }
    EXPECT_EQ(e->updateCull(nullptr), 0);
    EXPECT_EQ(world.manager->liveCount(), 0);
    // A null name releases the emitter.
    auto* unnamed = new GenericParticleEmitter(true);
    EXPECT_EQ(unnamed->init(world.manager, nullptr, nullptr, nullptr, 0, -1, 1, 1, nullptr, 0), nullptr);
}

TEST(EmitterParameters, TheWriterRefusesKeysTheKindDoesNotReadAndUnwritableTexts) {
    std::string error;
    EXPECT_EQ(writeEmitterParameterFile(Kind::Generic, {{"MaxRadius", "3"}}, &error), "");
    EXPECT_EQ(error, "this kind of emitter reads no key MaxRadius");
    EXPECT_EQ(writeEmitterParameterFile(Kind::Generic, {{"ParticleGroupName", "a \"b\""}}, &error), "");
    EXPECT_NE(error.find("ParticleGroupName"), std::string::npos);
    // Keys are matched without case, and a name with blanks survives the trip.
    World world(Files{{"level.prt", groupFile()},
                      {"named.txt", writeEmitterParameterFile(Kind::Ring, {{"maxradius", "3"}})},
                      {"blank.txt", writeEmitterParameterFile(Kind::Generic, {{"ParticleGroupName", "g"}})}});
    auto ring = makeEmitter<RingParticleEmitter>(world, "named.txt");
    EXPECT_FLOAT_EQ(ring->maxRadius, 3.0f);
    auto grouped = makeEmitter<GenericParticleEmitter>(world, "blank.txt");
    EXPECT_EQ(grouped->params()->firstFrame, 3);
}

TEST(EmitterParameters, EmittersOfOneFileShareTheRecordAndItsLastUserFreesIt) {
    World world(Files{{"dust.txt", emitterFile(Kind::Generic, {{"ParticlesToSpeedRatio", "3"}})}});
    auto* first = makeEmitter<GenericParticleEmitter>(world, "dust.txt").release();
    first->emitAccumulator = 0.5f;
    auto second = makeEmitter<GenericParticleEmitter>(world, "dust.txt");
    ASSERT_NE(second->params(), nullptr);
    EXPECT_EQ(second->params(), first->params());
    EXPECT_EQ(second->params()->getRefCount(), 2);
    EXPECT_FLOAT_EQ(second->particlesToSpeedRatio, 3.0f);
    EXPECT_FLOAT_EQ(second->emitAccumulator, 0.5f);
    // A forced load reads a record of its own.
    Held<GenericParticleEmitter> forced(new GenericParticleEmitter(true));
    forced->init(world.manager, "dust.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 1);
    EXPECT_NE(forced->params(), first->params());

    first->release();
    EXPECT_EQ(second->params()->getRefCount(), 1);
    EXPECT_FLOAT_EQ(second->params()->maximumEmitRate, 10.0f);
    // With the first emitter gone from the file, a new one reads the file again.
    auto third = makeEmitter<GenericParticleEmitter>(world, "dust.txt");
    EXPECT_NE(third->params(), second->params());
}

struct ModeCase {
    const char* name;
    Values values;
    bool startOn;
    // One letter a step of 0.125 s: E emits, N does not.
    const char* steps;
};

TEST(EmitModes, EachModeEmitsOnTheStepsItShould) {
    const ModeCase cases[] = {
        {"continuous", {}, true, "NEEEE"},
        {"continuous off", {}, false, "NNNNN"},
        {"one shot of 0 s", {{"EmitMode", "1"}}, true, "NENNN"},
        {"one shot of 0.25 s", {{"EmitMode", "1"}, {"OneShotTime", "0.25"}}, true, "NEENN"},
        {"timed", {{"EmitMode", "3"}, {"TimedTimeOn", "0.25"}, {"TimedTimeOff", "0.375"}}, true, "NENNNENEN"},
        {"timed with no time on", {{"EmitMode", "3"}}, true, "NEEEEEE"},
        {"timed, off with no time", {{"EmitMode", "3"}}, false, "NNNNNN"},
        {"random with no time on", {{"EmitMode", "2"}}, true, "NEEEEE"},
        {"random",
         {{"EmitMode", "2"},
          {"RandomMinTimeOn", "0.25"},
          {"RandomMaxTimeOn", "0.25"},
          {"RandomMinTimeOff", "0.125"},
          {"RandomMaxTimeOff", "0.125"}},
         true,
         "NENENENE"},
        {"delayed", {{"DelayTime", "0.25"}}, true, "NNNEE"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Values values = c.values;
        values.push_back({"MinParticlesPerFrame", "1"});
        values.push_back({"MaximumEmitRate", "0"});
        values.push_back({"UseViewDependentCull", "0"});
        World world(Files{{"mode.txt", emitterFile(Kind::Generic, values)}});
        auto e = makeEmitter<GenericParticleEmitter>(world, "mode.txt");
        e->resetTimers();
        if (c.startOn) e->start();
        std::string seen;
        for (std::size_t i = 0; c.steps[i]; ++i)
            seen += emitted(world, *e, 0.125f) > 0 ? 'E' : 'N';
        EXPECT_EQ(seen, c.steps);
    }
}

TEST(EmitModes, DelayCountsDownOnlyWhileTheEmitterIsOn) {
    World world(Files{
        {"late.txt", emitterFile(Kind::Generic, {{"DelayTime", "0.25"}, {"MinParticlesPerFrame", "1"}})}});
    auto e = makeEmitter<GenericParticleEmitter>(world, "late.txt");
    for (int i = 0; i < 10; ++i)
        e->tick(0.125f);
    EXPECT_FLOAT_EQ(e->delay, 0.25f);
    e->start();
    e->tick(0.125f); // re-bases only
    e->tick(0.125f);
    EXPECT_FLOAT_EQ(e->delay, 0.125f);
}

TEST(GenericEmitter, EmitCountCarriesTheFractionAndHonoursTheMinimum) {
    struct Case {
        const char* name;
        Values values;
        bool fast;
        float distance, speed, fade;
        std::vector<int> counts;
    } cases[] = {
        {"30 a second", {{"MinimumEmitRate", "30"}, {"MaximumEmitRate", "30"}}, false, 0, 0, 1, {0, 2, 0, 2}},
        {"half faded",
         {{"MinimumEmitRate", "30"}, {"MaximumEmitRate", "30"}},
         false,
         0,
         0,
         0.5f,
         {0, 0, 1, 0}},
        {"minimum per frame",
         {{"MinimumEmitRate", "30"}, {"MaximumEmitRate", "30"}, {"MinParticlesPerFrame", "3"}},
         false,
         0,
         0,
         1,
         {3, 3, 3}},
        {"speed ratio, within the rates",
         {{"MinimumEmitRate", "0"},
          {"MaximumEmitRate", "3000"},
          {"ParticlesToSpeedRatio", "1"},
          {"ParticlesToDistanceRatio", "0"}},
         true,
         1,
         30,
         1,
         {30, 30}},
        {"distance ratio, raised to the minimum",
         {{"MinimumEmitRate", "150"}, {"MaximumEmitRate", "300"}, {"ParticlesToDistanceRatio", "1"}},
         true,
         2,
         60,
         1,
         {5, 5}},
        {"ratios are not used when slow",
         {{"MinimumEmitRate", "60"}, {"MaximumEmitRate", "60"}, {"ParticlesToSpeedRatio", "10"}},
         false,
         2,
         60,
         1,
         {2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World world(Files{{"count.txt", emitterFile(Kind::Generic, c.values)}});
        auto e = makeEmitter<GenericParticleEmitter>(world, "count.txt");
        e->cullFade = c.fade;
        std::vector<int> counts;
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            counts.push_back(e->emitCount(1.0f / 30.0f, c.fast, c.distance, c.speed, 0.5f));
        EXPECT_EQ(counts, c.counts);
    }
}

// Every kind of emitter draws from the particles' own generator: particles drawn or not, seen
// or not, leave the race's generator where it was, and one seed makes the same particles.
TEST(ParticleDraws, EmittersLeaveTheRacesGeneratorAlone) {
    for (Kind kind : {Kind::Generic, Kind::Firework, Kind::Fog, Kind::Ring}) {
        SCOPED_TRACE(static_cast<int>(kind));
        auto positions = [&](std::uint32_t seed) {
            World world(Files{{"fx.txt", emitterFile(kind, {{"MinParticlesPerFrame", "2"}})}}, 400,
                        "level.prt", seed);
            ParticleEmitter* made =
                kind == Kind::Generic    ? static_cast<ParticleEmitter*>(new GenericParticleEmitter(true))
                : kind == Kind::Firework ? static_cast<ParticleEmitter*>(new FireworkParticleEmitter(true))
                : kind == Kind::Fog      ? static_cast<ParticleEmitter*>(new FogParticleEmitter(true))
                                         : static_cast<ParticleEmitter*>(new RingParticleEmitter(true));
            Held<ParticleEmitter> e(made);
            e->init(world.manager, "fx.txt", nullptr, nullptr, 0, -1, ParticleEmitter::SearchNone, 1, nullptr,
                    0);
            e->start();
            for (int i = 0; i < 10; ++i)
                world.step(1.0f / 30.0f, {e.get()});
            std::vector<float> at;
            for (int i = 0; i < world.manager->liveCount(); ++i) {
                const Particle& p = *world.manager->liveParticle(i);
                at.insert(at.end(), {p.position.x, p.position.y, p.position.z, p.size});
            }
            return at;
        };
        platform::seedRandom(11);
        const std::vector<float> first = positions(4);
        EXPECT_EQ(platform::random15(), platform::RandomStream(11).next15()) << "the race's generator moved";
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(positions(4), first);
    }
}

TEST(GenericEmitter, TooSlowAnEmitterMakesNothingWhateverItsMinimum) {
    World world(Files{{"trail.txt", emitterFile(Kind::Generic, {{"MinParticlesPerFrame", "5"},
                                                                {"MinimumEmissionSpeed", "10"},
                                                                {"UseViewDependentCull", "0"}})}});
    auto e = makeEmitter<GenericParticleEmitter>(world, "trail.txt");
    e->start();
    e->tick(0.1f);
    Vec3 at{0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        at.x += 0.5f; // 5 ft a second
        e->setPosition(&at);
        EXPECT_EQ(emitted(world, *e, 0.1f), 0);
    }
    at.x += 2.0f; // 20 ft a second: five particles strung back along the move
    e->setPosition(&at);
    ASSERT_EQ(emitted(world, *e, 0.1f), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(world.manager->liveParticle(i)->position.x, at.x - 0.4f * static_cast<float>(i), 1e-5f);
}

TEST(GenericEmitter, TheRandomWalkNeverLeavesTheTable) {
    for (float r = 0.0f; r < 1.0f; r += 0.01f) {
        for (float r0 : {0.0f, 0.31f, 0.999f}) {
            ParticleRandomWalk walk(r);
            walk.cursor =
                static_cast<int>(static_cast<float>(ParticleRandomTableSize - 1 - walk.margin) * r0);
            for (int particle = 0; particle < 2000; ++particle) {
                walk.reflect();
                // A particle reads three entries ahead, then at most seven more steps.
                for (int n = 1; n <= 10; ++n) {
                    const int at = walk.cursor + n * walk.step;
                    ASSERT_TRUE(at >= 0 && at < ParticleRandomTableSize) << r << " " << r0 << " " << particle;
                }
                walk.cursor += 10 * walk.step;
            }
        }
    }
}

TEST(GenericEmitter, ParticlesTakeEveryFrameOfTheirGroupIncludingTheLast) {
    World world(Files{{"level.prt", groupFile()},
                      {"frames.txt", emitterFile(Kind::Generic, {{"ParticleGroupName", "g"},
                                                                 {"MinimumEmitRate", "600"},
                                                                 {"MaximumEmitRate", "600"},
                                                                 {"UseViewDependentCull", "0"}})}},
                2000);
    auto e = makeEmitter<GenericParticleEmitter>(world, "frames.txt");
    EXPECT_EQ(e->params()->firstFrame, 3);
    EXPECT_EQ(e->params()->lastFrame, 7);
    e->start();
    for (int i = 0; i < 20; ++i)
        e->tick(0.1f);
    std::set<int> frames;
    for (int i = 0; i < world.manager->liveCount(); ++i)
        frames.insert(world.manager->liveParticle(i)->frame);
    EXPECT_EQ(frames, (std::set<int>{3, 4, 5, 6, 7}));
}

TEST(GenericEmitter, AnimatedGroupsStartParticlesAtTheFirstFrameOfARandomSet) {
    World world(Files{{"level.prt", groupFile()},
                      {"sets.txt", emitterFile(Kind::Generic, {{"ParticleGroupName", "g"},
                                                               {"FramesPerSet", "2"},
                                                               {"MinimumEmitRate", "600"},
                                                               {"MaximumEmitRate", "600"},
                                                               {"UseViewDependentCull", "0"}})}},
                2000);
    auto e = makeEmitter<GenericParticleEmitter>(world, "sets.txt");
    EXPECT_FLOAT_EQ(e->params()->setStep, 0.4f);
    e->start();
    for (int i = 0; i < 10; ++i)
        e->tick(0.1f);
    std::set<int> frames;
    for (int i = 0; i < world.manager->liveCount(); ++i)
        frames.insert(world.manager->liveParticle(i)->frame);
    EXPECT_EQ(frames, (std::set<int>{3, 5, 7}));
}

TEST(GenericEmitter, GroundLevelOnlySwitchesTerrainContactOn) {
    const Values common = {{"MinParticlesPerFrame", "4"}, {"UseViewDependentCull", "0"},
                           {"HasVelocity", "1"},          {"Velocity", "0, -20, 0"},
                           {"MinimumLife", "10000"},      {"MaximumLife", "10000"}};
    Values ground = common;
    ground.push_back({"GroundLevel", "123"});
    World world(Files{{"free.txt", emitterFile(Kind::Generic, common)},
                      {"ground.txt", emitterFile(Kind::Generic, ground)}});
    world.ground.height = -5.0f;
    auto free = makeEmitter<GenericParticleEmitter>(world, "free.txt");
    auto landing = makeEmitter<GenericParticleEmitter>(world, "ground.txt");
    free->start();
    landing->start();
    for (int i = 0; i < 2; ++i)
        world.step(0.1f, {free.get(), landing.get()});
    for (int i = 0; i < 8; ++i)
        world.manager->tick(0.1f);
    float freeLowest = 0.0f, landedLowest = 0.0f;
    for (int i = 0; i < world.manager->liveCount(); ++i) {
        const Particle* p = world.manager->liveParticle(i);
        float& lowest = p->emitter == free.get() ? freeLowest : landedLowest;
        lowest = std::fmin(lowest, p->position.y);
    }
    EXPECT_LT(freeLowest, -15.0f);
    // Caught on a frame that tests the ground, 3 ft below it, and sent back up.
    EXPECT_GE(landedLowest, -8.0f);
}

TEST(GenericEmitter, MovementFollowsTheNodeWithItsTurnedOffset) {
    World world(Files{{"follow.txt", emitterFile(Kind::Generic, {{"UseViewDependentCull", "0"}})}});
    auto* node = new VelmiranObject(true);
    Matrix4 m = IdentityMatrix4;
    // A quarter turn about y: +x goes to -z.
    m.m[0][0] = 0, m.m[0][2] = -1, m.m[2][0] = 1, m.m[2][2] = 0;
    m.m[3][0] = 10, m.m[3][1] = 2, m.m[3][2] = 3;
    node->setLocalMatrix(m);
    const Vec3 offset{1, 0, 0, 1};
    Held<GenericParticleEmitter> turning(new GenericParticleEmitter(true)),
        plain(new GenericParticleEmitter(true));
    turning->init(world.manager, "follow.txt", node, &offset, 0, -1, 1, 1, nullptr, 0);
    plain->init(world.manager, "follow.txt", node, &offset, 0, -1, 1, 0, nullptr, 0);
    turning->tick(0.1f);
    plain->tick(0.1f);
    EXPECT_NEAR(turning->position.x, 10.0f, 1e-6f);
    EXPECT_NEAR(turning->position.z, 2.0f, 1e-6f);
    EXPECT_NEAR(plain->position.x, 11.0f, 1e-6f);
    EXPECT_NEAR(plain->position.z, 3.0f, 1e-6f);
    turning.reset();
    plain.reset();
    node->release();
}

TEST(GenericEmitter, ARegisteredEmitterMovesInItsZoneSearch) {
    World world(Files{{"dust.txt", emitterFile(Kind::Generic)}});
    auto* zone = new SearchNode(true);
    auto* list = new SearchList(16);
    zone->setDynamicSearchMethod(list);
    list->release();
    world.environment.renderNode = zone;
    auto* node = new VelmiranObject(true);
    node->setLocalPosition(40, 0, 0);
    Held<GenericParticleEmitter> registered(new GenericParticleEmitter(true)),
        free(new GenericParticleEmitter(true));
    registered->init(world.manager, "dust.txt", node, nullptr, 0, 0, ParticleEmitter::SearchRegistered, 1,
                     nullptr, 0);
    free->init(world.manager, "dust.txt", node, nullptr, 0, 0, ParticleEmitter::SearchNone, 1, nullptr, 0);
    ASSERT_NE(registered->registration(), nullptr);
    EXPECT_EQ(registered->registration()->node, zone);
    EXPECT_EQ(free->registration(), nullptr);
    registered->tick(0.1f);
    EXPECT_FLOAT_EQ(registered->registration()->lastCentre.x, 40.0f);
    registered.reset();
    free.reset();
    node->release();
    zone->release();
}

TEST(GenericEmitter, ANodeNotDrawnThisFrameStopsItsEmitter) {
    World world(Files{{"node.txt", emitterFile(Kind::Generic, {{"MinParticlesPerFrame", "3"},
                                                               {"UseViewDependentCull", "0"}})}});
    auto* node = new VelmiranObject(true);
    Held<GenericParticleEmitter> e(new GenericParticleEmitter(true));
    e->init(world.manager, "node.txt", node, nullptr, 0, -1, 1, 1, nullptr, 0);
    e->start();
    e->tick(0.1f);
    EXPECT_EQ(emitted(world, *e, 0.1f), 3);
    node->nodeFlags2 &= static_cast<std::uint8_t>(~VelmiranObject::Node2Drawn);
    EXPECT_EQ(emitted(world, *e, 0.1f), 0);
    e.reset();
    node->release();
}

TEST(GenericEmitter, WindAndTheFrameMatrixTurnTheBirthVelocity) {
    World world(Files{{"wind.txt", emitterFile(Kind::Generic, {{"Wind", "1"},
                                                               {"Velocity", "0, 0, 5"},
                                                               {"MinParticlesPerFrame", "1"},
                                                               {"UseViewDependentCull", "0"}})}});
    world.manager->wind = Vec3{0, 1, 0, 0};
    Matrix4 frame = IdentityMatrix4;
    frame.m[2][0] = 1, frame.m[2][2] = 0, frame.m[0][0] = 0, frame.m[0][2] = -1; // +z goes to +x
    Held<GenericParticleEmitter> e(new GenericParticleEmitter(true));
    e->init(world.manager, "wind.txt", nullptr, nullptr, 1, -1, 1, 1, &frame, 0);
    e->start();
    e->tick(0.1f);
    ASSERT_EQ(emitted(world, *e, 0.1f), 1);
    const Vec3& v = world.manager->liveParticle(0)->velocity;
    EXPECT_NEAR(v.x, 5.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(EmitterCulling, TheViewDecidesTheFadeAndWhetherTheEmitterEmits) {
    struct Case {
        const char* name;
        bool camera;
        float z;
        int culled;
        float fade;
    } cases[] = {
        {"no camera", false, -1000, 0, 1.0f},       {"behind, half way", true, -50, 0, 0.5f},
        {"behind, beyond", true, -150, 1, 0.0f},    {"in front, near", true, 50, 0, 1.0f},
        {"in front, mid way", true, 200, 0, 0.75f}, {"beyond the far distance", true, 450, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world(Files{{"cull.txt", emitterFile(Kind::Generic, {{"MinParticlesPerFrame", "1"}})}});
        world.environment.hasCamera = c.camera;
        auto e = makeEmitter<GenericParticleEmitter>(world, "cull.txt");
        const Vec3 at{0, 0, c.z, 1};
        e->setPosition(&at);
        e->setPosition(&at);
        e->start();
        e->tick(0.1f);
        world.manager->tick(0.1f);
        e->prepareGeometry();
        EXPECT_EQ(e->culled & 1, c.culled);
        EXPECT_FLOAT_EQ(e->cullFade, c.fade);
        EXPECT_EQ(emitted(world, *e, 0.1f) > 0, c.culled == 0);
    }

    // Two views in one frame: the second view seeing it clears what the first set.
    World world(Files{{"cull.txt", emitterFile(Kind::Generic, {})}});
    world.environment.hasCamera = true;
    auto e = makeEmitter<GenericParticleEmitter>(world, "cull.txt");
    const Vec3 at{0, 0, -150, 1};
    e->setPosition(&at);
    world.manager->tick(0.1f);
    e->prepareGeometry();
    EXPECT_EQ(e->culled & 1, 1);
    world.environment.cameraForward = Vec3{0, 0, -1, 0};
    e->prepareGeometry();
    EXPECT_EQ(e->culled & 1, 0);
    EXPECT_FLOAT_EQ(e->cullFade, 0.875f);
}

TEST(EmitterLighting, AmbientAndDirectionalLightAreClampedIntoTheTopTenth) {
    World world(Files{{"lit.txt", emitterFile(Kind::Generic)}});
    auto e = makeEmitter<GenericParticleEmitter>(world, "lit.txt");
    Vec3 colour{0.3f, 0.3f, 0.3f, 0.3f};
    e->computeLighting(nullptr, &colour);
    EXPECT_FLOAT_EQ(colour.x, 0.3f); // no ambient light: unchanged
    LightEmitter ambient(true), sun(true);
    ambient.setup(LightEmitter::TypeAmbient, 51, 242.25f, 127.5f, 255, nullptr, nullptr, nullptr, 0);
    world.lights.addLight(&ambient, 0);
    e->computeLighting(nullptr, &colour);
    EXPECT_FLOAT_EQ(colour.x, 0.9f);
    EXPECT_FLOAT_EQ(colour.y, 0.95f);
    EXPECT_FLOAT_EQ(colour.z, 0.9f);
    const Vec3 down{0, -1, 0, 0};
    sun.setup(LightEmitter::TypeDirectional, 25.5f, 25.5f, 127.5f, 255, nullptr, &down, nullptr, 0);
    world.lights.addLight(&sun, 0);
    e->computeLighting(nullptr, &colour);
    EXPECT_FLOAT_EQ(colour.x, 0.9f);
    EXPECT_FLOAT_EQ(colour.y, 1.0f);
    EXPECT_FLOAT_EQ(colour.z, 0.95f);
    world.lights.removeLight(&sun);
    world.lights.removeLight(&ambient);
}

TEST(RingEmitter, ParticlesLieOnAGrowingRingAndCycleTheGroup) {
    World world(Files{{"level.prt", groupFile()},
                      {"ring.txt", emitterFile(Kind::Ring, {{"ParticleGroupName", "g"},
                                                            {"MaxRadius", "1.5"},
                                                            {"ExpansionVelocity", "4"},
                                                            {"ExpandAndContract", "1"},
                                                            {"MinParticlesPerFrame", "3"},
                                                            {"MinimumLife", "800"},
                                                            {"UseViewDependentCull", "0"}})}});
    auto e = makeEmitter<RingParticleEmitter>(world, "ring.txt");
    const Vec3 centre{5, 1, 5, 1};
    e->setPosition(&centre);
    e->setPosition(&centre);
    e->resetTimers();
    e->start();
    e->tick(0.125f);
    const float radii[] = {0.5f, 1.0f, 1.0f, 1.0f};
    std::vector<int> frames;
    for (float radius : radii) {
        const int before = world.manager->liveCount();
        ASSERT_EQ(emitted(world, *e, 0.125f), 3);
        for (int i = before; i < world.manager->liveCount(); ++i) {
            const Particle* p = world.manager->liveParticle(i);
            EXPECT_NEAR(std::hypot(p->position.x - 5.0f, p->position.z - 5.0f), radius, 1e-5f);
            EXPECT_FLOAT_EQ(p->position.y, 1.0f);
            EXPECT_GT(p->life, 0.0f);
            EXPECT_LE(p->life, 800.0f);
            frames.push_back(p->frame);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 6, 7, 3, 4, 5, 6, 7, 3, 4}));
    EXPECT_EQ(e->contracting, 1);
}

TEST(RingEmitter, AZeroLifeIsFlooredSoTheInverseStaysFinite) {
    World world(Files{{"ring.txt", emitterFile(Kind::Ring, {{"MinimumLife", "0"},
                                                            {"MinParticlesPerFrame", "5"},
                                                            {"UseViewDependentCull", "0"}})}});
    auto e = makeEmitter<RingParticleEmitter>(world, "ring.txt");
    e->start();
    e->tick(0.1f);
    ASSERT_EQ(emitted(world, *e, 0.1f), 5);
    for (int i = 0; i < 5; ++i) {
        const Particle* p = world.manager->liveParticle(i);
        EXPECT_GT(p->life, 0.0f);
        EXPECT_TRUE(std::isfinite(p->inverseLife));
    }
}

TEST(FireworkEmitter, HeadsTrailStreamsThatThinAndDieFromTheTail) {
    World world(Files{{"level.prt", groupFile()},
                      {"boom.txt", emitterFile(Kind::Firework, {{"ParticleGroupName", "g"},
                                                                {"MinimumEmitRate", "15"},
                                                                {"MinStreamLength", "3"},
                                                                {"MaxStreamLength", "3"},
                                                                {"MinimumInitialSize", "2"},
                                                                {"MaximumInitialSize", "2"},
                                                                {"MinimumLife", "1000"},
                                                                {"MaximumLife", "1000"},
                                                                {"Velocity", "0, 10, 0"},
                                                                {"UseViewDependentCull", "0"}})}},
                2000);
    auto e = makeEmitter<FireworkParticleEmitter>(world, "boom.txt");
    e->start();
    e->tick(0.1f);
    // 1.5 heads a step: one, carrying the half to the next step, which has two.
    ASSERT_EQ(emitted(world, *e, 0.1f), 4);
    // Segments of 1, 1 and 1 + 1 (the bright head); the tail's lives are cut the most.
    const float lives[] = {600, 800, 1000, 1000};
    const float heights[] = {-1, 29, 59, 59};
    for (int i = 0; i < 4; ++i) {
        const Particle* p = world.manager->liveParticle(i);
        EXPECT_FLOAT_EQ(p->life, lives[i]) << i;
        // Spaced by size x separation (3) along the velocity.
        EXPECT_NEAR(p->position.y, heights[i], 1e-4f) << i;
    }
    // Over many heads the group's frames are all used, its last one too.
    std::set<int> frames;
    EXPECT_EQ(emitted(world, *e, 0.1f), 8);
    for (int i = 0; i < 200; ++i)
        e->tick(0.1f);
    for (int i = 0; i < world.manager->liveCount(); ++i)
        frames.insert(world.manager->liveParticle(i)->frame);
    EXPECT_EQ(frames, (std::set<int>{3, 4, 5, 6, 7}));
}

// A step of many heads whose streams are too thin to leave a particle, or more heads than
// the pool holds, ends at once: it walks no empty stream and makes no more heads than fit.
TEST(FireworkEmitter, AStepOfEmptyStreamsOrMoreHeadsThanThePoolHoldsEnds) {
    const struct {
        const char* what;
        const char* tail;
        const char* head;
        const char* bright;
        int made;
    } cases[] = {
        {"streams of no thickness", "0", "0", "0", 0},
        {"streams only a bright head would fill", "0", "0.5", "1", 50},
        {"thick streams", "1", "2", "1", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World world(Files{{"level.prt", groupFile()},
                          {"boom.txt", emitterFile(Kind::Firework, {{"ParticleGroupName", "g"},
                                                                    {"MinimumEmitRate", "1e30"},
                                                                    {"MinParticlesPerFrame", "1e30"},
                                                                    {"MinStreamLength", "4096"},
                                                                    {"MaxStreamLength", "4096"},
                                                                    {"TailThickness", c.tail},
                                                                    {"HeadThickness", c.head},
                                                                    {"SuperbrightHead", c.bright},
                                                                    {"UseViewDependentCull", "0"}})}},
                    50);
        auto e = makeEmitter<FireworkParticleEmitter>(world, "boom.txt");
        ASSERT_NE(e->params(), nullptr);
        e->start();
        e->tick(0.1f);
        e->tick(0.1f);
        EXPECT_EQ(world.manager->liveCount(), c.made);
        e->tick(0.1f);
    }
}

TEST(FogEmitter, TheVolumeIsFilledOnceAndSwingsInPlace) {
    const Values fog = {{"ParticlesInVolume", "20"},
                        {"MinimumEmitPointExtent", "-10, 0, -10"},
                        {"MaximumEmitPointExtent", "10, 2, 10"},
                        {"InitialSpreadFactor", "1"},
                        {"MinimumVelocityNoise", "1, 0, 0"},
                        {"MaximumVelocityNoise", "1, 0, 0"},
                        {"MinOscillationMagnitude", "2"},
                        {"MaxOscillationMagnitude", "2"},
                        {"MinOscillationSpeed", "4"},
                        {"MaxOscillationSpeed", "4"},
                        {"Grows", "1"},
                        {"Fades", "1"}};
    World world(Files{{"level.prt", groupFile()}, {"fog.txt", emitterFile(Kind::Fog, fog)}}, 12);
    Held<FogParticleEmitter> bank(new FogParticleEmitter(true));
    const Vec3 at{100, 0, 100, 1};
    bank->initAt(world.manager, "fog.txt", nullptr, &at, 0, nullptr);
    // The pool of 12 holds only 12 of the 20.
    ASSERT_EQ(bank->volume.size(), 20u);
    EXPECT_EQ(world.manager->liveCount(), 12);
    EXPECT_EQ(bank->volume[12], nullptr);
    for (int i = 0; i < 12; ++i) {
        const Particle* p = bank->volume[static_cast<std::size_t>(i)];
        EXPECT_EQ(p->flags & (ParticlePersistent | ParticleGrows | ParticleFades), ParticlePersistent);
        EXPECT_NEAR(p->position.x, 100.0f, 10.0f);
        EXPECT_FLOAT_EQ(p->life, 4.0f);
        EXPECT_FLOAT_EQ(p->velocity.x, 2.0f);
        EXPECT_LE(std::fabs(p->initialSize), 4.0f);
    }
    // The manager never ages them; the fog moves them to and fro within its magnitude.
    Particle* p = bank->volume[0];
    p->initialSize = 3.9f; // the phase, near the period
    p->growthRate = 1.0f;
    const float x = p->position.x, age = p->age;
    bank->tick(0.25f);
    world.manager->tick(0.25f);
    EXPECT_FLOAT_EQ(p->growthRate, 0.0f);
    EXPECT_FLOAT_EQ(p->initialSize, 4.0f - 0.004f);
    EXPECT_NEAR(p->position.x, x + 0.25f * (4.15f / 4.0f) * 2.0f, 1e-4f);
    EXPECT_EQ(p->age, age);
    EXPECT_EQ(world.manager->liveCount(), 12);

    // A second fog of the same file copies the settings but builds nothing of its own.
    Held<FogParticleEmitter> copy(new FogParticleEmitter(true));
    copy->initAt(world.manager, "fog.txt", nullptr, &at, 0, nullptr);
    EXPECT_EQ(copy->params(), bank->params());
    EXPECT_TRUE(copy->volume.empty());
    EXPECT_FLOAT_EQ(copy->maxOscillationMagnitude, 2.0f);
    copy->tick(0.25f);
    EXPECT_EQ(world.manager->liveCount(), 12);

    // The fog goes first: its particles are no longer kept and age out.
    bank.reset();
    for (int i = 0; i < 8; ++i)
        world.manager->tick(0.1f);
    EXPECT_EQ(world.manager->liveCount(), 0);
}

TEST(FogEmitter, FramesComeFromTheWholeGroupAndAOneShotIgnoresStop) {
    World world(Files{{"level.prt", groupFile()},
                      {"fog.txt", emitterFile(Kind::Fog, {{"ParticleGroupName", "g"},
                                                          {"ParticlesInVolume", "200"},
                                                          {"EmitMode", "1"},
                                                          {"OneShotTime", "5"}})}},
                300);
    Held<FogParticleEmitter> bank(new FogParticleEmitter(true));
    const Vec3 at{0, 0, 0, 1};
    bank->initAt(world.manager, "fog.txt", nullptr, &at, 0, nullptr);
    std::set<int> frames;
    for (const Particle* p : bank->volume)
        frames.insert(p->frame);
    EXPECT_EQ(frames, (std::set<int>{3, 4, 5, 6, 7}));
    bank->resetTimers();
    bank->start();
    bank->stop();
    EXPECT_TRUE(bank->state & ParticleEmitter::StateOn);
    bank->modeTimer = 0.0f;
    bank->stop();
    EXPECT_FALSE(bank->state & ParticleEmitter::StateOn);
}

// Keeps what the emitters write, as the PC layer's simulation would before it draws.
class RecordingSimulation : public ParticleSimulation {
public:
    int tick(float) override { return 1; }
    bool isEnabled() const override { return enabled; }
    void enable() override { enabled = true; }
    void expireAll() override {}
    int loadParticleFile(const char*) override { return 0; }
    const ParticleAtlas& atlas() const override { return atlas_; }
    int capacity() const override { return 1000; }
    int recordsInUse() const override { return static_cast<int>(records.size()); }
    int pendingRecords() const override { return recordsInUse() - closed; }
    ParticleSimulationRecord* addRecords(int n) override {
        records.resize(records.size() + static_cast<std::size_t>(n));
        return &records[records.size() - static_cast<std::size_t>(n)];
    }
    void setColour(float r, float g, float b, float) override { colour = Vec3{r, g, b, 1}; }
    void setAlphaRange(float lo, float hi) override { alpha = {lo, hi}; }
    void setGravity(const Vec3& g) override { gravity = g; }
    void closeBatch(int n) override {
        batches.push_back(n);
        closed = recordsInUse();
    }

    bool enabled = false;
    std::vector<ParticleSimulationRecord> records;
    std::vector<int> batches;
    int closed = 0;
    Vec3 colour{0, 0, 0, 0}, gravity{0, 0, 0, 0};
    std::pair<float, float> alpha{0, 0};

private:
    ParticleAtlas atlas_;
};

class SimulatedManager : public ParticleManager {
protected:
    ParticleSimulation* createSimulation(const char*, int, int) override { return new RecordingSimulation; }
};

TEST(GpuEmission, GpuParticlesAreTheCpuOnesWrittenAsRecords) {
    const Values common = {{"MinimumEmitRate", "100"},
                           {"MaximumEmitRate", "100"},
                           {"MaximumEmitPointExtent", "3, 2, 1"},
                           {"MinimumVelocityNoise", "-1, -1, -1"},
                           {"MaximumVelocityNoise", "1, 1, 1"},
                           {"Velocity", "0, 5, 0"},
                           {"Gravity", "1"},
                           {"Lit", "0"},
                           {"ParticleColor", "64, 128, 32"},
                           {"MaxAlpha", "64"},
                           {"UseViewDependentCull", "0"}};
    Values gpu = common;
    gpu.push_back({"UseVUParticles", "1"});
    gpu.push_back({"UseGpuCorrection", "0"});
    World world(
        Files{{"cpu.txt", emitterFile(Kind::Generic, common)}, {"gpu.txt", emitterFile(Kind::Generic, gpu)}});
    Held<ParticleManager> gpuManager(new SimulatedManager);
    gpuManager->init("level.prt", "particles", 200, 1, 460, 1000);
    auto* simulation = static_cast<RecordingSimulation*>(gpuManager->simulation());
    ASSERT_NE(simulation, nullptr);

    // The emitters draw from the particles' generator: each runs from the same seed.
    auto run = [&](ParticleManager* manager, const char* name) {
        seedPictureRandom(7);
        Held<GenericParticleEmitter> e(new GenericParticleEmitter(true));
        e->init(manager, name, nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
        e->start();
        for (int i = 0; i < 3; ++i)
            e->tick(0.1f);
        return e;
    };
    auto cpu = run(world.manager, "cpu.txt");
    auto onGpu = run(gpuManager.get(), "gpu.txt");
    ASSERT_EQ(gpuManager->liveCount(), 0);
    ASSERT_EQ(simulation->records.size(), 20u);
    ASSERT_EQ(world.manager->liveCount(), 20);
    EXPECT_EQ(simulation->batches, (std::vector<int>{10, 10}));
    EXPECT_TRUE(simulation->enabled);
    EXPECT_FLOAT_EQ(simulation->colour.y, 1.0f);
    EXPECT_FLOAT_EQ(simulation->colour.z, 0.25f);
    EXPECT_FLOAT_EQ(simulation->alpha.second, 0.5f);
    EXPECT_FLOAT_EQ(simulation->gravity.y, -3.0f * GravityFeet);
    for (int i = 0; i < 20; ++i) {
        const Particle& p = *world.manager->liveParticle(i);
        const ParticleSimulationRecord& r = simulation->records[static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(r.start[0], p.position.x) << i;
        EXPECT_FLOAT_EQ(r.start[1], p.position.y) << i;
        EXPECT_FLOAT_EQ(r.velocity[2], p.velocity.z) << i;
        EXPECT_FLOAT_EQ(r.life, p.life) << i;
        EXPECT_FLOAT_EQ(r.size, p.size) << i;
        EXPECT_EQ(r.frame, p.frame) << i;
    }
}

} // namespace
