#include "engine/core/data/param_file.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_manager.h"
#include "engine/render/tests/particle_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using particle_test::Files;
using particle_test::Held;
using particle_test::World;

ParticleGroupFileSource sampleAtlas() {
    ParticleGroupFileSource source;
    for (int i = 0; i < 8; ++i)
        source.frames.push_back({float(i * 32), 0.0f, float(i * 32 + 32), 64.0f});
    source.groups.push_back({true, "Dust Puff", 0, 3});
    source.groups.push_back({false, "", 4, 4});
    source.groups.push_back({true, "sparks", 5, 7});
    source.glowScalar = 200.0f;
    return source;
}

Particle& addParticle(ParticleManager& m, const Particle& values) {
    Particle* p = m.freeParticle();
    *p = values;
    m.addLive();
    return *p;
}

Particle aged(float age, float life, std::uint32_t flags = 0) {
    Particle p;
    p.age = age;
    p.life = life;
    p.inverseLife = 1.0f / life;
    p.flags = flags;
    return p;
}

// A manager whose particle texture has a size, once it is given one.
class TexturedManager : public ParticleManager {
public:
    float width = 0.0f, height = 0.0f;

protected:
    bool particleTextureSize(float& w, float& h) override {
        w = width;
        h = height;
        return true;
    }
};

TEST(ParticleGroupFile, WrittenFilesReadBackWithFramesGroupsAndNames) {
    World world(Files{{"level.prt", writeParticleGroupFile(sampleAtlas())}});
    const ParticleAtlas& atlas = world.manager->atlas();
    ASSERT_EQ(atlas.frameCount(), 8);
    ASSERT_EQ(atlas.groupCount(), 3);
    EXPECT_FLOAT_EQ(atlas.glowScalar(), 200.0f);
    EXPECT_FALSE(atlas.normalised());
    const ParticleFrameRect& f = atlas.frame(2);
    const float expected[8] = {64, 0, 96, 0, 96, 64, 64, 64};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(f.uv[i], expected[i]) << i;
    EXPECT_EQ(atlas.findGroup("Dust Puff"), 0);
    EXPECT_EQ(atlas.findGroup("sparks"), 2);
    // Names are exact: case counts, and a group without a name is found by index only.
    EXPECT_EQ(atlas.findGroup("SPARKS"), 0);
    EXPECT_EQ(atlas.group(1).firstFrame, 4);
    EXPECT_EQ(atlas.group(99).lastFrame, 0);
    EXPECT_EQ(atlas.frame(8).uv[2], 0.0f);

    World empty(Files{{"level.prt", writeParticleGroupFile({})}});
    EXPECT_EQ(empty.manager->atlas().frameCount(), 0);
    EXPECT_EQ(empty.manager->atlas().groupCount(), 0);
    EXPECT_EQ(empty.manager->loadParticleFile("level.prt"), 1);
}

TEST(ParticleGroupFile, DamagedFilesAreRefusedForTheBuiltInAtlas) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"[General Info]\nNumFrames=-1\n", "NumFrames -1"},
        {"[General Info]\nNumFrames=5000\n", "NumFrames 5000"},
        {"[General Info]\nNumGroups=4097\n", "NumGroups 4097"},
        {"[General Info]\nGlowScalar=1e39\n", "GlowScalar"},
        {"[General Info]\nNumFrames=2\nNumGroups=1\n[Group0]\nFirstFrame=1\nLastFrame=2\n", "Group0"},
        {"[General Info]\nNumFrames=4\nNumGroups=2\n[Group1]\nFirstFrame=3\nLastFrame=1\n", "Group1"},
        {"[General Info]\nNumFrames=4\nNumGroups=1\n[Group0]\nFirstFrame=-1\n", "Group0"},
        {"[General Info]\nNumFrames=0\nNumGroups=1\n[Group0]\nLastFrame=1\n", "Group0"},
        {"[General Info]\nNumFrames=2\n[Frame1]\nUVLeft=nan\n", "Frame1"},
    };
    for (const Case& c : cases) {
        particle_test::TraceRecorder trace;
        World world(Files{{"level.prt", c.text}});
        EXPECT_EQ(world.manager->atlas().frameCount(), ParticleAtlas::BuiltInFrameCount) << c.text;
        EXPECT_TRUE(trace.saw(c.message)) << c.text;
        EXPECT_EQ(world.manager->loadParticleFile("level.prt"), 0) << c.text;
    }
}

TEST(ParticleGroupFile, TheWriterRefusesWhatTheReaderWould) {
    struct Case {
        const char* reason;
        void (*spoil)(ParticleGroupFileSource&);
    } cases[] = {
        {"Group1: frames 4 to 9 are no range", [](ParticleGroupFileSource& s) { s.groups[1].lastFrame = 9; }},
        {"Group2: frames 5 to 4", [](ParticleGroupFileSource& s) { s.groups[2].lastFrame = 4; }},
        {"Group0: the name", [](ParticleGroupFileSource& s) { s.groups[0].name = "say \"dust\""; }},
        {"Group0: the name", [](ParticleGroupFileSource& s) { s.groups[0].name.assign(260, 'x'); }},
        {"Frame3: a coordinate", [](ParticleGroupFileSource& s) { s.frames[3].top = std::nanf(""); }},
        {"GlowScalar", [](ParticleGroupFileSource& s) { s.glowScalar = INFINITY; }},
        {"more than 4096 frames", [](ParticleGroupFileSource& s) { s.frames.resize(4097); }},
    };
    for (const Case& c : cases) {
        ParticleGroupFileSource source = sampleAtlas();
        c.spoil(source);
        std::string error;
        EXPECT_EQ(writeParticleGroupFile(source, &error), "") << c.reason;
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
}

TEST(ParticleGroupFile, TheBuiltInAtlasCoversItsFramesAndLeavesTheGapZero) {
    World world; // no group file
    const ParticleAtlas& atlas = world.manager->atlas();
    ASSERT_EQ(atlas.frameCount(), 61);
    EXPECT_TRUE(atlas.normalised());
    EXPECT_EQ(atlas.groupCount(), 0);
    struct Case {
        int frame;
        float left, top, right, bottom;
    } cases[] = {
        {0, 0, 0, 0.25f, 0.25f},
        {5, 0.25f, 0.25f, 0.5f, 0.5f},
        {13, 0.25f, 0.75f, 0.5f, 1.0f},
        {14, 0.25f, 0.75f, 0.375f, 0.875f},
        {17, 0.375f, 0.875f, 0.5f, 1.0f},
        {18, 0, 0, 0, 0},
        {28, 0, 0, 0, 0},
        {29, 0.5f, 0.75f, 0.5625f, 0.8125f},
        {44, 0.6875f, 0.9375f, 0.75f, 1},
        {45, 0.75f, 0.75f, 0.8125f, 0.8125f},
        {60, 0.9375f, 0.9375f, 1, 1},
    };
    for (const Case& c : cases) {
        const ParticleFrameRect& f = atlas.frame(c.frame);
        EXPECT_FLOAT_EQ(f.left(), c.left) << c.frame;
        EXPECT_FLOAT_EQ(f.top(), c.top) << c.frame;
        EXPECT_FLOAT_EQ(f.right(), c.right) << c.frame;
        EXPECT_FLOAT_EQ(f.bottom(), c.bottom) << c.frame;
    }
    // Without groups every group asked for is the range 0 to 0.
    EXPECT_EQ(atlas.findGroup("Dust"), 0);
    EXPECT_EQ(atlas.group(0).lastFrame, 0);
}

TEST(ParticleGroupFile, FramesAreNormalisedOnceTheTextureHasASize) {
    World world(Files{{"level.prt", writeParticleGroupFile(sampleAtlas())}});
    auto* manager = new TexturedManager;
    manager->init("level.prt", "particles", 10, 0, 0, 0);
    // No size yet: nothing is divided by zero, and the next tick tries again.
    manager->tick(0.033f);
    EXPECT_FALSE(manager->atlas().normalised());
    EXPECT_FLOAT_EQ(manager->atlas().frame(1).right(), 64.0f);
    manager->width = 256.0f;
    manager->height = 64.0f;
    manager->tick(0.033f);
    manager->tick(0.033f);
    EXPECT_TRUE(manager->atlas().normalised());
    EXPECT_FLOAT_EQ(manager->atlas().frame(1).left(), 0.125f);
    EXPECT_FLOAT_EQ(manager->atlas().frame(1).right(), 0.25f);
    EXPECT_FLOAT_EQ(manager->atlas().frame(1).bottom(), 1.0f);
    manager->release();
}

TEST(ParticleManager, InitBuildsThePoolQuadAndMaterialName) {
    World world({}, 40);
    ParticleManager& m = *world.manager;
    EXPECT_EQ(m.capacity(), 40);
    EXPECT_EQ(m.liveCount(), 0);
    EXPECT_EQ(m.materialName(), "particles");
    EXPECT_EQ(m.quadTemplate[1].y, -1.0f);
    EXPECT_EQ(m.quadTemplate[2].colour, 0x80808080u);
    const float n = 1.0f / std::sqrt(2.0625f);
    EXPECT_NEAR(m.quadNormals[0].x, -n, 1e-6f);
    EXPECT_NEAR(m.quadNormals[3].z, 0.25f * n, 1e-6f);
    EXPECT_EQ(m.quadNormals[3].w, 1.0f);
    // The pool hands out records until it is full.
    for (int i = 0; i < 40; ++i) {
        ASSERT_NE(m.freeParticle(), nullptr);
        m.addLive();
    }
    EXPECT_EQ(m.freeParticle(), nullptr);
    m.addLive();
    EXPECT_EQ(m.liveCount(), 40);
}

TEST(ParticleManager, AgeingRetiresAfterTheLifeAndMovesTheLastIntoThePlace) {
    World world;
    ParticleManager& m = *world.manager;
    addParticle(m, aged(0, 100)); // exactly at its life after one step
    addParticle(m, aged(0, 1000, ParticlePersistent));
    Particle& last = addParticle(m, aged(990, 1000, ParticleMoves)); // retires
    Particle& mover = addParticle(m, aged(0, 1000, ParticleMoves));
    mover.velocity = Vec3{10, 0, 0, 0};
    last.velocity = Vec3{10, 0, 0, 0};

    m.tick(0.1f); // 100 ms
    ASSERT_EQ(m.liveCount(), 3);
    EXPECT_FLOAT_EQ(m.liveParticle(0)->age, 100.0f); // age equal to life survives
    EXPECT_FLOAT_EQ(m.liveParticle(1)->age, 0.0f);   // persistent: not aged
    // The mover took the retired particle's place: updated, but not aged this step.
    ASSERT_EQ(m.liveParticle(2), &mover);
    EXPECT_FLOAT_EQ(mover.age, 0.0f);
    EXPECT_FLOAT_EQ(mover.position.x, 1.0f);

    m.tick(0.1f);
    EXPECT_EQ(m.liveCount(), 2);
    EXPECT_EQ(m.liveParticle(0), &mover);

    // Paused: nothing at all.
    const float age = mover.age, x = mover.position.x;
    m.pause(true);
    m.tick(1.0f);
    EXPECT_EQ(mover.age, age);
    EXPECT_EQ(mover.position.x, x);
    m.pause(false);
    m.tick(0.1f);
    EXPECT_FLOAT_EQ(mover.age, age + 100.0f);
}

TEST(ParticleManager, UpdateAppliesOnlyTheFlaggedMotions) {
    World world;
    ParticleManager& m = *world.manager;
    Particle base = aged(0, 10000);
    base.position = Vec3{0, 10, 0, 1};
    base.velocity = Vec3{4, 8, 0, 0};
    base.size = 1.0f;
    base.growthRate = -4.0f;
    base.drag = 0.5f;
    base.gravityMultiplier = 2.0f;

    Particle& still = addParticle(m, base);
    Particle moves = base;
    moves.flags = ParticleMoves;
    Particle& moving = addParticle(m, moves);
    Particle shrink = base;
    shrink.flags = ParticleGrows;
    Particle& shrinking = addParticle(m, shrink);
    Particle drag = base;
    drag.flags = ParticleDrag | ParticleGravity;
    Particle& dragged = addParticle(m, drag);

    m.tick(0.5f);
    EXPECT_FLOAT_EQ(still.position.y, 10.0f);
    EXPECT_FLOAT_EQ(moving.position.x, 2.0f);
    EXPECT_FLOAT_EQ(moving.position.y, 14.0f);
    // A negative growth shrinks to 0 and no further, and the quad sinks by the same amount.
    EXPECT_FLOAT_EQ(shrinking.size, 0.0f);
    EXPECT_FLOAT_EQ(shrinking.position.y, 8.0f);
    m.tick(0.5f);
    EXPECT_FLOAT_EQ(shrinking.size, 0.0f);
    EXPECT_FLOAT_EQ(shrinking.position.y, 6.0f);
    // Drag takes its share of the velocity, then gravity pulls, each step.
    const float vy = (8.0f * 0.75f - 0.5f * 2.0f * GravityFeet) * 0.75f - 0.5f * 2.0f * GravityFeet;
    EXPECT_NEAR(dragged.velocity.y, vy, 1e-4f);
    EXPECT_NEAR(dragged.velocity.x, 4.0f * 0.75f * 0.75f, 1e-6f);
    EXPECT_FLOAT_EQ(dragged.position.y, 10.0f);
}

TEST(ParticleManager, FallingParticlesRestOrBounceOnTheGroundEverySecondFrame) {
    World world;
    ParticleManager& m = *world.manager;
    world.ground.height = 5.0f;
    Particle p = aged(0, 100000, ParticleMoves | ParticleTerrain | ParticleGravity | ParticleDrag);
    p.restitution = 0.5f;
    p.velocity = Vec3{2, -1.0f, 0, 0};

    Particle shallow = p;
    shallow.position = Vec3{0, 5.02f, 0, 1}; // 0.05 below after the move
    Particle& resting = addParticle(m, shallow);
    Particle deep = p;
    deep.position = Vec3{0, 5.5f, 0, 1}; // 0.5 below after the move
    deep.velocity.y = -10.0f;
    deep.gravityMultiplier = 0.0f;
    Particle& bouncing = addParticle(m, deep);

    m.tick(0.1f); // the manager's first step: odd, so the ground is tested
    EXPECT_FLOAT_EQ(resting.position.y, 5.0f);
    EXPECT_EQ(resting.flags & (ParticleMoves | ParticleTerrain | ParticleGravity | ParticleDrag), 0u);
    EXPECT_NEAR(resting.velocity.x, 1.0f, 1e-6f);
    EXPECT_NEAR(bouncing.velocity.y, 5.0f, 1e-5f);
    EXPECT_NEAR(bouncing.velocity.x, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(bouncing.position.y, 4.5f);
    const int queries = world.ground.queries;

    // An even frame tests no particle: one falling now sinks through for a frame.
    Particle sinking = p;
    sinking.position = Vec3{0, 5.0f, 0, 1};
    sinking.flags = ParticleMoves | ParticleTerrain;
    Particle& sinker = addParticle(m, sinking);
    m.tick(0.1f);
    EXPECT_EQ(world.ground.queries, queries);
    EXPECT_FLOAT_EQ(sinker.position.y, 4.9f);
    m.tick(0.1f);
    EXPECT_GT(world.ground.queries, queries);
    EXPECT_FLOAT_EQ(sinker.velocity.y, 0.5f);
    resting.position.y = 0.0f; // at rest it is never tested again
    m.tick(0.1f);
    EXPECT_FLOAT_EQ(resting.position.y, 0.0f);
}

TEST(ParticleManager, AnimatedParticlesRunThroughTheirSetOverTheirLife) {
    World world;
    ParticleManager& m = *world.manager;
    // FramesPerSet 4, the group starts at frame 10, the particle was born in the second set.
    struct Case {
        float age;
        int frame;
    } cases[] = {{0, 14},   {240, 14}, {250, 14}, {499, 14}, {500, 15},
                 {749, 15}, {750, 16}, {999, 16}, {1000, 17}};
    for (const Case& c : cases) {
        Particle p = aged(c.age, 1000, ParticleAnimated);
        p.framesPerSet = 4;
        p.firstFrame = 10;
        p.frame = 15;
        Particle& live = addParticle(m, p);
        m.tick(0.0f);
        EXPECT_EQ(live.frame, c.frame) << c.age;
        m.removeInactiveEmitters();
    }
}

TEST(ParticleManager, RestartKeepsOnlyPersistentParticlesInTheirOrder) {
    World world;
    ParticleManager& m = *world.manager;
    auto* emitter = new ParticleEmitter(true);
    Particle a = aged(0, 1000, ParticlePersistent), b = aged(0, 1000), c = aged(0, 1000, ParticlePersistent);
    a.emitter = b.emitter = c.emitter = emitter;
    a.size = 1;
    c.size = 3;
    addParticle(m, b);
    addParticle(m, a);
    Particle& dropped = addParticle(m, b);
    addParticle(m, c);
    m.removeInactiveEmitters();
    ASSERT_EQ(m.liveCount(), 2);
    EXPECT_EQ(m.liveParticle(0)->size, 1.0f);
    EXPECT_EQ(m.liveParticle(1)->size, 3.0f);
    EXPECT_EQ(dropped.emitter, nullptr);
    EXPECT_EQ(m.liveParticle(0)->emitter, emitter);
    // Every record is still in the pool: it fills to its capacity again.
    int free = 0;
    while (m.freeParticle()) {
        m.addLive();
        ++free;
    }
    EXPECT_EQ(free, m.capacity() - 2);
    emitter->release();
}

const char* fallingDust = "[General Info]\nMinimumEmitRate=300\nMaximumEmitRate=300\nMinimumLife=5000\n"
                          "MaximumLife=5000\nVelocity=0,20,0\nGravityMultiplier=1\n"
                          "[Properties]\nHasVelocity=1\nGravity=1\nUseViewDependentCull=0\n";

TEST(ParticleManager, ParticlesOutliveTheirEmitterAndKeepFalling) {
    World world(Files{{"dust.txt", fallingDust}});
    auto* emitter = new GenericParticleEmitter(true);
    emitter->init(world.manager, "dust.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
    emitter->start();
    world.step(0.1f, {emitter});
    world.step(0.1f, {emitter});
    const int born = world.manager->liveCount();
    ASSERT_GT(born, 0);
    Particle* p = world.manager->liveParticle(0);
    const float vy = p->velocity.y;
    emitter->release();
    // The particles no longer point at the emitter, and still move as it made them move.
    EXPECT_EQ(p->emitter, nullptr);
    world.manager->tick(0.1f);
    EXPECT_EQ(world.manager->liveCount(), born);
    EXPECT_NEAR(p->velocity.y, vy - 0.1f * GravityFeet, 1e-4f);
}

TEST(ParticleManager, AnEmitterOutlivesItsManagerWithoutEmitting) {
    World world(Files{{"dust.txt", fallingDust}});
    Held<GenericParticleEmitter> emitter(new GenericParticleEmitter(true));
    emitter->init(world.manager, "dust.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
    emitter->start();
    world.step(0.1f, {emitter.get()});
    world.step(0.1f, {emitter.get()});
    world.manager->release();
    world.manager = nullptr;
    EXPECT_EQ(emitter->manager(), nullptr);
    emitter->tick(0.1f);
    emitter->tick(0.1f);
}

} // namespace
