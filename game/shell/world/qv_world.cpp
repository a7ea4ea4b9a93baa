#include "game/shell/world/qv_world.h"

#include "engine/anim/motocross_rider.h"
#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/host_path.h"
#include "engine/core/frame_parts.h"
#include "engine/core/game.h"
#include "engine/core/math/gradient_noise.h"
#include "engine/pc/control_interface.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/xbox_camera.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/game/qv_camera_audio.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_camera_director.h"
#include "engine/race/game/qv_camera_vehicle_interface.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_position.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/particle_manager.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/terrain.h"
#include "engine/world/terrain_surface.h"
#include "game/shell/activities/qv_activity_free_ride.h"
#include "game/shell/activities/qv_activity_ghost.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_networked.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/controls/driving_controls.h"
#include "game/shell/network/qv_network.h"
#include "game/shell/qv_settings.h"
#include "game/shell/results_table.h"
#include "game/shell/world/director_world_link.h"
#include "game/shell/world/qv_mud_animator.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_player_manager.h"
#include "game/shell/world/qv_pools.h"
#include "game/shell/world/qv_scene.h"
#include "game/shell/world/qv_world_gaps.h"
#include "game/shell/world/race_replay.h"
#include "game/shell/world/step_bundle.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "game/vehicles/qv_vehicle_pool.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace game {

using engine::RacerRecord;
using engine::RaceStatusClass;
using engine::Vec3;

namespace {

// The vehicles the game has to race with, by the pool's names.
QvVehicle* makeVehicle(const char* factory) {
    return factory ? QvVehiclePool::AllocVehicle(factory) : nullptr;
}

// The computer drivers' names, in the order of the grid.
constexpr std::array<const char*, 8> DriverNames = {"Rowan Hale",  "Mira Vance", "Teo Brandt",  "Ines Kovac",
                                                    "Jonah Reyes", "Saga Lund",  "Petra Okoye", "Lev Marsh"};
constexpr const char* PlayerName = "You";
// The numbers the computer drivers race with, beside their names, and the player's.
constexpr std::array<int, 8> DriverNumbers = {7, 12, 21, 33, 44, 58, 66, 91};
constexpr int PlayerNumber = 1;
// The figure every car's driver is drawn with, and the ragdoll a wreck throws it off as.
constexpr const char* DriverModel = DriverModelName;
constexpr const char* DriverPhysics = "mrider.phy";
// The helmet camera's presets, and the follow camera's when a vehicle names none.
constexpr const char* FirstPersonPresets = "Cam\\FPPreset.ini";
// The bundle of the cameras' presets, mounted while the cameras are made.
constexpr const char* CameraPresetBundle = "Cam\\CameraPresets.res";
constexpr const char* DefaultFollowPresets = "FC_Default.ini";

std::string raceTime(float seconds) {
    if (!(seconds > 0.0f)) return "-";
    const int hundredths = static_cast<int>(std::lround(seconds * 100.0f));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

} // namespace

QvWorld::VehicleMaker QvWorld::vehicleMaker = &makeVehicle;

const QvVehicleKind* findVehicleKind(std::string_view name) {
    for (const QvVehicleKind& k : QvVehicleKinds)
        if (engine::equalsNoCase(name, k.name) || engine::equalsNoCase(name, k.factory)) return &k;
    return nullptr;
}

// What a racer's vehicle hears beside the vehicle: where the race would put it back, which it
// does when the racer was off the track too long, and the driver's reset onto the path.
class QvWorld::RacerHooks : public engine::RaceStatusVehicleInterface {
public:
    explicit RacerHooks(QvVehicle& v) : vehicle(v) {}

    std::int32_t setTarget(const Vec3& point, const Vec3& direction, const engine::TrackPosition& position,
                           std::int32_t) override {
        target = point;
        targetDirection = direction;
        targetPosition = position;
        hasTarget = position.node != nullptr;
        return 0;
    }
    std::int32_t onOffTrackReset(RaceStatusClass* race, RacerRecord* r) override {
        // The vehicle went back to its start; the race's place on the track is where it goes.
        if (race && r) putBack(*race, *r);
        return 0;
    }
    std::int32_t onAiReset(RaceStatusClass* race, RacerRecord*) override {
        resetDriver(race != nullptr && (race->flags & RaceStatusClass::FlagRunning) != 0);
        return 0;
    }

    // Back where the race would put it, the driver with it; the race takes that place as the
    // racer's last good one (past a stretch where none may be put back, its progress would
    // otherwise wait for good for the racer to be seen near where it was).
    void putBack(RaceStatusClass& race, RacerRecord& r) {
        if (hasTarget) {
            vehicle.placeForRace(target, targetDirection, 0);
            race.placedBack(&r, targetPosition, vehicle.worldPosition);
        }
        seenRespawns = vehicle.respawnCount;
        resetDriver(true);
    }
    // On the grid the driver starts from the start gate; put back during the race it finds
    // its place from where the vehicle now stands (the grid's reset would aim it at the
    // start's cross-section, far across the course).
    void resetDriver(bool racing) {
        engine::QvVehicleAIClass* driver = vehicle.ai().driver;
        if (!driver) return;
        if (racing)
            driver->rejoinPath();
        else
            driver->resetOnPath();
    }
    // Once a step of a running race: the vehicle's start, where it puts itself back (after a
    // wreck, or when its driver finds it stuck), follows the race's place on the track while it
    // is on it; a racer that made no headway for a while goes back there too.
    void watch(RaceStatusClass& race, RacerRecord& r, float dt) {
        if (!r.has(RacerRecord::FlagRacing) || r.has(RacerRecord::FlagFinished)) {
            stuckTime = 0.0f;
            seenRespawns = vehicle.respawnCount;
            return;
        }
        // Put back at its start by itself (after a wreck): that place is the racer's now. A car
        // set upright where it lay is left to the race to find.
        if (vehicle.respawnCount != seenRespawns) {
            seenRespawns = vehicle.respawnCount;
            const float dx = vehicle.worldPosition.x - startPoint.x,
                        dz = vehicle.worldPosition.z - startPoint.z;
            if (startPosition.isSet() && dx * dx + dz * dz < PutBackReach * PutBackReach)
                race.placedBack(&r, startPosition, vehicle.worldPosition);
        }
        if (hasTarget && r.onTrack && vehicle.crashState == QvVehicle::CrashNone) {
            Vec3 at = target, up{0, 1, 0, 0};
            if (vehicle.terrain) vehicle.terrain->getHeight(at, &up, 0, nullptr);
            Vec3 forward{targetDirection.x, 0, targetDirection.z, 0};
            if (engine::lengthSquared3(forward) > 0) {
                engine::normalize3(forward, forward);
                vehicle.setStartPose(at, forward, up);
                startPoint = at;
                startPosition = targetPosition;
            }
        }
        if (r.progress > bestProgress + StuckProgress) {
            bestProgress = r.progress;
            stuckTime = 0.0f;
        } else if ((stuckTime += dt) >= StuckSeconds) {
            ++vehicle.stuckResetCount;
            putBack(race, r);
            stuckTime = 0.0f;
            bestProgress = r.progress;
        }
    }
    void restart() {
        bestProgress = -1e9f;
        stuckTime = 0.0f;
        startPosition = engine::TrackPosition{};
        seenRespawns = vehicle.respawnCount;
    }

    // How far from its start a vehicle that put itself back may stand and still be there.
    static constexpr float PutBackReach = 10.0f;

    QvVehicle& vehicle;
    Vec3 target{0, 0, 0, 1};
    Vec3 targetDirection{0, 0, 1, 0};
    engine::TrackPosition targetPosition;
    bool hasTarget = false;
    // The start the vehicle puts itself back to, and its place on the path.
    Vec3 startPoint{0, 0, 0, 1};
    engine::TrackPosition startPosition;
    std::int32_t seenRespawns = 0;
    float bestProgress = -1e9f;
    float stuckTime = 0.0f;
};

// What the camera controller reads of the player's vehicle, offered beside it to the player.
class QvWorld::CameraLink : public engine::Actor {
public:
    explicit CameraLink(QvVehicle& v) : Actor("QvVehicleCamera", 10), part(*this, v) {}
    engine::ActorInterface* queryInterface(std::uint32_t bit) override {
        return bit == part.bit ? &part : nullptr;
    }

    class Part : public engine::QvCameraVehicleInterface {
    public:
        Part(CameraLink& link, QvVehicle& v) : QvCameraVehicleInterface(&link.interfaceMask, 0), vehicle(v) {}
        const char* cameraPresetName() const override {
            return vehicle.cameraPresetName.empty() ? DefaultFollowPresets : vehicle.cameraPresetName.c_str();
        }
        std::int32_t wreckKind() const override { return vehicle.wreckKind; }
        float resetTime() const override { return vehicle.resetTime; }
        float wreckTime() const override { return vehicle.wreckTime; }
        float placementValue() const override { return vehicle.placementValue; }
        engine::VNObject* messageNode() override { return &vehicle; }
        // The four-wheel vehicles and the aircraft do no stunts.
        std::int32_t stuntTableNumber(const engine::VNMessage&) const override { return 0; }
        QvVehicle& vehicle;
    } part;
};

// The vehicles step every step, however their bodies stand: the world ticks them itself
// (a body switched off would otherwise leave the tree's tick and never come back).
class QvWorld::VehicleGroup : public QvVehiclePool {
public:
    VehicleGroup() : QvVehiclePool(true) { vehicleEvents = engine::EventAll & ~engine::EventTick; }
    int tick(float dt) override {
        const engine::FramePart part("vehicles");
        for (QvVehicle* v : vehicles())
            v->tick(dt);
        return 1;
    }
};

class QvWorld::CameraAudio : public engine::QvCameraAudio {
public:
    explicit CameraAudio(engine::QvAudioManager& a) : audio(a) {}
    void pauseGameSounds(std::int32_t paused, std::int32_t withMusic) override {
        audio.pauseGameSounds(paused != 0, withMusic != 0);
    }
    void resetListener(std::int32_t viewport) override { audio.resetListener(viewport); }
    engine::QvAudioManager& audio;
};

// The racers as the mud of the materials sees them, in the players' order: each driver's figure
// at its distance from the camera, each vehicle with its model. The vehicles and drivers
// collect no mud of their own yet: their switches stay off.
class QvWorld::MudLink : public QvMudSource {
public:
    const std::vector<Racer>& racers() const override { return racers_; }
    // The distance the racers' shadows reach with one local player.
    float fadeDistance() const override { return 100.0f; }
    void refresh(const std::vector<QvPlayer*>& players, QvRiderPool* riders) {
        racers_.resize(players.size());
        for (std::size_t i = 0; i < players.size(); ++i) {
            Racer& r = racers_[i];
            QvVehicle* v = players[i]->vehicle();
            r.hasVehicle = v != nullptr;
            r.vehicleType = v ? v->vehicleType : 0;
            r.mainModel = v;
            const QvRiderPool::Entry* rider = nullptr;
            if (v && riders)
                for (const QvRiderPool::Entry& e : riders->riders())
                    if (e.riderId == v->networkId) rider = &e;
            r.hasRider = rider != nullptr;
            r.riderDistance = rider ? rider->distance : 1.0f;
            r.riderModel = rider ? rider->rider->firstChild() : nullptr;
        }
    }

private:
    std::vector<Racer> racers_;
};

QvWorld::QvWorld() : GameObject(true), VNObject(0) {}

const QvMudSource* QvWorld::mudSource() const {
    return mud_.get();
}

QvWorld::~QvWorld() {
    teardown();
}

std::int32_t QvWorld::release() {
    // The tree would let the children go last first, the physics before the bodies in it.
    if (getRefCount() == 1) teardown();
    return GameObject::release();
}

void QvWorld::teardown() {
    // The shadows let go of the racers' models before those go.
    if (QvScene* scene = track_ ? track_->raceScene() : nullptr) scene->clearShadowCasters();
    // The race lets go of its racers before the vehicles go; the drivers and the camera
    // before the vehicles they follow.
    if (director_) director_->setActivity(nullptr, 0);
    for (QvPlayer* p : players_)
        p->leaveActivity(activity_.get());
    activity_.reset();
    sceneActivities_.reset();
    releaseSounds();
    if (activitySoundPool_) {
        activitySoundPool_->detach();
        activitySoundPool_->release();
        activitySoundPool_ = nullptr;
    }
    if (audio_) {
        if (audio_->music()) audio_->music()->stop(0.0f);
        audio_->stopGameSounds();
        for (int g : {engine::QvAudioManager::GroupEffects, engine::QvAudioManager::GroupEngines,
                      engine::QvAudioManager::GroupCrowd})
            audio_->releaseGroupSounds(g);
        audio_->destroyListeners();
        audio_ = nullptr;
    }
    if (engine::Game* game = engine::Game::instance()) {
        engine::Camera* slots[engine::Game::MaxViewports];
        game->getViewports(slots);
        if (slots[0] == camera_) game->setViewports(nullptr, nullptr, nullptr, nullptr);
    }
    if (track_) track_->setViewCamera(nullptr);
    if (riderPool_) riderPool_->cameraPosition = nullptr;
    for (engine::GameObject** node : {&camerasNode_, &driversNode_, &playersNode_})
        if (*node) {
            (*node)->detach();
            (*node)->release();
            *node = nullptr;
        }
    camera_ = nullptr;
    cameraController_ = nullptr;
    director_ = nullptr;
    if (replay_) {
        replay_->detach();
        replay_->release();
        replay_ = nullptr;
    }
    players_.clear();
    playerManager_ = nullptr;
    for (CameraLink* link : links_)
        delete link;
    links_.clear();
    // The pool's hold on the drivers goes before the cars they sit in.
    if (riderPool_) {
        riderPool_->detach();
        riderPool_->release();
        riderPool_ = nullptr;
    }
    if (vehiclesNode_) {
        vehiclesNode_->detach();
        vehiclesNode_->release();
        vehiclesNode_ = nullptr;
    }
    vehicles_.clear();
    // The track's scene and toys are children of this world, and go after the rest; the
    // toys' bodies before the physics they step in.
    track_.reset();
    // After the triggers whose actions keep the gaps.
    if (gaps_) {
        gaps_->detach();
        gaps_->release();
        gaps_ = nullptr;
    }
    if (physics_) {
        physics_->detach();
        physics_->release();
        physics_ = nullptr;
    }
    if (recorderPool_) {
        recorderPool_->detach();
        recorderPool_->release();
        recorderPool_ = nullptr;
    }
    session_ = nullptr;
    sessionLink_.reset();
    clock_ = nullptr;
    if (mud_ && QvMudSource::current() == mud_.get()) QvMudSource::setCurrent(nullptr);
    mud_.reset();
    for (engine::GameObject** own : {reinterpret_cast<engine::GameObject**>(&ownClock_),
                                     reinterpret_cast<engine::GameObject**>(&ownSession_)})
        if (*own) {
            (*own)->release();
            *own = nullptr;
        }
}

QvVehiclePool* QvWorld::vehiclePool() const {
    return vehiclesNode_;
}

// The game's session and clock when it made them; else the world's own, offline.
void QvWorld::createSession() {
    NetworkSession* session = NetworkSession::current();
    if (!session) {
        session = ownSession_ = new NetworkSession(true);
        session->init(NetworkSession::GameMessageTypes, 1);
    }
    clock_ = NetworkGlobalTime::current();
    if (!clock_ || clock_->session() != session) {
        clock_ = ownClock_ = new NetworkGlobalTime(true);
        clock_->bind(session);
    }
    raceClock_ = 0.0f;
    clock_->setLocalTime(raceClock_);
    sessionLink_ = std::make_unique<QvSessionLink>(*session, *clock_);
    session_ = networkSession ? networkSession : sessionLink_.get();
}

engine::GameObject* QvWorld::group() {
    auto* node = new engine::GameObject(true);
    addChild(node, engine::EventAll);
    return node;
}

bool QvWorld::load(const RaceSetup& setup, engine::GameObject* parent, pc::XboxRenderTarget* target,
                   platform::Device* device, engine::QvAudioManager* audio, std::string& error) {
    setup_ = setup;
    audio_ = audio;
    target_ = target;
    device_ = device;
    const QvVehicleKind* kind = findVehicleKind(setup.vehicle);
    kind_ = kind;
    if (!kind) {
        error = "There is no vehicle \"" + setup.vehicle +
                "\" (buggy, baja, sandrail, golfcart, monstertruck, "
                "biplane or helicopter).";
        return false;
    }
    if (!vehicleMaker) {
        error = "The game has no vehicles to race with.";
        return false;
    }
    if (parent) parent->addChild(this, engine::EventAll);
    createSession();
    // The ghosts' and replays' recorders, made as they are asked for; the budget is the local
    // players' to share.
    recorderPool_ = new QvPacketRecorderPool(true);
    addChild(recorderPool_, engine::EventTick);
    recorderPool_->networkPlay = session_->networkMode() == 1 || session_->networkMode() == 2;
    // A race a computer drives for the player has no local player: the budget stays whole.
    const std::int32_t localPlayers = setup.computerDrivesPlayer ? 0 : 1;
    localPlayers_ = localPlayers;
    recorderPool_->setup(nullptr, 0, QvPacketRecorderPool::recordSizeFor(localPlayers));
    if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance())
        bus->subscribeMask(this, QvActivity::MessageGroup, engine::VNConnectMessages);
    if (audio_) audio_->createListeners(1);

    // Each race draws the noise tables (the engines' rough idle) from the generator as it loads,
    // and the particles' table of draws from theirs, not the first race to need them on its way:
    // a race from the same seed then runs, and replays, the same however many races came before it.
    engine::buildNoiseTables();
    engine::fillParticleRandomTable();

    // The order of the children is the order they step in. The track reads each of its groups
    // inside its own bundle, as steps of its own.
    step("managers");
    physics_ = new engine::PhysicsManager(true, 32, 16);
    physics_->particleSystem.simulationRate = PhysicsRate;
    track_ = std::make_unique<TrackView>();
    track_->onStep = [this](const char* name) { step(name); };
    track_->keepCrowdSections = audio_ != nullptr;
    // The gaps the track's triggers make go below the world's gap node.
    gaps_ = new QvWorldGaps();
    addChild(gaps_, engine::EventTick);
    QvGapWorld::current = gaps_;
    const bool trackLoaded =
        track_->load(setup.track, this, target, device, error, physics_, setup.envFolder);
    QvGapWorld::current = nullptr;
    track_->onStep = nullptr;
    if (!trackLoaded) return false;
    step("shadows");
    if (!loadShadows(target != nullptr, localPlayers, error)) return false;
    playerManager_ = new QvPlayerManager(true);
    addChild(playerManager_, engine::EventAll);
    playersNode_ = playerManager_;
    engine::GameObject* raceNode = group();
    driversNode_ = group();
    vehiclesNode_ = new VehicleGroup();
    vehiclesNode_->maker = vehicleMaker;
    riderPool_ = new QvRiderPool(vehiclesNode_, true);
    riderPool_->localPlayers = localPlayers;
    riderPool_->maker = [](const QvRiderCreationRecord& record) -> engine::MotocrossRider* {
        engine::RenderableObject* figure = engine::createRenderableObject(true);
        if (!figure->load(record.modelName.c_str(), 0, 0)) {
            figure->release();
            return nullptr;
        }
        auto* driver = new engine::MotocrossRider(true);
        driver->addChild(figure, 0);
        if (!driver->setupRider(figure, record.physicsFile.c_str(), record.terrain, record.renderNode,
                                record.searchNode) ||
            driver->partCount() == 0) {
            driver->release();
            return nullptr;
        }
        return driver;
    };
    // The drivers' falls and impacts are heard with the race's other effects.
    if (audio_)
        if (engine::SoundInterface* system = engine::SoundInterface::instance()) {
            riderPool_->collisionGroup = audio_->group(engine::QvAudioManager::GroupEffects);
            riderPool_->scape = system->auralScape();
        }
    addChild(vehiclesNode_, engine::EventAll);
    addChild(physics_, engine::EventTick);
    camerasNode_ = group();
    addChild(riderPool_, engine::EventTick);

    step("activity");
    if (!loadActivity(error)) return false;
    activity_->attachTo(raceNode);
    step("vehicles");
    if (!createVehicles(*kind, error) || !createGhost(*kind, error)) return false;
    // The vehicles' materials and textures, then their drivers', each inside its bundle.
    step("vehicle materials");
    if (!loadMaterialGroup(VehicleMaterialBundle, VehicleTextureBundle, target != nullptr, error))
        return false;
    // The riders' motions in the settings' set, then the cars' drivers inside the bundle of
    // their figure and ragdoll, their vehicles' animations bound to the motions.
    step("rider motions");
    loadRiderMotions();
    step("riders");
    if (!createRiders(error)) return false;
    riderPool_->loadRiderAnimations(riderMotions_.get());
    step("rider materials");
    if (!loadMaterialGroup(RiderMaterialBundle, RiderTextureBundle, target != nullptr, error)) return false;
    registerShadowCasters(localPlayers);
    step("name numbers");
    if (!makeNamePlates(target != nullptr, error)) return false;
    gaps_->bind(vehicles_, activity_ && getActivityKind(activity_->getActivityType()) == ActivityKindScore,
                playerVehicle());
    if (!gaps_->gaps().empty())
        platform::trace(platform::TraceLevel::Info, "World", "%s: %zu jump gaps", setup.track.c_str(),
                        gaps_->gaps().size());
    step("cameras");
    if (target || cameraWithoutPicture) {
        const StepBundle presets(CameraPresetBundle);
        if (!presets.mounted()) {
            error = std::string("The game's data is incomplete: its camera presets (") + presets.path() +
                    " in Common.pak) are missing or damaged.";
            return false;
        }
        if (!createCamera(audio, error)) return false;
    }
    if (cameraController_) createDirector();
    step("sounds");
    if (audio_) createSounds();
    // What the start shows drawn once unseen, so that the driver has made its programs.
    step("shaders");
    if (target) track_->loadReferenced(device);
    step(nullptr);
    mud_ = std::make_unique<MudLink>();
    mud_->refresh(players_, riderPool_);
    QvMudSource::setCurrent(mud_.get());
    // The songs in a shuffle for as long as the races go on.
    if (audio_ && audio_->music()) audio_->music()->playRandom(true);
    startRace();
    applyControllerPreset();
    return true;
}

void QvWorld::applyControllerPreset() {
    const QvPlayer* human = nullptr;
    for (const QvPlayer* p : players_)
        if (p->getEffectivePlayerType() == QvPlayer::LocalHuman) human = p;
    pc::ControlInterface* pads = human ? human->controlInterface() : controls;
    if (!pads) return;
    // Nothing pressed during the load reaches the race.
    pads->dropPendingInput();
    if (setup_.controllerPreset < 0) return;
    // The one profile's preset serves every local player, each on its own pad.
    int pad = 0;
    for (const QvPlayer* p : players_)
        if (p->getEffectivePlayerType() == QvPlayer::LocalHuman && pad < pc::ControlInterface::PadSlots)
            game::applyControllerPreset(*pads, pad++, setup_.controllerPreset);
}

bool QvWorld::loadMaterialGroup(const char* materials, const char* textures, bool draw, std::string& error) {
    for (const char* bundle : {materials, textures}) {
        const StepBundle group(bundle);
        if (!group.mounted()) {
            error = std::string("The game's data is incomplete: ") + bundle +
                    " (in Common.pak) is missing or damaged; build the content again.";
            return false;
        }
        // Unseen, only the bundle is read.
        if (!draw) continue;
        if (bundle == materials)
            track_->loadMaterials();
        else
            track_->loadTextures();
    }
    return true;
}

bool QvWorld::loadShadows(bool draw, std::int32_t localPlayers, std::string& error) {
    // Unseen, nothing is drawn: only the bundle is read.
    if (QvScene* scene = track_->raceScene(); draw && scene)
        scene->loadShadows(ShadowPlaces, localPlayers, setup_.dynamicShadows);
    const StepBundle group(ShadowBundle);
    if (!group.mounted()) {
        error = std::string("The game's data is incomplete: ") + ShadowBundle +
                " (in Common.pak) is missing or damaged; build the content again.";
        return false;
    }
    if (draw) track_->loadMaterials();
    return true;
}

void QvWorld::registerShadowCasters(std::int32_t localPlayers) {
    QvScene* scene = track_ ? track_->raceScene() : nullptr;
    if (!scene) return;
    const QvScene::ShadowCasting casting = QvScene::shadowCastingFor(localPlayers);
    for (std::size_t i = 0; i < players_.size(); ++i) {
        QvPlayer* player = players_[i];
        QvVehicle* v = player->vehicle();
        // A ghost is seen through: it casts nothing.
        const std::int32_t type = player->getEffectivePlayerType();
        if (!v || type == QvPlayer::Ghost || (localPlayers >= 2 && type != QvPlayer::LocalHuman)) continue;
        engine::RenderableObject* figure = nullptr;
        if (riderPool_)
            if (engine::MotocrossRider* rider = riderPool_->findByRiderId(v->networkId))
                figure = dynamic_cast<engine::RenderableObject*>(rider->firstChild());
        scene->registerShadowCasters(
            int(i), {dynamic_cast<engine::RenderableObject*>(v->sceneNode()), figure}, casting);
    }
}

bool QvWorld::makeNamePlates(bool draw, std::string& error) {
    plates_.clear();
    for (std::size_t i = 0; i < players_.size(); ++i) {
        const QvPlayer* p = players_[i];
        NameNumberRacer r;
        r.name = names_[i];
        for (char& c : r.name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The opponents follow the player, in the order of their names; the ghost is the
        // player's own.
        const bool opponent = p->getEffectivePlayerType() != QvPlayer::Ghost && i > 0;
        r.number = opponent ? DriverNumbers[(i - 1) % DriverNumbers.size()] : PlayerNumber;
        r.printedPlate = p->getEffectivePlayerType() == QvPlayer::ComputerDriver;
        r.vehicle = vehicles_[i];
        // The figure the rider pool seated in the vehicle, found by the vehicle's id.
        if (riderPool_)
            for (const QvRiderPool::Entry& e : riderPool_->riders())
                if (e.rider && e.riderId == vehicles_[i]->networkId) r.rider = e.rider;
        plates_.push_back(std::move(r));
    }
    return makeNameNumberTextures(plates_, draw, &nameCopies_, error);
}

void QvWorld::step(const char* name) {
    const auto now = std::chrono::steady_clock::now();
    if (!loadSteps_.empty() && loadSteps_.back().seconds < 0)
        loadSteps_.back().seconds = std::chrono::duration<double>(now - stepStart_).count();
    if (!name) return;
    loadSteps_.push_back({name, -1.0});
    stepStart_ = now;
}

bool QvWorld::loadActivity(std::string& error) {
    const QvVehicleKind* kind = findVehicleKind(setup_.vehicle);
    auto info = std::make_unique<QvTrackInfo>();
    if (!loadActivityList(setup_.track, *info, &error, setup_.envFolder)) {
        error = "The track " + setup_.track + " has no activities: " + error + ".";
        return false;
    }
    const QvActivityInfo* chosen = nullptr;
    if (!setup_.activity.empty()) {
        chosen = findActivityNamed(*info, setup_.activity);
        if (!chosen) {
            error = "The track " + setup_.track + " has no activity " + setup_.activity + ".";
            return false;
        }
    } else if (kind->flies && setup_.laps <= 0) {
        // An aircraft takes a free ride unless laps are asked for: then the track's lap race.
        chosen = info->findActivity(ActivityFreeRide);
    } else {
        for (const QvActivityInfo& a : info->activities)
            if (getActivityKind(a.type) == ActivityKindRace) {
                chosen = &a;
                break;
            }
    }
    if (!chosen) {
        error = "The track " + setup_.track + " has no " +
                (kind->flies && setup_.laps <= 0 ? "free ride" : "lap race") + ".";
        return false;
    }
    const bool freeRide = getActivityKind(chosen->type) == ActivityKindFreeRide;
    if (!chosen->allowsVehicleType(kind->type)) {
        error = std::string("The ") + (freeRide ? "free ride" : "race") + " of " + setup_.track +
                " does not take the " + kind->name + ".";
        // A race that bars the aircraft could never count one of their laps.
        if (kind->flies && !freeRide)
            error +=
                std::string(" It bars the aircraft: fly the ") + kind->name + " in the track's free ride.";
        return false;
    }
    activity_ = QvActivityManager::newActivityOfType(chosen->type, chosen->settings.raceMode);
    if (!activity_) {
        error = "The activity " + chosen->name + " of " + setup_.track + " cannot be run.";
        return false;
    }
    trackInfo_ = std::move(info);
    engine::BasicScene* scene = track_->scene();
    if (QvScene* race = track_->raceScene()) {
        // The activity's own models come out; the others stay hidden.
        sceneActivities_ = std::make_unique<QvSceneActivities>(*race);
        activity_->scene = sceneActivities_.get();
        race->showActivityModels(chosen->name, QvScene::allActivityBits());
    }
    // Every race starts through the session, offline as its own host.
    if (auto* networked = dynamic_cast<QvNetworkedActivity*>(activity_.get()))
        networked->setupNetworked(chosen, scene ? scene->terrain : nullptr, session_);
    else
        activity_->setup(chosen, scene ? scene->terrain : nullptr);
    // A definition without a start of its own starts where the track does.
    if (scene && !chosen->hasStartPosition) {
        const engine::PlayerStart& start = scene->playerStart();
        activity_->setStartPose(start.position,
                                chosen->hasStartDirection ? chosen->startDirection : start.direction);
    }
    activity_->load();
    if (!freeRide && !activity_->race().mainTrack) {
        error = "The track " + setup_.track + " is damaged: its race has no track path.";
        return false;
    }
    if (setup_.laps > 0) activity_->settings.laps = std::min(setup_.laps, QvActivity::MaxLaps);
    if (freeRide)
        activity_->settings.raceMode = QvActivitySettings::RacePractice;
    else if (chosen->settings.raceMode != QvActivitySettings::RaceGhost)
        activity_->settings.raceMode = QvActivitySettings::RaceCompetition;
    activity_->settings.computerSkill = setup_.computerSkill;
    return true;
}

void QvWorld::loadRiderMotions() {
    riderMotions_ = std::make_unique<QvRiderMotionStore>();
    if (const QvSettings* settings = QvSettings::current())
        riderMotions_->selectSet(settings->riderAnimationSet);
}

bool QvWorld::createRiders(std::string& error) {
    const StepBundle bundle(RiderPoolBundle);
    if (!bundle.mounted()) {
        error = std::string("The game's data is incomplete: ") + RiderPoolBundle +
                " (in Common.pak) is missing or damaged; build the content again.";
        return false;
    }
    // In the order the vehicles were made, the ghost's last.
    for (QvVehicle* v : vehiclesNode_->vehicles()) {
        auto* car = dynamic_cast<QvVehicleCar*>(v);
        if (car && !seatDriver(*car)) {
            error = "The driver's figure or its ragdoll is missing or damaged (build the content again).";
            return false;
        }
    }
    return true;
}

// The driver's figure in the car's seat, posed from the car's block and drawn with it; the
// rider pool makes it and keeps it in its list.
bool QvWorld::seatDriver(QvVehicleCar& car) {
    engine::BasicScene* scene = track_->scene();
    const engine::PlayerStart& start = scene->playerStart();
    QvRiderCreationRecord record;
    record.riderId = car.networkId;
    record.vehicleId = car.networkId;
    record.terrain = scene->terrain;
    record.renderNode = scene->getRenderSearchNode(start.zone);
    record.searchNode = scene->getCollisionSearchNode(start.zone);
    record.modelName = DriverModel;
    record.physicsFile = DriverPhysics;
    engine::MotocrossRider* driver = riderPool_->createRider(record, riderPool_->collisionGroup ? 1 : 0);
    if (!driver) return false;
    car.seatRider(driver);
    return true;
}

QvVehicle* QvWorld::allocVehicle(const QvVehicleKind& kind, std::int32_t networkId, bool facingStart,
                                 std::string& error) {
    engine::BasicScene* scene = track_->scene();
    const engine::PlayerStart& start = scene->playerStart();
    QvVehiclePool::CreationRecord record;
    record.vehicleType = kind.type;
    QvVehiclePool::machineFiles(kind.type, 1, record);
    record.vehicleName = kind.model;
    record.localPlayers = setup_.computerDrivesPlayer ? 0 : 1;
    VehiclePlacement& placement = record.placement;
    placement.vehicleType = kind.type;
    placement.baseName = kind.model;
    placement.position = Vec3{start.position.x, start.position.y, start.position.z, 1};
    Vec3 forward{0, 0, 1, 0};
    if (facingStart) {
        forward = Vec3{start.direction.x, 0, start.direction.z, 0};
        if (engine::lengthSquared3(forward) <= 0) forward = Vec3{0, 0, 1, 0};
        engine::normalize3(forward, forward);
    }
    placement.forward = forward;
    placement.terrain = scene->terrain;
    placement.renderNode = scene->getRenderSearchNode(start.zone);
    placement.searchNode = scene->getCollisionSearchNode(start.zone);
    placement.physicsManager = physics_;
    placement.networkId = networkId;
    // The ghost is heard through the player's vehicle only.
    if (facingStart) placement.soundFile = std::string("Aud\\Vehicles\\") + kind.model + ".aud";
    QvVehiclePool::Failure why = QvVehiclePool::Failure::None;
    QvVehicle* v = vehiclesNode_->AllocVehicle(record, 0, &why);
    if (v) {
        // Where nothing is drawn the model's moving parts need not follow the physics.
        v->posesModel = target_ != nullptr;
        return v;
    }
    if (why == QvVehiclePool::Failure::NotPlaced)
        error =
            std::string("The ") + kind.name + " cannot be made: its model or physics is missing or damaged.";
    else
        error = std::string("The vehicle pool cannot make the ") + kind.name + ".";
    return nullptr;
}

const QvVehicleKind& QvWorld::opponentKind(const QvVehicleKind& player, int opponent) const {
    if (player.flies || opponent < 0 || std::size_t(opponent) >= setup_.opponentVehicles.size())
        return player;
    const QvVehicleKind* own = findVehicleKind(setup_.opponentVehicles[std::size_t(opponent)]);
    return own && !own->flies ? *own : player;
}

bool QvWorld::createVehicles(const QvVehicleKind& kind, std::string& error) {
    // A reload binds new vehicles to the players the world kept, in the order the load made
    // them: the opponents (players 1 on), then the player, the ghost's last.
    const bool reload = !players_.empty();
    std::vector<QvPlayer*> racers;
    if (reload) {
        for (std::size_t i = 1; i < players_.size(); ++i)
            if (players_[i]->getEffectivePlayerType() != QvPlayer::Ghost) racers.push_back(players_[i]);
        racers.push_back(players_.front());
        vehicles_.assign(players_.size(), nullptr);
    }
    // A ghost race is the player's alone, against its own best lap.
    const bool alone = dynamic_cast<QvActivityGhostRace*>(activity_.get()) != nullptr;
    const int opponents =
        reload  ? static_cast<int>(racers.size()) - 1
        : alone ? 0
                : std::clamp(setup_.opponents < 0
                                 ? (kind.flies || getActivityKind(activity_->getActivityType()) ==
                                                      ActivityKindFreeRide
                                        ? 0
                                        : RaceSetup::MaxOpponents)
                                 : setup_.opponents,
                             0, RaceSetup::MaxOpponents);
    // The opponents first: the player stands at the back of the grid, unless a network game
    // gives it its place there.
    const int ownSlot = setup_.localGridSlot >= 0 ? setup_.localGridSlot : setup_.playerGridSlot;
    const int humanAt = ownSlot >= 0 ? std::min(ownSlot, opponents) : opponents;
    if (reload && humanAt != opponents) {
        // The racers back in grid order: the player among them where its slot puts it.
        std::stable_sort(racers.begin(), racers.end(),
                         [](const QvPlayer* a, const QvPlayer* b) { return a->slot < b->slot; });
    }
    std::size_t nextOpponent = 1;
    for (int i = 0; i <= opponents; ++i) {
        const bool human = i == humanAt;
        const bool remote = !human && i < 32 && ((setup_.remoteGridSlots >> i) & 1u) != 0;
        QvVehicle* v =
            allocVehicle(human ? kind : opponentKind(kind, i < humanAt ? i : i - 1), i, true, error);
        if (!v) return false;
        const bool driven = !remote && (!human || setup_.computerDrivesPlayer);
        if (reload) {
            QvPlayer* player = racers[static_cast<std::size_t>(i)];
            bindRacer(*player, *v, human, driven);
            if (remote) followRemote(*v);
            vehicles_[human ? 0 : nextOpponent++] = v;
            continue;
        }
        auto* player = new QvPlayer(human && !driven ? QvPlayer::LocalHuman
                                    : remote         ? QvPlayer::Remote
                                                     : QvPlayer::ComputerDriver);
        playerManager_->addPlayer(player, engine::EventAll);
        if (controls) player->setControlInterface(controls);
        // The player keeps the keyboard and pad for the camera when a computer drives.
        if (human)
            player->setup(1, 0.2f, 0, 1);
        else
            player->setup(2, 0.0f, -1, human ? 1 : 0);
        player->slot = i;
        bindRacer(*player, *v, human, driven);
        if (remote) followRemote(*v);
        const auto o = static_cast<std::size_t>(i);
        if (human) {
            players_.insert(players_.begin(), player);
            vehicles_.insert(vehicles_.begin(), v);
            names_.insert(names_.begin(),
                          setup_.playerName.empty() ? std::string(PlayerName) : setup_.playerName);
        } else {
            players_.push_back(player);
            vehicles_.push_back(v);
            names_.push_back(o < setup_.opponentNames.size() && !setup_.opponentNames[o].empty()
                                 ? setup_.opponentNames[o]
                                 : std::string(DriverNames[o % DriverNames.size()]));
        }
    }
    return enterRacers(error);
}

void QvWorld::followRemote(QvVehicle& v) {
    // Driven by what its machine sends: no driver, no pad, its own physics only between states.
    v.effectivePlayerType = v.basePlayerType = QvVehicle::PlayerRemote;
}

void QvWorld::bindRacer(QvPlayer& player, QvVehicle& v, bool human, bool driven) {
    player.bindVehicle(&v);
    if (driven) {
        v.effectivePlayerType = v.basePlayerType = QvVehicle::PlayerComputer;
        v.loadAIParameters(static_cast<float>(setup_.computerSkill));
    }
    if (human) {
        auto* link = new CameraLink(v);
        links_.push_back(link);
        player.addInputReceiver(link);
    }
}

bool QvWorld::enterRacers(std::string& error) {
    // The grid: the participants in the order they were made, the ghost apart.
    engine::RaceStatusClass& race = activity_->race();
    std::vector<QvPlayer*> order;
    for (std::size_t i = 1; i < players_.size(); ++i)
        if (players_[i]->getEffectivePlayerType() != QvPlayer::Ghost) order.push_back(players_[i]);
    order.push_back(players_.front());
    // A network game's grid is the same on every machine: by slot (offline the player's slot
    // is the last, so the order stays).
    if (setup_.localGridSlot >= 0 || setup_.playerGridSlot >= 0)
        std::stable_sort(order.begin(), order.end(),
                         [](const QvPlayer* a, const QvPlayer* b) { return a->slot < b->slot; });
    for (QvPlayer* p : order) {
        // A reload's racer rejoins the activity it kept; one that had none stays out.
        QvActivity* into = activity_.get();
        if (!keptActivities_.empty()) {
            const auto at = std::find(players_.begin(), players_.end(), p) - players_.begin();
            into = keptActivities_[static_cast<std::size_t>(at)];
        }
        if (!into) continue;
        if (!p->enterActivity(into)) {
            error = "A vehicle cannot take part in the race.";
            return false;
        }
        QvVehicle* v = p->vehicle();
        RacerRecord* r = v->racer();
        if (!r) continue;
        auto hooks = std::make_unique<RacerHooks>(*v);
        hooks->nextListener = r->listeners;
        r->listeners = hooks.get();
        hooks_.push_back(std::move(hooks));
        if (engine::QvVehicleAIClass* driver = v->ai().driver) {
            driver->raceStatus = &race;
            driver->racer = r;
            driver->trackPath = race.secondTrack ? race.secondTrack : race.mainTrack;
            driver->setActivity(activity_.get());
            // The tree's reference: the vehicle keeps its own.
            driversNode_->addChild(driver, engine::EventTick);
            driver->addRef();
        }
    }
    return true;
}

bool QvWorld::createGhost(const QvVehicleKind& kind, std::string& error) {
    auto* ghostRace = dynamic_cast<QvActivityGhostRace*>(activity_.get());
    if (!ghostRace || players_.empty()) return true;
    // A reload's ghost is the player it kept, last of the players.
    QvPlayer* kept = players_.back()->getEffectivePlayerType() == QvPlayer::Ghost ? players_.back() : nullptr;
    const std::int32_t slot = kept ? kept->slot : static_cast<std::int32_t>(players_.size());
    QvVehicle* v = allocVehicle(kind, slot, false, error);
    if (!v) return false;
    QvPlayer* player = kept;
    if (!player) {
        player = new QvPlayer(QvPlayer::Ghost);
        playerManager_->addPlayer(player, engine::EventAll);
        player->setup(3, 0.0f, -1, 0);
        player->slot = slot;
    }
    player->bindVehicle(v);
    ghostRace->owner = players_.front();
    if (kept) {
        vehicles_.back() = v;
        if (!keptActivities_.back()) return true;
    }
    if (!player->enterActivity(kept ? keptActivities_.back() : activity_.get())) {
        error = "The ghost cannot take part in the race.";
        return false;
    }
    if (kept) return true;
    players_.push_back(player);
    vehicles_.push_back(v);
    names_.push_back("Ghost");
    return true;
}

bool QvWorld::createCamera(engine::QvAudioManager* audio, std::string& error) {
    camera_ = new pc::XboxCamera(true);
    const pc::DisplayState& display = pc::displayState();
    const int width = std::max(1, static_cast<int>(display.activeWidth));
    const int height = std::max(1, static_cast<int>(display.activeHeight));
    // A camera that cannot take the size lets itself go: it joins the tree only once it has.
    if (!camera_->init(static_cast<float>(width) / static_cast<float>(height), width, height)) {
        camera_ = nullptr;
        error = "The race's camera cannot be set up for the display.";
        return false;
    }
    riderPool_->cameraPosition = &camera_->position;
    // The controller steps the camera; the tree only holds it.
    camerasNode_->addChild(camera_, 0);
    camera_->setClipPlanes(1.0f, 4000.0f);
    if (engine::Game* game = engine::Game::instance()) game->setViewports(camera_, nullptr, nullptr, nullptr);

    cameraController_ = new engine::QvCameraController();
    camerasNode_->addChild(cameraController_, engine::EventAll);
    cameraController_->controls = controls;
    if (audio) {
        cameraAudio_ = std::make_unique<CameraAudio>(*audio);
        cameraController_->audio = cameraAudio_.get();
    }
    cameraController_->load(camera_, 0, track_->scene(), 0, nullptr, FirstPersonPresets);
    cameraController_->attachPlayer(player());
    cameraController_->setSplitMode(0, 1);
    cameraController_->chooseChaseCamera(activity_->getActivityType());
    track_->setViewCamera(camera_);
    if (audio) {
        engine::Camera* cameras[] = {camera_};
        audio->bindListenersToCameras(cameras);
    }
    return true;
}

// The replay steps after the vehicles, which it records or moves, and the director before
// the controller, so that the view it shows is the one drawn.
void QvWorld::createDirector() {
    directorActivity_ = std::make_unique<DirectorActivityLink>(*activity_);
    replay_ = new RaceReplay();
    replay_->insertBefore(camerasNode_, engine::EventAll);
    if (replay_->init(vehicles_)) directorActivity_->replay = replay_;
    directorWorld_ = std::make_unique<DirectorWorldLink>(*this, *directorActivity_);
    director_ = new engine::QvCameraDirector();
    director_->insertBefore(cameraController_, engine::EventAll);
    engine::QvCameraController* controllers[] = {cameraController_};
    director_->setup(directorWorld_.get(), track_->scene(), controllers, 1);
    // The race's activity is staged when the player takes part in it; its recording is kept
    // unless it is a ghost race's.
    if (directorWorld_->allLocalPlayersIn(directorActivity_.get()))
        director_->setActivity(directorActivity_.get(), directorActivity_->isGhostRace() ? 0 : 1);
}

void QvWorld::startRace() {
    restartTimer_ = -1.0f;
    remoteRacers_.clear();
    if (gaps_) gaps_->resetCounts();
    for (const auto& h : hooks_)
        h->restart();
    activity_->applySettings();
    // Every race ends, whether or not anyone finishes it: a lap race after so long a lap, a
    // free ride of a counted run after its own span (played by hand it lasts as long as the
    // player likes).
    RaceStatusClass& race = activity_->race();
    if (race.raceMode == RaceStatusClass::ModeFreeRoam)
        race.raceTimeLimit = setup_.races > 0 ? setup_.rideTimeLimit : 0.0f;
    else
        race.raceTimeLimit = setup_.lapTimeLimit * static_cast<float>(std::max(race.lapCount, 1));
    activity_->enable();
    activity_->reset();
    activity_->start();
    // The camera starts where it follows from on the grid, not flying in from where it was.
    if (cameraController_) cameraController_->cutToCurrent();
}

void QvWorld::restartRace() {
    if (activity_) startRace();
}

std::int32_t QvWorld::resetRace() {
    restartTimer_ = -1.0f;
    if (engine::BasicScene* scene = track_ ? track_->scene() : nullptr) scene->resetState();
    // The race and its stage let go of the racers first: the director, each racer's hooks in
    // its record, then each player leaves its activity, which it keeps to rejoin.
    if (director_) director_->setActivity(nullptr, 0);
    for (const auto& h : hooks_)
        if (RacerRecord* r = h->vehicle.racer())
            for (engine::RaceStatusVehicleInterface** at = &r->listeners; *at; at = &(*at)->nextListener)
                if (*at == h.get()) {
                    *at = h->nextListener;
                    break;
                }
    hooks_.clear();
    keptActivities_.assign(players_.size(), nullptr);
    for (std::size_t i = 0; i < players_.size(); ++i) {
        keptActivities_[i] = players_[i]->activity();
        players_[i]->leaveActivity(players_[i]->activity());
    }
    // The computer drivers the tree stepped; each vehicle keeps its own.
    if (driversNode_)
        while (engine::GameObject* driver = driversNode_->firstChild()) {
            driver->detach();
            driver->release();
        }
    // The replay and the director are made again for the next racers; the camera stays, its
    // player without a vehicle.
    for (engine::GameObject** node : {reinterpret_cast<engine::GameObject**>(&director_),
                                      reinterpret_cast<engine::GameObject**>(&replay_)})
        if (*node) {
            (*node)->detach();
            (*node)->release();
            *node = nullptr;
        }
    directorWorld_.reset();
    directorActivity_.reset();
    if (cameraController_) cameraController_->attachPlayer(nullptr);
    for (CameraLink* link : links_) {
        for (QvPlayer* p : players_)
            p->removeInputReceiver(link);
        delete link;
    }
    links_.clear();
    // The sounds that follow the racers: each vehicle's, the player's world sounds, the
    // race's event sounds; the listener of a race without a camera heard the player's vehicle.
    releaseSounds();
    if (activitySoundPool_) {
        activitySoundPool_->detach();
        activitySoundPool_->release();
        activitySoundPool_ = nullptr;
    }
    if (engine::SoundInterface* system = audio_ && !camera_ ? engine::SoundInterface::instance() : nullptr)
        if (engine::AuralScape* scape = system->auralScape(); scape && scape->listenerZoneCount() > 0)
            if (engine::ListenerZone* zone = scape->listenerZone(0))
                zone->setSources(nullptr, nullptr, nullptr);
    if (QvScene* scene = track_ ? track_->raceScene() : nullptr) scene->clearShadowCasters();
    plates_.clear();
    if (gaps_) gaps_->unbind();
    for (QvPlayer* p : players_)
        p->leaveVehicle();
    // The drivers go before the cars they sit in; each vehicle leaves the physics with its body.
    if (riderPool_) riderPool_->releaseAll();
    if (vehiclesNode_) vehiclesNode_->releaseAll();
    vehicles_.clear();
    if (mud_) mud_->refresh(players_, riderPool_);
    if (engine::BasicScene* scene = track_ ? track_->scene() : nullptr)
        if (scene->particleManager) scene->particleManager->removeInactiveEmitters();
    return 1;
}

bool QvWorld::reloadRacers(std::string& error) {
    if (!activity_ || !kind_ || players_.empty() || !vehiclesNode_ || !riderPool_) {
        error = "There is no race whose racers could be made again.";
        return false;
    }
    racersReloaded = 1;
    resetRace();
    // Our file system keeps no loading caches to size for the reload.
    // The tables a race draws as it loads, drawn again: the heat runs as a race freshly
    // loaded from the same seed does.
    engine::buildNoiseTables();
    engine::fillParticleRandomTable();
    raceClock_ = 0.0f;
    if (clock_) clock_->setLocalTime(raceClock_);
    const bool built = [&] {
        if (!createVehicles(*kind_, error) || !createGhost(*kind_, error)) return false;
        loadRiderMotions();
        if (!createRiders(error)) return false;
        riderPool_->loadRiderAnimations(riderMotions_.get());
        registerShadowCasters(localPlayers_);
        return makeNamePlates(target_ != nullptr, error);
    }();
    if (!built) {
        // Nothing half made stays: the world is left without racers.
        resetRace();
        keptActivities_.clear();
        return false;
    }
    keptActivities_.clear();
    gaps_->bind(vehicles_);
    if (cameraController_) {
        cameraController_->attachPlayer(player());
        cameraController_->chooseChaseCamera(activity_->getActivityType());
        createDirector();
    }
    // The next heat sounds as the first did: the vehicles' sounds are made again.
    if (audio_) createSounds();
    if (target_) track_->loadReferenced(device_);
    if (mud_) mud_->refresh(players_, riderPool_);
    startRace();
    applyControllerPreset();
    return true;
}

QvVehicle* QvWorld::playerVehicle() const {
    return vehicles_.empty() ? nullptr : vehicles_.front();
}

std::string QvWorld::racerName(const QvVehicle* vehicle) const {
    for (std::size_t i = 0; i < vehicles_.size(); ++i)
        if (vehicles_[i] == vehicle) return names_[i];
    return "?";
}

std::string QvWorld::resultsText() const {
    if (!activity_) return {};
    const RaceStatusClass& race = activity_->race();
    char line[160];
    std::snprintf(line, sizeof line, "Race %d on %s, %d laps:\n", racesFinished_ + 1, setup_.track.c_str(),
                  race.lapCount);
    std::string text = line;
    std::vector<ResultsRow> rows;
    for (const RacerRecord* r = race.firstRacer(); r; r = r->next) {
        const QvVehicle* v = nullptr;
        for (const QvVehicle* candidate : vehicles_)
            if (candidate->racer() == r) v = candidate;
        ResultsRow row{r->position, racerName(v), r->laps, raceTime(r->raceTime), raceTime(r->bestLapTime)};
        // A network game shows the host's table.
        const auto* networked = dynamic_cast<const QvNetworkedActivity*>(activity_.get());
        if (const HostResult* host = networked && v ? networked->hostResultOf(v->player) : nullptr) {
            row.place = host->place;
            row.laps = host->laps;
            row.total = raceTime(host->raceTime);
            row.bestLap = raceTime(host->bestLapTime);
        }
        rows.push_back(std::move(row));
    }
    // A racer this machine let go of (its machine's link dropped before it finished here)
    // still has its row in the host's table, which every machine shows whole.
    if (const auto* networked = dynamic_cast<const QvNetworkedActivity*>(activity_.get()))
        for (const HostResult& host : networked->hostResults()) {
            bool shown = false;
            for (const RacerRecord* r = race.firstRacer(); r && !shown; r = r->next)
                for (const QvVehicle* v : vehicles_)
                    if (v->racer() == r && networked->hostResultOf(v->player) == &host) shown = true;
            if (shown) continue;
            for (const QvVehicle* v : vehicles_) {
                const auto* player = dynamic_cast<const QvPlayer*>(v->player);
                if (!player || player->slot != host.slot) continue;
                rows.push_back({host.place, racerName(v), host.laps, raceTime(host.raceTime),
                                raceTime(host.bestLapTime)});
                break;
            }
        }
    // A network game's places are the host's, whose table every machine takes.
    if (networkSession)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const ResultsRow& a, const ResultsRow& b) { return a.place < b.place; });
    text += resultsTable(rows);
    text += activity_->resultsNote();
    if (setup_.printStateHash) {
        std::snprintf(line, sizeof line, "  state %016llx\n", static_cast<unsigned long long>(stateHash()));
        text += line;
    }
    return text;
}

std::uint64_t QvWorld::stateHash() const {
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    const auto mixVector = [&mix](const Vec3& v) {
        for (const float f : {v.x, v.y, v.z})
            mix(&f, sizeof f);
    };
    for (const QvVehicle* v : vehicles_) {
        mixVector(v->worldPosition);
        mixVector(v->forwardAxis);
        mixVector(v->upAxis);
        if (const engine::PhysicsRigidBodyParticle* b = v->body()) {
            mixVector(b->velocity);
            mixVector(b->angularVelocity);
        }
        mix(&v->crashState, sizeof v->crashState);
        mix(&v->respawnCount, sizeof v->respawnCount);
        if (const RacerRecord* r = v->racer()) {
            for (const float f : {r->progress, r->raceTime, r->bestLapTime, r->distanceTravelled})
                mix(&f, sizeof f);
            for (const std::int32_t i : {r->laps, r->position, r->onTrack})
                mix(&i, sizeof i);
        }
    }
    return hash;
}

std::string QvWorld::statusText() const {
    const QvVehicle* v = playerVehicle();
    const RacerRecord* r = v ? v->racer() : nullptr;
    if (!activity_ || !r) return "Kestrun";
    const RaceStatusClass& race = activity_->race();
    char text[160];
    if (race.raceMode == RaceStatusClass::ModeFreeRoam) {
        std::snprintf(text, sizeof text, "Kestrun - %s - free ride - %s", setup_.track.c_str(),
                      raceTime(race.raceTime).c_str());
    } else if (activity_->state < QvActivity::StateRacing) {
        std::snprintf(text, sizeof text, "Kestrun - %s - %d laps - get ready", setup_.track.c_str(),
                      race.lapCount);
    } else {
        const int lap = std::min(r->laps + 1, std::max(race.lapCount, 1));
        std::snprintf(text, sizeof text, "Kestrun - %s - lap %d/%d - place %d/%d - %s%s",
                      setup_.track.c_str(), r->has(RacerRecord::FlagFinished) ? race.lapCount : lap,
                      race.lapCount, r->position, race.racerCount, raceTime(r->raceTime).c_str(),
                      paused_ ? " - paused" : "");
    }
    return text;
}

void QvWorld::raceOver() {
    lastResults_ = resultsText();
    ++racesFinished_;
    if (onResults) onResults(lastResults_);
    if (!finished()) restartTimer_ = setup_.restartDelay;
}

std::int32_t QvWorld::onMessage(engine::VNObject* sender, const engine::VNMessage& message) {
    if (activity_ && sender == activity_.get() && message.kind == QvActivity::MessageKind &&
        message.type == QvActivity::MessageResults)
        raceOver();
    return 1;
}

void QvWorld::setPaused(bool paused) {
    if (paused == paused_ || !activity_) return;
    paused_ = paused;
    if (paused)
        activity_->pause();
    else
        activity_->resume();
    if (audio_) audio_->pauseGameSounds(paused, true);
    if (onStatus) onStatus(statusText());
}

int QvWorld::tick(float dt) {
    if (sessionFrame) sessionFrame(dt);
    // Offline the race's clock is the sum of its steps; the session's shared clock follows it.
    // A network game's race reads the shared clock its session keeps.
    if (networkSession) {
        raceClock_ = networkSession->globalTime();
    } else if (sessionLink_ && sessionLink_->networkMode() == 0) {
        raceClock_ += dt;
        clock_->setLocalTime(raceClock_);
    } else if (clock_) {
        raceClock_ = clock_->time();
    }
    if (activity_ && (activity_->race().flags & RaceStatusClass::FlagRunning) &&
        activity_->race().raceMode != RaceStatusClass::ModeFreeRoam)
        for (const auto& h : hooks_)
            if (RacerRecord* r = h->vehicle.racer()) h->watch(activity_->race(), *r, dt);
    if (restartTimer_ >= 0.0f) {
        restartTimer_ -= dt;
        if (restartTimer_ < 0.0f) startRace();
    }
    titleTimer_ -= dt;
    if (titleTimer_ <= 0.0f) {
        titleTimer_ = TitleInterval;
        if (onStatus) onStatus(statusText());
    }
    const int result = GameObject::tick(dt);
    followRemoteRacers();
    // The drivers' distances as the rider pool sorted them this step.
    if (mud_) mud_->refresh(players_, riderPool_);
    return result;
}

float QvWorld::sharedRaceTime() const {
    if (!activity_) return 0.0f;
    const auto* networked = dynamic_cast<const QvNetworkedActivity*>(activity_.get());
    if (networkSession && networked && networked->netState >= QvNetworkedActivity::NetStartTimeFixed &&
        networked->startTime > 0.0f) {
        const float since = networkSession->globalTime() - networked->startTime;
        if (std::isfinite(since)) return since;
    }
    return activity_->race().raceTime;
}

void QvWorld::followRemoteRacers() {
    if (!activity_) return;
    // Another machine's racer is shown where it is at the shared moment, not at this
    // machine's own race time, which runs behind or ahead of it with this machine's pace.
    const float now = sharedRaceTime();
    // The step moved them on their own: they stand where their machines' states put them.
    for (std::size_t i = 0; i < players_.size() && i < vehicles_.size(); ++i) {
        QvVehicle* v = vehicles_[i];
        VehicleNetworkState state;
        if (v && v->effectivePlayerType == QvVehicle::PlayerRemote &&
            remoteRacers_.shownAt(players_[i]->slot, now, state))
            RaceReplay::apply(*v, state);
    }
}

void QvWorld::drawFrame(engine::GameObject* root) {
    if (track_) track_->drawFrame(root);
}

} // namespace game
