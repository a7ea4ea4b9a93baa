// The race world at its least: the loaded track with its physics, the activity the setup
// asks for (a lap race, or a free ride for an aircraft), the vehicles on its grid with their
// players and computer drivers, the player's camera and sound listener, the results of each
// race and the next start. A vehicle that left the track, put itself back at its start or got
// stuck goes back where the race says, on the track. The game's front end and its own race world come later.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/virtual_network.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/qv_name_numbers.h"
#include "game/shell/world/remote_racers.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class PhysicsManager;
class QvActivitySounds;
class QvEnvironmentSounds;
class QvAudioManager;
class QvCameraController;
class QvCameraDirector;
} // namespace engine
namespace pc {
class ControlInterface;
class XboxCamera;
class XboxRenderTarget;
} // namespace pc
namespace platform {
class Device;
}

namespace game {

class DirectorActivityLink;
class DirectorWorldLink;
class NetworkGlobalTime;
class NetworkSession;
class QvActivitySoundPool;
class QvMudSource;
class QvPacketRecorderPool;
class QvRiderMotionStore;
class QvRiderPool;
class QvSessionLink;
class QvActivitySession;
class QvVehiclePool;
class QvActivity;
class QvPlayer;
class QvPlayerManager;
class QvSceneActivities;
class RaceReplay;
struct QvTrackInfo;
class QvVehicle;
class QvVehicleCar;
class QvWorldGaps;
class TrackView;
struct VehiclePlacement;

class QvWorld : public engine::GameObject, public engine::VNObject {
public:
    // Makes a vehicle by its factory name, with one reference the caller owns; null for a name
    // it does not know.
    using VehicleMaker = QvVehicle* (*)(const char* factoryName);
    // The pad action that pauses the race.
    static constexpr std::int32_t ActionPause = 4;
    // Bodies of the race step this many times a second.
    static constexpr float PhysicsRate = 115.0f;
    // The racers' shadow materials, read in their own step.
    static constexpr const char* ShadowBundle = "Shadows.res";
    // The shadow places the scene sets up: one a racer.
    static constexpr int ShadowPlaces = 6;
    static constexpr float TitleInterval = 0.25f;
    // A racer that gains no more than this on the track in so many seconds is stuck, and is
    // put back where the race would put it.
    static constexpr float StuckProgress = 3.0f;
    static constexpr float StuckSeconds = 8.0f;

    QvWorld();
    ~QvWorld() override;
    QvWorld(const QvWorld&) = delete;
    QvWorld& operator=(const QvWorld&) = delete;

    // Loads the race below parent: false with a message for the player when the track, its
    // activity or a vehicle cannot be had. Without a target nothing is drawn (a race run
    // headless); without audio there is no sound.
    bool load(const RaceSetup& setup, engine::GameObject* parent, pc::XboxRenderTarget* target,
              platform::Device* device, engine::QvAudioManager* audio, std::string& error);

    // The steps of the last load in their order, with the seconds each took (a step that
    // failed: -1).
    struct LoadStep {
        const char* name;
        double seconds;
    };
    const std::vector<LoadStep>& loadSteps() const { return loadSteps_; }

    // The last reference takes the world down in its order, not the tree's.
    std::int32_t release() override;
    int tick(float dt) override;
    std::int32_t onMessage(engine::VNObject* sender, const engine::VNMessage& message) override;
    // One frame from the player's camera.
    void drawFrame(engine::GameObject* root);

    // The race again from the grid.
    void restartRace();
    // Every racer out of the race: each player leaves its activity (which it keeps, to rejoin)
    // and its vehicle; every rider and vehicle is released, taken out of all that held it (the
    // grid, the drivers, the camera and director, the replay, the shadows, the sounds, the
    // gaps, the plates, the mud). The track, its toys and the players stay. 1.
    std::int32_t resetRace();
    // New vehicles and riders for the same world (the next heat on the same track), made,
    // bound and dressed as the load does, their sounds with them; then each player rejoins the
    // activity it kept and the race starts from the grid, its clock from 0. False, with the
    // reason, when a step fails: the world is then left without racers (as resetRace leaves
    // it), never half built.
    bool reloadRacers(std::string& error);
    // Set by reloadRacers: the racers were made again for a world that stays.
    std::int32_t racersReloaded = 0;
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    QvActivity* activity() const { return activity_.get(); }
    QvPlayer* player() const { return players_.empty() ? nullptr : players_.front(); }
    QvVehicle* playerVehicle() const;
    const std::vector<QvVehicle*>& vehicles() const { return vehicles_; }
    const std::vector<QvPlayer*>& players() const { return players_; }
    // The world's player list (a child of the world); null before the load.
    QvPlayerManager* playerManager() const { return playerManager_; }
    TrackView* track() const { return track_.get(); }
    engine::PhysicsManager* physics() const { return physics_; }
    engine::QvCameraController* cameraController() const { return cameraController_; }
    // Stages the race around the player's camera; null without a camera.
    engine::QvCameraDirector* cameraDirector() const { return director_; }
    // What the director replays after the finish; null without a camera.
    RaceReplay* replay() const { return replay_; }
    pc::XboxCamera* camera() const { return camera_; }
    // The jump gaps the track's triggers made, with the gaps each racer cleared; null before
    // the load.
    QvWorldGaps* gaps() const { return gaps_; }
    const RaceSetup& setup() const { return setup_; }
    // The track's activity list; null before the load.
    const QvTrackInfo* trackInfo() const { return trackInfo_.get(); }
    // The pools the race's vehicles, drivers, recorders and event sounds come from; null
    // before the load (the sound pool also without audio).
    QvVehiclePool* vehiclePool() const;
    QvRiderPool* riderPool() const { return riderPool_; }
    // The riders' motions; null before the load reaches them.
    QvRiderMotionStore* riderMotions() const { return riderMotions_.get(); }
    // Each racer's plate as the load gave it, in the order of the vehicles.
    const std::vector<NameNumberRacer>& namePlates() const { return plates_; }
    QvPacketRecorderPool* recorderPool() const { return recorderPool_; }
    QvActivitySoundPool* activitySoundPool() const { return activitySoundPool_; }
    // The session and shared clock the race's activity runs its start through (offline: no
    // connections, this machine the host); null before the load.
    QvActivitySession* session() const { return session_; }
    // A network game's session, set before the load and outliving the world: the race runs
    // on it and on its shared clock instead of the world's own offline one. sessionFrame,
    // when set, turns that session at the start of every step, with the step's seconds.
    QvActivitySession* networkSession = nullptr;
    std::function<void(float)> sessionFrame;
    // The states of the racers other machines drive (the race setup's remote grid slots),
    // by slot: each step ends with them where these put them.
    RemoteRacers& remoteRacers() { return remoteRacers_; }
    // The race's moment that every machine of a network race shares: the seconds of the shared
    // clock since the start all of them took, whatever pace this machine's own steps keep.
    // Offline, and before that start, the race's own time.
    float sharedRaceTime() const;
    // What the mud of the race's materials reads of its racers; null before the load.
    const QvMudSource* mudSource() const;
    // Seconds of race since the load, advanced by the world's steps only.
    float raceClock() const { return raceClock_; }
    // The race's event sounds, and the tiers of a stadium's crowd; none without audio.
    engine::QvActivitySounds* activitySounds() const;
    int crowdTiers() const;
    // The player's vehicle's sounds of the open world (its cannon and the edge's rumble); none
    // in a stadium or without audio.
    engine::QvEnvironmentSounds* environmentSounds() const;

    // The racer's name: the player's, or its computer driver's.
    std::string racerName(const QvVehicle* vehicle) const;
    // The table of the race's results: place, racer, laps done, total and best lap time, one a
    // racer a line, in the race's order.
    std::string resultsText() const;
    // A hash of every racer's state as the race stands (its vehicle's body and its record):
    // the same for the same race, whatever the machine or the frames drawn.
    std::uint64_t stateHash() const;
    // What the window's title shows: the race, the lap, the place and the race time.
    std::string statusText() const;
    std::int32_t racesFinished() const { return racesFinished_; }
    // The setup's races are all run.
    bool finished() const { return setup_.races > 0 && racesFinished_ >= setup_.races; }
    // The run of races one longer once it has finished: the race again after its results.
    void oneMoreRace() {
        if (finished()) setup_.races = racesFinished_ + 1;
    }

    // Hears each race's results (the table), and the title as it changes.
    std::function<void(const std::string&)> onResults;
    std::function<void(const std::string&)> onStatus;

    // Where the players' pads and bindings are; none: the game's. Set before load.
    pc::ControlInterface* controls = nullptr;
    // The player's camera follows the race even when nothing is drawn. Set before load.
    bool cameraWithoutPicture = false;

    // The vehicle pool's maker; the game sets it.
    static VehicleMaker vehicleMaker;

private:
    class RacerHooks;
    class CameraLink;
    class CameraAudio;
    class VehicleGroup;
    class Sounds;
    class MudLink;

    void teardown();
    // What resetRace releases, in its order; teardown runs it too.
    void releaseRacers();
    // The race's sounds: each car's emitters, the player's world sounds, the race's event
    // sounds and a stadium's crowd, with the listener on the player when there is no camera.
    void createSounds();
    void releaseSounds();
    bool loadActivity(std::string& error);
    // Every participant's vehicle, and on the first load its player; a reload binds the new
    // vehicles to the players it keeps, in the same order.
    bool createVehicles(const QvVehicleKind& kind, std::string& error);
    // The vehicle the opponent (0 on, in grid order) races: its own from the setup, else the player's.
    const QvVehicleKind& opponentKind(const QvVehicleKind& player, int opponent) const;
    // The grid: each racer joins its activity (on a reload the one it kept), its race hooks
    // and its computer driver set.
    bool enterRacers(std::string& error);
    // The racer's bindings that follow its vehicle: the player's, the computer driver's
    // parameters, the camera's link of the human.
    void bindRacer(QvPlayer& player, QvVehicle& v, bool human, bool driven);
    void followRemote(QvVehicle& v);
    void followRemoteRacers();
    // Every car's driver, inside the riders' bundle; false, with the reason, when the bundle or
    // a driver cannot be had.
    bool createRiders(std::string& error);
    // A new store of the riders' motions in the settings' set.
    void loadRiderMotions();
    bool seatDriver(QvVehicleCar& car);
    // A vehicle of the kind from the pool, placed at the track's start with its driver;
    // null with the reason when it cannot be had.
    QvVehicle* allocVehicle(const QvVehicleKind& kind, std::int32_t networkId, bool facingStart,
                            std::string& error);
    void createSession();
    // A ghost race's ghost: a vehicle like the player's, hidden, raced by the playback of the
    // player's best lap (nothing for another activity).
    bool createGhost(const QvVehicleKind& kind, std::string& error);
    // False, with the reason, when the camera cannot take the display's size.
    bool createCamera(engine::QvAudioManager* audio, std::string& error);
    void createDirector();
    void startRace();
    void raceOver();
    engine::GameObject* group();

    // The bundles of the vehicles' and of the riders' materials and textures, which the race
    // reads in their own steps.
    static constexpr const char* VehicleMaterialBundle = "Veh\\Vehicle_mat.res";
    static constexpr const char* VehicleTextureBundle = "Veh\\Vehicle_tex.res";
    static constexpr const char* RiderMaterialBundle = "Rider\\Rider_mat.res";
    static constexpr const char* RiderTextureBundle = "Rider\\Rider_tex.res";
    // The drivers' figure and ragdoll.
    static constexpr const char* RiderPoolBundle = RiderPoolBundleName;
    // The materials in the first bundle and their textures in the second, each mounted for its
    // read alone (drawn: loaded into the track's tables); false, with the reason, when one is
    // missing or damaged.
    // The load's last step: the pads drop what was pressed meanwhile and take the setup's preset.
    void applyControllerPreset();
    bool loadMaterialGroup(const char* materials, const char* textures, bool draw, std::string& error);
    // The scene's shadow places (drawn, and with the setup's switch on), then their materials
    // inside their bundle; false, with the reason, when the bundle is missing or damaged.
    bool loadShadows(bool draw, std::int32_t localPlayers, std::string& error);
    // Each racer's vehicle and rider cast into the shadow of its index: every racer's with
    // fewer than two local players, else only the local players'.
    void registerShadowCasters(std::int32_t localPlayers);
    // Every racer's name and number on its vehicle's plate.
    bool makeNamePlates(bool draw, std::string& error);
    // Ends the step begun last (when one was), and begins the named one (none: null).
    void step(const char* name);

    RaceSetup setup_;
    // What the load drew on, which a reload draws on again.
    const QvVehicleKind* kind_ = nullptr;
    pc::XboxRenderTarget* target_ = nullptr;
    platform::Device* device_ = nullptr;
    std::int32_t localPlayers_ = 1;
    // By player: the activity resetRace took it out of, which it rejoins (null: none).
    std::vector<QvActivity*> keptActivities_;
    std::vector<LoadStep> loadSteps_;
    std::chrono::steady_clock::time_point stepStart_;
    std::unique_ptr<TrackView> track_;
    std::unique_ptr<QvTrackInfo> trackInfo_;
    // What the activity sees of the scene; it outlives the activity.
    std::unique_ptr<QvSceneActivities> sceneActivities_;
    std::unique_ptr<QvActivity> activity_;
    // Children of the world, in the order they step: players, the race, drivers, vehicles,
    // physics, camera.
    engine::GameObject* playersNode_ = nullptr;
    QvPlayerManager* playerManager_ = nullptr; // the players' node
    engine::GameObject* driversNode_ = nullptr;
    VehicleGroup* vehiclesNode_ = nullptr; // the vehicle pool
    QvRiderPool* riderPool_ = nullptr;
    std::unique_ptr<QvRiderMotionStore> riderMotions_;
    QvPacketRecorderPool* recorderPool_ = nullptr;
    QvActivitySoundPool* activitySoundPool_ = nullptr;
    // The game's session and clock, or the world's own when the game has none.
    NetworkSession* ownSession_ = nullptr;
    NetworkGlobalTime* ownClock_ = nullptr;
    NetworkGlobalTime* clock_ = nullptr;
    std::unique_ptr<QvSessionLink> sessionLink_;
    QvActivitySession* session_ = nullptr;
    float raceClock_ = 0.0f;
    std::unique_ptr<MudLink> mud_;
    engine::PhysicsManager* physics_ = nullptr;
    engine::GameObject* camerasNode_ = nullptr;
    QvWorldGaps* gaps_ = nullptr;         // the tree's; the track's gaps tick below it
    std::vector<QvPlayer*> players_;      // the tree's
    std::vector<QvVehicle*> vehicles_;    // the tree's; the player's first
    std::vector<std::string> names_;      // the racers' names, as the vehicles
    std::vector<NameNumberRacer> plates_; // as the vehicles
    NameNumberCopies nameCopies_;
    std::vector<std::unique_ptr<RacerHooks>> hooks_;
    std::vector<CameraLink*> links_; // owned
    std::unique_ptr<CameraAudio> cameraAudio_;
    engine::QvAudioManager* audio_ = nullptr;
    Sounds* sounds_ = nullptr;                               // owned; releaseSounds lets it go
    engine::QvCameraController* cameraController_ = nullptr; // the tree's
    pc::XboxCamera* camera_ = nullptr;                       // the tree's
    engine::QvCameraDirector* director_ = nullptr;           // the tree's
    RaceReplay* replay_ = nullptr;                           // the tree's
    RemoteRacers remoteRacers_;
    std::unique_ptr<DirectorActivityLink> directorActivity_;
    std::unique_ptr<DirectorWorldLink> directorWorld_;
    std::string lastResults_;
    std::int32_t racesFinished_ = 0;
    float restartTimer_ = -1.0f;
    float titleTimer_ = 0.0f;
    bool paused_ = false;
};

} // namespace game
