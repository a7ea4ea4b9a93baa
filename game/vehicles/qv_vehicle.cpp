#include "game/vehicles/qv_vehicle.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/player_base.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/race/racer_record.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/body_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

using engine::Vec3;

namespace {

Vec3 readVector(engine::ParamFile& file, const char* key, const Vec3& fallback) {
    Vec3 v = fallback;
    file.readVector(key, &fallback, &v);
    return v;
}

} // namespace

QvVehicle::QvVehicle(bool active, std::string_view actorName, std::int32_t inputPriority)
    : Vehicle(active), Actor(actorName, inputPriority), VNObject(MessageGroup),
      aiPart_(*this, &interfaceMask), raceStatusPart_(*this, &interfaceMask),
      firstPersonPart_(*this, &interfaceMask),
      cameraPart_(&interfaceMask, 0, engine::CameraInterface::AllCapabilities,
                  engine::CameraInterface::KindVehicle),
      particlesPart_(*this) {
    cameraPart_.referenceSpeed = PresentationReferenceSpeed;
    cameraPart_.cameraOffset = Vec3{0, 3.0f, -3.0f, 0};
    presentationReference = Vec3{0, 0, PresentationReferenceSpeed, 0};
    bindStatusRecord();
}

QvVehicle::~QvVehicle() {
    // The driver goes before the parts it points into.
    aiPart_.releaseAI();
}

void QvVehicle::bindStatusRecord() {
    statusRecord.vehicle = this;
    statusRecord.position = &worldPosition;
    statusRecord.velocity = &cameraPart_.velocity;
    statusRecord.forward = &forwardAxis;
    statusRecord.up = &upAxis;
    statusRecord.speed = &speed;
    statusRecord.onGround = &onGround;
    statusRecord.throttle = &throttle;
    statusRecord.brake = &brakeInput;
    statusRecord.crashState = &crashState;
    statusRecord.wreckKind = &wreckKind;
    statusRecord.odometer = &odometer;
}

int QvVehicle::loadParticles(std::int32_t /*variant*/) {
    bindParticleInputs();
    particlesLoaded = 1;
    return 1;
}

int QvVehicle::createFromPlacement(const VehiclePlacement& placement) {
    vehicleType = placement.vehicleType;
    vehicleClass = placement.vehicleClass;
    variant = placement.variant;
    baseName = placement.baseName;
    terrain = placement.terrain;
    searchNode = placement.searchNode;
    networkId = placement.networkId;
    soundFile = placement.soundFile;
    soundSection = placement.soundSection;
    setStartPose(placement.position, placement.forward, placement.up);
    engine::basisFromVectors(placementTransform, placement.position, placement.forward, placement.up, 1, 1);
    worldPosition = Vec3{placement.position.x, placement.position.y, placement.position.z, 1};
    return 1;
}

void QvVehicle::readParameters(engine::ParamFile* file) {
    if (!file) return;
    file->selectSection("Mass Properties");
    Vehicle::readParameters(file);
    file->selectSection("Wrecks");
    file->readFloat("MaxWreckTime", 5.0f, &maxWreckTime);
    file->readFloat("WreckGravity", 3.0f, &wreckGravity);
    file->readFloat("WreckDamping", 1.0f, &wreckDamping);
}

bool QvVehicle::checkParameters(engine::ParamFile& file, std::string* error) {
    file.selectSection("Mass Properties");
    if (!engine::PhysicsObject::checkParameters(&file, error)) return false;
    file.selectSection("Wrecks");
    const struct {
        const char* key;
        float fallback, low, high;
    } wrecks[] = {{"MaxWreckTime", 5.0f, 0.0f, 600.0f},
                  {"WreckGravity", 3.0f, -100.0f, 100.0f},
                  {"WreckDamping", 1.0f, 0.0f, 1.0f}};
    for (const auto& w : wrecks) {
        float v = w.fallback;
        file.readFloat(w.key, w.fallback, &v);
        char text[160];
        if (!std::isfinite(v))
            std::snprintf(text, sizeof text, "[Wrecks] %s is not a finite number", w.key);
        else if (v < w.low || v > w.high)
            std::snprintf(text, sizeof text, "[Wrecks] %s %g is outside %g to %g", w.key, double(v),
                          double(w.low), double(w.high));
        else
            continue;
        if (error) *error = text;
        return false;
    }
    return true;
}

void QvVehicle::readCameraParameters(engine::ParamFile& file) {
    file.selectSection("FirstPerson");
    firstPersonOffset = readVector(file, "CameraOffset", firstPersonOffset);
    leftShoulderOffset = readVector(file, "LeftShoulderOffset", leftShoulderOffset);
    rightShoulderOffset = readVector(file, "RightShoulderOffset", rightShoulderOffset);
}

void QvVehicle::resetPhysics() {
    resetToStart();
    if (engine::PhysicsRigidBodyParticle* b = body()) b->stop();
    // Where it stands now, for whoever reads it before the next step (the camera's cut).
    updateBodyFrame();
    updateCameraRecord();
    crashState = CrashNone;
    crashTimer = 0.0f;
    jumpInProgress = preloadArmed = 0;
    jumpTimer = 0.0f;
}

const VehicleStockData* QvVehicle::stockData() const {
    return findVehicleStockData(vehicleType, vehicleClass);
}

int QvVehicle::checkStockData(StockCheck check, int index, float value) const {
    return checkStockValue(stockData(), check, index, value);
}

int QvVehicle::tick(float dt) {
    updateCameraRecord();
    sendRaceEvent(MessageStatus);
    return Vehicle::tick(dt);
}

void QvVehicle::postProcess(float dt) {
    Vehicle::postProcess(dt);
    updateBodyFrame();
}

void QvVehicle::updateBodyFrame() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    Vec3 origin;
    engine::sub3(origin, b->position, rotated(b->orientation, b->centerOfGravity));
    origin.w = 1.0f;
    engine::matrixFromQuaternion(modelMatrix, b->orientation, origin);
    const auto& m = modelMatrix.m;
    forwardAxis = Vec3{m[2][0], m[2][1], m[2][2], 0};
    upAxis = Vec3{m[1][0], m[1][1], m[1][2], 0};
    worldPosition = origin;
    speed = engine::length3(b->velocity);
    engine::inverseRotateByQuaternion(localVelocity, b->orientation, b->velocity);
}

void QvVehicle::updateControls(float) {
    // Held at the start: no throttle until the race lets go.
    const engine::RacerRecord* r = racer();
    if (r && r->timer > 0.0f) throttleInput = 0.0f;
}

void QvVehicle::updatePresentation() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    for (int i = 0; i < 4; ++i) {
        if (!(presentationMask & (1u << i))) continue;
        VehiclePresentation& p = presentations[i];
        p.position = worldPosition;
        p.forward = forwardAxis;
        p.up = upAxis;
        p.velocity = b->velocity;
        p.speed = speed;
    }
}

int QvVehicle::keyDown(const engine::InputEvent& event, const engine::ControlState* control) {
    return Vehicle::keyDown(event, control);
}

void QvVehicle::activateTree() {
    Vehicle::activateTree();
    enablePhysics();
}

void QvVehicle::deactivateTree() {
    disablePhysics();
    Vehicle::deactivateTree();
}

void QvVehicle::setPlayer(engine::PlayerBase* playerIn, std::int32_t baseType, std::int32_t effectiveType) {
    player = playerIn;
    basePlayerType = baseType;
    effectivePlayerType = effectiveType;
}

void QvVehicle::receiveNetworkState(const VehicleNetworkState& state) {
    networkState = state;
    networkStateReceived = 1;
}

void QvVehicle::applyReceivedState(float) {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !networkStateReceived) return;
    // The recorded point is the body origin; the particle sits at the centre of gravity.
    b->orientation = b->previousOrientation = networkState.orientation;
    engine::add3(b->position, networkState.position, rotated(networkState.orientation, b->centerOfGravity));
    b->position.w = 1.0f;
    b->previousPosition = b->position;
    b->velocity = networkState.velocity;
    b->angularVelocity = networkState.angularVelocity;
    speed = engine::length3(b->velocity);
}

bool QvVehicle::driverMayDrive() const {
    const engine::RacerRecord* r = racer();
    return r && r->has(engine::RacerRecord::FlagRacing) && !startLineMode;
}

void QvVehicle::setBrakeHold(int on) {
    brakeHold = on ? 1 : 0;
    brakeInput = on ? 1.0f : 0.0f;
}

void QvVehicle::enterCrashState(std::int32_t kind) {
    crashState = kind;
    crashTimer = 0.0f;
    wreckKind = kind;
    messageSent = 0;
    sendRaceEvent(MessageWreckStarted);
}

void QvVehicle::respawn() {
    crashState = CrashNone;
    crashTimer = 0.0f;
    wreckKind = 0;
    wreckRequest = 0;
    surfaceTime = 0.0f;
    respawned = 1;
    ++respawnCount;
    // Played back and remote vehicles are where their record puts them.
    if (effectivePlayerType != PlayerPlayback && effectivePlayerType != PlayerRemote) resetPhysics();
    sendRaceEvent(MessageWreckEnded);
}

int QvVehicle::checkSurfaceReset(float dt, float largestDelay, int onFlaggedSurface) {
    if (!onFlaggedSurface) {
        surfaceTime = 0.0f;
        return 0;
    }
    surfaceTime += dt;
    if (largestDelay >= 0.0f && surfaceTime < largestDelay) return 0;
    respawn();
    return 1;
}

std::int32_t QvVehicle::chooseAICharacter(float skill) const {
    if (fixedAICharacter > 0) return fixedAICharacter;
    if (skill >= 100.0f) return 1;
    if (skill >= 90.0f) return engine::randomInt(2, 4);
    if (skill >= 80.0f) return engine::randomInt(5, 7);
    return engine::randomInt(6, 10);
}

int QvVehicle::loadAIParameters(float skill) {
    char bundle[256];
    std::snprintf(bundle, sizeof bundle, "%sAIParams.res", VehicleFolder);
    const int mounted = engine::mountBundle(bundle);
    aiPart_.createAI(vehicleType, 2);
    const int loaded = aiPart_.loadCharacter(chooseAICharacter(skill));
    if (mounted) engine::unmountBundle(bundle, false);
    return loaded;
}

void QvVehicle::enableAI() {
    if (!aiPart_.driver) loadAIParameters();
}

void QvVehicle::disableAI() {
    aiPart_.releaseAI();
}

void QvVehicle::setAIActivity(engine::Activity*, float aiSkill) {
    if (aiPart_.driver) aiPart_.loadCharacter(chooseAICharacter(aiSkill));
}

std::int32_t QvVehicle::attachRace(engine::RaceStatusClass* race) {
    raceStatusPart_.race = race;
    if (engine::VehicleAIRecord* record = aiPart_.driverRecord) {
        // The rubber band of a race without a track path of its own.
        record->alodWindow = 50.0f;
        record->alodUpperLimit = 0.5f;
        record->alodLowerLimit = 0.5f;
        record->maxDriftSize = 5.0f;
        record->alodLeadWindow = 35.0f;
    }
    return 1;
}

std::int32_t QvVehicle::onAiReset(engine::RaceStatusClass*, engine::RacerRecord* r) {
    if (engine::VehicleAIRecord* record = aiPart_.driverRecord) {
        if (r && r->has(engine::RacerRecord::FlagRacing)) record->flags &= ~engine::AIFlagMissedGateRecovery;
    }
    return 1;
}

std::int32_t QvVehicle::updateRacer(engine::RacerRecord* r) {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!r || !b) return 0;
    r->worldPosition = worldPosition;
    r->velocity = b->velocity;
    r->speed = engine::length3(b->velocity);
    r->forward = forwardAxis;
    r->up = upAxis;
    float ground = worldPosition.y;
    if (terrain) {
        Vec3 under = worldPosition;
        terrain->getHeight(under, nullptr, 0, nullptr);
        ground = under.y;
    }
    r->heightAboveGround = worldPosition.y - ground;
    if (onGround)
        r->flags |= engine::RacerRecord::FlagOnGround;
    else
        r->flags &= ~engine::RacerRecord::FlagOnGround;
    return 1;
}

std::int32_t QvVehicle::onOffTrackReset(engine::RaceStatusClass*, engine::RacerRecord*) {
    respawn();
    return 1;
}

std::int32_t QvVehicle::placeForRace(const Vec3& point, const Vec3& direction, std::int32_t) {
    Vec3 at{point.x, point.y, point.z, 1};
    Vec3 up{0, 1, 0, 0};
    if (terrain) terrain->getHeight(at, &up, 0, nullptr);
    Vec3 forward{direction.x, 0, direction.z, 0};
    engine::normalize3(forward, forward);
    setStartPose(at, forward, up);
    resetPhysics();
    sendRaceEvent(MessagePlaced);
    return 1;
}

std::int32_t QvVehicle::onRaceVehicleEvent(std::int32_t, void*, std::int32_t, std::int32_t) {
    return 0;
}

std::int32_t QvVehicle::RaceStatusPart::onPositionChanged(engine::RaceStatusClass* race,
                                                          engine::RacerRecord* r, engine::RacerRecord* other,
                                                          std::int32_t lost) {
    owner.eventRecord = VehicleEventRecord{};
    owner.eventRecord.race = race;
    owner.eventRecord.racer = r;
    owner.eventRecord.otherRacer = other;
    owner.eventRecord.flag = lost ? 1 : 0;
    owner.sendRecordedEvent(MessagePlaceChanged);
    return 0;
}

std::int32_t QvVehicle::RaceStatusPart::onTrickStarted(engine::RacerRecord* r, engine::TrickRecord* trick) {
    owner.eventRecord = VehicleEventRecord{};
    owner.eventRecord.racer = r;
    owner.eventRecord.trick = trick;
    owner.sendRecordedEvent(MessageStuntStarted);
    return 0;
}

std::int32_t QvVehicle::RaceStatusPart::onTrickFinished(engine::RacerRecord* r, std::int32_t wasLanded, float,
                                                        engine::TrickRecord* trick) {
    owner.eventRecord = VehicleEventRecord{};
    owner.eventRecord.racer = r;
    owner.eventRecord.flag = wasLanded ? 1 : 0;
    owner.eventRecord.trick = trick;
    owner.sendRecordedEvent(MessageStuntEnded);
    return 0;
}

std::int32_t QvVehicle::readAIState() {
    engine::VehicleAIRecord* record = aiPart_.driverRecord;
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!record || !b) return 0;
    record->previousPosition = record->position;
    record->axisX = rotated(b->orientation, engine::UnitX);
    record->axisY = upAxis;
    record->axisZ = forwardAxis;
    record->position = worldPosition;
    record->velocity = b->velocity;
    // Pitch, yaw and roll rates.
    record->angularRates = b->angularVelocity;
    record->speed = engine::length3(b->velocity);
    Vec3 under = worldPosition;
    Vec3 normal{0, 1, 0, 0};
    if (aiGroundHeightAt(under, &normal)) {
        record->groundHeight = record->groundBelow = under.y;
        record->groundNormal = normal;
    }
    if (onGround)
        record->flags |= engine::AIFlagOnGround;
    else
        record->flags &= ~engine::AIFlagOnGround;
    // No stunts while wrecked.
    if (crashState != CrashNone)
        record->flags |= engine::AIFlagStuntBlocked;
    else
        record->flags &= ~engine::AIFlagStuntBlocked;
    return 1;
}

std::int32_t QvVehicle::aiGroundHeightAt(Vec3& point, Vec3* outNormal) {
    if (!terrain) return 0;
    terrain->getHeight(point, outNormal, 0, nullptr);
    return 1;
}

std::int32_t QvVehicle::resetAIOntoPath() {
    respawn();
    return 1;
}

void QvVehicle::onFirstPersonChanged(std::int32_t) {}

void QvVehicle::updateCameraRecord() {
    const engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    // The eye in the driver's helmet, where the camera's own offset puts it, looking ahead; from
    // the frame the model is drawn in this step.
    engine::FirstPersonCameraInterface& f = firstPersonPart_;
    Vec3 local = firstPersonOffset, eye;
    engine::add3(local, local, f.eyeOffset);
    local.w = 0.0f;
    engine::transformVector3(eye, local, modelMatrix);
    engine::add3(f.eyePositionA, worldPosition, eye);
    f.eyePositionA.w = 1.0f;
    f.eyeForwardA = forwardAxis;
    f.eyeUpA = upAxis;
    if (!(subscribedMask & cameraPart_.bit)) return;
    engine::CameraInterface& c = cameraPart_;
    c.position = worldPosition;
    c.forward = forwardAxis;
    c.up = upAxis;
    c.velocity = b->velocity;
    engine::inverseRotateByQuaternion(c.localVelocity, b->orientation, b->velocity);
    c.angularVelocity = b->angularVelocity;
    c.speed = engine::length3(b->velocity);
    // The farthest corner of the body's box from the vehicle's place, whatever way it turns.
    c.reach = 0.0f;
    Vec3 centre, half;
    engine::Matrix4 frame;
    if (const engine::RayCollisionObject* m = mesh(); m && m->rootBox(&centre, &half, &frame))
        for (int corner = 0; corner < 8; ++corner) {
            const float x = centre.x + ((corner & 1) ? half.x : -half.x),
                        y = centre.y + ((corner & 2) ? half.y : -half.y),
                        z = centre.z + ((corner & 4) ? half.z : -half.z);
            const auto& f = frame.m;
            const Vec3 d{f[3][0] + x * f[0][0] + y * f[1][0] + z * f[2][0] - worldPosition.x,
                         f[3][1] + x * f[0][1] + y * f[1][1] + z * f[2][1] - worldPosition.y,
                         f[3][2] + x * f[0][2] + y * f[1][2] + z * f[2][2] - worldPosition.z, 0.0f};
            c.reach = std::max(c.reach, engine::length3(d));
        }
    const std::int32_t airborne = onGround ? 0 : 1;
    if (airborne && !wasAirborne_) {
        c.takeoffPosition = worldPosition;
        c.takeoffVelocity = b->velocity;
    }
    c.airborne = airborne;
    wasAirborne_ = airborne;
}

std::int32_t QvVehicle::sendRaceEvent(std::int32_t type) {
    if (type != MessageStatus) eventRecord = VehicleEventRecord{};
    return sendRecordedEvent(type);
}

std::int32_t QvVehicle::sendRecordedEvent(std::int32_t type) {
    engine::VirtualNetwork* bus = engine::VirtualNetwork::instance();
    if (!bus) return 0;
    void* data = type == MessageStatus ? static_cast<void*>(&statusRecord) : static_cast<void*>(&eventRecord);
    return bus->send(this, MessageKind, type, data, 0);
}

engine::ActorInterface* QvVehicle::queryInterface(std::uint32_t bit) {
    if (bit & cameraPart_.bit) return &cameraPart_;
    if (bit & firstPersonPart_.bit) return &firstPersonPart_;
    if (bit & raceStatusPart_.bit) return &raceStatusPart_;
    if (bit & aiPart_.bit) return &aiPart_;
    return nullptr;
}

engine::VelmiranObject* QvVehicle::ParticlesPart::findModelNode(const char* name) {
    engine::VelmiranObject* node = owner.sceneNode();
    return node && name ? node->findByName(name) : nullptr;
}

} // namespace game
