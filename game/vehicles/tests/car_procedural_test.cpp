// The toy cars on their recorded paths: the spline through the keys, the clock that laps the
// path, the time behind a point of the path (also on paths that have no length or keys at one
// time), the front wheels' steer, and the physics form handed to its body once however often
// it is hit.
#include "engine/anim/motion.h"
#include "engine/anim/motion_file_writer.h"
#include "engine/anim/motion_library.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/scene/toy_loader.h"
#include "game/vehicles/car_procedural.h"
#include "game/vehicles/tests/car_world_support.h"
#include "game/vehicles/toy_car_loader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;
using test::at;

// A motion whose "Body" track passes through the points at the times.
engine::Motion bodyPath(const std::vector<float>& times, const std::vector<Vec3>& points,
                        const char* name = "Path") {
    engine::Motion m;
    m.name = name;
    m.duration = times.empty() ? 0.0f : times.back();
    engine::MotionTrack body;
    body.node = "Body";
    body.translationTimes = times;
    body.translations = points;
    m.tracks.push_back(body);
    return m;
}

// The toy car's model: its body and four wheels of radius 1.
engine::GeometryFileSource toyModel() {
    std::vector<test::ModelNode> nodes = {{"Body", "", at(0, 1, 0)},
                                          {"TireFrontL", "", at(-1.5f, 0, 2)},
                                          {"TireFrontR", "", at(1.5f, 0, 2)},
                                          {"TireBackL", "", at(-1.5f, 0, -2)},
                                          {"TireBackR", "", at(1.5f, 0, -2)}};
    engine::GeometryFileSource f = test::carModel("Toy", nodes);
    for (engine::GeometryNodeSource& n : f.nodes) {
        if (n.name.rfind("Tire", 0) == 0) {
            n.centre = at(0, 0, 0);
            n.halfExtent = at(0.4f, 1.0f, 1.0f);
            n.radius = 1.5f;
        }
    }
    return f;
}

class ToyCars : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        world.world.addFiles(
            {{"toy.dxg", engine::writeGeometryFile(toyModel())},
             {"Anim\\Straight.MOT", engine::writeMotionFile(bodyPath({0, 2}, {at(0, 0, 0), at(20, 0, 0)}))},
             {"Anim\\Loop.MOT",
              engine::writeMotionFile(bodyPath(
                  {0, 1, 2, 3, 4}, {at(0, 0, 0), at(10, 0, 0), at(10, 0, 10), at(0, 0, 10), at(0, 0, 0)}))}});
    }
    void TearDown() override {
        for (CarProcedural* c : cars)
            c->release();
        engine::motionLibrary().clear();
    }
    CarProcedural* make(const char* motion, float timeScale = 1.0f, float lag = 0.0f) {
        CarProcedural* c = CarProcedural::create("toy", "", &world.world.terrain, motion, nullptr, nullptr, 0,
                                                 0.5f, 0.2f, timeScale, 0, 1, lag, 1, 1, 0);
        if (c) cars.push_back(c);
        return c;
    }

    test::CarWorld world;
    std::vector<CarProcedural*> cars;
};

TEST_F(ToyCars, ATwoKeyPathIsAStraightLineAtEvenSpeed) {
    CarProcedural* car = make("Straight");
    ASSERT_NE(car, nullptr);
    ASSERT_EQ(car->keyCount(), 2);
    EXPECT_EQ(car->duration(), 2.0f);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f}) {
        const Vec3 p = car->positionAt(t);
        EXPECT_NEAR(p.x, 10.0f * t, 1e-4f) << t;
        EXPECT_NEAR(p.y, 0.0f, 1e-6f);
        EXPECT_NEAR(p.z, 0.0f, 1e-6f);
    }
    EXPECT_NEAR(car->key(0).segmentLength, 20.0f, 1e-3f);
    EXPECT_EQ(car->key(1).segmentLength, 0.0f);
    // 5 ft behind the middle is a quarter of the way.
    EXPECT_NEAR(car->timeBehind(1.0f, 5.0f), 0.5f, 1e-4f);
    EXPECT_EQ(car->timeBehind(1.0f, 0.0f), 1.0f);
}

TEST_F(ToyCars, AtTimeScaleTwoTheCarLapsInHalfThePathsTime) {
    CarProcedural* car = make("Loop", 2.0f);
    ASSERT_NE(car, nullptr);
    const float dt = 0.1f;
    for (int i = 0; i < 10; ++i)
        car->tick(dt);
    EXPECT_NEAR(car->pathTime(), 2.0f, 1e-4f);
    for (int i = 0; i < 10; ++i)
        car->tick(dt);
    // Four seconds of path in two: back at the start.
    EXPECT_NEAR(std::fmod(car->pathTime() + 0.001f, car->duration()), 0.001f, 1e-3f);
    EXPECT_NEAR(car->position.x, 0.0f, 1e-2f);
    EXPECT_NEAR(car->position.z, 0.0f, 1e-2f);
    // The model stands on the ground at its path point, its body offset taken off.
    const engine::Matrix4& m = car->model()->worldMatrix();
    EXPECT_NEAR(m.m[3][1], world.world.terrain.height - 1.0f, 1e-3f);
}

TEST_F(ToyCars, APathWithoutLengthOrWithKeysAtOneTimeGivesFiniteAnswers) {
    CarProcedural car(true);
    // Every key at one place: no distance behind anything, and no endless search for it.
    ASSERT_EQ(car.loadPathFromMotion(bodyPath({0, 1, 2}, {at(0, 0, 0), at(0, 0, 0), at(0, 0, 0)})), 1);
    EXPECT_EQ(car.pathLength(), 0.0f);
    EXPECT_EQ(car.timeBehind(1.5f, 10.0f), 1.5f);
    // Two keys at one time: the spline stays finite through them.
    ASSERT_EQ(
        car.loadPathFromMotion(bodyPath({0, 1, 1, 2}, {at(0, 0, 0), at(5, 0, 0), at(5, 0, 5), at(0, 0, 5)})),
        1);
    for (float t : {0.5f, 1.0f, 1.5f}) {
        const Vec3 p = car.positionAt(t);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z)) << t;
    }
    const float behind = car.timeBehind(1.5f, 3.0f);
    EXPECT_TRUE(std::isfinite(behind));
    EXPECT_GE(behind, 0.0f);
    EXPECT_LE(behind, 2.0f);
    // A lag much longer than the path is no search without end.
    const float lap = car.timeBehind(1.5f, 1e6f);
    EXPECT_TRUE(std::isfinite(lap));
    EXPECT_GE(lap, 0.0f);
    EXPECT_LE(lap, 2.0f);
    // A motion without a body track is no path.
    engine::Motion other = bodyPath({0, 1}, {at(0, 0, 0), at(1, 0, 0)});
    other.tracks[0].node = "Chassis";
    EXPECT_EQ(car.loadPathFromMotion(other), 0);
}

TEST_F(ToyCars, ALagOfSeveralLapsGoesRoundTheLoopAsOftenAsItAsks) {
    CarProcedural* car = make("Loop");
    ASSERT_NE(car, nullptr);
    const float lap = car->pathLength();
    ASSERT_GT(lap, 30.0f);
    for (float t : {0.3f, 1.5f, 3.9f})
        for (float d : {2.0f, 7.5f, 0.5f * lap}) {
            const float once = car->timeBehind(t, d);
            EXPECT_GT(std::fabs(once - t), 0.05f) << "a lag short of a lap is somewhere else";
            for (int laps : {1, 2, 5}) {
                const Vec3 p = car->positionAt(car->timeBehind(t, d + static_cast<float>(laps) * lap));
                const Vec3 q = car->positionAt(once);
                EXPECT_NEAR(p.x, q.x, 0.05f) << t << " " << d << " " << laps;
                EXPECT_NEAR(p.z, q.z, 0.05f) << t << " " << d << " " << laps;
            }
        }
    // Whole laps behind is the point itself.
    for (int laps : {1, 3}) {
        const Vec3 p = car->positionAt(car->timeBehind(1.2f, static_cast<float>(laps) * lap));
        const Vec3 q = car->positionAt(1.2f);
        EXPECT_NEAR(p.x, q.x, 0.05f);
        EXPECT_NEAR(p.z, q.z, 0.05f);
    }
}

// Every number a toy file gives a car, at values a damaged file may hold: a car is left out
// when a number is none at all, and otherwise drives with its values in range and its pose
// finite.
TEST_F(ToyCars, HostileNumbersInAToyFileLeaveTheCarOutOrInRange) {
    struct Key {
        const char* name;
        float CarProcedural::*member;
        float low, high;
    };
    const Key keys[] = {{"TimeScale", &CarProcedural::timeScale, -100.0f, 100.0f},
                        {"HeadingFilter", &CarProcedural::headingFilter, 0.0f, 1.0f},
                        {"NormalFilter", &CarProcedural::normalFilter, 0.0f, 1.0f},
                        {"LagDistance", &CarProcedural::lagDistance, 0.0f, 3.4e38f}};
    const char* values[] = {"nan", "inf", "-inf", "1e39", "3e38", "-3e38", "0", "-1", "0.5", "1e-30"};
    int made = 0;
    for (const Key& key : keys)
        for (const char* value : values) {
            SCOPED_TRACE(std::string(key.name) + " = " + value);
            const std::string file = std::string("level") + std::to_string(made++);
            world.world.addFiles(
                {{file + ".toy", engine::test::bytesOf("[Cars]\nNumberOfCars = 2\n"
                                                       "[Car1]\nFileName = toy\nMOTFileName = "
                                                       "Loop\nPathIsLevel = 1\n" +
                                                       std::string(key.name) + " = " + value +
                                                       "\n[Car2]\nFileName = toy\nMOTFileName = "
                                                       "Loop\nHasPhysics = 1\n" +
                                                       key.name + " = " + value + "\n")}});
            engine::ToyLoader loader;
            auto* level = new engine::GameObject(true);
            loader.world = level;
            loader.physicsManager = &world.manager;
            ASSERT_EQ(loader.openFile(file.c_str(), 0), 1);
            const float v = std::strtof(value, nullptr);
            const int cars = loadToyCars(loader);
            if (!std::isfinite(v)) {
                EXPECT_EQ(cars, 0);
            } else {
                EXPECT_EQ(cars, 2);
            }
            for (engine::GameObject* c = level->firstChild(); c; c = c->nextSibling()) {
                auto* car = dynamic_cast<CarProcedural*>(c);
                ASSERT_NE(car, nullptr);
                const float got = car->*key.member;
                EXPECT_GE(got, key.low);
                EXPECT_LE(got, key.high);
                for (int i = 0; i < 40; ++i)
                    car->tick(1.0f / 30.0f);
                const engine::Matrix4& m = car->model()->worldMatrix();
                for (int r = 0; r < 4; ++r)
                    for (int k = 0; k < 4; ++k)
                        EXPECT_TRUE(std::isfinite(m.m[r][k])) << r << "," << k;
                EXPECT_TRUE(std::isfinite(car->pathTime()));
            }
            level->release();
        }
}

TEST_F(ToyCars, APathWithKeysBeyondTheWorldMakesNoCar) {
    int n = 0;
    for (float far : {3e38f, -3e38f, 2e6f}) {
        SCOPED_TRACE(far);
        const std::string across = "Far" + std::to_string(n), up = "Tall" + std::to_string(n++);
        world.world.addFiles(
            {{"Anim\\" + across + ".MOT",
              engine::writeMotionFile(bodyPath({0, 1, 2}, {at(0, 0, 0), at(far, 0, 5), at(0, 0, 10)}))},
             {"Anim\\" + up + ".MOT",
              engine::writeMotionFile(bodyPath({0, 1}, {at(0, far, 0), at(5, 0, 0)}))}});
        EXPECT_EQ(make(across.c_str()), nullptr);
        EXPECT_EQ(make(up.c_str()), nullptr);
    }
    EXPECT_NE(make("Loop"), nullptr) << "a path within the world drives";
}

TEST_F(ToyCars, AMissingMotionMakesNoCar) {
    EXPECT_EQ(make("Nowhere"), nullptr);
}

TEST_F(ToyCars, TheFrontWheelsSteerAtMostThirtyDegreesIntoABend) {
    CarProcedural* straight = make("Straight");
    ASSERT_NE(straight, nullptr);
    straight->setPathTime(0.5f, 1);
    straight->tick(0.01f);
    straight->tick(0.01f);
    EXPECT_NEAR(straight->wheelSteer, 0.0f, 1e-4f) << "straight along a straight path";
    CarProcedural* car = make("Loop");
    ASSERT_NE(car, nullptr);
    // Round the first corner: a sharp turn to the left of the way.
    car->setPathTime(0.95f, 1);
    for (int i = 0; i < 10; ++i)
        car->tick(0.01f);
    EXPECT_NEAR(std::fabs(car->wheelSteer), CarProcedural::MaxSteer, 1e-5f);
    // The front wheels carry the steer, the back ones spin only.
    engine::Matrix4 front, back;
    car->wheel(0)->getLocalMatrix(front);
    car->wheel(2)->getLocalMatrix(back);
    EXPECT_GT(std::fabs(front.m[0][2]), 0.3f);
    EXPECT_NEAR(back.m[0][2], 0.0f, 1e-5f);
}

TEST_F(ToyCars, AHitHandsTheCarToItsBodyOnceUntilItRestsAndComesBack) {
    PhysicsCarProcedural* car =
        PhysicsCarProcedural::create("toy", "", &world.world.terrain, "Loop", nullptr, world.world.zone, 0,
                                     0.5f, 0.2f, 1.0f, 0, 1, 0.0f, 1, 1, 0, &world.manager, "");
    ASSERT_NE(car, nullptr);
    cars.push_back(car);
    car->restDelay = 0.2f;
    for (int i = 0; i < 5; ++i)
        car->tick(0.05f);
    ASSERT_NE(car->physics(), nullptr);
    EXPECT_EQ(car->physics()->body()->enabled, 0) << "out of the world until hit";
    car->collided(nullptr, nullptr);
    car->collided(nullptr, nullptr);
    EXPECT_EQ(car->hitFlag, 1);
    EXPECT_EQ(car->handOvers, 1);
    EXPECT_EQ(car->physics()->body()->enabled, 1);
    // It tumbles to rest on the ground, waits, and drives its path again.
    for (int i = 0; i < 600 && car->hitFlag; ++i) {
        world.step(0.05f);
        car->tick(0.05f);
    }
    EXPECT_EQ(car->hitFlag, 0);
    EXPECT_EQ(car->handOvers, 1);
    car->collided(nullptr, nullptr);
    EXPECT_EQ(car->handOvers, 2) << "a new hit after it came back";
}

TEST_F(ToyCars, TheToyFilesCarsSectionMakesTheCarsWhosePathsLoad) {
    world.world.addFiles(
        {{"level.toy", engine::test::bytesOf("[Cars]\nNumberOfCars = 3\n"
                                             "[Car1]\nFileName = toy\nMOTFileName = Straight\n"
                                             "TimeScale = 2\nLagDistance = 4\nPathIsLevel = 1\n"
                                             "[Car2]\nFileName = toy\nMOTFileName = Nowhere\n"
                                             "[Car3]\nFileName = toy\nMOTFileName = Loop\n"
                                             "HasPhysics = 1\nLightingType = dynamic\n")}});
    engine::ToyLoader loader;
    auto* level = new engine::GameObject(true);
    loader.world = level;
    loader.physicsManager = &world.manager;
    ASSERT_EQ(loader.openFile("level", 0), 1);
    EXPECT_EQ(loadToyCars(loader), 2);
    auto* first = dynamic_cast<CarProcedural*>(level->firstChild());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timeScale, 2.0f);
    EXPECT_EQ(first->lagDistance, 4.0f);
    EXPECT_EQ(first->pathIsLevel, 1);
    EXPECT_NE(dynamic_cast<PhysicsCarProcedural*>(first->nextSibling()), nullptr);
    level->release();
}

} // namespace
} // namespace game
