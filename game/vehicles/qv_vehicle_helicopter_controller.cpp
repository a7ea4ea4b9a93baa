// The helicopter's flight controller: the input reader, then every sub-step the speed hold
// and the attitude targets, the rate loops that give the cyclic and the pedal, the climb-rate
// loop with its integrator that gives the collective, and the engine load of the rotor sound.
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/player.h"
#include "game/vehicles/qv_vehicle_helicopter.h"

#include <cmath>

namespace game {

void QvVehicleHelicopter::applyControls(const engine::PlayerInput& input) {
    if (!player || effectivePlayerType != PlayerLocal) return;
    collectiveUpInput = actionValue(input, ActionCollectiveUp);
    collectiveDownInput = actionValue(input, ActionCollectiveDown);
    rollCommand = -input.axis[0];
    pitchCommand = -input.axis[1];
    const float right = actionValue(input, ActionPedalRight), left = actionValue(input, ActionPedalLeft);
    yawCommand = right != 0.0f ? right : (left != 0.0f ? -left : 0.0f);
    applyDigitalStick(input, rollCommand, pitchCommand);
}

void QvVehicleHelicopter::flightController(float dt) {
    if (!controlsEnabled) {
        lateralCyclic = longitudinalCyclic = pedal = collective = 0.0f;
        return;
    }
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    const HelicopterFlightControllerParameters& f = params.controller;

    // The ground speed, negative flying backward.
    const engine::Vec3& v = b->velocity;
    groundSpeed = std::sqrt(v.x * v.x + v.z * v.z);
    if (bodyVelocity.z < 0.0f) groundSpeed = -groundSpeed;
    const float h = groundSpeed;

    // The stick commands a speed; let go, the speed of that moment is held.
    if (pitchCommand != 0.0f || lastPitchCommand == 0.0f)
        speedCommand += dt * f.speedCommandRate * pitchCommand;
    else
        speedCommand = h;
    speedCommand = engine::clampFloat(speedCommand, MinSpeedCommandLimit, f.maxSpeedCommand);
    lastPitchCommand = pitchCommand;
    // Below the minimum it brakes to a hover.
    const float speedError =
        std::fabs(speedCommand) >= f.minSpeedCommand || pitchCommand != 0.0f ? speedCommand - h : -h;
    const float pitchTarget =
        engine::clampFloat(speedError * f.speedGain, -f.maxPitchCommand, f.maxPitchCommand);

    float turn = 0.0f;
    if (forwardSpeed > f.minPitchRateFeedForwardSpeed) {
        const float scale =
            engine::remapClamped(std::fabs(h), f.minPitchRateFeedForwardSpeed, f.minPitchRateFeedForwardScale,
                                 f.maxPitchRateFeedForwardSpeed, f.maxPitchRateFeedForwardScale);
        const float gravity = b->mass > 0.0f ? -parameters().weightForce.y / (b->mass * 32.2f) : 1.0f;
        turn = scale *
               -(engine::tableTan(bankAngle) * (gravity / forwardSpeed * engine::fastSin(bankAngle) * 32.2f));
    }
    const float pitchRate = engine::clampFloat((pitchTarget - pitchAngle) * f.pitchGain + turn,
                                               -f.maxRateCommand.x, f.maxRateCommand.x);
    const float rollLimit = rollCommand == 0.0f ? f.minRateCommand.z : f.maxRateCommand.z;
    const float rollRate = engine::clampFloat(-((-(f.maxRollCommand * rollCommand) - bankAngle) * f.rollGain),
                                              -rollLimit, rollLimit);

    lateralCyclic = engine::clampFloat((rollRate - bodyRate.z) * f.lateralCyclicGain, -1.0f, 1.0f);
    longitudinalCyclic = engine::clampFloat((pitchRate - bodyRate.x) * f.longitudinalCyclicGain, -1.0f, 1.0f);
    pedal = engine::clampFloat((-(f.maxRateCommand.y * yawCommand) - bodyRate.y) * f.pedalGain, -1.0f, 1.0f);

    // On the ground without the up input the rotor idles.
    if (inCollisionContact() && collectiveUpInput == 0.0f) {
        collective = 0.0f;
        return;
    }
    float climbTarget;
    float loadTarget;
    const float height = b->position.y;
    if (collectiveUpInput != 0.0f && height < f.maxAltitude) {
        climbTarget = f.climbRateGain;
        holdTimer = HoldTimerReset;
        collectiveIntegrator = 0.3f;
        loadTarget = 1.0f;
    } else if (collectiveDownInput != 0.0f) {
        climbTarget = f.descentRateGain;
        holdTimer = HoldTimerReset;
        collectiveIntegrator = 0.3f;
        loadTarget = 0.0f;
    } else {
        // The altitude follows for a moment after the input, then it is held.
        if (holdTimer > 0.0f) {
            holdAltitude = height;
            holdTimer -= dt;
        }
        climbTarget = (holdAltitude - height) * f.altitudeHoldGain;
        loadTarget = 0.5f;
    }
    const float err = climbTarget - v.y;
    collective = err * f.collectiveGain + collectiveIntegrator;
    if (collective > 1.0f)
        collective = 1.0f;
    else if (collective < f.minCollective)
        collective = f.minCollective;
    else
        collectiveIntegrator = engine::clampFloat(
            collectiveIntegrator + err * f.collectiveIntegratorGain * dt, f.minCollective, 1.0f);
    engineLoad.update(loadTarget, dt);
}

} // namespace game
