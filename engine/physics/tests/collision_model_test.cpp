#include "engine/physics/collision_model.h"

#include "engine/core/game.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using engine::CollisionContact;
using engine::CollisionModel;
using engine::Gravity;
using engine::PhysicsManager;
using engine::PhysicsRigidBodyParticle;
using engine::Vec3;
using physics_world::v;

struct Body {
    explicit Body(float mass, Vec3 at = v(0, 0, 0)) {
        particle.setMass(mass);
        particle.setInertia(v(mass, mass, mass));
        particle.position = at;
        model.attach(&particle, nullptr, nullptr, nullptr, nullptr, nullptr);
        // Spring constant m x 10 x 32.2 per foot, no damping: forces are plain to read.
        model.setSpringParameters(0.25f, 10.0f, 0.0f, 0.0f, -1, -1, -1, -1);
        model.setFriction(1.0f, -1.0f);
        for (int i = 0; i < 16; ++i)
            model.setFrictionZone(i, 1.0f);
    }
    float k() const { return particle.mass * 10.0f * Gravity; }

    PhysicsRigidBodyParticle particle;
    CollisionModel model{true};
};

// A ground contact under the centre of gravity: the ray ends 0.5 ft below it and the
// ground lies depth above that end.
void groundContact(Body& b, float depth, std::int32_t kind = CollisionContact::Own, std::int32_t material = 0,
                   CollisionModel* other = nullptr) {
    b.model.addContact(kind, v(0, 0, 0), v(0, -0.5f, 0), v(0, -0.5f + depth, 0), v(0, 1, 0), material, other,
                       nullptr);
}

TEST(ContactResponse, SpringUpToTenFeetPerSecondImpulseBeyond) {
    struct Case {
        float approach;
        std::int32_t kind;
        bool spring, impulse;
    } cases[] = {
        {-5.0f, CollisionContact::Own, true, false},
        {-10.0f, CollisionContact::Own, true, false}, // exactly 10 closes by spring
        {-12.0f, CollisionContact::Own, false, true},
        {-12.0f, CollisionContact::Mirror, false, false}, // the owner of the pair applies it
    };
    for (const Case& c : cases) {
        Body b(2.0f);
        b.particle.velocity = v(0, c.approach, 0);
        groundContact(b, 0.1f, c.kind);
        EXPECT_EQ(b.model.resolveContacts(1), 1);
        EXPECT_NEAR(b.particle.force.y, c.spring ? b.k() * 0.1f : 0.0f, 1e-3f) << c.approach;
        // Restitution 0: the impulse stops the approach in one go (lever along the normal).
        EXPECT_NEAR(b.particle.velocity.y, c.impulse ? 0.0f : c.approach, 1e-4f) << c.approach;
    }
}

TEST(ContactResponse, PenetrationIsClampedToTheMaximum) {
    Body b(3.0f);
    groundContact(b, 1.0f);
    b.model.resolveContacts(1);
    EXPECT_NEAR(b.particle.force.y, b.k() * 0.25f, 1e-3f);
    // A ray end above the ground gives no pull.
    Body above(3.0f);
    groundContact(above, -0.2f);
    above.model.resolveContacts(1);
    EXPECT_EQ(above.particle.force.y, 0.0f);
}

TEST(ContactResponse, OtherBodyMassLimitsTheSpringRatio) {
    struct Case {
        float otherMass, share;
    } cases[] = {{4.0f, 1.0f}, {1.0f, 0.5f}};
    for (const Case& c : cases) {
        Body b(2.0f);
        Body other(c.otherMass, v(0, -10, 0));
        groundContact(b, 0.1f, CollisionContact::Own, -1, &other.model);
        b.model.resolveContacts(1);
        EXPECT_NEAR(b.particle.force.y, b.k() * 0.1f * c.share, 1e-3f) << c.otherMass;
    }
}

TEST(ContactResponse, FrictionFollowsSlidingSpeedAndZones) {
    struct Case {
        float speed;
        std::int32_t material;
        float zone, plain, expected; // expected in units of the body's weight
    } cases[] = {
        {5.0f, 0, 1.0f, 0.25f, 0.5f},     {20.0f, 3, 0.5f, 0.25f, 0.5f}, // full friction from 10 ft/s on
        {5.0f, -1, 1.0f, 0.25f, 0.125f},                                 // object contacts use plain friction
        {5.0f, 16, 1.0f, 0.25f, 0.125f},                                 // no zone for materials past 15
        {5.0f, 255, 1.0f, 0.25f, 0.125f},
    };
    for (const Case& c : cases) {
        Body b(2.0f);
        b.model.setFriction(c.plain, -1.0f);
        for (int i = 0; i < 16; ++i)
            b.model.setFrictionZone(i, c.zone);
        b.particle.velocity = v(c.speed, 0, 0);
        groundContact(b, 0.0f, CollisionContact::Own, c.material);
        b.model.resolveContacts(1);
        EXPECT_NEAR(b.particle.force.x, -c.expected * 2.0f * Gravity, 1e-3f) << c.material;
    }
}

TEST(ContactResponse, TwoFixedBodiesTakeNoImpulse) {
    Body a(1.0f);
    Body b(1.0f, v(0, -2, 0));
    for (Body* body : {&a, &b}) {
        body->particle.inverseMass = 0.0f;
        body->particle.setInertia(v(0, 0, 0));
    }
    a.particle.velocity = v(0, -20, 0);
    groundContact(a, 0.1f, CollisionContact::Own, -1, &b.model);
    a.model.resolveContacts(1);
    EXPECT_EQ(a.particle.velocity.y, -20.0f);
    EXPECT_TRUE(std::isfinite(b.particle.velocity.y));
    EXPECT_EQ(b.particle.velocity.y, 0.0f);
}

TEST(ContactResponse, ImpulseSharesBetweenTwoBodies) {
    Body a(2.0f);
    Body b(2.0f, v(0, -1, 0));
    a.particle.velocity = v(0, -12, 0);
    groundContact(a, 0.1f, CollisionContact::Own, -1, &b.model);
    a.model.resolveContacts(1);
    // Equal masses, restitution 0: both end with the common velocity.
    EXPECT_NEAR(a.particle.velocity.y, -6.0f, 1e-4f);
    EXPECT_NEAR(b.particle.velocity.y, -6.0f, 1e-4f);
}

TEST(ContactResponse, MomentScaleSelectsTheTurningAxes) {
    Body b(2.0f);
    b.model.setMomentScales(v(0, 1, 0), v(0, 1, 0), engine::MinusOneVector, engine::MinusOneVector);
    // Off the centre: pushes up at x = 1, which would turn the body about z.
    b.model.addContact(CollisionContact::Own, v(0, 0, 0), v(1, -0.5f, 0), v(1, -0.4f, 0), v(0, 1, 0), 0,
                       nullptr, nullptr);
    b.model.resolveContacts(1);
    EXPECT_GT(b.particle.force.y, 0.0f);
    EXPECT_EQ(b.particle.torque.z, 0.0f);
    EXPECT_EQ(b.model.bodySpringMomentScale.y, 1.0f); // (-1, -1, -1) took the plain scale
}

TEST(CollisionModel, SettersFollowTheirBodyRules) {
    Body b(2.0f);
    b.model.setSpringParameters(0.3f, 5.0f, 0.5f, 0.2f, -1, 20.0f, -1, 0.7f);
    EXPECT_EQ(b.model.bodyMaxPenetration, 0.3f);
    EXPECT_NEAR(b.model.springConstant, 2.0f * 5.0f * Gravity, 1e-3f);
    EXPECT_NEAR(b.model.bodySpringConstant, 2.0f * 20.0f * Gravity, 1e-3f);
    EXPECT_NEAR(b.model.dampingCoefficient, 2.0f * 0.5f * std::sqrt(2.0f * b.model.springConstant), 1e-3f);
    EXPECT_EQ(b.model.bodyDampingRatio, 0.5f);
    EXPECT_EQ(b.model.bodyRestitution, 0.7f);
    EXPECT_EQ(b.model.contactDampingEnabled, 0);
    EXPECT_EQ(b.model.setFrictionZone(16, 9.0f), 16);
    EXPECT_EQ(b.model.setFrictionZone(-1, 9.0f), -1);
    for (float z : b.model.frictionZones)
        EXPECT_EQ(z, 1.0f);
    // A collision mass of 0 or less keeps the particle's values.
    b.model.setCollisionMass(0.0f, v(0, 1, 0));
    EXPECT_EQ(b.model.collisionMass, 2.0f);
    EXPECT_EQ(b.model.cofgOffset.y, 1.0f);
    b.model.setCollisionMass(4.0f, v(0, 0, 0));
    EXPECT_EQ(b.model.inverseCollisionMass, 0.25f);
    EXPECT_NEAR(b.model.collisionInertia.x, 4.0f, 1e-5f);
}

TEST(CollisionModel, AFullContactListDropsFurtherContacts) {
    Body b(1.0f);
    for (int i = 0; i < 12; ++i)
        groundContact(b, 0.1f);
    EXPECT_EQ(b.model.contactCount(), 8);
    b.model.beginStep();
    EXPECT_EQ(b.model.contactCount(), 0);
}

class CountingListener : public engine::PhysicsManagerListener {
public:
    void modelAdded(CollisionModel*) override { ++added; }
    void modelRemoved(CollisionModel*) override { ++removed; }
    int added = 0, removed = 0;
};

class Countdown : public engine::DisablePhysicsListener {
public:
    explicit Countdown(int n, std::vector<int>* log, int id) : left(n), log_(log), id_(id) {}
    std::int32_t tick(float) override {
        log_->push_back(id_);
        return --left <= 0;
    }
    int left;

private:
    std::vector<int>* log_;
    int id_;
};

TEST(PhysicsManager, AddingAModelTwiceKeepsOneEntryAndTellsTwice) {
    PhysicsManager m(true, 32, 32);
    CountingListener l;
    EXPECT_EQ(m.addListener(&l), 1);
    EXPECT_EQ(m.addListener(&l), 0);
    Body b(1.0f);
    m.addCollisionModel(&b.model);
    m.addCollisionModel(&b.model);
    EXPECT_EQ(m.modelCount(), 1);
    EXPECT_EQ(l.added, 2);
    groundContact(b, 0.1f);
    m.removeCollisionModel(&b.model);
    EXPECT_EQ(m.modelCount(), 0);
    EXPECT_EQ(l.removed, 1);
    EXPECT_EQ(b.model.contactCount(), 0);
}

TEST(PhysicsManager, FinishedDisableListenersLeaveInTheSamePass) {
    PhysicsManager m(true, 32, 32);
    std::vector<int> log;
    Countdown first(1, &log, 1), second(2, &log, 2), third(1, &log, 3);
    EXPECT_EQ(m.addDisableListener(&first), 1);
    EXPECT_EQ(m.addDisableListener(&first), 0);
    m.addDisableListener(&second);
    m.addDisableListener(&third);
    m.tick(1.0f / 30.0f);
    // The first is done; the third moves into its slot and is ticked in the same pass.
    EXPECT_EQ(log, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(m.disableListenerCount(), 1);
    m.tick(1.0f / 30.0f);
    EXPECT_EQ(m.disableListenerCount(), 0);
    EXPECT_EQ(m.removeDisableListener(&first), 0);
}

TEST(PhysicsManager, PhysicsPauseStopsTheWholeStep) {
    PhysicsManager m(true, 32, 32);
    std::uint8_t gameFlags = engine::Game::GameFlagLayerPaused;
    m.setGameFlags(&gameFlags);
    Body b(1.0f);
    m.addCollisionModel(&b.model);
    groundContact(b, 0.1f);
    std::vector<int> log;
    Countdown listener(1, &log, 1);
    m.addDisableListener(&listener);
    EXPECT_EQ(m.tick(1.0f / 30.0f), 1);
    EXPECT_EQ(b.model.contactCount(), 1); // not even cleared
    EXPECT_TRUE(log.empty());
    gameFlags = 0;
    m.tick(1.0f / 30.0f);
    EXPECT_EQ(b.model.contactCount(), 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST(CollisionModel, SphereModelsOnTheGroundGatherTerrainContacts) {
    engine::buildMathTables();
    physics_world::World world(0.0f);
    PhysicsRigidBodyParticle p;
    p.setMass(1.0f);
    p.setRadius(0.5f);
    p.position = v(3, 0.4f, 3);
    engine::SphereCollisionModel model(true);
    model.attach(&p, world.zone, &world.terrain);
    EXPECT_EQ(model.contactCapacity(), 3);
    model.gatherContacts(1.0f / 115.0f);
    ASSERT_EQ(model.contactCount(), 1);
    EXPECT_EQ(model.terrainContact, 1);
    const CollisionContact& c = model.contact(0);
    EXPECT_NEAR(c.surfacePoint.y, 0.0f, 1e-5f);
    EXPECT_NEAR(c.rayEnd.y, -0.5f, 1e-5f); // the sphere's lowest point in body axes
    // Above the ground: nothing.
    p.position = v(3, 0.6f, 3);
    model.beginStep();
    model.gatherContacts(1.0f / 115.0f);
    EXPECT_EQ(model.contactCount(), 0);
}

} // namespace
