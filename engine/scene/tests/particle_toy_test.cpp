#include "engine/scene/particle_toy.h"

#include "engine/core/data/param_file.h"
#include "engine/render/firework_particle_emitter.h"
#include "engine/render/fog_particle_emitter.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/ring_particle_emitter.h"
#include "engine/render/tests/particle_test_support.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using namespace engine;
using particle_test::Files;

// A smoke file: two particles a step that rise at 10 ft a second.
std::string smoke(const std::vector<std::pair<std::string, std::string>>& more = {}) {
    std::vector<std::pair<std::string, std::string>> values = {{"MinParticlesPerFrame", "2"},
                                                               {"MaximumEmitRate", "0"},
                                                               {"UseViewDependentCull", "0"},
                                                               {"Velocity", "0, 0, 10"},
                                                               {"HasVelocity", "1"}};
    values.insert(values.end(), more.begin(), more.end());
    return writeEmitterParameterFile(ParticleEmitterKind::Generic, values);
}

// A toy with one named object, for the particle toys attached to another toy.
class Carrier : public MatrixToy {
public:
    Carrier() : MatrixToy(true) {
        object->setName("Carrier_Mast");
        Matrix4 m = IdentityMatrix4;
        m.m[3][0] = 50, m.m[3][1] = 5, m.m[3][2] = 0;
        object->setLocalMatrix(m);
    }
    ~Carrier() override { object->release(); }
    int getObjectCount() override { return 1; }
    VelmiranObject* getObject(int) override { return object; }
    VelmiranObject* object = new VelmiranObject(true);
};

struct ParticleToys : ::testing::Test {
    ParticleToys() : world(Files{{"smoke.txt", smoke()}, {"late.txt", smoke({{"DelayTime", "0.25"}})}}) {
        scene.particleManager = world.manager;
    }

    void load(const std::string& text) {
        ParamFile file;
        ASSERT_EQ(file.loadText(text), 1);
        toys.loadToys(&file);
    }
    ParticleEmitterToy* toy(int i) { return static_cast<ParticleEmitterToy*>(toys.toy(i)); }
    // One step of the level: the toys and their emitters, then the particles.
    int step(float seconds = 0.125f) {
        const int before = world.manager->liveCount();
        toys.tick(seconds);
        return world.manager->liveCount() - before;
    }

    particle_test::World world;
    BasicScene scene;
    ToyManager toys;
};

TEST(ParticleTypes, NamesAreComparedWithoutCaseAndUnknownOnesAreSmoke) {
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"fog", 12},   {"Fog", 12},   {"FOG", 12},      {"SMOKE", 0},      {"dust", 1},
                 {"Sparks", 2}, {"Fire", 8},   {"Explosion", 9}, {"Fireworks", 11}, {"ring", 14},
                 {"Snow", 13},  {"Blood", 10}, {"smok", 0},      {"", 0},           {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(particleTypeFromName(c.name), c.type) << (c.name ? c.name : "null");
}

TEST_F(ParticleToys, TheTypeChoosesTheEmitterKind) {
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 6\n"
         "[ParticleEmitter1]\nName=A\nParticleType=fog\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter2]\nName=B\nParticleType=Smokey\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter3]\nName=C\nParticleType=STEAM\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter4]\nName=D\nParticleType=Ring\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter5]\nName=E\nParticleType=Fireworks\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter6]\nName=F\nParticleType=Sparks\n");
    ASSERT_EQ(toys.toyCount(), 6);
    EXPECT_NE(dynamic_cast<FogParticleEmitter*>(toy(0)->emitter), nullptr);
    EXPECT_EQ(toy(1)->particleType, ParticleTypeSmoke);
    EXPECT_NE(dynamic_cast<GenericParticleEmitter*>(toy(1)->emitter), nullptr);
    // Types without an emitter kind make a toy without one, which every later step skips.
    EXPECT_EQ(toy(2)->emitter, nullptr);
    EXPECT_NE(dynamic_cast<RingParticleEmitter*>(toy(3)->emitter), nullptr);
    EXPECT_NE(dynamic_cast<FireworkParticleEmitter*>(toy(4)->emitter), nullptr);
    // The emitter is the toy's child; without a parameter file it stays idle.
    EXPECT_EQ(toy(1)->emitter->parent(), toy(1));
    EXPECT_EQ(toy(5)->emitter->params(), nullptr);
    EXPECT_NE(toy(0)->kindBits & particleEmitterToyBit(), 0u);
    toys.startToys();
    toys.resetToys();
    for (int i = 0; i < 4; ++i)
        step();
}

TEST_F(ParticleToys, AFreeToyEmitsAtItsOwnPositionOnceSwitchedOn) {
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 1\n"
         "[ParticleEmitter1]\nName=Chimney\nPosition=1, 2, 3\nOffsetFromObject=100, 100, 100\n"
         "EmitterFilename=smoke.txt\nStartEnabled=0\n");
    ParticleEmitterToy& t = *toy(0);
    ASSERT_NE(t.emitter, nullptr);
    EXPECT_FLOAT_EQ(t.offset.x, 1.0f);
    EXPECT_FLOAT_EQ(t.emitter->position.z, 3.0f);
    EXPECT_FLOAT_EQ(t.emitter->previousPosition.y, 2.0f);
    // Off after loading, and after the reset of a toy that does not start enabled.
    toys.startToys();
    toys.resetToys();
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 0);

    // A trigger turns it on; the first step after a start only re-bases.
    ParamFile actionFile;
    actionFile.loadText("[A]\nActionType=Particles\nEmitterName=chimney\nTurnOn=1\n"
                        "[B]\nActionType=Particles\nEmitterName=Chimney\nTurnOn=0\n");
    actionFile.selectSection("A");
    auto on = toys.createTriggerAction(&actionFile);
    actionFile.selectSection("B");
    auto off = toys.createTriggerAction(&actionFile);
    ASSERT_NE(on, nullptr);
    on->resolveReferences(nullptr);
    off->resolveReferences(nullptr);
    EXPECT_EQ(static_cast<ParticlesTriggerAction&>(*on).target.get(), &t);
    on->execute(nullptr, nullptr, 1);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(step(), 2);
    const Particle* p = world.manager->liveParticle(0);
    EXPECT_FLOAT_EQ(p->position.x, 1.0f);
    EXPECT_FLOAT_EQ(p->position.y, 2.0f);
    // Off at once; the particles already born live on.
    off->execute(nullptr, nullptr, 0);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(world.manager->liveCount(), 2);
    // The toy goes before the trigger fires again: the actions forget it.
    t.release();
    EXPECT_EQ(static_cast<ParticlesTriggerAction&>(*on).target.get(), nullptr);
    on->execute(nullptr, nullptr, 1);
}

TEST_F(ParticleToys, SwitchingOnReArmsTheDelay) {
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 1\n"
         "[ParticleEmitter1]\nName=Late\nEmitterFilename=late.txt\n");
    ParticleEmitterToy& t = *toy(0);
    toys.resetToys();
    std::string seen;
    for (int i = 0; i < 5; ++i)
        seen += step() > 0 ? 'E' : 'N';
    t.setEnabled(0);
    t.setEnabled(1);
    for (int i = 0; i < 5; ++i)
        seen += step() > 0 ? 'E' : 'N';
    EXPECT_EQ(seen, "NNNEENNNEE");
}

TEST_F(ParticleToys, AToyOnASceneObjectEmitsAtItsTurnedOffset) {
    auto* chimney = new VelmiranObject(true);
    chimney->setName("House_Chimney");
    Matrix4 m = IdentityMatrix4;
    m.m[0][0] = 0, m.m[0][2] = -1, m.m[2][0] = 1, m.m[2][2] = 0; // +x goes to -z
    m.m[3][0] = 10, m.m[3][1] = 20, m.m[3][2] = 30;
    chimney->setLocalMatrix(m);
    scene.staticModels.push_back({chimney, "house", 0});
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 2\n"
         "[ParticleEmitter1]\nName=ByRef\nAttachToSceneRef=HOUSE\nOffsetFromObject=2, 1, "
         "0\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter2]\nName=ByName\nAttachToObject=chimney\nOffsetFromObject=2, 1, 0\n"
         "EmitterFilename=smoke.txt\nRotateWithObject=0\n");
    for (int i = 0; i < 2; ++i) {
        ParticleEmitterToy& t = *toy(i);
        EXPECT_EQ(t.node, chimney) << i;
        // The matrix toy's own attachment is dropped: the toy stays where it is.
        EXPECT_EQ(t.attachment, nullptr);
    }
    toys.startToys();
    toys.resetToys();
    step();
    for (int i = 0; i < 2; ++i) {
        const ParticleEmitter& e = *toy(i)->emitter;
        EXPECT_NEAR(e.position.x, 10.0f, 1e-5f) << i;
        EXPECT_NEAR(e.position.y, 21.0f, 1e-5f) << i;
        EXPECT_NEAR(e.position.z, 28.0f, 1e-5f) << i;
    }
    // With RotateWithObject the particles' velocity turns with the object too.
    step();
    ASSERT_EQ(world.manager->liveCount(), 4);
    EXPECT_NEAR(world.manager->liveParticle(0)->velocity.x, 10.0f, 1e-5f);
    EXPECT_NEAR(world.manager->liveParticle(2)->velocity.z, 10.0f, 1e-5f);
    chimney->release();
}

TEST_F(ParticleToys, AToyOnAnotherToyFollowsItOnlyOnceToysStart) {
    auto* carrier = new Carrier;
    ParamFile carrierFile;
    carrierFile.loadText("[C]\nName = Boat\n");
    carrierFile.selectSection("C");
    carrier->load(&carrierFile);
    toys.addChild(carrier, carrier->toyEventMask);
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 1\n"
         "[ParticleEmitter1]\nName=Wake\nAttachToToy=boat\nAttachToObject=MAST\nOffsetFromObject=0, 0, -4\n"
         "EmitterFilename=smoke.txt\n");
    ParticleEmitterToy& t = *toy(1);
    EXPECT_EQ(t.node, nullptr);
    EXPECT_FLOAT_EQ(t.emitter->position.z, -4.0f);
    toys.startToys();
    EXPECT_EQ(t.node, carrier->object);
    EXPECT_STREQ(t.objectName, "MAST");
    toys.resetToys();
    step();
    EXPECT_FLOAT_EQ(t.emitter->position.x, 50.0f);
    EXPECT_FLOAT_EQ(t.emitter->position.z, -4.0f);
    EXPECT_FLOAT_EQ(t.emitter->position.y, 5.0f);
}

TEST_F(ParticleToys, OrientWithToyTurnsAFreeEmittersVelocity) {
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 1\n"
         "[ParticleEmitter1]\nName=Jet\nYaw=90\nOrientWithToy=1\nEmitterFilename=smoke.txt\n");
    toys.resetToys();
    step();
    ASSERT_EQ(step(), 2);
    const Vec3& v = world.manager->liveParticle(0)->velocity;
    EXPECT_NEAR(std::fabs(v.x), 10.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);
}

TEST_F(ParticleToys, TheParticlesActionSwitchesParticleToysOnlyEvenInALevelWithoutThem) {
    auto* gate = new MatrixToy(true);
    ParamFile gateFile;
    gateFile.loadText("[G]\nName = Gate\n");
    gateFile.selectSection("G");
    gate->load(&gateFile);
    toys.addChild(gate, gate->toyEventMask);
    ParamFile actionFile;
    actionFile.loadText("[A]\nActionType=Particles\nEmitterName=Gate\nTurnOn=0\n[B]\nActionType=Particles\n");
    actionFile.selectSection("A");
    auto action = toys.createTriggerAction(&actionFile);
    ASSERT_NE(action, nullptr);
    action->resolveReferences(nullptr);
    EXPECT_EQ(static_cast<ParticlesTriggerAction&>(*action).target.get(), nullptr);
    action->execute(nullptr, nullptr, 1);
    EXPECT_EQ(gate->enabled, 1);
    // The defaults: the name "none", turning on.
    actionFile.selectSection("B");
    auto plain = toys.createTriggerAction(&actionFile);
    auto& particles = static_cast<ParticlesTriggerAction&>(*plain);
    EXPECT_STREQ(particles.emitterName, "none");
    EXPECT_EQ(particles.turnOn, 1);
}

TEST_F(ParticleToys, ASceneWithoutAParticleManagerGivesToysThatNeverEmit) {
    scene.particleManager = nullptr;
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 3\n"
         "[ParticleEmitter1]\nName=A\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter2]\nName=B\nParticleType=fog\nEmitterFilename=smoke.txt\n"
         "[ParticleEmitter3]\nName=C\nParticleType=ring\nEmitterFilename=smoke.txt\n");
    toys.startToys();
    toys.resetToys();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(step(), 0);
    EXPECT_EQ(toy(0)->emitter->manager(), nullptr);
}

TEST_F(ParticleToys, ACountOfZeroOrNoSectionMakesNoToys) {
    load("[ParticleEmitters]\nNumberOfParticleEmitters = 0\n");
    load("[ParticleEmitters]\nNumberOfParticleEmitters = -3\n");
    load("[MatrixToys]\nNumberOfMatrixToys = 0\n");
    EXPECT_EQ(toys.toyCount(), 0);
}

} // namespace
