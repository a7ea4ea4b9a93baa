#include "engine/physics/collision_type_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

TEST(CollisionTypeRegistry, NamesGetSuccessiveBitsWithoutRegardToCase) {
    CollisionTypeRegistry registry;
    const std::uint32_t vehicle = registry.getTypeBit("VEHICLE");
    EXPECT_EQ(vehicle, 1u);
    EXPECT_EQ(registry.getTypeBit("vehicle"), vehicle);
    EXPECT_EQ(registry.getTypeBit("RIDER"), 2u);
    EXPECT_EQ(registry.getTypeBit("Vehicle"), vehicle);
    EXPECT_EQ(registry.count(), 2);
}

TEST(CollisionTypeRegistry, RefusesNamesBeyondItsLimits) {
    CollisionTypeRegistry registry;
    EXPECT_EQ(registry.getTypeBit(std::string(32, 'A').c_str()), 0u);
    EXPECT_EQ(registry.getTypeBit(""), 0u);
    EXPECT_EQ(registry.getTypeBit(std::string(31, 'A').c_str()), 1u);
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(registry.getTypeBit(("T" + std::to_string(i)).c_str()), 1u << i);
    }
    EXPECT_EQ(registry.getTypeBit("ONE_TOO_MANY"), 0u);
    EXPECT_EQ(registry.getTypeBit("t5"), 1u << 5);
    EXPECT_EQ(registry.count(), 32);
}

} // namespace
} // namespace engine
