#include "game/vehicles/qv_aircraft.h"

#include "engine/core/data/param_file.h"
#include "engine/core/input_event.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/joystick_device.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/player.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_type.h"
#include "engine/render/renderable_object.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/prefix_scope.h"
#include "game/vehicles/vehicle_type.h"

#include <cmath>
#include <cstdio>

namespace game {

using engine::Vec3;

QvAircraft::QvAircraft(std::string_view actorName) : QvVehicle(true, actorName, 3) {}

bool QvAircraft::modelName(const std::string& base, int v, bool biplaneNumbering, std::string& out,
                           std::int32_t& modelOneOut) {
    char text[256];
    if (v == 1) {
        std::snprintf(text, sizeof text, "%s", base.c_str());
        modelOneOut = 1;
    } else if (v == 2 || (biplaneNumbering && v == 8)) {
        std::snprintf(text, sizeof text, "%s%d", base.c_str(), v);
        modelOneOut = 1;
    } else if (v >= 3 && v <= 6) {
        std::snprintf(text, sizeof text, "%s%d", base.c_str(), v);
        modelOneOut = 0;
    } else if (v == 7) {
        std::snprintf(text, sizeof text, "%s_ss", base.c_str());
        modelOneOut = 1;
    } else if (v == 8) {
        std::snprintf(text, sizeof text, "%s%d_ss", base.c_str(), v);
        modelOneOut = 1;
    } else if (v >= 9 && v <= 12) {
        std::snprintf(text, sizeof text, "%s%d_ss", base.c_str(), v);
        modelOneOut = 0;
    } else {
        return false;
    }
    out = text;
    return true;
}

int QvAircraft::createFromPlacement(const VehiclePlacement& placement) {
    // The type is the class's whatever the placement says.
    const std::int32_t ownType = vehicleType;
    QvVehicle::createFromPlacement(placement);
    vehicleType = ownType;
    // The body's and the parts' collision is in the vehicle folder.
    PrefixScope collision(engine::collisionFolderPrefix(), VehicleCollisionFolder);
    std::string name = placement.baseName;
    std::int32_t one = 1;
    const bool named =
        modelName(placement.baseName, placement.variant, vehicleType == VehicleBiplane, name, one);
    modelOne = one;
    if (!body()) {
        if (!named) return 0;
        if (!create(placement.position, placement.forward, placement.up, placement.terrain, 0, name.c_str(),
                    placement.renderNode, placement.searchNode, 0, placement.physicsManager, nullptr,
                    nullptr))
            return 0;
    }
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return 0;
    b->velocity = engine::ZeroPoint;
    b->angularVelocity = engine::ZeroPoint;
    b->setMaxSpeed(SpeedLimit);
    b->setAngularRateLimits(Vec3{AngularVelocityLimit, AngularVelocityLimit, AngularVelocityLimit, 1});
    restorePosition = placement.position;
    restoreForward = placement.forward;
    return setupAircraft(placement);
}

engine::VelmiranObject* QvAircraft::attachModel(const char* name, engine::SearchNode* node) {
    auto* object = new engine::RenderableObject(true);
    // A model that does not load is released by its loader.
    if (!object->load(name, 0, 0)) return nullptr;
    addChild(object, 0);
    object->setLocalMatrix(placementTransform);
    if (node) object->insertIntoSearchTree(node, engine::SearchDynamic, false);
    return object;
}

void QvAircraft::show(engine::VelmiranObject* node, bool visible) {
    if (!node) return;
    if (visible)
        node->searchFlags &= static_cast<std::uint8_t>(~engine::SearchFlagHidden);
    else
        node->searchFlags |= engine::SearchFlagHidden;
}

bool QvAircraft::shown(const engine::VelmiranObject* node) {
    return node && (node->searchFlags & engine::SearchFlagHidden) == 0;
}

engine::Matrix4 QvAircraft::turned(const engine::Matrix4& rest, const Vec3& axis, float angle,
                                   bool ownFrame) {
    engine::Matrix4 r = engine::IdentityMatrix4;
    engine::rotationMatrixFromAxisAngle(angle, axis, &r);
    engine::Matrix4 out;
    if (ownFrame)
        engine::multiplyMatrix4(out, r, rest);
    else
        engine::multiplyMatrix4(out, rest, r);
    out.m[3][0] = rest.m[3][0];
    out.m[3][1] = rest.m[3][1];
    out.m[3][2] = rest.m[3][2];
    out.m[3][3] = 1.0f;
    return out;
}

void QvAircraft::follow(engine::VelmiranObject* object, engine::VelmiranObject* node) {
    if (!object || !node) return;
    object->setLocalMatrix(node->worldMatrix());
    object->updateSearchPosition();
}

int QvAircraft::loadParameterFile(const char* name) {
    char path[256];
    std::snprintf(path, sizeof path, "%s%s", VehicleFolder, name);
    engine::ParamFile file;
    if (!file.load(path)) return 0;
    readParameters(&file);
    return 1;
}

void QvAircraft::readCameraParameters(engine::ParamFile& file) {
    AircraftCameraParameters camera;
    std::string error;
    if (readAircraftCameraParameters(file, camera, &error)) applyCameraParameters(camera);
}

void QvAircraft::applyCameraParameters(const AircraftCameraParameters& camera) {
    leftShoulderOffset = camera.leftShoulderOffset;
    rightShoulderOffset = camera.rightShoulderOffset;
    firstPersonOffset = camera.firstPersonOffset[modelOne ? 0 : 1];
    if (!camera.cameraFileName.empty()) cameraPresetName = camera.cameraFileName;
}

void QvAircraft::noteSpeedBeforeStep() {
    const engine::PhysicsRigidBodyParticle* b = body();
    speedBeforeStep = b ? engine::length3(b->velocity) : 0.0f;
}

void QvAircraft::updateFlightState() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    speed = engine::length3(b->velocity);
    bodyVelocity = unrotated(b->orientation, b->velocity);
    localVelocity = bodyVelocity;
    bodyRate = b->angularVelocity;
    worldAngularRate = rotated(b->orientation, b->angularVelocity);
    forwardSpeed = bodyVelocity.z;
    angleOfAttack = flowAngle(bodyVelocity.y, bodyVelocity.z);
    float slip = flowAngle(bodyVelocity.x, bodyVelocity.z);
    if (keepSideslipWhenBackward) {
        slip = engine::clampFloat(slip, -engine::Pi, engine::Pi);
        // Flying backward the sign would flip from step to step.
        const bool flipped = (slip < 0.0f) != (sideslip < 0.0f);
        if (flipped && std::fabs(slip) > engine::HalfPi &&
            std::fabs(std::fabs(slip) - std::fabs(sideslip)) < 0.1745329f)
            slip = sideslip;
    }
    sideslip = slip;
    engine::quaternionToEuler(eulerAngles, b->orientation);
    bankAngle = eulerAngles.z;
    pitchAngle = eulerAngles.x;
    updateBodyFrame();
    climbSine = forwardAxis.y;
    uprightCosine = upAxis.y;
    bodyPositionInModel = Vec3{b->centerOfGravity.x, b->centerOfGravity.y, b->centerOfGravity.z, 1};
    collisionContact = inCollisionContact() ? 1 : 0;
}

void QvAircraft::applyReceivedState(float dt) {
    QvVehicle::applyReceivedState(dt);
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !networkStateReceived) return;
    b->angularVelocity = engine::ZeroPoint;
    updateFlightState();
}

std::int32_t QvAircraft::updateRacer(engine::RacerRecord* r) {
    if (!r || !raceStatus().race || !QvVehicle::updateRacer(r)) return 0;
    // Aircraft never count as on the ground.
    r->flags &= ~engine::RacerRecord::FlagOnGround;
    sendRaceEvent(MessageStatusLog);
    return 1;
}

std::int32_t QvAircraft::onRaceVehicleEvent(std::int32_t kind, void* data, std::int32_t, std::int32_t) {
    if (kind == 1) {
        if (data) *static_cast<Vec3*>(data) = worldPosition;
        return 1;
    }
    if (kind == 3) {
        setStartPose(restorePosition, restoreForward, engine::UnitY);
        if (engine::RacerRecord* r = racer(); r && raceStatus().race)
            r->flags &= ~engine::RacerRecord::FlagFinished;
        onAiReset(raceStatus().race, racer());
        return 1;
    }
    return 0;
}

void QvAircraft::placeAbove(const Vec3& point, const Vec3& direction, float height, float tilt) {
    const Vec3 at{point.x, point.y + height, point.z, 1};
    Vec3 forward{direction.x, direction.y + tilt, direction.z, 0};
    engine::normalize3(forward, forward);
    setStartPose(at, forward, engine::UnitY);
    // A race's start stands still.
    startSpeed = 0.0f;
    restorePosition = at;
    restoreForward = forward;
    respawn();
}

int QvAircraft::followPathResetPose(const engine::TrackPosition& position, bool withSpeed) {
    if (!position.isSet()) return 0;
    engine::TrackPosition at = position;
    Vec3 point = at.node->centre;
    engine::trackPositionToPoint(&at, &point);
    const engine::TrackNode* node = at.node;
    const engine::TrackNode* next = node->next ? node->next : node;
    const float f = at.fraction;
    const auto blend = [f](float a, float b) { return a + (b - a) * f; };
    Vec3 ground{point.x, point.y, point.z, 1};
    if (terrain) terrain->getHeight(ground, nullptr, 0, nullptr);
    const float cruise = ai().cruiseAltitude;
    const auto flyingHeight = [cruise](const engine::TrackNode* n) {
        const float h = static_cast<float>(n->valueF);
        return h > 1.0f ? h : cruise;
    };
    const float height =
        engine::maxFloat(blend(flyingHeight(node), flyingHeight(next)), ground.y + RespawnClearance);
    Vec3 forward = forwardAxis;
    engine::trackNodeDirection(node, &forward);
    forward.w = 0.0f;
    setStartPose(Vec3{point.x, height, point.z, 1}, forward, engine::UnitY);
    if (withSpeed) {
        const auto pathSpeed = [](const engine::TrackNode* n) { return n->speed > 0.0f ? n->speed : 150.0f; };
        startSpeed = engine::maxFloat(blend(pathSpeed(node), pathSpeed(next)), respawnMinSpeed);
    }
    return 1;
}

std::int32_t QvAircraft::readAIState() {
    const std::int32_t read = QvVehicle::readAIState();
    engine::VehicleAIRecord* record = ai().driverRecord;
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!read || !record || !b || !(groundLookAhead > 0.0f)) return read;
    for (const float share : {0.5f, 1.0f}) {
        Vec3 ahead{worldPosition.x + b->velocity.x * groundLookAhead * share, worldPosition.y,
                   worldPosition.z + b->velocity.z * groundLookAhead * share, 1};
        if (aiGroundHeightAt(ahead, nullptr) && ahead.y > record->groundHeight)
            record->groundHeight = ahead.y;
    }
    return read;
}

int QvAircraft::respawnIfStopped() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b || b->enabled || crashState != CrashNone) return 0;
    const engine::RacerRecord* r = racer();
    const bool driverRaces = ai().driver && r && r->has(engine::RacerRecord::FlagRacing);
    if (!driverRaces && effectivePlayerType != PlayerLocal) return 0;
    respawn();
    return 1;
}

void QvAircraft::resetPhysics() {
    QvVehicle::resetPhysics();
    engine::PhysicsRigidBodyParticle* b = body();
    if (b && startSpeed > 0.0f) {
        b->velocity = scaled(startForward, startSpeed);
        b->velocity.w = 0.0f;
    }
}

void QvAircraft::advanceOdometer(float dt) {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    float progress;
    if (onGround) {
        progress =
            b->velocity.x * forwardAxis.x + b->velocity.y * forwardAxis.y + b->velocity.z * forwardAxis.z;
    } else {
        // Straight up or down the nose says nothing of the heading: the up axis does.
        Vec3 heading = std::fabs(forwardAxis.y) >= 1.0f ? upAxis : forwardAxis;
        heading.y = 0.0f;
        heading.w = 0.0f;
        engine::normalize3(heading, heading);
        progress = heading.x * b->velocity.x + heading.z * b->velocity.z;
    }
    if (progress > 0.0f) odometer += progress * dt;
}

int QvAircraft::rumbleOnImpact() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b || effectivePlayerType != PlayerLocal || crashState != CrashNone) return 0;
    const float jolt = engine::length3(b->peakVelocityChange);
    if (!(jolt > 1.0f)) return 0;
    const float strength = engine::maxFloat(std::trunc(jolt / 15.0f * 255.0f), 125.0f);
    auto* pads = dynamic_cast<engine::Player*>(player);
    pc::JoystickDevice* pad = pads ? pads->primaryDevice() : nullptr;
    if (!pad || !raceRunning()) return 0;
    pad->rumble(0, 0.3f, strength);
    return 1;
}

bool QvAircraft::raceRunning() const {
    const engine::RaceStatusClass* race = const_cast<QvAircraft*>(this)->raceStatus().race;
    return race && (race->flags & engine::RaceStatusClass::FlagRunning);
}

int QvAircraft::advanceWreck(float dt, bool touching) {
    crashTimer += dt;
    int justLanded = 0;
    if (crashState == CrashLaunched) {
        if (!landed && crashTimer > LaunchLandingDelay && touching) {
            landed = 1;
            crashTimer = 0.0f;
            justLanded = 1;
            sendRaceEvent(MessageWreckUpdate);
        }
        if (landed && crashTimer > maxWreckTime) {
            if (engine::PhysicsRigidBodyParticle* b = body()) b->velocity = scaled(b->velocity, 0.3f);
            respawn();
        }
    } else if (crashTimer > maxWreckTime) {
        respawn();
    }
    return justLanded;
}

void QvAircraft::enterCrashState(std::int32_t kind) {
    QvVehicle::enterCrashState(kind);
    landed = 0;
    setGravityScale(wreckGravity);
    if (sounds) sounds->engineStop();
}

void QvAircraft::respawn() {
    // A body the physics stopped (flown off the ground's edge) flies again from where it
    // comes back.
    if (effectivePlayerType != PlayerPlayback && effectivePlayerType != PlayerRemote) enablePhysics();
    setGravityScale(parameters().gravityScale);
    if (sounds) sounds->engineStart();
    QvVehicle::respawn();
}

void QvAircraft::activateTree() {
    QvVehicle::activateTree();
    if (sounds) sounds->engineStart();
}

void QvAircraft::deactivateTree() {
    QvVehicle::deactivateTree();
    if (sounds) sounds->engineStop();
}

void QvAircraft::updatePilotRecords() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    engine::FirstPersonCameraInterface& f = firstPersonRecord();
    Vec3 eye;
    engine::transformVector3(eye, firstPersonOffset, modelMatrix);
    f.eyePositionA = plus(worldPosition, eye);
    f.eyePositionA.w = 1.0f;
    f.eyeForwardA = forwardAxis;
    f.eyeUpA = upAxis;
    f.rollAngle = engine::FirstPersonCameraInterface::NoRoll;
    rider.postureKind = 0;
    rider.bodyPosition = b->position;
    rider.bodyOrientation = b->orientation;
    rider.bodyVelocity = b->velocity;
    rider.bodyAngularVelocity = b->angularVelocity;
    rider.modelTransforms[0] = modelMatrix;
    rider.bodyBoxes[0] = &pelvisBox.centre;
    rider.bodyBoxes[1] = &pelvisBox.halfExtents;
    rider.bodyBoxVectorCount = 2;
}

float QvAircraft::actionValue(const engine::PlayerInput& input, int action) const {
    if (!input.controls) return 0.0f;
    // The entries are the pad's controls, not the actions: the bindings say which is which.
    const auto* p = dynamic_cast<const engine::Player*>(player);
    const pc::ControlInterface* controls = p ? p->controlInterface() : nullptr;
    const int index =
        controls ? controls->getBinding({action, engine::InputKindController, 10, input.port}) : action;
    return index >= 0 && index < engine::Player::ControlCount ? input.controls[index].value : 0.0f;
}

void QvAircraft::applyDigitalStick(const engine::PlayerInput& input, float& roll, float& pitch) const {
    if (actionValue(input, engine::Player::ActionSteerLeft) != 0.0f)
        roll = 1.0f;
    else if (actionValue(input, engine::Player::ActionSteerRight) != 0.0f)
        roll = -1.0f;
    if (actionValue(input, engine::Player::ActionLeanForward) != 0.0f)
        pitch = 1.0f;
    else if (actionValue(input, engine::Player::ActionLeanBack) != 0.0f)
        pitch = -1.0f;
}

int QvAircraft::finishSetup() {
    enablePhysics();
    resetPhysics();
    bindNetworkState();
    bindParticleInputs();
    return 1;
}

bool QvAircraft::inCollisionContact() const {
    const engine::CollisionModel* m = collisionModel();
    return m && (m->terrainContact || m->objectContact);
}

engine::CollisionObject* QvAircraft::touchedObject() const {
    const engine::CollisionModel* m = collisionModel();
    return m && m->objectContact ? m->lastContactObject : nullptr;
}

void QvAircraft::setGravityScale(float scale) {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    parameters().weightForce = Vec3{0, -engine::Gravity * b->mass * scale, 0, 1};
}

} // namespace game
