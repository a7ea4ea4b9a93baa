#include "engine/race/game/qv_vehicle_ai_interface.h"

#include "engine/core/bit_field_registry.h"

#include <gtest/gtest.h>

namespace {

using engine::QvVehicleAIInterface;

TEST(QvVehicleAIInterfaceTest, RegistersUnderItsNameOnItsOwner) {
    std::uint32_t ownerMask = 0;
    QvVehicleAIInterface part(&ownerMask, 7);
    const std::uint32_t bit = engine::interfaceRegistry().getBit("QvVehicleAIInterface", false);
    EXPECT_NE(bit, 0u);
    EXPECT_EQ(part.bit, bit);
    EXPECT_EQ(ownerMask & bit, bit);
    EXPECT_EQ(part.ownerValue, 7u);
    EXPECT_EQ(part.vehicleType, engine::AIVehicleNone);
}

TEST(QvVehicleAIInterfaceTest, TheBaseAnswersZeroToEveryOperation) {
    QvVehicleAIInterface part(nullptr, 0);
    engine::VehicleAIInterface& base = part;
    engine::Vec3 point{1, 2, 3, 1};
    engine::Vec3 direction{0, 0, 1, 0};
    float speed = 5.0f;
    std::int32_t stunt = -1;
    EXPECT_EQ(base.readState(), 0);
    EXPECT_EQ(base.applyControls(0.1f), 0);
    EXPECT_EQ(base.startStunt(3), 0);
    EXPECT_EQ(base.updateDesiredVelocity(0.1f), 0);
    EXPECT_EQ(base.chooseStunt(&stunt, 1.0f), 0);
    EXPECT_EQ(base.update(0.1f), 0);
    EXPECT_EQ(base.beginNearbyObjects(), 0);
    EXPECT_EQ(base.nextNearbyObject(), nullptr);
    EXPECT_EQ(base.endNearbyObjects(), 0);
    EXPECT_EQ(base.groundHeightAt(point, nullptr), 0);
    EXPECT_EQ(base.onBlocked(engine::AIBlockObject, direction, speed, direction, 0.0f), 0.0f);
    EXPECT_EQ(base.resetOntoPath(), 0);
    EXPECT_EQ(stunt, -1);
    EXPECT_EQ(speed, 5.0f);
    EXPECT_EQ(point.y, 2.0f);
}

} // namespace
