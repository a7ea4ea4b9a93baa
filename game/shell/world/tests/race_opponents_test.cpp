// A race's opponents from the catalogue's computer riders: the game's records draw them by
// the race's seed, each rider once while they last, and the race world names its computer
// drivers by them.
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/tests/built_in_records.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_world.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

class RaceOpponents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(builtIn.load()); }
    test::BuiltInRecords builtIn;
    QvGameRecords& records = builtIn.records;
};

TEST_F(RaceOpponents, TheCataloguesComputerRidersEachOnceAndTheSameForTheSameSeed) {
    QvAssetLibrary& library = *records.assets();
    std::set<std::string> riders;
    QvAssetList* list = library.getList(QvAssetLibrary::ComputerRiders);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i)
        riders.insert(list->getName(i));
    ASSERT_GE(riders.size(), std::size_t(RaceSetup::MaxOpponents)) << "a rider for every opponent";
    std::set<std::vector<std::string>> draws;
    for (std::uint32_t seed : {1u, 5u, 77u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        const std::vector<std::string> names = library.opponentNames(RaceSetup::MaxOpponents, seed);
        ASSERT_EQ(names.size(), std::size_t(RaceSetup::MaxOpponents));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "each once";
        for (const std::string& n : names)
            EXPECT_EQ(riders.count(n), 1u) << n;
        EXPECT_EQ(library.opponentNames(RaceSetup::MaxOpponents, seed), names) << "the same seed, the same";
        draws.insert(names);
    }
    EXPECT_GT(draws.size(), 1u) << "another seed, other opponents";
    // More opponents than riders: every one still has a rider.
    for (const std::string& n : library.opponentNames(int(riders.size()) + 3, 9))
        EXPECT_FALSE(n.empty());
    // A catalogue without computer riders names nobody; the world then names its own.
    QvSettings settings;
    QvAssetLibrary empty(&settings);
    EXPECT_EQ(empty.opponentNames(2, 1), (std::vector<std::string>{"", ""}));
}

TEST_F(RaceOpponents, TheRaceWorldNamesItsComputerDriversByThem) {
    engine::buildMathTables();
    engine::randomInt(0, 0);
    platform::seedRandom(7);
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    const QvWorld::VehicleMaker previous = QvWorld::vehicleMaker;
    QvWorld::vehicleMaker = &test::KinematicCar::make;
    RaceSetup setup;
    setup.opponents = 3;
    setup.opponentNames = records.assets()->opponentNames(RaceSetup::MaxOpponents, 5);
    setup.opponentNames[1].clear();
    auto* world = new QvWorld();
    std::string why;
    ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, why)) << why;
    ASSERT_EQ(world->vehicles().size(), 4u);
    EXPECT_EQ(world->racerName(world->vehicles()[0]), "You");
    EXPECT_EQ(world->racerName(world->vehicles()[1]), setup.opponentNames[0]);
    EXPECT_NE(world->racerName(world->vehicles()[2]), "") << "an opponent without a name takes the world's";
    EXPECT_EQ(world->racerName(world->vehicles()[3]), setup.opponentNames[2]);
    world->detach();
    world->release();
    QvWorld::vehicleMaker = previous;
}

} // namespace
} // namespace game
