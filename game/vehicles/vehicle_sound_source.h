// What a vehicle's emitters read of it alike, whatever the vehicle: where it stands and how it
// moves, its body's jolt, its crash state, and the contact flag its own sounds keep.
#pragma once

#include "engine/audio/game/qv_vehicle_sounds.h"

#include <cstdint>

namespace game {

class QvVehicle;

class VehicleSoundSource : public engine::QvVehicleSoundSource {
public:
    explicit VehicleSoundSource(QvVehicle& vehicle) : vehicle_(vehicle) {}

    const engine::Vec3* soundPosition() const override;
    const engine::Vec3* soundVelocity() const override;
    const std::int32_t* soundWreckState() const override;
    const std::int32_t* soundBodyContact() const override { return &contact_; }
    const engine::Vec3* soundBodyJolt() const override;

    engine::QvVehicleSounds& emitters() { return emitters_; }

protected:
    // The body took a jolt this step.
    bool jolted() const;

    QvVehicle& vehicle_;
    engine::QvVehicleSounds emitters_;
    std::int32_t contact_ = 0;
};

} // namespace game
