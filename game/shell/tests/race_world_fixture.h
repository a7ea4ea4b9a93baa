// The race world's test bed on the built-in tracks: the math tables, the generator asked and
// seeded as the game does, the content's archives, the stand-in cars as the world's vehicles,
// and the world released after each test.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "game/shell/world/qv_world.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace game::test {

class RaceWorldFixture : public ::testing::Test {
protected:
    explicit RaceWorldFixture(std::vector<std::string> archives = {"Common.pak", "Valley.pak", "Arena.pak"})
        : archives_(std::move(archives)) {}

    void SetUp() override;
    void TearDown() override;

    // A new world loaded with the setup, its results heard into `results`.
    bool loadWorld(const RaceSetup& setup, std::string& why);
    // Detaches and releases the world, if any.
    void releaseWorld();
    // Steps the game at the world's frame rate for the time.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += Step)
            root.tick(Step);
    }
    // Steps until the condition holds or the time is up; false then.
    template <typename F> bool runUntil(F&& done, float seconds) {
        for (float t = 0; t < seconds; t += Step) {
            if (done()) return true;
            root.tick(Step);
        }
        return done();
    }

    static constexpr float Step = 1.0f / 30.0f;

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
    // The world's own vehicle maker, for the tests that race the content's vehicles.
    QvWorld::VehicleMaker previousMaker = nullptr;
    std::vector<std::string> results;

private:
    std::vector<std::string> archives_;
    bool swapped_ = false;
};

} // namespace game::test
