#include "game/vehicles/qv_vehicle_helicopter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/pitch_bend_sound_emitter.h"
#include "engine/audio/sound_3d_params.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_result.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/render/renderable_object.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/vehicle_type.h"
#include "platform/os/trace.h"

#include <cstdio>

namespace game {

using engine::Vec3;

namespace {

constexpr const char* BladeNodeNames[QvVehicleHelicopter::BladeCount] = {"Blade_Node01", "Blade_Node02",
                                                                         "Blade_Node03", "Blade_Node04"};

} // namespace

QvVehicleHelicopter::QvVehicleHelicopter() : QvAircraft(ObjectName) {
    vehicleType = VehicleHelicopter;
    cameraPresetName = FlowChart;
    keepSideslipWhenBackward = 1;
    auto& types = engine::collisionTypeRegistry();
    vehicleTypeBit = types.getTypeBit("VEHICLE");
    bikeTypeBit = types.getTypeBit("BIKE");
    rotorTypeBit = types.getTypeBit("ROTORBLADES");
}

QvVehicleHelicopter::~QvVehicleHelicopter() {
    sounds = nullptr;
    ownSounds_.reset();
    // Each blade before the model it moves.
    for (int i = 0; i < BladeCount; ++i) {
        if (wreckBlades[i]) wreckBlades[i]->release();
        if (bladeModels[i]) bladeModels[i]->release();
        wreckBlades[i] = nullptr;
        bladeModels[i] = nullptr;
    }
}

int QvVehicleHelicopter::setupAircraft(const VehiclePlacement& placement) {
    engine::PhysicsRigidBodyParticle* b = body();
    char path[256];
    std::snprintf(path, sizeof path, "%s%s", VehicleFolder, WreckBladeFile);
    wreckBladePath = path;
    for (int i = 0; i < BladeCount; ++i) {
        auto* object = new engine::RenderableObject(true);
        // A model that does not load is released by its loader.
        if (!object->load("bladebent", 0, 0)) continue;
        bladeModels[i] = object;
        engine::PhysicsObject*& blade = wreckBlades[i];
        blade = new engine::PhysicsObject(true);
        blade->setStartPose(placement.position, placement.forward, placement.up);
        if (!blade->createWithObject(object, placement.terrain, 0, "bladebent", placement.renderNode,
                                     placement.searchNode, placement.physicsManager, nullptr, nullptr)) {
            blade->release();
            blade = nullptr;
        } else {
            blade->removeFromWorld(1);
        }
    }

    rotorModel = new HelicopterEngineModel();
    addChild(rotorModel, 0);
    rotorModel->setup(b, &lateralCyclic, &longitudinalCyclic, &collective, &pedal);
    fuselageModel = new HelicopterAeroModel();
    addChild(fuselageModel, 0);
    fuselageModel->setup(b, &speed, &angleOfAttack, &sideslip, &rollCommand, &pitchCommand, &yawCommand,
                         &bodyRate);

    auto& types = engine::collisionTypeRegistry();
    rotorDisc = new engine::RayCollisionObject(true);
    rotorDisc->setCollisionFlags(2);
    rotorDisc->typeBits = rotorTypeBit;
    rotorDisc->owner = this;
    rotorDisc->setTagFilterMode(engine::CollisionObject::FilterIgnoreListed);
    rotorDisc->addFilterTag(types.getTypeBit("TRIGGER"));
    rotorDisc->addFilterTag(types.getTypeBit("WAYPOINTGATE"));
    addChild(rotorDisc, 0x402);
    for (engine::CollisionObject* own : {static_cast<engine::CollisionObject*>(mesh()), plane()})
        if (own) {
            rotorDisc->addIgnoredObject(own);
            own->addIgnoredObject(rotorDisc);
        }
    if (engine::CollisionObject* main = mesh()) main->addFilterTag(types.getTypeBit("WAYPOINTGATE"));
    if (engine::CollisionObject* second = plane())
        second->typeBits |= types.getTypeBit("MACHINE") | types.getTypeBit("DYNAMICOBJECT") | vehicleTypeBit;

    engineLoad = engine::ScalarFilter(0.5f, 1.0f, engine::FltMax);
    loadParameterFile(ParameterFile);
    makeRotorParts(placement);
    presentationReference = Vec3{0, 3.0f, -3.0f, 1.0f};
    if (!placement.soundFile.empty()) loadSounds(SoundFile, SoundSection);
    if (placement.searchNode) rotorDisc->addToSearchNode(placement.searchNode, engine::SearchDynamic, true);
    return finishSetup();
}

void QvVehicleHelicopter::makeRotorParts(const VehiclePlacement& placement) {
    engine::VelmiranObject* node = sceneNode();
    rotorSpindle = node ? node->findByName("RotorSpindle") : nullptr;
    for (int i = 0; i < BladeCount; ++i)
        blades[i] = node ? node->findByName(BladeNodeNames[i]) : nullptr;
    tailRotor = node ? node->findByName("TailRotor_Node") : nullptr;
    if (rotorSpindle) rotorSpindle->getLocalMatrix(spindleRest);
    if (tailRotor) tailRotor->getLocalMatrix(tailRotorRest);
    for (engine::VelmiranObject*& blur : bladeBlurs)
        blur = attachModel("bladeblur", placement.searchNode);
    tailBlur = attachModel("tailrotorblur", placement.searchNode);
    tailBent = attachModel("tailrotorbent", placement.searchNode);
    show(tailBent, false);
}

void QvVehicleHelicopter::readParameters(engine::ParamFile* file) {
    if (!file) return;
    // The whole file is checked before anything of it is taken: a refused one changes nothing.
    HelicopterPhysicsParameters read;
    std::string error;
    const bool taken = checkParameters(*file, &error) && readHelicopterPhysics(*file, read, &error);
    if (taken) {
        QvVehicle::readParameters(file);
        applyParameters(read);
    } else {
        platform::trace(platform::TraceLevel::Warning, "Vehicles", "Veh\\%s is refused: %s", ParameterFile,
                        error.c_str());
    }
    // The body starts again with the keys just read.
    resetPhysics();
    engine::ParamFile blades;
    if (!wreckBladePath.empty() && blades.load(wreckBladePath)) loadWreckBlades(blades);
    if (taken) readCameraParameters(*file);
}

void QvVehicleHelicopter::applyParameters(const HelicopterPhysicsParameters& p) {
    params = p;
    if (rotorModel) {
        rotorModel->setMainRotor(p.maxLateralCyclicPitchAngle, p.maxLongitudinalCyclicPitchAngle,
                                 p.maxCollectivePitchAngle, p.liftCurveSlope, p.bladeChord, p.numberOfBlades,
                                 p.radius, p.angularRate, p.inertia, p.position);
        rotorModel->maxRotorMoment = p.maxRotorMoment;
        rotorModel->setAltitudeLimits(p.minAltitude, p.maxAltitude);
        rotorModel->setTailRotor(p.tailMaxPitchAngle, p.tailLiftCurveSlope, p.tailBladeChord,
                                 p.tailNumberOfBlades, p.tailRadius, p.tailGearRatio, p.tailInertia,
                                 p.tailPosition);
    }
    if (fuselageModel) {
        fuselageModel->setGeometry(p.chord, p.span, p.surfaceArea, p.aspectRatio, p.defaultAngleOfAttack);
        fuselageModel->c = p.coefficients;
        fuselageModel->setTurbulence(p.turbulenceMagnitude, p.turbulenceTimeScale, p.turbulenceTimeOffset,
                                     p.steadyWind);
    }
    minWreckSpeed = p.minWreckSpeed;
    // The disc's spokes: along +x, -x, +z, -z and the four diagonals.
    const float r = p.wreckRotorRadius, d = 0.707f * r, y = p.wreckRotorHeight;
    const Vec3 ends[DiscSpokes] = {{r, y, 0, 1}, {-r, y, 0, 1}, {0, y, r, 1},  {0, y, -r, 1},
                                   {d, y, d, 1}, {-d, y, d, 1}, {d, y, -d, 1}, {-d, y, -d, 1}};
    engine::SegmentLeaf segments[DiscSpokes];
    for (int i = 0; i < DiscSpokes; ++i) {
        spokeEnds[i] = ends[i];
        segments[i] = engine::SegmentLeaf{Vec3{0, y, 0, 1}, ends[i]};
    }
    if (rotorDisc) rotorDisc->buildFromSegments(DiscSpokes, segments, 0, nullptr);
    pelvis = p.pelvis[modelOne ? 0 : 1];
    pelvisBox = RiderBodyBox{pelvis.position, pelvis.size};
    applyCameraParameters(p.camera);
}

int QvVehicleHelicopter::loadWreckBlades(engine::ParamFile& file) {
    WreckBladeParameters checked;
    std::string error;
    if (!readWreckBladePhysics(file, checked, &error)) {
        platform::trace(platform::TraceLevel::Warning, "Vehicles", "Veh\\%s is refused: %s", WreckBladeFile,
                        error.c_str());
        return 0;
    }
    file.selectSection("PhysicsPart1");
    for (engine::PhysicsObject* blade : wreckBlades)
        if (blade) blade->readParameters(&file);
    return 1;
}

void QvVehicleHelicopter::resetPhysics() {
    QvAircraft::resetPhysics();
    onAiReset(raceStatus().race, racer());
    updateFlightState();
}

void QvVehicleHelicopter::preProcess(float dt) {
    Vehicle::preProcess(dt);
    noteSpeedBeforeStep();
    // The collective inputs are the pilot's own: the base's step leaves them.
    QvVehicle::updateControls(dt);
}

void QvVehicleHelicopter::applyForces(float h) {
    engine::PhysicsRigidBodyParticle* b = body();
    if (b && b->enabled) updateFlightState();
    if (crashState == CrashNone) flightController(h);
    Vehicle::applyForces(h);
    if (!b || !b->enabled || crashState != CrashNone || !raceRunning()) return;
    if (rotorModel) rotorModel->step(h);
    if (fuselageModel) fuselageModel->step(h);
}

void QvVehicleHelicopter::postProcess(float dt) {
    Vehicle::postProcess(dt);
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    updateFlightState();
    checkWreck(dt);
    const std::int32_t contact = inCollisionContact() ? 1 : 0;
    if (contact && !wasInContact && sounds) {
        const engine::CollisionModel* m = collisionModel();
        for (int i = 0; m && i < m->contactCount(); ++i)
            if (m->contact(i).kind == engine::CollisionContact::Own) {
                sounds->touchdown(unrotated(b->orientation, b->peakVelocityChange));
                break;
            }
    }
    wasInContact = contact;
    animateRotor(dt);
    updatePresentation();
}

int QvVehicleHelicopter::tick(float dt) {
    soundLoad = engineLoad.value();
    if (ownSounds_) ownSounds_->update();
    if (player) {
        rumbleOnImpact();
        // Always over the ground's heading.
        const std::int32_t ground = onGround;
        onGround = 0;
        advanceOdometer(dt);
        onGround = ground;
    }
    respawnIfStopped();
    return QvVehicle::tick(dt);
}

bool QvVehicleHelicopter::loadSounds(const std::string& file, const std::string& section) {
    engine::ParamFile sound;
    if (!sound.load(file)) return false;
    sound.selectSection(section);
    char name[128] = {};
    sound.readString("EngineLoop", "", name, static_cast<int>(sizeof name));
    engineSound.engineLoop = name;
    sound.readBool("PitchVariance", 0, &engineSound.pitchVariance);
    sound.readFloat("MaxSoundDistance", 300.0f, &engineSound.maxSoundDistance);
    sound.readFloat("MinSoundDistance", 100.0f, &engineSound.minSoundDistance);
    sound.readFloat("DopplerFactor", 1.0f, &engineSound.dopplerFactor);
    sound.readFloat("RolloffFactor", 1.0f, &engineSound.rolloffFactor);
    return true;
}

int QvVehicleHelicopter::makeSounds(engine::AuralScape& scape, engine::SoundGroup* engines,
                                    engine::SoundGroup* effects, engine::CollisionMaterialTable* materials) {
    if (sounds == ownSounds_.get()) sounds = nullptr;
    ownSounds_.reset();
    auto own = std::make_unique<HelicopterSounds>(*this);
    int made = 0;
    engine::ParamFile file;
    if (!soundFile.empty() && file.load(soundFile))
        made += own->emitters().create(scape, file, engines, effects, *own, materials);
    if (!soundFile.empty()) made += own->makeRotor(scape, engines, engineSound);
    if (made == 0) return 0;
    ownSounds_ = std::move(own);
    if (!sounds) sounds = ownSounds_.get();
    // A wrecked helicopter's rotor is silent until it respawns.
    if (crashState != CrashNone) ownSounds_->engineStop();
    return made;
}

void QvVehicleHelicopter::releaseSounds() {
    if (ownSounds_) ownSounds_->release();
}

HelicopterSounds::~HelicopterSounds() {
    release();
}

int HelicopterSounds::makeRotor(engine::AuralScape& scape, engine::SoundGroup* engines,
                                const HelicopterEngineSound& sound) {
    if (rotor_ || sound.engineLoop.empty()) return 0;
    engine::Sound3DParams params;
    params.minDistance = sound.minSoundDistance;
    params.maxDistance = sound.maxSoundDistance;
    params.dopplerFactor = sound.dopplerFactor;
    params.rolloffFactor = sound.rolloffFactor;
    auto* rotor = new engine::PitchBendSoundEmitter(engines, 6, true);
    rotor->configure(0.0f, 1.0f, &heli_.soundLoad, sound.pitchVariance, &params, soundPosition(),
                     soundVelocity(),
                     engine::SoundEmitter::FlagFollowSources | engine::SoundEmitter::FlagLooping, 20.0f,
                     100.0f, 0.0f, 0, false);
    // Held by the scape's tree and by this: whichever lets go last frees it.
    rotor->addRef();
    scape.addEmitter(rotor, true);
    rotor->addSound(sound.engineLoop.c_str(), true, false);
    rotor_ = rotor;
    return 1;
}

void HelicopterSounds::release() {
    emitters_.release();
    if (!rotor_) return;
    if (rotor_->parent()) {
        rotor_->detach();
        rotor_->release();
    }
    rotor_->release();
    rotor_ = nullptr;
}

void HelicopterSounds::update() {
    contact_ = heli_.inCollisionContact() || jolted() ? 1 : 0;
}

void HelicopterSounds::engineStart() {
    if (rotor_) rotor_->enable();
}

void HelicopterSounds::engineStop() {
    if (rotor_) rotor_->disable();
}

void QvVehicleHelicopter::breakRotor() {
    engine::PhysicsRigidBodyParticle* b = body();
    if (!b) return;
    for (int i = 0; i < BladeCount; ++i) {
        engine::PhysicsObject* blade = wreckBlades[i];
        if (!blade || !blade->body()) continue;
        Vec3 at = worldPosition;
        Vec3 forward = forwardAxis, up = upAxis;
        if (blades[i]) {
            const engine::Matrix4& m = blades[i]->worldMatrix();
            at = Vec3{m.m[3][0], m.m[3][1], m.m[3][2], 1};
            forward = Vec3{m.m[2][0], m.m[2][1], m.m[2][2], 0};
            up = Vec3{m.m[1][0], m.m[1][1], m.m[1][2], 0};
        }
        blade->placeAt(at, forward, up);
        blade->enablePhysics();
        const Vec3 spin =
            plus(worldAngularRate, Vec3{engine::randomFloat() * 5.0f, engine::randomFloat() * 5.0f + 7.0f,
                                        engine::randomFloat() * 5.0f, 0});
        engine::PhysicsRigidBodyParticle* p = blade->body();
        p->velocity = plus(b->velocity, crossed(spin, minus(at, b->position)));
        p->angularVelocity = b->angularVelocity;
    }
    for (engine::VelmiranObject* blur : bladeBlurs)
        show(blur, false);
    show(tailBlur, false);
    show(tailBent, true);
}

bool QvVehicleHelicopter::rotorStrike() {
    if (!rotorDisc || !rotorDisc->rayCount()) return false;
    if (terrain) {
        for (const Vec3& end : spokeEnds) {
            Vec3 tip;
            engine::transformPoint(tip, end, modelMatrix);
            Vec3 ground = tip;
            terrain->getHeight(ground, nullptr, 0, nullptr);
            if (tip.y < ground.y) return true;
        }
    }
    rotorDisc->setTransform(&modelMatrix);
    rotorDisc->updateSearchPosition();
    rotorDisc->detectCollisions(0);
    const engine::SegmentSetResult* hits = rotorDisc->rayResult();
    if (!hits) return false;
    for (int i = 0; i < hits->count; ++i) {
        const engine::CollisionObject* other = hits->objects[static_cast<std::size_t>(i)];
        // A bike under the rotor does not break it.
        if (other && !(other->typeBits & bikeTypeBit)) return true;
    }
    return false;
}

void QvVehicleHelicopter::checkWreck(float dt) {
    if (crashState != CrashLaunched && checkLaunch()) {
        enterCrashState(CrashLaunched);
        return;
    }
    if (crashState == CrashNone) {
        bool wreck = rotorStrike();
        if (!wreck && inCollisionContact() && speedBeforeStep > minWreckSpeed) {
            const engine::CollisionObject* other = touchedObject();
            wreck = !other || !(other->typeBits & vehicleTypeBit);
        }
        if (wreck) enterCrashState(CrashCrashed);
        return;
    }
    // A launched helicopter loses its blades when it lands.
    if (advanceWreck(dt, inCollisionContact())) breakRotor();
}

void QvVehicleHelicopter::animateRotor(float dt) {
    if (shown(bladeBlurs[0]) || (!bladeBlurs[0] && crashState == CrashNone)) {
        rotorAngle = wrapTurn(rotorAngle + RotorAnimationRate * dt);
        if (rotorSpindle) rotorSpindle->setLocalMatrix(turned(spindleRest, engine::UnitY, rotorAngle, true));
        if (tailRotor) tailRotor->setLocalMatrix(turned(tailRotorRest, engine::UnitX, rotorAngle, true));
        for (int i = 0; i < BladeCount; ++i)
            follow(bladeBlurs[i], blades[i]);
        follow(tailBlur, tailRotor);
    }
    if (shown(tailBent)) follow(tailBent, tailRotor);
}

void QvVehicleHelicopter::enterCrashState(std::int32_t kind) {
    QvAircraft::enterCrashState(kind);
    if (kind != CrashLaunched) breakRotor();
    show(tailBlur, false);
    show(tailBent, true);
}

void QvVehicleHelicopter::respawn() {
    collectiveUpInput = collectiveDownInput = 0.0f;
    rollCommand = pitchCommand = yawCommand = 0.0f;
    holdAltitude = 0.0f;
    for (engine::VelmiranObject* blur : bladeBlurs)
        show(blur, true);
    show(tailBlur, true);
    show(tailBent, false);
    for (engine::PhysicsObject* blade : wreckBlades)
        if (blade) blade->removeFromWorld(1);
    QvAircraft::respawn();
}

void QvVehicleHelicopter::bindParticleInputs() {
    VehicleParticlesInterface& p = particles();
    p.wheelCount = 0;
    p.model = sceneNode();
    p.collisionFlag = &collisionContact;
    p.speed = &speed;
    p.wreckState = &crashState;
}

void QvVehicleHelicopter::updatePresentation() {
    updatePilotRecords();
}

std::int32_t QvVehicleHelicopter::applyAIControls(float) {
    engine::VehicleAIRecord* record = ai().driverRecord;
    engine::RacerRecord* r = racer();
    if (!record || !r) return 0;
    if (!driverMayDrive()) {
        rollCommand = pitchCommand = yawCommand = 0.0f;
        collectiveUpInput = 0.0f;
        collectiveDownInput = 1.0f;
        return 1;
    }
    if (const engine::QvVehicleAIClass* driver = ai().driver)
        followPathResetPose(driver->pathPosition, false);
    rollCommand = record->steer;
    pitchCommand = record->pitchControl;
    yawCommand = record->yawControl;
    if (effectivePlayerType != PlayerLocal) {
        collectiveUpInput = record->throttle;
        collectiveDownInput = record->brake;
    }
    return 1;
}

std::int32_t QvVehicleHelicopter::placeForRace(const Vec3& point, const Vec3& direction, std::int32_t) {
    rollCommand = pitchCommand = yawCommand = 0.0f;
    collectiveUpInput = 0.0f;
    collectiveDownInput = 1.0f;
    placeAbove(point, direction, 7.0f, -0.08f);
    return 1;
}

} // namespace game
