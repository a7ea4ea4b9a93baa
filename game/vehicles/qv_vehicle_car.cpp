#include "game/vehicles/qv_vehicle_car.h"

#include "engine/anim/character.h"
#include "engine/anim/motocross_rider.h"
#include "engine/audio/aural_scape.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/game.h"
#include "engine/core/input_event.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/joystick_device.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/race/game/qv_vehicle_ai_interface.h"
#include "engine/race/player.h"
#include "engine/race/racer_record.h"
#include "engine/render/renderable_object.h"
#include "engine/render/surface_geometry.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/prefix_scope.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"
#include "platform/os/trace.h"

#include <cmath>
#include <cstdio>

namespace game {

using engine::clampFloat;
using engine::dot3;
using engine::remapClamped;
using engine::Vec3;

namespace {

// The folders a car's model reads its textures, motions and collision from.
constexpr const char* VehicleTextureFolder = "Veh\\Tex\\";
constexpr const char* VehicleAnimationFolder = "Veh\\Anim\\";
// Dynamic pressure over the speed squared (air at sea level, slugs per cubic foot halved).
constexpr float DynamicPressure = 0.00118845f;
constexpr float AirControlSpeed = 10.0f;
constexpr float UprightForUnroll = 0.34f;
constexpr float RecoveryUpright = 0.8f;
// A stuck car stands on its wheels again above this (a margin over the lean that made it
// stuck, so that a car rocking at that lean does not go in and out).
constexpr float RecoveredUpright = 0.9f;
// The seconds a stuck car that is not on its wheels may slide on before it is put back.
constexpr float StuckCoastTime = 5.0f;
constexpr float CrashSpin = 2.42f;
constexpr float RespawnVelocityScale = 0.12f;
constexpr float WreckVelocityScale = 0.06f;
constexpr float PreloadLean = 0.8f;
constexpr float PreloadUpSpeed = 5.0f;
constexpr float PreloadForwardSpeed = 30.0f;
// The ground under the car leans more than 45 degrees from its up axis: tilted.
constexpr float TiltCosine = 0.707f;
constexpr float StartHeight = 0.7f;

// Moves value toward target by at most rate.
float approach(float value, float target, float rate) {
    if (value < target) return engine::minFloat(value + rate, target);
    return engine::maxFloat(value - rate, target);
}

// Rises toward the target by at most rate, falls to it at once.
float riseTo(float value, float target, float rate) {
    return target > value ? engine::minFloat(value + rate, target) : target;
}

float steerScale(const CarSteerTable& t, float speed) {
    if (speed < t.speed[1]) return remapClamped(speed, t.speed[0], t.scale[0], t.speed[1], t.scale[1]);
    return remapClamped(speed, t.speed[1], t.scale[1], t.speed[2], t.scale[2]);
}

// acos(a / length) signed as sign; 0 for a zero length.
float signedAngle(float a, float length, float sign) {
    if (!(length > 0.0f)) return 0.0f;
    const float angle = engine::fastAcos(a / length);
    return sign < 0.0f ? -angle : angle;
}

} // namespace

bool (*QvVehicleCar::activityRunning)(engine::PlayerBase* player) = nullptr;

QvVehicleCar::QvVehicleCar(bool active, std::string_view actorName) : QvVehicle(active, actorName, 4) {
    params.joystick.maxAnalogThrottle = 1.0f;
    params.mass.handBrakeFrictionScale = 1.0f;
}

QvVehicleCar::~QvVehicleCar() {
    if (nearbyOpen_) nearby_.finish();
    if (engine::PhysicsManager* m = engine::PhysicsObject::manager)
        m->removeDisableListener(&suspendListener_);
}

void QvVehicleCar::variantName(std::string& out, const std::string& name, int variant) {
    char text[256];
    if (variant == 1) {
        out = name;
    } else if (variant >= 2 && variant <= 6) {
        std::snprintf(text, sizeof text, "%s%d", name.c_str(), variant);
        out = text;
    } else if (variant == 7) {
        std::snprintf(text, sizeof text, "%s_ss", name.c_str());
        out = text;
    } else if (variant >= 8 && variant <= 12) {
        std::snprintf(text, sizeof text, "%s%d_ss", name.c_str(), variant);
        out = text;
    }
}

bool QvVehicleCar::findTireMounts(Vec3 mounts[CarTireCount]) {
    engine::VelmiranObject* root = sceneNode();
    if (!root) return false;
    for (int i = 0; i < CarTireCount; ++i) {
        engine::VelmiranObject* node = root->findByName(TireNodeNames[i]);
        if (!node) {
            loadError = std::string("the model ") + modelName_ + " has no node " + TireNodeNames[i];
            return false;
        }
        node->getPositionRelativeTo(root, mounts[i]);
        mounts[i].w = 1.0f;
    }
    return true;
}

bool QvVehicleCar::assembled() const {
    return engine_ && tires_[0] && tires_[1] && tires_[2] && tires_[3];
}

int QvVehicleCar::createFromPlacement(const VehiclePlacement& placement) {
    loadError.clear();
    if (assembled() || !QvVehicle::createFromPlacement(placement)) return 0;
    modelName_ = placement.baseName;
    variantName(modelName_, placement.baseName, placement.variant);
    {
        // The car's model takes its textures, motions and collision from the vehicle folder.
        PrefixScope textures(engine::textureFolderPrefix(), VehicleTextureFolder);
        PrefixScope motions(engine::animationFolderPrefix(), VehicleAnimationFolder);
        PrefixScope collision(engine::collisionFolderPrefix(), VehicleCollisionFolder);
        if (!create(placement.position, placement.forward, placement.up, placement.terrain, 0,
                    modelName_.c_str(), placement.renderNode, placement.searchNode, 0,
                    placement.physicsManager, nullptr, nullptr)) {
            loadError = "the model " + modelName_ + " cannot be loaded";
            return 0;
        }
    }
    engine::PhysicsRigidBodyParticle* b = body();
    b->setMaxSpeed(300.0f);
    b->setAngularRateLimits(Vec3{12.0f, 12.0f, 12.0f, 1.0f});

    Vec3 mounts[CarTireCount];
    if (!findTireMounts(mounts)) return 0;
    engine_ = new QvCarEngineModel();
    engine_->bindInputs(&throttle, &clutchValue, &rearBrake);
    engine_->setShiftListener(&QvVehicleCar::onEngineShift, this);
    // The tree takes the reference of each part: they go with the car.
    addChild(engine_, 0);
    for (int i = 0; i < CarTireCount; ++i) {
        auto* t = new QvCarTireModel();
        const bool front = i < RearLeftTire;
        t->attach(placement.terrain, this, b, mounts[i], front ? &frontBrake : &rearBrake,
                  front ? &frontSteering : &rearSteering, 0);
        tires_[i] = t;
        addChild(t, 0);
    }
    // The body's second object is what other vehicles meet.
    const std::uint32_t vehicleBits = engine::collisionTypeRegistry().getTypeBit("VEHICLE") |
                                      engine::collisionTypeRegistry().getTypeBit("MACHINE") |
                                      engine::collisionTypeRegistry().getTypeBit("DYNAMICOBJECT");
    if (plane()) plane()->typeBits |= vehicleBits;
    ownTypeBits = vehicleBits;

    // The physics of the variant, else of the base model.
    engine::ParamFile file;
    std::string path = std::string(VehicleFolder) + modelName_ + ".phy";
    if (!file.load(path)) {
        path = std::string(VehicleFolder) + placement.baseName + ".phy";
        if (!file.load(path)) {
            loadError = "the physics file " + path + " is missing";
            return 0;
        }
    }
    std::string why;
    if (!checkParameters(file, &why)) {
        loadError = path + ": " + why;
        platform::trace(platform::TraceLevel::Warning, "Vehicles", "%s", loadError.c_str());
        return 0;
    }
    readParameters(&file);
    readCameraParameters(file);
    if (!loadParameters(file)) {
        loadError = path + ": " + loadError;
        platform::trace(platform::TraceLevel::Warning, "Vehicles", "%s", loadError.c_str());
        return 0;
    }
    buildSuspensionRays();
    enablePhysics();
    resetPhysics();
    bindNetworkState();
    bindParticleInputs();
    return 1;
}

int QvVehicleCar::loadParameters(engine::ParamFile& file) {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !assembled()) {
        loadError = "the car has no body";
        return 0;
    }
    std::string why;
    const CarPhysicsResult result = readCarPhysics(file, params, b->centerOfGravity, stockData(), &why);
    // A changed stock file is not damaged: the player is told so, and the game ends.
    if (result == CarPhysicsResult::Modified) reportModifiedPhysicsData();
    if (result != CarPhysicsResult::Loaded) {
        loadError = why;
        return 0;
    }
    baseCentreOfGravity_ = b->centerOfGravity;
    for (int i = 0; i < CarTireCount; ++i)
        configureCarTire(*tires_[i], params.tires[i]);
    configureCarEngine(*engine_, params.engine, tires_);
    preloadTime = params.preload.preloadTime;
    minPreloadTime = params.preload.minPreloadTime;
    maxPreloadTime = params.preload.maxPreloadTime;
    maxPreload = params.engine.stock.maxPreload;
    yawLimit = params.mass.yawRateLimit;
    return 1;
}

void QvVehicleCar::buildSuspensionRays() {
    if (suspensionRays_ || !assembled()) return;
    // One ray a wheel, from above the mount down to where the tire would touch.
    engine::SegmentLeaf segments[CarTireCount];
    for (int i = 0; i < CarTireCount; ++i) {
        const QvCarTireModel& t = *tires_[i];
        const Vec3& m = t.mountPoint;
        segments[i] = {Vec3{m.x, m.y + t.maxCompression, m.z, 1}, Vec3{m.x, m.y - t.radius, m.z, 1}};
    }
    auto* rays = new engine::RayCollisionObject(true);
    if (!rays->buildFromSegments(CarTireCount, segments, 0, sceneNode())) {
        rays->release();
        return;
    }
    rays->setCollisionFlags(2);
    rays->owner = this;
    suspensionRays_ = rays;
    addChild(rays, 0);
    for (engine::CollisionObject* own : {static_cast<engine::CollisionObject*>(mesh()), plane(),
                                         static_cast<engine::CollisionObject*>(highSpeedRay())}) {
        if (!own) continue;
        own->addIgnoredObject(suspensionRays_);
        suspensionRays_->addIgnoredObject(own);
    }
}

// The physics step.

void QvVehicleCar::updateControls(float dt) {
    QvVehicle::updateControls(dt);
    const CarJoystickParameters& j = params.joystick;
    if (!controlsEnabled) {
        yawLimit = params.mass.yawRateLimit;
        steeringInput = leanInput = preloadHoldTime = 0.0f;
        throttleInput = brakeInput = clutchButton = handBrakeButton = 0.0f;
        filteredSteering = throttle = frontSteering = 0.0f;
        frontBrake = rearBrake = 1.0f;
        if (engineReverse && engine_) engine_->setReverse(0);
        engineReverse = 0;
        return;
    }

    // Steering: the rate and table of the controller in use, scaled down with speed.
    const float speedAhead = forwardSpeed;
    const CarSteerTable* table = &j.stick;
    if (digitalSteering) {
        const float rate = dt * (steeringInput != 0.0f ? j.xDPadRateLimitOn : j.xDPadRateLimitOff);
        filteredSteering = approach(filteredSteering, steeringInput, rate);
        table = &j.dpad;
    } else if (steeringWheel) {
        filteredSteering = steeringInput;
        table = &j.wheel;
    } else {
        const float target = j.squareSteeringInput ? steeringInput * std::fabs(steeringInput) : steeringInput;
        filteredSteering = approach(filteredSteering, target, dt * j.xAxisRateLimit);
    }
    frontSteering = steerScale(*table, speedAhead) * filteredSteering;
    rearSteering =
        remapClamped(speedAhead, j.rearSteerSpeed1, j.rearSteerScale1, j.rearSteerSpeed2, j.rearSteerScale2) *
        frontSteering;

    if (throttleInput > 0.0f && brakeHold) QvVehicle::setBrakeHold(0);
    // At the start line the car stands on its brakes until its throttle opens: it creeps into
    // nobody while it waits.
    if (brakeHold || (startLineMode && throttleInput <= 0.0f)) {
        frontBrake = rearBrake = 1.0f;
        throttle = 0.0f;
    } else {
        if (throttleInput != 0.0f && brakeInput != 0.0f && reverseEnabled) {
            if (!engineReverse && engine_) engine_->setReverse(1);
            engineReverse = 1;
            frontBrake = rearBrake = 0.0f;
            throttleInput = ReverseThrottle;
        } else {
            if (engineReverse && engine_) engine_->setReverse(0);
            engineReverse = 0;
            frontBrake = riseTo(frontBrake, brakeInput, dt * j.brakeRateLimit);
            rearBrake = frontBrake;
        }
        throttle = throttleEnabled ? riseTo(throttle, throttleInput, dt * j.gasRateLimit) : 0.0f;
    }
    clutchValue = clutchButton;

    const CarMassParameters& m = params.mass;
    float rearFriction = 1.0f;
    if (handBrakeButton != 0.0f) {
        rearFriction = m.handBrakeFrictionScale;
        yawLimit = m.handBrakeYawRateLimit;
        rearBrake = remapClamped(speed, 0.0f, 1.0f, 10.0f, m.handBrakeBrakeScale);
        handBrakeTimer = m.handBrakeFadeTime;
    } else if (handBrakeTimer > 0.0f) {
        rearFriction =
            remapClamped(handBrakeTimer, 0.0f, 1.0f, m.handBrakeFadeTime, m.handBrakeFrictionScale);
        handBrakeTimer -= dt;
    } else {
        yawLimit = m.yawRateLimit;
    }
    if (assembled())
        tires_[RearLeftTire]->frictionScale = tires_[RearRightTire]->frictionScale = rearFriction;
}

void QvVehicleCar::applyCentreOfGravityShift() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    Vec3 c = basePlayerType == PlayerLocal ? baseCentreOfGravity_ : params.mass.cofgAI;
    c.z -= leanInput * (leanInput < 0.0f ? params.mass.cofgTravelForward : params.mass.cofgTravelBack);
    c.w = 1.0f;
    if (c.x != b->centerOfGravity.x || c.y != b->centerOfGravity.y || c.z != b->centerOfGravity.z)
        b->setCenterOfGravity(c);
}

void QvVehicleCar::findObjectContacts() {
    engine::CollisionModel* model = collisionModel();
    if (!suspensionRays_ || !model || !model->query) return;
    suspensionRays_->setTransform(&modelMatrix);
    suspensionRays_->collideWithCandidates(model->query, 0);
    const engine::SegmentSetResult* hits = suspensionRays_->rayResult();
    if (!hits) return;
    for (int i = 0; i < hits->count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        engine::CollisionObject* touched = hits->objects[at];
        // Whatever listens to the touched object hears that a wheel is on it.
        if (touched)
            for (engine::CollisionListener* l : touched->listeners())
                l->hit(nullptr, nullptr);
        engine::PhysicsAnimatedBody* touchedBody =
            touched && touched->body && touched->body->bodyKind == engine::BodyAnimated ? touched->body
                                                                                        : nullptr;
        auto* touchedModel = touched ? static_cast<engine::CollisionModel*>(touched->model) : nullptr;
        Vec3 local;
        engine::inverseTransformPoint(local, hits->points[at], modelMatrix);
        const int quarter = (local.z > 0.0f ? FrontLeftTire : RearLeftTire) + (local.x > 0.0f ? 1 : 0);
        tires_[quarter]->addObjectContact(hits->points[at], hits->normals[at], touchedModel, touchedBody,
                                          touched);
    }
}

void QvVehicleCar::findGroundContacts() {
    for (QvCarTireModel* t : tires_)
        t->findGroundContact();
    const auto touching = [](const QvCarTireModel* t) { return t->terrainContact || t->objectContact; };
    const int frontOnly = (touching(tires_[FrontLeftTire]) || touching(tires_[FrontRightTire])) &&
                          !touching(tires_[RearLeftTire]) && !touching(tires_[RearRightTire]);
    tires_[FrontLeftTire]->frontOnlyNoTorque = tires_[FrontRightTire]->frontOnlyNoTorque = frontOnly;
}

void QvVehicleCar::preProcess(float dt) {
    Vehicle::preProcess(dt);
    if (!assembled()) return;
    updateControls(dt);
    applyCentreOfGravityShift();
    for (QvCarTireModel* t : tires_)
        t->clearContacts();
    findObjectContacts();
    findGroundContacts();
}

void QvVehicleCar::applyForces(float h) {
    Vehicle::applyForces(h);
    engine::PhysicsRigidBodyParticle* b = body();
    if (!assembled() || !b || !b->enabled) return;
    holdOnSlope();
    if (crashState == CrashNone) {
        updatePreload(h);
        updateLaunchClutch(h);
        engine_->step(h);
    }
    QvCarTireModel& fl = *tires_[FrontLeftTire];
    QvCarTireModel& fr = *tires_[FrontRightTire];
    fl.step(h);
    fr.step(h);
    const bool frontTouch = fl.inContact || fr.inContact;
    const QvCarTireModel& source = fl.inContact ? fl : fr;
    for (int r = RearLeftTire; r <= RearRightTire; ++r) {
        QvCarTireModel& t = *tires_[r];
        t.handOver = frontTouch ? 1 : 0;
        t.handOverForce = frontTouch ? engine::maxFloat(fl.suspensionForce, fr.suspensionForce) : 0.0f;
        t.handOverModel = frontTouch ? source.touchedModel : nullptr;
        t.handOverBody = frontTouch ? source.touchedBody : nullptr;
    }
    tires_[RearLeftTire]->step(h);
    tires_[RearRightTire]->step(h);
    applyAerodynamics();
}

void QvVehicleCar::holdOnSlope() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !onGround || throttle != 0.0f || !(std::fabs(forwardSpeed) < SlopeHoldSpeed)) return;
    const Vec3 g = parameters().weightForce;
    const Vec3 n = tires_[FrontLeftTire]->contactNormal;
    const Vec3 gt = minus(g, scaled(n, dot3(g, n)));
    Vec3 heading = minus(forwardAxis, scaled(n, dot3(forwardAxis, n)));
    if (engine::length3(heading) > 0.0f)
        engine::normalize3(heading, heading);
    else
        heading = Vec3{};
    const Vec3 along = scaled(heading, dot3(gt, heading));
    // Braked, the car holds against the whole slope; else it may still roll along its heading.
    const Vec3 hold = brakeInput != 0.0f || handBrakeButton != 0.0f ? gt : minus(gt, along);
    b->addForce(Vec3{-hold.x, -hold.y, -hold.z, 0.0f});
}

void QvVehicleCar::applyAerodynamics() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    const CarAerodynamicsParameters& a = params.aerodynamics;
    if (forwardSpeed > 0.0f) {
        const float q = speed * speed * DynamicPressure;
        for (const CarWingParameters& w : a.wings) {
            const float e = (pitchAngle + w.angleOfAttack) * w.liftSlope;
            const Vec3 force{0.0f, q * a.aeroSurfaceArea * e,
                             -(q * (e * e * w.inducedDrag + w.basicDrag) * a.aeroSurfaceArea), 0.0f};
            b->addBodyForceAtBodyPoint(force, minus(w.position, b->centerOfGravity), engine::OneVector);
        }
    }
    engine::CollisionModel* model = collisionModel();
    if (onGround || !(speed > AirControlSpeed) || (model && model->collided)) return;
    const Vec3& w = b->angularVelocity;
    const Vec3& moment = a.airborneControlMoment;
    Vec3 torque{leanInput * moment.x - a.airborneDamping * w.x,
                steeringInput * moment.y - a.airborneDamping * w.y,
                steeringInput * moment.z - a.airborneDamping * w.z, 0.0f};
    if (std::fabs(steeringInput) < 0.1f && upAxis.y > UprightForUnroll) {
        torque.z += (a.unrollGain * eulerAngles.z - w.z) * a.unrollTorque;
        torque.y += (a.unyawGain * driftAngle - w.y) * a.unyawTorque;
    }
    if (frontBrake != 0.0f || rearBrake != 0.0f) torque.x += a.brakeGyroTorque;
    b->addTorque(torque);
}

void QvVehicleCar::updatePreload(float dt) {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    if (jumpInProgress) {
        jumpTimer -= dt;
        if (jumpTimer > 0.0f)
            b->addForce(jumpForce);
        else
            jumpInProgress = 0;
    } else {
        const bool possible = onGround && b->velocity.y > PreloadUpSpeed &&
                              forwardSpeed > PreloadForwardSpeed && brakeInput == 0.0f;
        if (!possible) {
            preloadArmed = 0;
            jumpTimer = 0.0f;
        } else if (leanInput > PreloadLean) {
            preloadArmed = 1;
            jumpTimer = 0.0f;
        } else if (leanInput < -PreloadLean && preloadArmed) {
            jumpForce = Vec3{
                0.0f,
                remapClamped(std::fabs(preloadHoldTime), minPreloadTime, 0.0f, maxPreloadTime, maxPreload),
                0.0f, 0.0f};
            jumpTimer = preloadTime;
            preloadArmed = 0;
            jumpInProgress = 1;
        } else if (preloadArmed) {
            jumpTimer += dt;
        }
    }
    if (jumpInProgress && jumpTimer > 0.0f) {
        if (!preloadMessageSent) {
            preloadMessageSent = 1;
            sendRaceEvent(MessagePreloadJump);
        }
    } else if (jumpTimer <= 0.0f) {
        preloadMessageSent = 0;
    }
}

void QvVehicleCar::updateLaunchClutch(float dt) {
    if (!engine_) return;
    const float* c = params.engine.stock.clutchScale;
    const float time = c[0], fullSpeed = c[1], startScale = c[2];
    if (clutchButton != 0.0f) {
        launchTimer = 0.0f;
        return;
    }
    if (launchTimer > time) return;
    if (launchTimer == 0.0f) launchStartScale = remapClamped(forwardSpeed, 0.0f, startScale, fullSpeed, 1.0f);
    launchTimer += dt;
    engine_->launchScale = remapClamped(launchTimer, 0.0f, launchStartScale, time, 1.0f);
}

void QvVehicleCar::postProcess(float dt) {
    Vehicle::postProcess(dt);
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !assembled()) {
        updateBodyFrame();
        return;
    }
    if (yawLimit > 0.0f && std::fabs(b->angularVelocity.y) > yawLimit)
        b->angularVelocity.y = b->angularVelocity.y < 0.0f ? -yawLimit : yawLimit;
    engine_->autoShift(dt);
    updateRecovery(dt);

    previousOnGround = onGround;
    const auto touches = [this](int i) { return tires_[i]->inContact != 0; };
    onGround = touches(0) || touches(1) || touches(2) || touches(3) ? 1 : 0;
    if (onGround) {
        const bool left = touches(FrontLeftTire) && touches(RearLeftTire);
        const bool right = touches(FrontRightTire) && touches(RearRightTire);
        oneSide = (left && !touches(FrontRightTire) && !touches(RearRightTire)) ||
                          (right && !touches(FrontLeftTire) && !touches(RearLeftTire))
                      ? 1
                      : 0;
    } else {
        oneSide = 0;
    }
    if (onGround && !previousOnGround && sounds) {
        const Vec3 landing =
            engine::length3(b->peakVelocityChange) > 0.0f ? b->peakVelocityChange : b->velocity;
        sounds->onLanding(unrotated(b->orientation, landing));
    }

    updateBodyFrame();
    groundVelocity = localVelocity;
    for (const QvCarTireModel* t : tires_) {
        if (t->inContact) {
            groundVelocity = t->localBodyRelativeVelocity;
            break;
        }
    }
    forwardSpeed = localVelocity.z;
    // The wheels' own speed: the driven ones that touch, else all of them.
    float sum = 0.0f;
    int count = 0;
    for (const QvCarTireModel* t : tires_) {
        if (!t->inContact) continue;
        sum += t->omega * t->radius;
        ++count;
    }
    if (count == 0)
        for (const QvCarTireModel* t : tires_)
            sum += t->omega * t->radius, ++count;
    wheelSpeed = sum / static_cast<float>(count);

    worldAngularVelocity = rotated(b->orientation, b->angularVelocity);
    const Vec3& v = localVelocity;
    pitchAngle = signedAngle(v.z, std::sqrt(v.y * v.y + v.z * v.z), -v.y);
    driftAngle = signedAngle(v.z, std::sqrt(v.x * v.x + v.z * v.z), -v.x);
    engine::quaternionToEuler(eulerAngles, b->orientation);

    if (terrain) {
        Vec3 under = worldPosition;
        Vec3 normal{0, 1, 0, 0};
        terrain->getHeight(under, &normal, 0, nullptr);
        if (engine::CollisionModel* model = collisionModel())
            model->tilted = dot3(normal, upAxis) > TiltCosine ? 0 : 1;
    }
    if (respawned) {
        if (++respawnFrames > 1) {
            respawned = 0;
            respawnFrames = 0;
        }
    }
}

void QvVehicleCar::updateRecovery(float dt) {
    if (!autoRecovery) return;
    if (wreckRequest && crashState != CrashWrecked && checkLaunch()) enterCrashState(CrashWrecked);
    const float groundSpeed = engine::length3(groundVelocity);
    engine::CollisionModel* model = collisionModel();
    const bool touched = model && model->collided;
    if (crashState == CrashNone) {
        if (groundSpeed < StuckSpeed && touched && (oneSide || !onGround) && upAxis.y < RecoveryUpright) {
            enterCrashState(CrashStuck);
            recoveryPending = 1;
            crashTimer = stateDelay - 2.0f;
        }
    } else if (crashState == CrashWrecked) {
        crashTimer += dt;
        if (!messageSent) {
            if (crashTimer > stateDelay) {
                messageSent = 1;
                sendRaceEvent(MessageWreckUpdate);
                crashTimer = 0.0f;
            }
        } else if (crashTimer > stateDelay || groundSpeed < StuckSpeed) {
            if (engine::PhysicsRigidBodyParticle* b = body()) b->velocity *= WreckVelocityScale;
            respawn();
        }
    } else if (crashState == CrashStuck) {
        crashTimer += dt;
        if (onGround && !oneSide && upAxis.y >= RecoveredUpright) {
            // Back on its wheels by itself (the slope or a knock righted it): it drives on
            // from where it is. Left stuck, its engine stays off and it coasts until it
            // stops, to be put back where it stuck, far behind.
            crashState = CrashNone;
            crashTimer = 0.0f;
            wreckKind = 0;
            recoveryPending = 0;
            sendRaceEvent(MessageWreckEnded);
        } else if (crashTimer > stateDelay &&
                   (groundSpeed < StuckSpeed || crashTimer > stateDelay + StuckCoastTime)) {
            // Still not on its wheels: put back once it is slow, or once it has slid on its
            // side or roof for a while, however fast.
            respawn();
            messageSent = 1;
            crashTimer = 0.0f;
        }
    }
}

void QvVehicleCar::resetOnGround() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !terrain) return;
    engine::TerrainSurfaceQuery q;
    q.position = worldPosition;
    terrain->sampleSurface(q);
    // On the ground under the car, upright on the ground's normal, its wheels just touching.
    Vec3 up{q.normal.x, q.normal.y, q.normal.z, 0.0f};
    if (!(engine::length3(up) > 0.0f)) up = Vec3{0, 1, 0, 0};
    engine::normalize3(up, up);
    float clearance = 0.0f;
    if (assembled())
        for (const QvCarTireModel* t : tires_)
            clearance = engine::maxFloat(clearance, t->radius - t->mountPoint.y);
    Vec3 forward = minus(forwardAxis, scaled(up, dot3(forwardAxis, up)));
    if (!(engine::length3(forward) > 0.0f)) forward = crossed(Vec3{1, 0, 0, 0}, up);
    engine::normalize3(forward, forward);
    engine::Quaternion turn;
    engine::quaternionFromVectors(turn, forward, up);
    const Vec3 ground{worldPosition.x, q.position.y, worldPosition.z, 1.0f};
    const Vec3 origin = plus(ground, scaled(up, clearance));
    b->orientation = b->previousOrientation = turn;
    b->position = plus(origin, rotated(turn, b->centerOfGravity));
    b->position.w = 1.0f;
    b->previousPosition = b->position;
    b->stop();
    if (assembled())
        for (QvCarTireModel* t : tires_)
            t->reset();
    crashState = CrashNone;
    crashTimer = 0.0f;
    wreckRequest = 0;
    respawned = 1;
    ++respawnCount;
    updateBodyFrame();
    // The camera cuts to the car when it hears of the wreck's end, before the next step.
    updateCameraRecord();
    sendRaceEvent(MessageWreckEnded);
}

// The frame.

int QvVehicleCar::tick(float dt) {
    if (engine::physicsPaused(nullptr)) return QvVehicle::tick(dt);
    if (ownSounds_) ownSounds_->update();
    if (player && effectivePlayerType != PlayerPlayback && effectivePlayerType != PlayerRemote) {
        if (assembled()) {
            float largest = -1.0f;
            bool flagged = false, onTerrain = false;
            for (const QvCarTireModel* t : tires_) {
                const SurfaceReset& s = surfaceResets[t->surface];
                if (s.flag) {
                    flagged = true;
                    largest = engine::maxFloat(largest, s.delay);
                }
                if (t->terrainContact) onTerrain = true;
            }
            checkSurfaceReset(dt, largest, flagged && onTerrain ? 1 : 0);
        }
    } else if (respawned && ++respawnFrames > 3) {
        respawned = 0;
        respawnFrames = 0;
    }
    if (posesModel) poseModel();
    updatePresentation();
    return QvVehicle::tick(dt);
}

void QvVehicleCar::updatePresentation() {
    QvVehicle::updatePresentation();
}

void QvVehicleCar::applyReceivedState(float dt) {
    QvVehicle::applyReceivedState(dt);
    if (networkStateReceived) applyRecordedPose(dt);
}

void QvVehicleCar::applyRecordedPose(float dt) {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !assembled()) return;
    // The body is where the record puts it (the base set it); the model follows.
    speed = engine::length3(b->velocity);
    updateBodyFrame();
    if (engine::VelmiranObject* node = sceneNode()) node->setMatrixRelativeTo(nullptr, modelMatrix);
    forwardSpeed = localVelocity.z;
    for (QvCarTireModel* t : tires_) {
        t->wheelAngle = engine::wrapAngle(t->wheelAngle + dt * forwardSpeed * t->inverseRadius);
        Vec3 below = t->worldPoint(
            plus(t->mountPoint, Vec3{t->lowestOffset.x, t->lowestOffset.y, t->lowestOffset.z, 0}));
        Vec3 normal{0, 1, 0, 0};
        if (terrain) terrain->getHeight(below, &normal, 0, &t->surface);
        t->terrainNormal = normal;
    }
    // The shown steering follows the sideways acceleration.
    const Vec3 localAcceleration = unrotated(b->orientation, b->acceleration);
    const float limit = tires_[FrontLeftTire]->maxSteerAngle;
    const float wanted = limit > 0.0f ? clampFloat(0.5f * localAcceleration.x, -limit, limit) : 0.0f;
    const float angle = steeringFilter.update(wanted, dt);
    tires_[FrontLeftTire]->steerAngle = tires_[FrontRightTire]->steerAngle = angle;
    for (QvCarTireModel* t : tires_)
        t->clearContacts();
    findObjectContacts();
    findGroundContacts();
    for (QvCarTireModel* t : tires_)
        t->updateSuspension(dt);
    const auto touches = [this](int i) { return tires_[i]->inContact != 0; };
    onGround = touches(0) || touches(1) || touches(2) || touches(3) ? 1 : 0;
    oneSide = onGround && ((touches(0) && touches(2) && !touches(1) && !touches(3)) ||
                           (touches(1) && touches(3) && !touches(0) && !touches(2)))
                  ? 1
                  : 0;
}

// Controls.

int QvVehicleCar::controlIndex(int action) const {
    auto* p = dynamic_cast<const engine::Player*>(player);
    const pc::ControlInterface* controls = p ? p->controlInterface() : nullptr;
    if (!controls) return action;
    return controls->getBinding({action, engine::InputKindController, 10, controlPort_});
}

void QvVehicleCar::applyControls(const engine::PlayerInput& input) {
    if (effectivePlayerType != PlayerLocal) return;
    readControlsFrom(input);
}

void QvVehicleCar::readControlsFrom(const engine::PlayerInput& input) {
    controlPort_ = input.port;
    const auto control = [&](int action, bool direct = false) {
        const int i = direct ? action : controlIndex(action);
        return input.controls && i >= 0 && i < engine::Player::ControlCount ? input.controls[i].value : 0.0f;
    };
    const CarJoystickParameters& j = params.joystick;
    steeringInput = clampFloat(input.axis[0], -1.0f, 1.0f);
    leanInput = clampFloat(input.axis[1], -1.0f, 1.0f);
    preloadHoldTime = control(ControlPreloadHold, true);

    const float accelerate = control(ActionAccelerate);
    if (speed > j.digitalThrottleSpeed && std::fabs(driftAngle) < j.digitalSideSlipAngle)
        throttleInput = accelerate > 0.0f ? 1.0f : 0.0f;
    else
        throttleInput = remapClamped(accelerate, 0.0f, 0.0f, j.maxAnalogThrottle, 1.0f);
    if (throttleInput > 0.0f) throttlePressed = 1;
    brakeInput = control(ActionBrake) > 0.0f || !throttlePressed ? 1.0f : 0.0f;
    handBrakeButton = control(ActionHandBrake) > 0.0f ? 1.0f : 0.0f;
    clutchButton = control(ActionClutch) != 0.0f ? 1.0f : 0.0f;

    if (control(ActionSteerLeft) != 0.0f) {
        steeringInput = -1.0f;
        digitalSteering = 1;
    } else if (control(ActionSteerRight) != 0.0f) {
        steeringInput = 1.0f;
        digitalSteering = 1;
    } else if (steeringInput > 0.0f) {
        digitalSteering = 0;
    }
    if (control(ActionLeanForward) != 0.0f)
        leanInput = -1.0f;
    else if (control(ActionLeanBack) != 0.0f)
        leanInput = 1.0f;
}

// The shared slots.

void QvVehicleCar::resetPhysics() {
    QvVehicle::resetPhysics();
    if (!assembled()) return;
    for (QvCarTireModel* t : tires_)
        t->reset();
    engine_->resetState();
}

void QvVehicleCar::enablePhysics() {
    controlsEnabled = 1;
    engine::PhysicsObject::enablePhysics();
}

void QvVehicleCar::setBrakeHold(int on) {
    QvVehicle::setBrakeHold(on);
    controlsEnabled = on ? 0 : 1;
}

void QvVehicleCar::enterCrashState(std::int32_t kind) {
    QvVehicle::enterCrashState(kind);
    if (engine::PhysicsRigidBodyParticle* b = body()) b->angularVelocity *= CrashSpin;
    if (sounds) sounds->onCrash();
}

void QvVehicleCar::respawn() {
    respawned = 1;
    recoveryPending = 0;
    if (engine::PhysicsRigidBodyParticle* b = body()) b->velocity *= RespawnVelocityScale;
    if (sounds) sounds->onRespawn();
    resetPhysics();
    QvVehicle::respawn();
}

void QvVehicleCar::activateTree() {
    QvVehicle::activateTree();
    engine::PhysicsObject::activate();
    if (sounds) sounds->enable();
}

void QvVehicleCar::deactivateTree() {
    QvVehicle::deactivateTree();
    removeFromWorld(1);
    if (sounds) sounds->disable();
}

void QvVehicleCar::clearActorState() {
    resetPhysics();
    if (engine_) {
        engine_->setReverse(0);
        engine_->setGear(1);
    }
    engineReverse = 0;
}

int QvVehicleCar::surfaceIndex() const {
    return tires_[RearRightTire] ? tires_[RearRightTire]->surface : 0;
}

float QvVehicleCar::frontWheelTravel() const {
    return tires_[FrontLeftTire] ? tires_[FrontLeftTire]->maxCompression : 0.0f;
}

void QvVehicleCar::onEngineShift(void* context, int direction) {
    auto* car = static_cast<QvVehicleCar*>(context);
    if (car->sounds) car->sounds->onShift(direction);
}

// The computer driver.

std::int32_t QvVehicleCar::applyAIControls(float) {
    engine::VehicleAIRecord* record = ai().driverRecord;
    engine::RacerRecord* r = racer();
    if (!record || !r) return 0;
    if (!driverMayDrive()) {
        steeringInput = leanInput = 0.0f;
        throttleInput = 0.0f;
        brakeInput = 1.0f;
        return 1;
    }
    steeringInput = steerReplaced > 0 ? steerReplacement : record->steer;
    leanInput = record->pitchControl;
    if (record->flags & engine::AIFlagOnGround) {
        if (reverseRequest <= 0) {
            if (engine_ && engine_->reverse) engine_->setReverse(0);
            if (!brakeHold) {
                throttleInput = record->throttle;
                brakeInput = record->brake;
            }
        } else {
            if (engine_ && !engine_->reverse) engine_->setReverse(1);
            throttleInput = brakeInput = 1.0f;
        }
    }
    return 1;
}

std::int32_t QvVehicleCar::beginAINearbyObjects() {
    engine::CollisionObject* own = mesh();
    if (!own || !own->registration()) return 0;
    if (nearbyOpen_) nearby_.finish();
    nearby_.begin(own->registration(), engine::SearchBothMethods, worldPosition, Vec3{50, 50, 50, 1}, nullptr,
                  nullptr, 0);
    nearbyOpen_ = true;
    return 1;
}

engine::SearchableObject* QvVehicleCar::nextAINearbyObject() {
    return nearbyOpen_ ? nearby_.next(nullptr, nullptr) : nullptr;
}

std::int32_t QvVehicleCar::endAINearbyObjects() {
    if (nearbyOpen_) nearby_.finish();
    nearbyOpen_ = false;
    return 1;
}

std::int32_t QvVehicleCar::resetAIOntoPath() {
    resetPhysics();
    return 1;
}

float QvVehicleCar::onAIBlocked(std::uint32_t blockFlags, Vec3&, float& targetSpeed, const Vec3&, float) {
    float answer = 0.0f;
    if (blockFlags & engine::AIBlockSteepClimb) {
        answer = 150.0f;
    } else if (blockFlags & (engine::AIBlockObject | engine::AIBlockVegetation)) {
        answer = targetSpeed;
        if (engine::VehicleAIRecord* record = ai().driverRecord)
            record->flags |= engine::AIFlagBlockedResponse;
    } else if (blockFlags & 0x20u) {
        answer = targetSpeed;
    }
    blockedSide = engine::randomFloat() > 0.5f ? 1.0f : -1.0f;
    return answer;
}

void QvVehicleCar::setAISpeedClass(float mph, const float* overrides, float fifthOverride) {
    engine::VehicleAIRecord* record = ai().driverRecord;
    if (!record) return;
    float s = mph;
    if (!aiSpeedSettingOn) {
        s = 100.0f;
        record->flags &= ~engine::AIFlagSpeedLimited;
    } else if (s < 100.0f) {
        record->flags |= engine::AIFlagSpeedLimited;
    } else {
        record->flags &= ~engine::AIFlagSpeedLimited;
    }
    const bool upper = s > 100.0f;
    const float t = upper ? (s - 100.0f) * 0.04f : (s - 70.0f) / 30.0f;
    const CarAISpeedPresets& p = aiPresets;
    const auto driverValue = [&](float override, float at70, float at100) {
        if (override > 0.0f) return override;
        if (upper) return at100;
        return (1.0f - t) * at70 + t * at100;
    };
    float* outputs[CarAISpeedPresets::DriverValues] = {&record->alodWindow, &record->alodUpperLimit,
                                                       &record->alodLowerLimit, &record->alodSpeed};
    for (int i = 0; i < CarAISpeedPresets::DriverValues; ++i)
        *outputs[i] = driverValue(overrides ? overrides[i] : 0.0f, p.driver[0][i], p.driver[1][i]);
    // The speed is in miles per hour in the presets, in feet per second for the driver.
    record->alodSpeed *= 1.4666667f;
    record->alodLeadWindow = driverValue(fifthOverride, p.fifth[0], p.fifth[1]);
    const int low = upper ? 1 : 0;
    for (int i = 0; i < CarAISpeedPresets::CarValues; ++i)
        aiCarValues[i] = (1.0f - t) * p.car[low][i] + t * p.car[low + 1][i];
}

// The race.

std::int32_t QvVehicleCar::placeForRace(const Vec3& point, const Vec3& direction, std::int32_t) {
    Vec3 at{point.x, point.y, point.z, 1};
    Vec3 up{0, 1, 0, 0};
    if (terrain) terrain->getHeight(at, &up, 0, nullptr);
    up.w = 0.0f;
    engine::normalize3(up, up);
    const Vec3 start = plus(at, scaled(up, StartHeight));
    Vec3 heading{direction.x, 0.0f, direction.z, 0.0f};
    if (!(engine::length3(heading) > 0.0f)) heading = Vec3{0, 0, 1, 0};
    engine::normalize3(heading, heading);
    // The heading on the ground: across it by the up vector, then forward from across.
    const Vec3 side = crossed(up, heading);
    const Vec3 forward = crossed(side, up);
    setStartPose(Vec3{start.x, start.y, start.z, 1}, forward, up);
    crashState = CrashNone;
    crashTimer = 0.0f;
    respawned = 1;
    resetPhysics();
    sendRaceEvent(MessagePlaced);
    return 1;
}

std::int32_t QvVehicleCar::onRaceVehicleEvent(std::int32_t kind, void* data, std::int32_t, std::int32_t) {
    engine::PhysicsRigidBodyParticle* b = body();
    switch (kind) {
    case 1:
        if (data) *static_cast<Vec3*>(data) = worldPosition;
        return 1;
    case 2:
        if (data && b) b->velocity = *static_cast<const Vec3*>(data);
        return 1;
    case 3:
        // Where the car stands now is where it comes back after a wreck.
        setStartPose(worldPosition, forwardAxis, upAxis);
        if (engine::VehicleAIRecord* record = ai().driverRecord) record->previousPosition = worldPosition;
        return 1;
    default:
        return 0;
    }
}

// Shared by the vehicle types.

void QvVehicleCar::bindParticleInputs() {
    VehicleParticlesInterface& p = particles();
    p.wheelCount = assembled() ? CarTireCount : 0;
    for (int i = 0; i < p.wheelCount; ++i) {
        const QvCarTireModel& t = *tires_[i];
        VehicleParticlesInterface::Wheel& w = p.wheels[i];
        w.inContact = &t.inContact;
        w.contactPoint = &t.contactPoint;
        w.contactNormal = &t.contactNormal;
        w.compression = &t.compression;
        w.surface = &t.surface;
        w.slipRatio = &t.slipRatio;
        w.slipAngle = &t.slipAngle;
        w.spin = &t.omega;
        w.contactVelocity = &t.contactVelocity;
    }
    p.model = sceneNode();
    p.throttle = &throttleInput;
    p.collisionFlag = &onGround;
    p.speed = &speed;
    p.wreckState = &crashState;
}

void QvVehicleCar::bindNetworkState() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (networkBound || !b) return;
    networkBinding.position = &b->position;
    networkBinding.orientation = &b->orientation;
    networkBinding.velocity = &b->velocity;
    networkBinding.angularVelocity = &b->angularVelocity;
    networkBound = 1;
}

void QvVehicleCar::receiveNetworkState(const VehicleNetworkState& state) {
    QvVehicle::receiveNetworkState(state);
}

void QvVehicleCar::finishCreation(int made,
                                  const char* const targetNames[engine::RiderInterfaceBlock::TargetCount],
                                  engine::VelmiranObject* targets[engine::RiderInterfaceBlock::TargetCount]) {
    if (made && sceneNode()) {
        for (int i = 0; i < engine::RiderInterfaceBlock::TargetCount; ++i)
            targets[i] = sceneNode()->findByName(targetNames[i]);
        presentationReference = Vec3{0, 3.0f, 1.0f, 1.0f};
        cameraRecord().referenceSpeed = PresentationReferenceSpeed;
    }
    if (!nearbyVehicleTypeBit) nearbyVehicleTypeBit = engine::collisionTypeRegistry().getTypeBit("VEHICLE");
    for (engine::CollisionObject* o : {static_cast<engine::CollisionObject*>(mesh()), plane()})
        if (o) o->typeBits |= nearbyVehicleTypeBit;
}

void QvVehicleCar::writeRiderBlock(
    std::int32_t posture, engine::VelmiranObject* seat,
    engine::VelmiranObject* const targets[engine::RiderInterfaceBlock::TargetCount], const Vec3* const* boxes,
    int boxVectorCount, const std::int32_t* boxFlag) {
    engine::RiderInterfaceBlock& r = rider;
    engine::PhysicsRigidBodyParticle* b = body();
    engine::VelmiranObject* root = sceneNode();
    if (!(r.riderMask & presentationMask) || !b || !root) return;
    r.postureKind = posture;
    r.bodyPosition = worldPosition;
    r.bodyOrientation = b->orientation;
    r.speed = speed;
    r.bodyVelocity = b->velocity;
    r.bodyAngularVelocity = b->angularVelocity;
    r.modelTransforms[0] = root->worldMatrix();
    r.modelTransforms[1] = seat ? seat->worldMatrix() : r.modelTransforms[0];
    for (int i = 0; i < engine::RiderInterfaceBlock::TargetCount; ++i)
        if (targets[i]) targets[i]->getPositionRelativeTo(nullptr, r.targets[i]);
    const int count = boxVectorCount < engine::RiderInterfaceBlock::MaxBodyBoxVectors
                          ? boxVectorCount
                          : engine::RiderInterfaceBlock::MaxBodyBoxVectors;
    for (int i = 0; i < engine::RiderInterfaceBlock::MaxBodyBoxVectors; ++i)
        r.bodyBoxes[i] = i < count ? boxes[i] : nullptr;
    r.bodyBoxVectorCount = count;
    r.bodyBoxFlag = boxFlag;
    r.steering = (filteredSteering + 1.0f) * 0.5f;
    r.reverse = throttleInput != 0.0f && brakeInput != 0.0f ? 1.0f : 0.0f;
    r.vehicleState = &crashState;
    r.collisionObject = mesh();
    ++r.writeCount;
}

void QvVehicleCar::readPelvisBox(engine::ParamFile& file, Vec3& position, Vec3& size) {
    file.selectSection("Animation");
    const Vec3 zero{0, 0, 0, 0};
    file.readVector("PelvisBoxPosition", &zero, &position);
    file.readVector("PelvisBoxSize", &zero, &size);
}

void QvVehicleCar::writePelvisRiderBlock(
    engine::VelmiranObject* const targets[engine::RiderInterfaceBlock::TargetCount],
    const Vec3* pelvisPosition, const Vec3* pelvisSize) {
    const Vec3* boxes[2] = {pelvisPosition, pelvisSize};
    writeRiderBlock(engine::RiderInterfaceBlock::PostureCar, nullptr, targets, boxes, 2, nullptr);
}

void QvVehicleCar::seatRider(engine::MotocrossRider* riderIn) {
    if (seatedRider_ == riderIn) return;
    if (seatedRider_) {
        seatedRider_->attachToBlock(nullptr);
        seatedRider_->release();
    }
    seatedRider_ = riderIn;
    if (!riderIn) {
        presentationMask &= ~rider.riderMask;
        return;
    }
    presentationMask |= rider.riderMask;
    riderIn->attachToBlock(&rider);
    // The car takes the reference: the tree ticks the rider with the car and it goes with it.
    addChild(riderIn, engine::EventTick);
}

std::int32_t QvVehicleCar::SuspendListener::tick(float) {
    owner.disablePhysics();
    return 1;
}

int QvVehicleCar::tickWrapper(float dt) {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!player || !b) return QvVehicleCar::tick(dt);
    // The distance driven forward: the wheels' on the ground, the heading's in the air.
    float ahead = wheelSpeed;
    if (!onGround) {
        Vec3 heading = forwardAxis.y > -1.0f && forwardAxis.y < 1.0f ? forwardAxis : upAxis;
        heading.y = 0.0f;
        heading.w = 0.0f;
        if (engine::lengthSquared3(heading) > 0.0f) engine::normalize3(heading, heading);
        ahead = heading.x * b->velocity.x + heading.z * b->velocity.z;
    }
    if (ahead > 0.0f) odometer += ahead * dt;

    engine::QvVehicleAIInterface& part = ai();
    const engine::RacerRecord* r = racer();
    const bool driverRaces = part.driver && r && r->has(engine::RacerRecord::FlagRacing);
    if (driverRaces || effectivePlayerType == PlayerLocal) {
        enablePhysics();
        physicsSuspended = 0;
    } else {
        if (b->enabled && mesh()) {
            controlsEnabled = 0;
            if (engine::PhysicsManager* m = engine::PhysicsObject::manager)
                m->addDisableListener(&suspendListener_);
        }
        updateCollisionSearch();
        physicsSuspended = 1;
    }
    if (effectivePlayerType == PlayerLocal && crashState == CrashNone) rumble();
    return QvVehicleCar::tick(dt);
}

void QvVehicleCar::rumble() {
    const engine::PhysicsRigidBodyParticle* b = body();
    const int strength = b ? rumbleStrength(engine::length3(b->peakVelocityChange)) : 0;
    if (!strength) return;
    const engine::Game* game = engine::Game::instance();
    if (game && !(game->gameFlags & engine::Game::GameFlagVibrate)) return;
    auto* p = dynamic_cast<engine::Player*>(player);
    pc::JoystickDevice* device = p ? p->primaryDevice() : nullptr;
    if (!device || !activityRunning || !activityRunning(player)) return;
    device->rumble(0, 0.3f, static_cast<float>(strength));
}

int QvVehicleCar::rumbleStrength(float jolt) {
    if (!(jolt > RumbleJolt)) return 0;
    const int strength = static_cast<int>(jolt / RumbleFullJolt * 255.0f);
    return strength < RumbleMinimum ? RumbleMinimum : strength;
}

} // namespace game

namespace game {

int CarSounds::create(engine::AuralScape& scape, engine::ParamFile& file, engine::SoundGroup* engines,
                      engine::SoundGroup* effects, engine::CollisionMaterialTable* materials) {
    return emitters_.create(scape, file, engines, effects, *this, materials);
}

const engine::Vec3* CarSounds::soundTireContact(int tire) const {
    const QvCarTireModel* t = car_.tires_[tire];
    return t ? &t->contactPoint : nullptr;
}

engine::CollisionObject* const* CarSounds::soundTireRecord(int tire) const {
    const QvCarTireModel* t = car_.tires_[tire];
    return t ? &t->contactRecord : nullptr;
}

const std::uint8_t* CarSounds::soundTireSurface(int tire) const {
    const QvCarTireModel* t = car_.tires_[tire];
    return t ? &t->surface : nullptr;
}

const std::int32_t* CarSounds::soundTireInContact(int tire) const {
    const QvCarTireModel* t = car_.tires_[tire];
    return t ? &t->inContact : nullptr;
}

void CarSounds::update() {
    bool touching = false;
    for (const QvCarTireModel* t : car_.tires_)
        if (t && (t->terrainContact || t->objectContact)) touching = true;
    contact_ = touching || jolted() ? 1 : 0;
}

const float* CarSounds::soundEngineRPM() const {
    return car_.engine_ ? &car_.engine_->soundRPM : nullptr;
}

float CarSounds::soundRPMScale() const {
    return car_.engine_ ? car_.engine_->maxRPM : 1.0f;
}

int QvVehicleCar::makeSounds(engine::AuralScape& scape, engine::SoundGroup* engines,
                             engine::SoundGroup* effects, engine::CollisionMaterialTable* materials) {
    if (sounds == ownSounds_.get()) sounds = nullptr;
    ownSounds_.reset();
    engine::ParamFile file;
    if (soundFile.empty() || !file.load(soundFile)) return 0;
    auto own = std::make_unique<CarSounds>(*this);
    const int made = own->create(scape, file, engines, effects, materials);
    if (made == 0) return 0;
    ownSounds_ = std::move(own);
    if (!sounds) sounds = ownSounds_.get();
    return made;
}

void QvVehicleCar::releaseSounds() {
    if (ownSounds_) ownSounds_->emitters().release();
}

} // namespace game
