#include "game/vehicles/qv_vehicle_biplane.h"

#include "engine/audio/car_engine_sound_emitter.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/geometry.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/virtual_network.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/racer_record.h"
#include "engine/render/renderable_object.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/vehicle_type.h"
#include "platform/os/trace.h"

#include <string>

namespace game {

using engine::Vec3;

namespace {

constexpr const char* SurfaceNames[QvVehicleBiplane::SurfaceCount] = {
    "BottomLeftFlap", "TopLeftFlap",   "BottomRightFlap", "TopRightFlap",
    "RearLeftFlap",   "RearRightFlap", "Rudder"};
constexpr const char* PilotTargetNames[4] = {"Dummy_Hand_L_pos", "Dummy_Hand_R_pos", "Dummy_Foot_L_pos",
                                             "Dummy_Foot_R_pos"};

} // namespace

QvVehicleBiplane::QvVehicleBiplane() : QvAircraft(ObjectName) {
    vehicleType = VehicleBiplane;
    cameraPresetName = FlowChart;
    respawnMinSpeed = AIFlyingSpeed;
    groundLookAhead = AIGroundLookAhead;
}

QvVehicleBiplane::~QvVehicleBiplane() {
    sounds = nullptr;
}

int QvVehicleBiplane::setupAircraft(const VehiclePlacement& placement) {
    makeModels(placement);
    loadParameterFile(ParameterFile);
    findControlSurfaces();
    if (!placement.soundFile.empty()) loadSounds();
    presentationReference = Vec3{0, 3.0f, -3.0f, 1.0f};
    if (engine::VelmiranObject* node = sceneNode())
        for (int i = 0; i < 4; ++i)
            pilotTargets[i] = node->findByName(PilotTargetNames[i]);
    return finishSetup();
}

void QvVehicleBiplane::makeModels(const VehiclePlacement& placement) {
    propellerBlur = attachModel("propconeblur", placement.renderNode);
    propellerBent = attachModel("propconebent", placement.renderNode);

    engine::PhysicsRigidBodyParticle* b = body();
    engineModel = new BiplaneEngineModel();
    addChild(engineModel, 0);
    engineModel->setup(b, &throttle, &climbSine);
    aeroModel = new BiplaneAeroModel();
    addChild(aeroModel, 0);
    aeroModel->setup(b, &forwardSpeed, &angleOfAttack, &sideslip, &elevator, &aileron, &rudder, &bodyRate);
    for (int i = 0; i < BiplaneTireCount; ++i) {
        auto* t = new BiplaneTireModel();
        addChild(t, 0);
        const bool rear = i == BiplaneRearTire;
        t->setup(placement.terrain, this, rear ? nullptr : &brake, rear ? &tailWheelSteer : nullptr, 1);
        t->setBody(b);
        tires[i] = t;
    }

    // Wheels and body ignore each other; the probes see neither triggers nor moving objects.
    auto& types = engine::collisionTypeRegistry();
    for (BiplaneTireModel* t : tires) {
        if (placement.searchNode) t->setSearchNode(placement.searchNode);
        if (!t->probe) continue;
        t->probe->setTagFilterMode(engine::CollisionObject::FilterIgnoreListed);
        t->probe->addFilterTag(types.getTypeBit("DYNAMICOBJECT"));
        for (engine::CollisionObject* own : {static_cast<engine::CollisionObject*>(mesh()), plane()})
            if (own) {
                t->probe->addIgnoredObject(own);
                own->addIgnoredObject(t->probe);
            }
        for (BiplaneTireModel* other : tires)
            if (other && other != t && other->probe) t->probe->addIgnoredObject(other->probe);
    }
    if (engine::CollisionObject* second = plane())
        second->typeBits |= types.getTypeBit("MACHINE") | types.getTypeBit("DYNAMICOBJECT") | ownTypeBits;
}

void QvVehicleBiplane::readParameters(engine::ParamFile* file) {
    if (!file) return;
    // The whole file is checked before anything of it is taken: a refused one changes nothing.
    BiplanePhysicsParameters read;
    std::string error;
    if (!checkParameters(*file, &error) || !readBiplanePhysics(*file, read, &error)) {
        platform::trace(platform::TraceLevel::Warning, "Vehicles", "Veh\\%s is refused: %s", ParameterFile,
                        error.c_str());
        return;
    }
    QvVehicle::readParameters(file);
    applyParameters(read);
    readCameraParameters(*file);
}

void QvVehicleBiplane::applyParameters(const BiplanePhysicsParameters& p) {
    params = p;
    const BiplaneModelValues& m = model();
    if (engineModel) {
        engineModel->maxPower = p.maxPower;
        engineModel->maxAltitude = p.maxAltitude;
        engineModel->minPropEfficiency = p.minPropEfficiency;
        engineModel->minPropEfficiencySpeed = p.minPropEfficiencySpeed;
    }
    if (aeroModel) {
        aeroModel->setGeometry(m.chord, m.span, m.surfaceArea, m.aspectRatio, m.defaultAngleOfAttack);
        aeroModel->c = p.coefficients;
        aeroModel->cmBreakAngleOfAttack = p.cmBreakAngleOfAttack;
    }
    for (int i = 0; i < BiplaneTireCount; ++i) {
        BiplaneTireModel* t = tires[i];
        if (!t) continue;
        const BiplaneTireParameters& s = p.tires[i];
        t->bodyTireCenter = m.bodyTireCenter[i];
        t->setStrut(s.strutCompression, s.maxDecompressionRate, s.springCoefficient, s.bounceDampingRatio,
                    s.reboundDampingRatio);
        t->setWheel(m.tireRadius[i], s.sideForce, s.brakeFriction, s.maxBrakingForce,
                    i == BiplaneRearTire ? s.steeringMoment : 0.0f);
        t->buildProbe();
    }
    minWreckSpeed = p.minWreckSpeed;
    pelvis = m.pelvis;
    pelvisBox = RiderBodyBox{pelvis.position, pelvis.size};
    applyCameraParameters(p.camera);
}

void QvVehicleBiplane::resetPhysics() {
    QvAircraft::resetPhysics();
    // The matrix of the start pose: up and forward rows, right = up x forward.
    engine::basisFromVectors(modelMatrix, startPosition, startForward, startUp, 1, 0);
    forwardAxis = Vec3{modelMatrix.m[2][0], modelMatrix.m[2][1], modelMatrix.m[2][2], 0};
    upAxis = Vec3{modelMatrix.m[1][0], modelMatrix.m[1][1], modelMatrix.m[1][2], 0};
    pitchIntegrator = 0.0f;
    updateFlightState();
    updatePresentationInputs();
}

void QvVehicleBiplane::preProcess(float dt) {
    Vehicle::preProcess(dt);
    noteSpeedBeforeStep();
    updateControls(dt);
    for (BiplaneTireModel* t : tires)
        if (t) t->clearContact();
    // Static objects under the wheels hold them up in this step's sub-steps.
    for (BiplaneTireModel* t : tires)
        if (t) t->findObjectContact();
}

void QvVehicleBiplane::applyForces(float h) {
    Vehicle::applyForces(h);
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b || !b->enabled) return;
    // The models read the state of this sub-step.
    updateFlightState();
    if (crashState == CrashNone) {
        pitchAutopilot(h);
        if (engineModel) engineModel->step(h);
        if (aeroModel) aeroModel->step(h);
    }
    for (BiplaneTireModel* t : tires)
        if (t) t->probeTerrain(h);
    for (BiplaneTireModel* t : tires)
        if (t) t->step(h);
}

void QvVehicleBiplane::postProcess(float dt) {
    Vehicle::postProcess(dt);
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    wasOnGround = onGround;
    onGround = 0;
    for (BiplaneTireModel* t : tires)
        if (t && t->touching) onGround = 1;
    if (onGround && !wasOnGround && sounds)
        sounds->touchdown(unrotated(b->orientation, b->peakVelocityChange));
    if (aeroModel) aeroModel->groundMode = onGround || inCollisionContact() ? 1 : 0;
    animateControlSurfaces(dt);
    checkWreck(dt);
    updateFlightState();
    updatePresentationInputs();
    updatePresentation();
}

int QvVehicleBiplane::tick(float dt) {
    if (ownSounds_) ownSounds_->update();
    if (player) {
        advanceOdometer(dt);
        rumbleOnImpact();
    }
    respawnIfStopped();
    return QvVehicle::tick(dt);
}

void QvVehicleBiplane::loadSounds() {
    // The emitters bind to the engine's sound rpm, the body and the wreck state once the
    // sound scape makes them (makeSounds); until then the hooks stay empty.
}

int QvVehicleBiplane::makeSounds(engine::AuralScape& scape, engine::SoundGroup* engines,
                                 engine::SoundGroup* effects, engine::CollisionMaterialTable* materials) {
    if (sounds == ownSounds_.get()) sounds = nullptr;
    ownSounds_.reset();
    engine::ParamFile file;
    if (soundFile.empty() || !file.load(soundFile)) return 0;
    auto own = std::make_unique<BiplaneSounds>(*this);
    const int made = own->emitters().create(scape, file, engines, effects, *own, materials);
    if (made == 0) return 0;
    ownSounds_ = std::move(own);
    if (!sounds) sounds = ownSounds_.get();
    return made;
}

void QvVehicleBiplane::releaseSounds() {
    if (ownSounds_) ownSounds_->emitters().release();
}

void BiplaneSounds::engineStart() {
    if (engine::CarEngineSoundEmitter* e = emitters_.engine()) e->enable();
}

void BiplaneSounds::engineStop() {
    if (engine::CarEngineSoundEmitter* e = emitters_.engine()) e->disable();
}

void BiplaneSounds::update() {
    contact_ = plane_.onGround || plane_.inCollisionContact() || jolted() ? 1 : 0;
}

const float* BiplaneSounds::soundEngineRPM() const {
    return plane_.engineModel ? &plane_.engineModel->soundRpm : nullptr;
}

float BiplaneSounds::soundRPMScale() const {
    return plane_.engineModel ? plane_.engineModel->maxRpm : BiplaneEngineModel::MaxRpm;
}

void QvVehicleBiplane::findControlSurfaces() {
    engine::VelmiranObject* node = sceneNode();
    for (int i = 0; i < SurfaceCount; ++i)
        surfaces[i] = node ? node->findByName(SurfaceNames[i]) : nullptr;
    for (int i = 0; i < 4; ++i) {
        if (surfaces[i]) surfaces[i]->getLocalMatrix(aileronRest[i]);
        const auto& row = aileronRest[i].m[0];
        aileronHinge[i] = Vec3{row[0], row[1], row[2], 0};
        engine::normalize3(aileronHinge[i], aileronHinge[i]);
    }
    for (int i = 0; i < 3; ++i)
        if (surfaces[RearLeftFlap + i]) surfaces[RearLeftFlap + i]->getLocalMatrix(tailRest[i]);
    propeller = node ? node->findByName("PropDummy") : nullptr;
    if (propeller) propeller->getLocalMatrix(propellerRest);
}

void QvVehicleBiplane::animateControlSurfaces(float) {
    for (int i = 0; i < 4; ++i) {
        if (!surfaces[i]) continue;
        const float angle = i < 2 ? aileron : -aileron;
        surfaces[i]->setLocalMatrix(turned(aileronRest[i], aileronHinge[i], angle, false));
    }
    // The flaps show the pilot's command, not the autopilot's deflection.
    const float elevatorAngle = -(model().maxElevator * elevatorCommand);
    for (int i = 0; i < 2; ++i)
        if (surfaces[RearLeftFlap + i])
            surfaces[RearLeftFlap + i]->setLocalMatrix(
                turned(tailRest[i], engine::UnitX, elevatorAngle, true));
    if (surfaces[RudderNode])
        surfaces[RudderNode]->setLocalMatrix(turned(tailRest[2], engine::UnitY, -rudder, true));
    const bool wrecked = crashState != CrashNone;
    if (propeller && !wrecked && engineModel)
        propeller->setLocalMatrix(turned(propellerRest, engine::UnitZ, engineModel->propellerAngle, true));
    if (propeller) {
        follow(wrecked ? propellerBent : propellerBlur, propeller);
    }
    show(propellerBlur, !wrecked);
    show(propellerBent, wrecked);
}

void QvVehicleBiplane::checkWreck(float dt) {
    if (crashState != CrashLaunched && checkLaunch()) {
        enterCrashState(CrashLaunched);
        return;
    }
    if (crashState == CrashNone) {
        if (inCollisionContact()) {
            const engine::CollisionObject* other = touchedObject();
            // Another vehicle never wrecks it by speed.
            const bool foreign = !other || (other->typeBits & ownTypeBits) == 0;
            if (foreign && speedBeforeStep > minWreckSpeed)
                enterCrashState(CrashCrashed);
            else if (uprightCosine < 0.0f)
                enterCrashState(CrashCrashed);
        }
        return;
    }
    advanceWreck(dt, onGround || inCollisionContact());
}

void QvVehicleBiplane::enterCrashState(std::int32_t kind) {
    QvAircraft::enterCrashState(kind);
    if (engine::PhysicsRigidBodyParticle* b = body()) b->angularVelocity = scaled(b->angularVelocity, 4.0f);
    throttle = 0.0f;
    if (engineModel) engineModel->soundRpm = 0.0f;
}

void QvVehicleBiplane::bindParticleInputs() {
    VehicleParticlesInterface& p = particles();
    p.wheelCount = BiplaneTireCount;
    for (int i = 0; i < BiplaneTireCount; ++i) {
        const BiplaneTireModel* t = tires[i];
        if (!t) continue;
        VehicleParticlesInterface::Wheel& w = p.wheels[i];
        w.inContact = &t->touching;
        w.contactPoint = &t->strutPoint;
        w.contactNormal = &t->groundNormal;
        w.compression = &t->lastCompression;
        w.surface = &t->material;
        w.spin = &t->wheelSpin;
        w.contactVelocity = &t->contactVelocity;
    }
    p.model = sceneNode();
    p.collisionFlag = &collisionContact;
    p.throttle = &throttleUpInput;
    p.speed = &speed;
    p.wreckState = &crashState;
}

void QvVehicleBiplane::updatePresentationInputs() {
    engine::CameraInterface& c = cameraRecord();
    c.referenceSpeed = PresentationReferenceSpeed;
    c.cameraOffset = Vec3{0, 3.0f, -3.0f, 0};
}

void QvVehicleBiplane::updatePresentation() {
    if (!body()) return;
    updatePilotRecords();
    for (int i = 0; i < 4; ++i)
        if (pilotTargets[i]) pilotTargets[i]->getPositionRelativeTo(sceneNode(), rider.targets[i]);
    QvVehicle::updatePresentation();
}

int QvVehicleBiplane::loadAIParameters(float skill) {
    const int loaded = QvAircraft::loadAIParameters(skill);
    if (engine::QvVehicleAIClass* driver = ai().driver) {
        driver->minSpeed = AIFlyingSpeed;
        // Its race's look-ahead on a free ride too: nearer aims leave it no room to turn.
        driver->minLookAhead = AIMinLookAhead;
        driver->maxLookAhead = AIMaxLookAhead;
    }
    ai().planeClimbPerSpeed = AIClimbPerSpeed;
    ai().planeAltitudeScale = AIAltitudeScale;
    ai().planeMinClearance = AIMinClearance;
    ai().planeMaxBank = AIMaxBank;
    ai().planeBankFadeRate = AIBankFadeRate;
    ai().planeLowAltitude = AILowAltitude;
    ai().planePitchGain = AIPitchGain;
    ai().planePitchRateGain = AIPitchRateGain;
    ai().planeRollGain = AIRollGain;
    ai().planeRollRateGain = AIRollRateGain;
    ai().planeHoldsFlightPath = true;
    ai().planeMaxDescent = AIMaxDescent;
    ai().planeTurnPitchGain = AITurnPitchGain;
    ai().planeAngleOfAttackGain = AIAngleOfAttackGain;
    ai().planeEnergyBand = AIEnergyBand;
    return loaded;
}

std::int32_t QvVehicleBiplane::applyAIControls(float) {
    engine::VehicleAIRecord* record = ai().driverRecord;
    engine::RacerRecord* r = racer();
    if (!record || !r) return 0;
    if (!driverMayDrive()) return 1;
    if (const engine::QvVehicleAIClass* driver = ai().driver) followPathResetPose(driver->pathPosition, true);
    if (effectivePlayerType != PlayerLocal) {
        throttleUpInput = record->throttle;
        throttleDownInput = record->brake;
    }
    // The driver moves the stick as a player does: the control step gives the surfaces their
    // travel. It keeps its own bank limit and pull in turns.
    stickLimitsBank = false;
    pitchCommand = -record->pitchControl;
    rollCommand = -record->steer;
    yawCommand = -record->yawControl;
    return 1;
}

std::int32_t QvVehicleBiplane::placeForRace(const Vec3& point, const Vec3& direction, std::int32_t) {
    throttleUpInput = 0.0f;
    throttle = 0.0f;
    throttleDownInput = 1.0f;
    brake = 1.0f;
    elevatorCommand = elevator = aileron = rudder = 0.0f;
    placeAbove(point, direction, 3.1f, 0.175f);
    return 1;
}

} // namespace game
