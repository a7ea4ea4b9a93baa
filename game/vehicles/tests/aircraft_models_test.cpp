// The aircraft's flight models against their formulas: the biplane's derivative table, its
// propeller and its struts, the helicopter's rotor and fuselage.
#include "game/vehicles/tests/aircraft_model_rig.h"
#include "game/vehicles/tests/car_test_rig.h"

#include <cmath>
#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vec3;

// An aero model bound to values the test sets.
struct AeroCase {
    AeroCase() {
        engine::buildMathTables();
        aero.setup(nullptr, &V, &alpha, &beta, &elevator, &aileron, &rudder, &rate);
        aero.setGeometry(4.5f, 28.0f, 230.0f, 0.0f, 0.0f);
        BiplaneAeroCoefficients& c = aero.c;
        c.CLRoundOff = 2.5f, c.CLDropOff = 4, c.CLScale = 5, c.CLAngleScale = 1, c.CLq = 0.5f, c.CLde = 0.2f;
        c.CD0 = 0.04f, c.CD1 = 0.08f, c.CDde = 0.05f;
        c.CYbeta = 0.6f, c.CYda = 0.1f, c.CYdr = -0.1f, c.CYp = 0.2f, c.CYr = 0.3f;
        c.Clbeta = -0.05f, c.Clp = -0.5f, c.Clr = 0.05f, c.Clda = 0.15f, c.Cldr = 0.02f;
        c.CM0 = -0.05f, c.CMalpha = 0.4f, c.CMq = -8, c.CMde = 0.8f, c.CMstall = 1.5f;
        c.Cnbeta = -0.08f, c.Cnp = -0.02f, c.Cnr = -0.15f, c.Cndr = 0.08f, c.Cnda = 0.01f;
    }
    BiplaneAeroModel aero;
    float V = 0, alpha = 0, beta = 0, elevator = 0, aileron = 0, rudder = 0;
    Vec3 rate;
    Vec3 force, moment;
    void compute() { aero.compute(force, moment); }
};

TEST(BiplaneAero, AtZeroAirspeedEveryForceAndMomentIsZero) {
    AeroCase a;
    a.alpha = 0.3f, a.beta = -0.2f, a.elevator = 0.3f, a.aileron = -0.2f, a.rudder = 0.1f;
    a.rate = Vec3{0.5f, -0.4f, 0.3f, 0};
    for (int ground = 0; ground < 2; ++ground) {
        a.aero.groundMode = ground;
        a.compute();
        for (float v : {a.force.x, a.force.y, a.force.z, a.moment.x, a.moment.y, a.moment.z})
            EXPECT_EQ(v, 0.0f);
    }
}

TEST(BiplaneAero, TheCoefficientsFollowTheTable) {
    AeroCase a;
    a.V = 120.0f, a.alpha = 0.08f, a.beta = 0.05f, a.elevator = 0.1f, a.aileron = -0.1f, a.rudder = 0.2f;
    a.rate = Vec3{0.1f, 0.2f, -0.3f, 0};
    a.aero.defaultAngleOfAttack = 0.02f;
    a.compute();
    const BiplaneAeroCoefficients& c = a.aero.c;
    const float alpha = 0.1f, c2V = 0.5f / 120.0f * 4.5f, b2V = 0.5f / 120.0f * 28.0f;
    const float CL =
        5.0f / (1.0f + std::pow(2.5f * alpha, 4.0f)) * alpha + c.CLq * 0.1f * c2V + c.CLde * 0.1f;
    EXPECT_NEAR(a.aero.CL, CL, 1e-5f);
    EXPECT_NEAR(a.aero.CD, c.CD0 + c.CD1 * CL * CL + c.CDde * 0.1f, 1e-5f);
    EXPECT_NEAR(a.aero.CY,
                c.CYbeta * 0.05f + c.CYda * -0.1f + c.CYdr * 0.2f + (c.CYp * -0.3f + c.CYr * 0.2f) * b2V,
                1e-5f);
    const float qS = 0.5f * AirDensity * 230.0f * 120.0f * 120.0f;
    EXPECT_NEAR(a.force.y, qS * a.aero.CL, 1e-2f);
    EXPECT_NEAR(a.force.z, -qS * a.aero.CD, 1e-2f);
    EXPECT_NEAR(a.moment.x, 4.5f * a.aero.CM * qS, 1e-1f);
    EXPECT_NEAR(a.moment.z, 28.0f * a.aero.Cl * qS, 1e-1f);
    // Airborne, the yaw terms act at least as at 90 mph; on the ground at the true speed.
    a.V = 60.0f;
    a.compute();
    const float yawAir = a.moment.y;
    a.aero.groundMode = 1;
    a.compute();
    const float yawGround = a.moment.y;
    const float b2V60 = 0.5f / 60.0f * 28.0f;
    const float base = 0.5f * AirDensity * 230.0f;
    const float weathervane = c.Cnbeta * 0.05f + c.Cndr * 0.2f + c.Cnr * 0.2f * b2V60;
    const float rest = base * 3600.0f * (c.Cnda * -0.1f + c.Cnp * -0.3f * b2V60);
    EXPECT_NEAR(yawAir, 28.0f * (base * BiplaneAeroModel::MinYawSpeed * 60.0f * weathervane + rest), 1e-1f);
    EXPECT_NEAR(yawGround, 28.0f * (base * 3600.0f * weathervane + rest), 1e-1f);
}

TEST(BiplaneAero, CLDropOffZeroHalvesTheSlopeAtEveryAngle) {
    AeroCase a;
    a.aero.c.CLDropOff = 0.0f;
    a.aero.c.CLq = a.aero.c.CLde = 0.0f;
    a.aero.c.CLAngleScale = 1.3f;
    a.V = 100.0f;
    for (float alpha : {-0.6f, -0.1f, 0.02f, 0.3f, 1.2f}) {
        a.alpha = alpha;
        a.compute();
        EXPECT_NEAR(a.aero.CL, 5.0f * 1.3f / 2.0f * alpha, 1e-5f) << alpha;
    }
}

TEST(BiplaneAero, ThePitchStallTermActsOnlyBetweenOnceAndTwiceTheBreakAngle) {
    AeroCase a;
    a.aero.cmBreakAngleOfAttack = 0.25f;
    a.V = 100.0f;
    const BiplaneAeroCoefficients& c = a.aero.c;
    struct Case {
        float alpha;
        bool stalled;
    };
    for (const Case& k : {Case{0.1f, false}, Case{0.25f, false}, Case{0.3f, true}, Case{-0.4f, true},
                          Case{0.49f, true}, Case{0.5f, false}, Case{0.7f, false}, Case{-0.8f, false}}) {
        a.alpha = k.alpha;
        a.compute();
        const float linear = c.CM0 + c.CMalpha * k.alpha;
        const float stall = k.stalled ? (std::fabs(k.alpha) - 0.25f) * c.CMstall * k.alpha : 0.0f;
        EXPECT_NEAR(a.aero.CM, linear + stall, 1e-5f) << k.alpha;
    }
}

TEST(BiplaneAero, FlyingBackwardTheDragPointsForwardAndNoRateTermActs) {
    AeroCase a;
    a.V = -30.0f;
    a.rate = Vec3{1, 1, 1, 0};
    a.compute();
    EXPECT_GT(a.force.z, 0.0f);
    const float qS = 0.5f * AirDensity * 230.0f * 900.0f;
    EXPECT_NEAR(a.aero.CM, a.aero.c.CM0, 1e-6f) << "no pitch damping";
    EXPECT_NEAR(a.force.z, qS * a.aero.CD, 1e-2f);
}

TEST(BiplaneAero, AZeroChordIsTheSpanOverTheAspectRatio) {
    BiplaneAeroModel aero;
    aero.setGeometry(0.0f, 28.0f, 230.0f, 4.0f, 0.0f);
    EXPECT_EQ(aero.chord, 7.0f);
    aero.setGeometry(0.0f, 28.0f, 230.0f, 0.0f, 0.0f);
    EXPECT_EQ(aero.chord, 0.0f);
}

struct EngineCase {
    EngineCase() {
        engine::buildMathTables();
        engine.setup(&body, &throttle, &climb);
        engine.maxPower = 150.0f;
        engine.minPropEfficiency = 0.1f;
        engine.minPropEfficiencySpeed = 60.0f;
    }
    engine::PhysicsRigidBodyParticle body;
    BiplaneEngineModel engine;
    float throttle = 1.0f, climb = 0.0f;
};

TEST(BiplaneEngine, PropellerThrustFollowsPowerEfficiencyAndSpeed) {
    EngineCase e;
    struct Case {
        float speed, thrust;
    };
    for (const Case& k : {Case{0.0f, 0.1f * 150 * 550}, Case{0.5f, (0.1f + 0.9f * 0.5f / 60) * 150 * 550},
                          Case{30.0f, 0.55f * 150 * 550 / 30}, Case{60.0f, 150.0f * 550 / 60},
                          Case{200.0f, 150.0f * 550 / 200}})
        EXPECT_NEAR(e.engine.thrustAt(k.speed, 0.0f), k.thrust, k.thrust * 1e-5f) << k.speed;
    // Reverse throttle: the same law backward.
    e.throttle = -0.3f;
    EXPECT_NEAR(e.engine.thrustAt(60.0f, 0.0f), -0.3f * 150 * 550 / 60, 1e-2f);
}

TEST(BiplaneEngine, ThrustFadesToNothingAtTheMaximumAltitudeAndStaysOffAbove) {
    EngineCase e;
    e.engine.maxAltitude = 6000.0f;
    const float full = e.engine.thrustAt(100.0f, 0.0f);
    EXPECT_NEAR(e.engine.thrustAt(100.0f, 3000.0f), full * 0.5f, 1e-2f);
    EXPECT_EQ(e.engine.thrustAt(100.0f, 6000.0f), 0.0f);
    EXPECT_EQ(e.engine.thrustAt(100.0f, 9000.0f), 0.0f);
    e.body.position = Vec3{0, 7000, 0, 1};
    e.body.velocity = Vec3{0, 0, 100, 0};
    e.engine.step(0.01f);
    EXPECT_EQ(e.engine.thrust, 0.0f);
    EXPECT_EQ(e.body.force.z, 0.0f);
    // Without a ceiling the thrust is full everywhere.
    e.engine.maxAltitude = 0.0f;
    EXPECT_EQ(e.engine.thrustAt(100.0f, 20000.0f), full);
}

TEST(BiplaneEngine, ThePropellerTurnsAndTheNoteFollowsTheClimb) {
    EngineCase e;
    for (int i = 0; i < 1000; ++i) {
        e.engine.step(0.01f);
        ASSERT_LE(std::fabs(e.engine.propellerAngle), engine::Pi);
    }
    EXPECT_EQ(e.engine.rpm, BiplaneEngineModel::MaxRpm);
    e.throttle = 0.5f;
    e.climb = 1.0f;
    e.engine.step(0.01f);
    const float climbing = e.engine.soundRpm;
    e.climb = -1.0f;
    e.engine.step(0.01f);
    EXPECT_NEAR(e.engine.soundRpm - climbing, 0.2f * BiplaneEngineModel::MaxRpm, 1.0f);
    EXPECT_NEAR(std::fabs(wrapTurn(3.0f * engine::Pi)), engine::Pi, 1e-5f);
    EXPECT_NEAR(wrapTurn(2.5f * engine::Pi), 0.5f * engine::Pi, 1e-5f);
    EXPECT_NEAR(wrapTurn(-4.0f), 2.0f * engine::Pi - 4.0f, 1e-5f);
}

// A wheel over level ground on a body of 1800 lb, its centre 1 ft up.
struct WheelCase {
    WheelCase() {
        engine::buildMathTables();
        body.setMass(1800.0f / 32.2f);
        body.setInertia(Vec3{2000, 2000, 2000, 1});
        tire.setup(&ground, nullptr, &brake, nullptr, 0);
        tire.setBody(&body);
        tire.bodyTireCenter = Vec3{0, -2, 0, 1};
        tire.setStrut(0.8f, 3.0f, 3.0f, 0.5f, 0.3f);
        tire.setWheel(1.0f, -400.0f, 0.02f, -1500.0f, 0.0f);
        tire.buildProbe();
    }
    void placeAt(float centreHeight) {
        body.position = Vec3{0, centreHeight + 2.0f, 0, 1};
        body.previousPosition = body.position;
    }
    test::FlatGround ground{0.0f};
    engine::PhysicsRigidBodyParticle body;
    BiplaneTireModel tire;
    float brake = 0.0f;
};

TEST(BiplaneTire, TheStrutSpringsAndDampsAgainstTheGround) {
    WheelCase w;
    EXPECT_NEAR(w.tire.springRate, 3.0f * 1800.0f, 0.5f);
    const float critical = 2.0f * std::sqrt(w.tire.springRate * w.body.mass);
    EXPECT_NEAR(w.tire.bounceDamping, 0.5f * critical, 1e-2f);
    EXPECT_NEAR(w.tire.reboundDamping, 0.3f * critical, 1e-2f);
    w.placeAt(0.8f);
    w.tire.probeTerrain(0.01f);
    w.tire.step(0.01f);
    EXPECT_EQ(w.tire.touching, 1);
    EXPECT_NEAR(w.tire.normalForce, w.tire.springRate * 0.2f, 1.0f);
    EXPECT_NEAR(w.body.force.y, w.tire.normalForce, 1e-2f);
    // Clear of the ground: no contact, no force.
    w.body.force = Vec3{};
    w.tire.clearContact();
    w.placeAt(1.5f);
    w.tire.probeTerrain(0.01f);
    w.tire.step(0.01f);
    EXPECT_EQ(w.tire.touching, 0);
    EXPECT_EQ(w.tire.normalForce, 0.0f);
    EXPECT_EQ(w.body.force.y, 0.0f);
}

TEST(BiplaneTire, ABottomedStrutIsClampedAndLosesItsClosingSpeed) {
    WheelCase w;
    w.placeAt(-0.5f); // 1.5 ft into the ground: 0.7 ft past the strut's travel
    w.body.velocity = Vec3{3, -10, 5, 0};
    w.body.force = Vec3{0, -5000, 0, 0};
    const float before = w.body.position.y;
    w.tire.probeTerrain(0.01f);
    w.tire.strutStep(0.01f);
    EXPECT_EQ(w.tire.lastCompression, 0.8f);
    EXPECT_NEAR(w.body.position.y - before, 0.9f * 0.7f, 1e-4f);
    EXPECT_EQ(w.body.velocity.y, 0.0f);
    EXPECT_EQ(w.body.velocity.x, 3.0f);
    EXPECT_GT(w.body.force.y, 0.0f) << "the push into the ground is cancelled and the spring acts";
}

TEST(BiplaneTire, OnlyTheShownCompressionIsRateLimitedOnExtension) {
    WheelCase w;
    w.placeAt(0.4f);
    w.tire.probeTerrain(0.01f);
    w.tire.strutStep(0.01f);
    EXPECT_NEAR(w.tire.lastCompression, 0.6f, 1e-4f);
    // Lifted at once to 0.1 ft of compression: the force takes it, the shown value moves 0.03 ft.
    w.tire.clearContact();
    w.placeAt(0.9f);
    w.body.force = Vec3{};
    w.tire.probeTerrain(0.01f);
    w.tire.strutStep(0.01f);
    EXPECT_NEAR(w.tire.lastCompression, 0.57f, 1e-4f);
    EXPECT_NEAR(w.tire.normalForce, w.tire.springRate * 0.1f, 1.0f);
}

TEST(BiplaneTire, FrictionOpposesSlipAndTheBrakeScalesWithSpeedUpToTenFeet) {
    WheelCase w;
    w.placeAt(0.8f);
    w.body.velocity = Vec3{2, 0, 5, 0};
    w.brake = 1.0f;
    w.tire.probeTerrain(0.01f);
    w.tire.strutStep(0.01f);
    w.tire.frictionStep(0.01f);
    EXPECT_NEAR(w.tire.frameForce.x, 2.0f * -400.0f, 1e-2f);
    EXPECT_NEAR(w.tire.frameForce.z, 1.0f * -1500.0f * 0.5f, 1e-2f);
    // Released, the rolling resistance remains.
    w.brake = 0.0f;
    w.body.velocity = Vec3{0, 0, 30, 0};
    w.tire.strutStep(0.01f);
    w.tire.frictionStep(0.01f);
    EXPECT_NEAR(w.tire.frameForce.z, 0.02f * -1500.0f, 1e-3f);
    EXPECT_NEAR(w.tire.wheelSpin, 30.0f, 1e-3f);
}

struct RotorCase {
    RotorCase() {
        engine::buildMathTables();
        rotor.setup(&body, &lateral, &longitudinal, &collective, &pedal);
        rotor.setMainRotor(0.14f, 0.14f, 0.1745f, 5.7f, 0.8f, 4.0f, 17.0f, 40.0f, 1200.0f, Vec3{0, 6, 0, 1});
        rotor.maxRotorMoment = Vec3{8000, 6000, 2500, 0};
    }
    engine::PhysicsRigidBodyParticle body;
    HelicopterEngineModel rotor;
    float lateral = 0, longitudinal = 0, collective = 0, pedal = 0;
};

TEST(HelicopterRotor, TheThrustIsTheHoverThrustOfTheBlades) {
    RotorCase r;
    r.collective = 0.6f;
    r.rotor.step(0.01f);
    const double theta = 0.6 * 0.1745, R = 17, omega = 40;
    const double expected = 0.0023769 / 6.0 * 5.7 * 4 * 0.8 * omega * omega * R * R * R * theta;
    EXPECT_NEAR(r.rotor.thrustVector.y, expected, expected * 2e-3);
    EXPECT_NEAR(r.body.force.y, r.rotor.thrustVector.y, 1e-2f) << "untilted";
    // Collective 0: no thrust; the cyclic moments still act.
    r.body.force = r.body.torque = Vec3{};
    r.collective = 0.0f;
    r.longitudinal = 0.5f, r.pedal = -0.5f, r.lateral = 1.0f;
    r.rotor.step(0.01f);
    EXPECT_EQ(r.rotor.thrustVector.y, 0.0f);
    EXPECT_NEAR(r.body.torque.x, 4000.0f, 1e-2f);
    EXPECT_NEAR(r.body.torque.y, -3000.0f, 1e-2f);
    EXPECT_NEAR(r.body.torque.z, 2500.0f, 1e-2f);
}

TEST(HelicopterRotor, AMissingRotorValueGivesNoThrust) {
    for (int zero = 0; zero < 5; ++zero) {
        RotorCase r;
        float values[5] = {5.7f, 0.8f, 4.0f, 17.0f, 40.0f};
        values[zero] = 0.0f;
        r.rotor.setMainRotor(0.14f, 0.14f, 0.1745f, values[0], values[1], values[2], values[3], values[4],
                             0.0f, Vec3{});
        r.collective = 1.0f;
        r.rotor.step(0.01f);
        EXPECT_EQ(r.rotor.thrustVector.y, 0.0f) << zero;
    }
}

TEST(HelicopterRotor, TheCyclicTiltsTheThrust) {
    RotorCase r;
    r.collective = 0.5f;
    r.longitudinal = 1.0f;
    r.rotor.step(0.01f);
    // Forward cyclic leans the thrust forward, lateral cyclic leans it to the left.
    EXPECT_GT(r.rotor.tiltedThrust.z, 0.0f);
    EXPECT_NEAR(engine::length3(r.rotor.tiltedThrust), r.rotor.thrustVector.y, 1.0f);
    r.longitudinal = 0.0f;
    r.lateral = 1.0f;
    r.rotor.step(0.01f);
    EXPECT_LT(r.rotor.tiltedThrust.x, 0.0f);
}

struct FuselageCase {
    FuselageCase() {
        engine::buildMathTables();
        body.setMass(3000.0f / 32.2f);
        fuselage.setup(&body, &V, &alpha, &beta, &roll, &pitch, &yaw, &rate);
        fuselage.setGeometry(6.0f, 10.0f, 60.0f, 0.0f, 0.0f);
        HelicopterAeroCoefficients& c = fuselage.c;
        c.CLalpha = 0.5f, c.CD0 = 0.6f, c.CYbeta = 0.8f, c.Cnbeta = -0.3f, c.Cnr = -0.5f, c.Cndr = 0.1f;
        c.CYbetaPedal = 0.4f, c.CnbetaPedal = -0.05f, c.CnrPedal = -0.2f, c.lowSpeedDrag = 200.0f;
        c.lowSpeedAero = 22.0f, c.highSpeedAero = 58.7f;
    }
    void flyAt(float h) {
        body.velocity = Vec3{0, 0, h, 0};
        V = h;
    }
    engine::PhysicsRigidBodyParticle body;
    HelicopterAeroModel fuselage;
    float V = 0, alpha = 0, beta = 0, roll = 0, pitch = 0, yaw = 0;
    Vec3 rate;
    Vec3 force, moment;
};

TEST(HelicopterFuselage, TheTableFadesInWithHorizontalSpeed) {
    FuselageCase f;
    f.alpha = 0.1f;
    f.flyAt(10.0f);
    f.fuselage.compute(0.01f, f.force, f.moment);
    EXPECT_EQ(f.fuselage.aeroBlend, 0.0f);
    const float k = f.fuselage.c.lowSpeedDrag * 60.0f * 0.0023769f * 0.5f;
    EXPECT_NEAR(f.force.z, -k * 10.0f, 1e-3f) << "only the low-speed drag";
    EXPECT_EQ(f.force.y, 0.0f);
    EXPECT_EQ(f.moment.x, 0.0f);
    f.flyAt(100.0f);
    f.fuselage.compute(0.01f, f.force, f.moment);
    EXPECT_EQ(f.fuselage.aeroBlend, 1.0f);
    const float qS = 0.5f * 0.0023769f * 60.0f * 100.0f * 100.0f;
    EXPECT_NEAR(f.force.y, qS * 0.05f, 1e-2f);
    EXPECT_NEAR(f.force.z, -qS * 0.6f, 1e-2f);
    // The stick forward switches the low-speed drag off.
    f.flyAt(10.0f);
    f.pitch = 0.5f;
    f.fuselage.compute(0.01f, f.force, f.moment);
    EXPECT_EQ(f.force.z, 0.0f);
}

TEST(HelicopterFuselage, SideslipBeyondFifteenDegreesCountsAsFifteen) {
    FuselageCase f;
    f.flyAt(100.0f);
    const float limit = HelicopterAeroModel::MaxSideslip;
    for (float beta : {0.5f, -1.2f, 0.2f}) {
        f.beta = beta;
        f.fuselage.compute(0.01f, f.force, f.moment);
        const float used = engine::clampFloat(beta, -limit, limit);
        EXPECT_NEAR(f.fuselage.CY, 0.8f * used, 1e-6f) << beta;
        EXPECT_NEAR(f.fuselage.Cn, -0.3f * used, 1e-6f) << beta;
    }
}

TEST(HelicopterFuselage, ReleasingThePedalRestoresTheYawDampingOverFiveSeconds) {
    FuselageCase f;
    f.flyAt(100.0f);
    f.beta = 0.1f;
    f.rate = Vec3{0, 0.4f, 0, 0};
    const float full = -0.3f * 0.1f + -0.5f * 0.4f;
    f.yaw = 1.0f;
    f.fuselage.compute(0.1f, f.force, f.moment);
    EXPECT_NEAR(f.fuselage.Cn, -0.05f * 0.1f + 0.1f + -0.2f * 0.4f, 1e-6f) << "the pedal's own law";
    EXPECT_EQ(f.fuselage.pedalReleaseTimer, 5.0f);
    f.yaw = 0.0f;
    float last = 0.0f;
    for (int i = 1; i <= 60; ++i) {
        f.fuselage.compute(0.1f, f.force, f.moment);
        const float t = engine::maxFloat(5.0f - 0.1f * static_cast<float>(i), 0.0f);
        EXPECT_NEAR(f.fuselage.Cn, full * engine::clampFloat(1.0f - t / 5.0f, 0.0f, 1.0f), 1e-4f) << i;
        EXPECT_LE(f.fuselage.Cn, last + 1e-6f) << "it grows back steadily";
        last = f.fuselage.Cn;
    }
    EXPECT_NEAR(f.fuselage.Cn, full, 1e-6f);
    // Pressing it again sets the timer back to five seconds.
    f.yaw = -0.2f;
    f.fuselage.compute(0.1f, f.force, f.moment);
    EXPECT_EQ(f.fuselage.pedalReleaseTimer, 5.0f);
}

TEST(AircraftModels, BodiesOnTheModelsStayFiniteOnRoughGround) {
    BiplanePhysicsParameters p;
    p.maxPower = 150, p.minPropEfficiency = 0.01f, p.minPropEfficiencySpeed = 58.7f;
    BiplaneModelValues& m = p.models[0];
    m.chord = 4.5f, m.span = 28, m.surfaceArea = 230;
    m.bodyTireCenter[0] = Vec3{-3, -2.8f, 2, 1};
    m.bodyTireCenter[1] = Vec3{3, -2.8f, 2, 1};
    m.bodyTireCenter[2] = Vec3{0, -1, -14, 1};
    for (BiplaneTireParameters& t : p.tires) {
        t.springCoefficient = 3.0f, t.bounceDampingRatio = 0.5f, t.reboundDampingRatio = 0.3f;
        t.sideForce = -400.0f, t.brakeFriction = 0.02f, t.maxBrakingForce = -1500.0f;
    }
    p.coefficients.CLScale = 5, p.coefficients.CLAngleScale = 1, p.coefficients.CD0 = 0.05f;
    test::RoughGround ground;
    test::BiplaneModelRig rig(&ground, p);
    rig.body.position = Vec3{0, 12, 0, 1};
    rig.throttle = 1.0f;
    for (int i = 0; i < 3000; ++i) {
        rig.steer = (i / 100) % 2 ? 1.0f : -1.0f;
        rig.brake = (i / 300) % 3 == 2 ? 1.0f : 0.0f;
        rig.step(1.0f / 60.0f);
        ASSERT_TRUE(std::isfinite(rig.body.position.y) && std::isfinite(rig.body.velocity.z)) << i;
    }
}

} // namespace
} // namespace game
