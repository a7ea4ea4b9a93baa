// Each car type, its model and physics read from the built-in content, drives a straight
// 1,000 ft from the default valley's start over the valley's own terrain under full throttle,
// its driver keeping it to the line with the steering: it stays on its wheels (never in the
// air longer than a jump, never tipped over or stuck) and no value of its body, tires or
// engine becomes NaN.
#include "engine/anim/motocross_rider.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/terrain.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "game/vehicles/tests/car_world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace game {
namespace {

using engine::Vec3;

// Longer than any hop a bump of the valley gives a car at speed.
constexpr float JumpSeconds = 1.0f;
constexpr float Distance = 1000.0f;
constexpr float TimeLimit = 60.0f;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool carIsFinite(const QvVehicleCar& car) {
    const engine::PhysicsRigidBodyParticle& b = *car.body();
    if (!finite(b.position) || !finite(b.velocity) || !finite(b.angularVelocity)) return false;
    if (!std::isfinite(b.orientation.x + b.orientation.y + b.orientation.z + b.orientation.w)) return false;
    for (int i = 0; i < CarTireCount; ++i) {
        const QvCarTireModel& t = *car.tire(i);
        if (!std::isfinite(t.compression + t.omega + t.slipRatio + t.slipAngle + t.suspensionForce))
            return false;
        if (!finite(t.contactPoint) || !finite(t.force)) return false;
    }
    const QvCarEngineModel& e = *car.engineModel();
    return std::isfinite(e.rpm + e.driveTorque + e.netTorque);
}

// The steering of a driver who keeps to a line: toward the line's heading, back onto the
// line, and against the yaw. Positive steering turns right (+z toward +x).
float steerAlong(const Vec3& forward, const Vec3& lineStart, const Vec3& heading, const Vec3& position,
                 float yawRate) {
    const float aside = (position.x - lineStart.x) * heading.z - (position.z - lineStart.z) * heading.x;
    const float error = std::atan2(forward.z * heading.x - forward.x * heading.z,
                                   forward.x * heading.x + forward.z * heading.z) -
                        std::fmax(-0.3f, std::fmin(0.3f, 0.02f * aside));
    return std::fmax(-1.0f, std::fmin(1.0f, 2.0f * error - 0.3f * yawRate));
}

// The valley from the data folder the build made: its terrain and its start.
class ValleyDrive : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        for (const char* archive : {"Common.pak", "Valley.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        ASSERT_NE(files.data->mount("Env\\Valley\\Valley.res"), 0);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(engine::readDataFile("Env\\Valley\\Valley.dx.trn", bytes));
        std::string error;
        ASSERT_EQ(terrain.loadFromMemory(bytes, 1, 0, &error), 1) << error;
        engine::ParamFile scene;
        ASSERT_NE(scene.load("Env\\Valley\\Valley.scn"), 0);
        ASSERT_NE(scene.selectSection("SceneInfo"), 0);
        const Vec3 zero{0, 0, 0, 1};
        scene.readVector("DefaultStartPosition", &zero, &start);
        // From the start toward the middle of the valley: the track's own direction there
        // leads up the valley's wall within 1,000 ft.
        const Vec3 middle{0.5f * (terrain.boundsMin.x + terrain.boundsMax.x), 0,
                          0.5f * (terrain.boundsMin.z + terrain.boundsMax.z), 0};
        heading = Vec3{middle.x - start.x, 0, middle.z - start.z, 0};
        engine::normalize3(heading, heading);
        terrain.getHeight(start, nullptr, 0, nullptr);
        start.w = 1.0f;
    }

    engine::test::FileSystemFixture files;
    engine::Terrain terrain{true};
    float holdLine(const QvVehicleCar& car) const {
        return steerAlong(car.forwardAxis, start, heading, car.worldPosition, car.body()->angularVelocity.y);
    }

    Vec3 start{0, 0, 0, 1};
    Vec3 heading{0, 0, 1, 0};
};

TEST_F(ValleyDrive, EveryCarDrivesAThousandFeetOnItsWheels) {
    for (const test::CarKind& kind : test::carKinds) {
        SCOPED_TRACE(kind.factory);
        // Model, body rays and physics from the content, in the race's geometry folder.
        auto world = std::make_unique<test::CarWorld>(0.0f, 129);
        world->terrain = &terrain;
        ASSERT_GE(world->world.files_.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0);
        const std::string geometry = engine::geometryFolderPrefix();
        engine::geometryFolderPrefix() = "Geo";
        QvVehicleCar* car = world->place(kind.factory, kind.model, kind.type,
                                         Vec3{start.x, start.y + 0.5f, start.z, 1}, heading, 0);
        // The content's driver in the seat, posed from the car's block.
        auto* driverModel = engine::createRenderableObject(true);
        ASSERT_NE(engine::mountBundle("Rider\\RiderPool.res"), 0);
        ASSERT_NE(driverModel->load("Driver", 0, 0), nullptr);
        engine::unmountBundle("Rider\\RiderPool.res", false);
        engine::geometryFolderPrefix() = geometry;
        ASSERT_NE(car, nullptr);
        auto* driver = new engine::MotocrossRider(true);
        driver->addChild(driverModel, 0);
        driver->setupRider(driverModel, "", &terrain, nullptr, world->world.zone);
        car->seatRider(driver);
        car->effectivePlayerType = QvVehicle::PlayerLocal;
        car->basePlayerType = QvVehicle::PlayerLocal;

        const float dt = 1.0f / 30.0f;
        float airborne = 0.0f, longestAirborne = 0.0f, lowestUp = 1.0f, travelled = 0.0f, time = 0.0f;
        int crashes = 0;
        while (travelled < Distance && time < TimeLimit) {
            car->throttleInput = 1.0f;
            car->brakeInput = 0.0f;
            car->steeringInput = holdLine(*car);
            world->step(dt);
            car->tick(dt);
            time += dt;
            ASSERT_TRUE(carIsFinite(*car)) << "at " << time << " s";
            airborne = car->onGround ? 0.0f : airborne + dt;
            longestAirborne = std::fmax(longestAirborne, airborne);
            lowestUp = std::fmin(lowestUp, car->upAxis.y);
            if (car->crashState != QvVehicle::CrashNone) ++crashes;
            const Vec3 p = car->worldPosition;
            travelled = (p.x - start.x) * heading.x + (p.z - start.z) * heading.z;
        }
        EXPECT_GE(travelled, Distance) << "in " << time << " s";
        EXPECT_LE(longestAirborne, JumpSeconds);
        EXPECT_GT(lowestUp, 0.7f) << "the car tipped";
        EXPECT_EQ(crashes, 0);
        // It went straight on: not more than a tenth of the way off its line.
        const Vec3 p = car->worldPosition;
        const float aside = std::fabs((p.x - start.x) * heading.z - (p.z - start.z) * heading.x);
        EXPECT_LT(aside, 0.1f * Distance);
        // The driver sat in it all the way, hands on the wheel and feet on the pedals.
        EXPECT_TRUE(driver->seated());
        const engine::RiderInterfaceBlock& block = car->rider;
        for (int i = 0; i < engine::RiderInterfaceBlock::TargetCount; ++i) {
            engine::VelmiranObject* end = driverModel->findByName(engine::MotocrossRider::LimbNodes[i][2]);
            ASSERT_NE(end, nullptr) << engine::MotocrossRider::LimbNodes[i][2];
            Vec3 at;
            end->getPositionRelativeTo(nullptr, at);
            const Vec3 d{at.x - block.targets[i].x, at.y - block.targets[i].y, at.z - block.targets[i].z, 0};
            EXPECT_LT(engine::length3(d), 0.1f) << engine::MotocrossRider::LimbNodes[i][2];
        }
        RecordProperty(std::string(kind.model) + "_seconds", std::to_string(time));
    }
}

} // namespace
} // namespace game
