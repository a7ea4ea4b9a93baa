// Each car of the built-in content, its model and physics as the game reads them, on flat
// ground: its pace from a standing start and its turn at full lock tell its kind. The sand
// rail is the quickest and the golf cart the slowest; the monster truck, heaviest of all,
// is neither quick nor nimble.
#include "engine/core/tests/data_test_support.h"
#include "engine/render/renderable_object.h"
#include "game/vehicles/tests/car_world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace game {
namespace {

using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;
constexpr float Mph = 1.4666667f;
// The straight: from a standing start, as far as the ground goes.
constexpr float Straight = 3600.0f;

struct Pace {
    float weight = 0;
    float toSixty = 1e9f; // seconds from a standing start to 60 mph
    float atEnd = 0;      // mph at the end of the straight
    float turnRate = 0;   // radians a second at full lock at 40 mph
};

class CarKinds : public ::testing::Test {
protected:
    QvVehicleCar* place(test::CarWorld& world, const test::CarKind& kind, const Vec3& at) {
        if (world.world.files_.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak") < 0)
            return nullptr;
        const std::string geometry = engine::geometryFolderPrefix();
        engine::geometryFolderPrefix() = "Geo";
        QvVehicleCar* car = world.place(kind.factory, kind.model, kind.type, at, Vec3{0, 0, 1, 0}, 0);
        engine::geometryFolderPrefix() = geometry;
        if (car) {
            car->effectivePlayerType = QvVehicle::PlayerLocal;
            car->basePlayerType = QvVehicle::PlayerLocal;
        }
        return car;
    }
    static void drive(test::CarWorld& world, QvVehicleCar& car, float throttle, float steer) {
        car.throttleInput = throttle;
        car.brakeInput = 0.0f;
        car.steeringInput = steer;
        world.step(Step);
        car.tick(Step);
    }

    Pace measure(const test::CarKind& kind) {
        Pace pace;
        {
            // 1025 samples 4 ft apart: 4,096 ft of ground along z.
            auto world = std::make_unique<test::CarWorld>(0.0f, 1025);
            const float start = -2000.0f;
            QvVehicleCar* car = place(*world, kind, Vec3{0, 0.5f, start, 1});
            EXPECT_NE(car, nullptr);
            if (!car) return pace;
            pace.weight = car->body()->mass;
            float time = 0;
            while (car->worldPosition.z - start < Straight && time < 120.0f) {
                // Kept to the line x = 0 heading +z.
                const float error = std::atan2(car->forwardAxis.x, car->forwardAxis.z) +
                                    std::fmax(-0.3f, std::fmin(0.3f, 0.02f * car->worldPosition.x));
                // Gentler with speed, as a driver holds a fast car straight.
                const float gentle = 40.0f / std::fmax(40.0f, car->forwardSpeed);
                drive(*world, *car, 1.0f,
                      std::fmax(-1.0f, std::fmin(1.0f, gentle * (-2.0f * error -
                                                                 0.3f * car->body()->angularVelocity.y))));
                time += Step;
                if (car->forwardSpeed >= 60.0f * Mph && time < pace.toSixty) pace.toSixty = time;
            }
            pace.atEnd = car->forwardSpeed / Mph;
        }
        {
            auto world = std::make_unique<test::CarWorld>(0.0f, 257);
            QvVehicleCar* car = place(*world, kind, Vec3{0, 0.5f, -400.0f, 1});
            if (!car) return pace;
            // Up to 40 mph straight on, then full lock held at that speed.
            for (float t = 0; t < 20.0f && car->forwardSpeed < 40.0f * Mph; t += Step)
                drive(*world, *car, 1.0f, 0.0f);
            float turned = 0, time = 0;
            for (float t = 0; t < 4.0f; t += Step) {
                drive(*world, *car, car->forwardSpeed < 40.0f * Mph ? 1.0f : 0.0f, 1.0f);
                if (t >= 1.0f) {
                    turned += std::fabs(car->body()->angularVelocity.y) * Step;
                    time += Step;
                }
            }
            pace.turnRate = turned / time;
        }
        return pace;
    }
};

TEST_F(CarKinds, TheSandRailIsQuickestAndTheMonsterTruckHeavyAndSlowToTurn) {
    std::map<VehicleType, Pace> paces;
    for (const test::CarKind& kind : test::carKinds) {
        paces[kind.type] = measure(kind);
        const Pace& p = paces[kind.type];
        RecordProperty(std::string(kind.model) + "_to_60_s", std::to_string(p.toSixty));
        RecordProperty(std::string(kind.model) + "_mph", std::to_string(p.atEnd));
        RecordProperty(std::string(kind.model) + "_turn", std::to_string(p.turnRate));
        std::printf("%-12s %6.0f lb  0-60 %5.1f s  %5.1f mph at %4.0f ft  %4.2f rad/s at full lock\n",
                    kind.model, static_cast<double>(p.weight), static_cast<double>(p.toSixty),
                    static_cast<double>(p.atEnd), static_cast<double>(Straight),
                    static_cast<double>(p.turnRate));
    }
    const Pace& rail = paces[VehicleSandRail];
    const Pace& truck = paces[VehicleMonsterTruck];
    const Pace& cart = paces[VehicleGolfCart];
    for (const test::CarKind& kind : test::carKinds) {
        SCOPED_TRACE(kind.model);
        const Pace& p = paces[kind.type];
        if (kind.type != VehicleSandRail) {
            EXPECT_LT(p.atEnd, rail.atEnd) << "faster than the sand rail";
            EXPECT_GT(p.toSixty, rail.toSixty) << "off the line quicker than the sand rail";
        }
        if (kind.type != VehicleGolfCart) {
            EXPECT_GT(p.atEnd, cart.atEnd);
        }
        if (kind.type != VehicleMonsterTruck) {
            EXPECT_GT(truck.weight, p.weight);
            EXPECT_GT(p.turnRate, truck.turnRate) << "turns no quicker than the monster truck";
            if (kind.type != VehicleGolfCart) {
                EXPECT_GT(p.atEnd, truck.atEnd) << "slower than the monster truck";
                EXPECT_LT(p.toSixty, truck.toSixty);
            }
        }
    }
    EXPECT_GT(cart.toSixty, 1e8f) << "the golf cart never reaches 60 mph";
}

} // namespace
} // namespace game
