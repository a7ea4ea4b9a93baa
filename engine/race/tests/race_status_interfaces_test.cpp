#include "engine/race/race_status_interfaces.h"

#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_position.h"

#include <gtest/gtest.h>

namespace {

using engine::RaceStatusVehicleActorInterface;

// A vehicle actor that offers its race-status part the way the vehicles do.
class VehicleActor : public engine::Actor {
public:
    VehicleActor() : Actor("Vehicle", 0), raceStatus(&interfaceMask, 0) {}
    engine::ActorInterface* queryInterface(std::uint32_t bit) override {
        return (bit & raceStatus.bit) != 0 ? &raceStatus : nullptr;
    }
    RaceStatusVehicleActorInterface raceStatus;
};

TEST(RaceStatusInterfaces, ActivityFindsTheVehiclesPartByName) {
    engine::interfaceRegistry().clear();
    engine::Actor bare("Camera", 0);
    EXPECT_EQ(RaceStatusVehicleActorInterface::find(bare), nullptr) << "no such name registered yet";

    VehicleActor vehicle;
    EXPECT_EQ(vehicle.interfaceMask, vehicle.raceStatus.bit);
    EXPECT_EQ(vehicle.raceStatus.bit,
              engine::interfaceRegistry().getBit("RaceStatusVehicleInterface", false));
    EXPECT_EQ(RaceStatusVehicleActorInterface::find(vehicle), &vehicle.raceStatus);
    EXPECT_EQ(RaceStatusVehicleActorInterface::find(bare), nullptr);
}

TEST(RaceStatusInterfaces, BaseVehicleSideDoesNothing) {
    engine::RaceStatusVehicleInterface base;
    engine::RacerRecord racer;
    const engine::TrackPosition position;
    EXPECT_EQ(base.update(&racer), 0);
    EXPECT_EQ(base.setTarget(engine::ZeroPoint, engine::UnitZ, position, 1), 0);
    EXPECT_EQ(base.onScoreChanged(nullptr, &racer), 0);
    EXPECT_EQ(base.reserved29(nullptr, nullptr), 1) << "the one slot whose base answers 1";
    EXPECT_EQ(base.vehicleEvent(3, nullptr, 0, 0), 0);
    EXPECT_EQ(racer.worldPosition.x, 0.0f);
    EXPECT_EQ(racer.flags, 0u);
}

} // namespace
