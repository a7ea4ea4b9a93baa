// Six cars with their drivers driving laps over rolling ground, their physics from the
// built-in content's files, stepped as the race steps them: 30 game steps a second, each the
// physics manager at 115 sub-steps a second (the cars' tires, engines and body contacts with
// the terrain) and then every car's frame (its model posed, its rider posed from its block).
// Reports how many times faster than real time it runs: it must stay above 300.
#include "engine/anim/motocross_rider.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"
#include "game/vehicles/tests/car_world_support.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace game;
using engine::Vec3;

constexpr float StepSeconds = 1.0f / 30.0f;
constexpr int Cars = 6;
constexpr float LapRadius = 150.0f;
constexpr float Middle = 512.0f;

float rolling(float x, float z) {
    return 6.0f * std::sin(x * 0.013f) * std::cos(z * 0.011f) + 1.5f * std::sin(x * 0.05f + z * 0.031f);
}

std::string contentPhysics(const char* model) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/common/vehicles/" + model + ".phy");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The drivers: each keeps to its own circle round the middle at full throttle.
struct Drive {
    Drive() : world(0.0f, 513) {
        std::string why;
        const std::vector<std::uint8_t> file =
            engine::writeTerrainFile(engine::terrainFromFunction(257, 257, 4.0f, rolling), &why);
        if (file.empty() || !terrain.loadFromMemory(file, 1, 0, &why)) return;
        world.terrain = &terrain;
        for (int i = 0; i < Cars; ++i) {
            const test::CarKind& kind = test::carKinds[i % 5];
            if (i < 5) {
                world.world.addFiles(
                    {{std::string(kind.model) + ".dxg",
                      engine::writeGeometryFile(test::carModel(kind.model, test::carNodes(kind.type)))},
                     {std::string("Veh\\Col\\") + kind.model + "m.col", test::carBodyRays(kind.type)},
                     {std::string("Veh\\") + kind.model + ".phy",
                      engine::test::bytesOf(contentPhysics(kind.model))}});
            }
            const float angle = 6.2831855f * static_cast<float>(i) / Cars;
            Vec3 at{Middle + LapRadius * std::cos(angle), 0, Middle + LapRadius * std::sin(angle), 1};
            terrain.getHeight(at, nullptr, 0, nullptr);
            at.y += 0.5f;
            const Vec3 ahead{-std::sin(angle), 0, std::cos(angle), 0};
            QvVehicleCar* car = world.place(kind.factory, kind.model, kind.type, at, ahead, 0);
            if (!car) return;
            car->effectivePlayerType = car->basePlayerType = QvVehicle::PlayerLocal;
            auto model = std::make_unique<anim_test::RiderModel>();
            auto* rider = new engine::MotocrossRider(true);
            rider->setupRider(model->root, "rider.phy", &terrain, nullptr, world.world.zone);
            car->seatRider(rider);
            riders.push_back(std::move(model));
            cars.push_back(car);
        }
        world.manager.particleSystem.simulationRate = 115.0f;
        ready = true;
    }
    ~Drive() {
        for (QvVehicleCar* car : cars)
            car->seatRider(nullptr);
    }

    void step() {
        for (QvVehicleCar* car : cars) {
            // Toward the circle's tangent, turning right round the middle.
            const Vec3 p = car->worldPosition;
            const float dx = p.x - Middle, dz = p.z - Middle;
            const float r = std::sqrt(dx * dx + dz * dz);
            const float tx = -dz / r, tz = dx / r;
            const float pull = (r - LapRadius) * 0.01f;
            const Vec3& f = car->forwardAxis;
            const float error = std::atan2(f.z * tx - f.x * tz, f.x * tx + f.z * tz) - pull;
            car->steeringInput = std::fmax(-1.0f, std::fmin(1.0f, 2.0f * error));
            car->throttleInput = 1.0f;
            car->brakeInput = 0.0f;
        }
        world.step(StepSeconds);
        for (QvVehicleCar* car : cars)
            car->tick(StepSeconds);
    }

    engine::Terrain terrain{true};
    test::CarWorld world;
    std::vector<QvVehicleCar*> cars;
    std::vector<std::unique_ptr<anim_test::RiderModel>> riders;
    bool ready = false;
};

void BM_SixCarsWithDrivers(benchmark::State& state) {
    Drive drive;
    if (!drive.ready) {
        state.SkipWithError("the cars could not be made");
        return;
    }
    // Under way first: the benchmark measures driving, not starting.
    for (int i = 0; i < 60; ++i)
        drive.step();
    for (auto _ : state)
        drive.step();
    state.counters["times_real_time"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * StepSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SixCarsWithDrivers)->Unit(benchmark::kMicrosecond);

} // namespace
BENCHMARK_MAIN();
