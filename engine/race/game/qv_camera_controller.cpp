#include "engine/race/game/qv_camera_controller.h"

#include "engine/anim/camera_interface.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/game.h"
#include "engine/pc/control_interface.h"
#include "engine/race/game/qv_camera_audio.h"
#include "engine/race/game/qv_camera_vehicle_interface.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/game/qv_thrill_camera.h"
#include "engine/race/game/qv_wreck_camera.h"
#include "engine/race/game/qv_wreck_view.h"
#include "engine/race/player.h"
#include "engine/race/race_camera.h"
#include "engine/render/camera.h"
#include "engine/render/fog.h"
#include "engine/render/video_fx_manager.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/terrain.h"

#include <cstring>

namespace engine {
namespace {

// The group of the vehicles' message nodes, and of the world's.
constexpr std::uint32_t VehicleGroup = 0x1;
constexpr std::uint32_t WorldGroup = 0x20;
// Message kinds and types of the world and of the vehicles.
constexpr std::int32_t KindWorld = 0, KindVehicle = 8;
constexpr std::int32_t WorldPaused = 0, WorldActivityStarted = 1;
constexpr std::int32_t VehicleStuntStarts = 6, VehicleStuntEnds = 7, VehicleWreckStarts = 11,
                       VehicleWreckUpdate = 12, VehicleWreckEnds = 13, VehiclePlacedAtReset = 21;
// Stunts of a higher table number keep the helmet view.
constexpr std::int32_t StuntViewTableLimit = 41;
constexpr std::int32_t ButtonSubKind = 10;
// The followed vehicle must move faster than this for the thrill view.
constexpr float ThrillSpeed = 3.0f;

constexpr const char* PresetBundle = "Cam\\CameraPresets.res";
constexpr const char* PresetFolder = "Cam\\";
constexpr const char* HelmetName = "Helmet Cam";

// Every "FC_" of a follow-camera preset name becomes the race camera's "RC_".
std::string raceCameraName(std::string name) {
    for (std::size_t at = 0; (at = name.find("FC_", at)) != std::string::npos; at += 3)
        name.replace(at, 3, "RC_");
    return name;
}

} // namespace

QvCameraController::QvCameraController() : CameraController(true), VNObject(0) {}

QvCameraController::~QvCameraController() = default;

void QvCameraController::addBehavior(CameraBehavior* behavior) {
    addChild(behavior, EventTick);
    behavior->setCamera(camera);
}

void QvCameraController::load(Camera* cameraIn, std::int32_t splitModeIn, BasicScene* sceneIn,
                              std::int32_t longView, const char* chasePresetName,
                              const char* firstPersonPresetFile) {
    scene = sceneIn;
    splitMode = splitModeIn;
    setCamera(cameraIn);
    terrain_ = scene ? static_cast<TerrainSurface*>(scene->terrain) : nullptr;
    const PlayerStart start = scene ? scene->playerStart() : PlayerStart{};
    SearchNode* collisionNode = scene ? scene->getCollisionSearchNode(0) : nullptr;
    const float ceiling = longView ? 400.0f : FltMax;

    // The wall ray in every scene: the static models are marked for cameras.
    raceCamera = new RaceCamera();
    addBehavior(raceCamera);
    raceCamera->setSplitMode(splitMode);
    raceCamera->init(start.position, collisionNode, 0.55f, chasePresetName, ceiling, 0.6f, 2.0f, nullptr, 1,
                     terrain_);
    refreshPresetIndices();
    followCamera = new QvFollowCamera();
    addBehavior(followCamera);
    followCamera->setSplitMode(splitMode);
    followCamera->init(start.position, collisionNode, 0.55f, chasePresetName, ceiling, 0.6f, 2.0f, nullptr, 1,
                       terrain_);
    chase = followCamera;
    refreshPresetIndices();

    if (firstPersonPresetFile && *firstPersonPresetFile) {
        auto* helmet = new QvFirstPersonCamera();
        addBehavior(helmet);
        helmet->setup(terrain_, Vec3{0, 0, 0, 1}, splitMode, firstPersonPresetFile, 100.0f, 0.2f, nullptr);
        // A file without its "General" section still gave the layouts; without the file there
        // is no helmet view.
        if (helmet->layoutCount > 0)
            firstPerson = helmet;
        else
            helmet->release();
    }

    auto* wreckCamera = new QvWreckCamera();
    setWreckCamera(wreckCamera, wreckCamera);
    wreckCamera->init(0.77f, 1.5707961f, 0.13962632f, 35.0f, 65.0f, 20.0f, 100.0f, 20.0f, 82.0f, 0.63f, 0.33f,
                      65.0f, 45.0f, collisionNode, 0.0f, 0.75f, 0.55f, 5.0f, farLimit(), terrain_);
    auto* thrillCamera = new QvThrillCamera();
    setThrillCamera(thrillCamera);
    thrillCamera->init(75.0f, 18.0f, 200.0f, 20.0f, 5.0f, farLimit(), collisionNode, terrain_);

    if (camera) {
        camera->removeFromSearch();
        camera->setPose(&start.position, &start.direction, nullptr, nullptr, nullptr);
        if (SearchNode* renderNode = scene ? scene->getRenderSearchNode(0) : nullptr)
            camera->setSearchNode(renderNode, SearchDynamic);
    }
    if (VirtualNetwork* bus = VirtualNetwork::instance())
        bus->subscribeMask(this, WorldGroup, VNConnectMessages);
}

void QvCameraController::replaceBehavior(CameraBehavior*& slot, CameraBehavior* behavior) {
    if (slot == behavior) return;
    if (slot) {
        if (current == slot) current = nullptr;
        if (previous == slot) previous = nullptr;
        if (selected == slot) selected = nullptr;
        if (player) player->removeInputReceiver(slot);
        slot->release();
    }
    slot = behavior;
    if (behavior) addBehavior(behavior);
}

void QvCameraController::setWreckCamera(CameraBehavior* behavior, QvWreckView* view) {
    replaceBehavior(wreck, behavior);
    wreckView = view;
}

void QvCameraController::setThrillCamera(CameraBehavior* behavior) {
    replaceBehavior(thrill, behavior);
}

float QvCameraController::farLimit() const {
    const Fog* fog = scene ? scene->fog() : nullptr;
    return fog && fog->farDistance > 1500.0f ? 200.0f : FltMax;
}

QvCameraVehicleInterface* QvCameraController::vehicle() const {
    if (!player) return nullptr;
    const std::uint32_t bit = interfaceRegistry().getBit(QvCameraVehicleInterface::Name, true);
    return dynamic_cast<QvCameraVehicleInterface*>(player->queryReceiverInterface(bit));
}

SimpleFollowCamera* QvCameraController::chaseWithPresets(const std::string& fileName) const {
    for (SimpleFollowCamera* c :
         {static_cast<SimpleFollowCamera*>(raceCamera), static_cast<SimpleFollowCamera*>(followCamera)})
        if (c && c->presetCount() > 0 && equalsNoCase(c->presetFileName, fileName)) return c;
    return nullptr;
}

void QvCameraController::attachPlayer(Player* playerIn) {
    VirtualNetwork* bus = VirtualNetwork::instance();
    if (bus) bus->unsubscribeMask(this, VehicleGroup);
    setPlayer(playerIn, -1);
    if (!player) return;
    QvCameraVehicleInterface* car = vehicle();
    if (chase && !car) return;
    if (chase && car) {
        std::string name =
            std::string(PresetFolder) + (car->cameraPresetName() ? car->cameraPresetName() : "");
        if (chase == raceCamera) name = raceCameraName(name);
        if (!equalsNoCase(name, chase->presetFileName)) {
            SimpleFollowCamera* shared = firstPlayer ? firstPlayer->chaseWithPresets(name) : nullptr;
            if (shared) {
                chase->loadPresets(name.c_str(), shared);
            } else {
                const int mounted = mountBundle(PresetBundle);
                if (audio) audio->pauseGameSounds(1, 1);
                chase->loadPresets(name.c_str(), nullptr);
                if (audio) audio->pauseGameSounds(0, 1);
                if (mounted) unmountBundle(PresetBundle, false);
            }
            refreshPresetIndices();
        }
    }
    if (car && bus && car->messageNode()) bus->connect(this, car->messageNode(), VNConnectMessages);
}

void QvCameraController::refreshPresetIndices() {
    stuntPreset = lookBackPreset = -1;
    if (!chase) return;
    for (std::int32_t i = 0; i < chase->presetCount(); ++i) {
        const FollowPreset& p = chase->preset(i);
        if (stristr(p.name, "1p stunt")) stuntPreset = i;
        if (p.isLookBackCam) lookBackPreset = i;
    }
}

void QvCameraController::chooseChaseCamera(std::int32_t activityType) {
    SimpleFollowCamera* old = chase;
    chase = activityType == HillClimbActivity ? static_cast<SimpleFollowCamera*>(raceCamera)
                                              : static_cast<SimpleFollowCamera*>(followCamera);
    attachPlayer(player);
    if (old && chase && old != chase && old->presetCount() > 0) {
        const std::int32_t index =
            selectedPreset >= 0 && selectedPreset < old->presetCount() ? selectedPreset : old->currentPreset;
        const std::int32_t found = chase->findPreset(old->preset(index).name);
        if (found >= 0) selectedPreset = found;
    }
    if (!(firstPerson && selected == firstPerson)) selected = chase;
    if (selected && selected != current) {
        CameraController::setBehavior(selected, 0);
        if (current == chase && chase->currentPreset != selectedPreset) chase->selectPreset(selectedPreset);
    }
    cutToCurrent();
}

std::int32_t QvCameraController::setBehavior(CameraBehavior* behavior, std::int32_t blend) {
    if (behavior && (behavior == raceCamera || behavior == followCamera))
        chase = static_cast<SimpleFollowCamera*>(behavior);
    return CameraController::setBehavior(behavior, blend);
}

std::int32_t QvCameraController::selectPreset(std::int32_t index, std::int32_t announce) {
    if (!chase) return 0;
    CameraBehavior* target = chase;
    const char* name = "";
    if (index >= 0) {
        chase->selectPreset(index);
    } else if (current == chase) {
        const std::int32_t before = chase->currentPreset;
        // Past the last cyclable view comes the helmet camera.
        const bool wrapped = chase->nextPreset() >= 0 && chase->currentPreset == 0 && before >= 0;
        if (wrapped && firstPerson) {
            target = firstPerson;
            name = HelmetName;
        } else if (const FollowPreset* p = chase->currentPresetRecord()) {
            name = p->name;
        }
    } else if (const FollowPreset* p = chase->currentPresetRecord()) {
        if (p->cycleThruThisPreset) name = p->name;
    }
    const std::int32_t result = target != current ? setBehavior(target, 0) : 0;
    if (announce) {
        selected = current;
        if (chase->currentPreset >= 0) selectedPreset = chase->currentPreset;
        std::memset(announced_, 0, sizeof announced_);
        safeStrncpy(announced_, name, sizeof announced_);
        if (VirtualNetwork* bus = VirtualNetwork::instance())
            bus->send(this, MessagePresetName, 0, announced_, 0);
    }
    return result;
}

std::int32_t QvCameraController::selectPresetByName(const char* name, std::int32_t blend) {
    if (!name) return 0;
    if (chase) {
        const std::int32_t index = chase->findPreset(name);
        if (index >= 0) return selectPreset(index, 0);
    }
    if (firstPerson && equalsNoCase(name, "First Person")) return setBehavior(firstPerson, blend);
    return 0;
}

bool QvCameraController::isChaseSelected() const {
    return chase && selected == chase;
}

void QvCameraController::setSelected(CameraBehavior* behavior, std::int32_t preset) {
    selected = behavior;
    if (preset >= 0) selectedPreset = preset;
}

std::int32_t QvCameraController::restoreSelected() {
    CameraBehavior* choice = selected ? selected : chase;
    if (!choice || choice == current) return 0;
    setBehavior(choice, 0);
    if (chase && current == chase && chase->currentPreset != selectedPreset)
        chase->selectPreset(selectedPreset);
    return 1;
}

void QvCameraController::setSplitMode(std::int32_t mode, std::int32_t force) {
    splitMode = mode;
    if (raceCamera) raceCamera->setSplitMode(mode);
    if (followCamera) followCamera->setSplitMode(mode);
    if (firstPerson) firstPerson->setLayout(mode, firstPlayer ? firstPlayer->firstPerson : nullptr, force);
}

std::int32_t QvCameraController::viewportIndex() const {
    const Game* game = Game::instance();
    if (!game || !camera) return -1;
    Camera* slots[Game::MaxViewports];
    game->getViewports(slots);
    for (int i = 0; i < Game::MaxViewports; ++i)
        if (slots[i] == camera) return i;
    return -1;
}

void QvCameraController::cutToCurrent() {
    if (current) current->cut = 1;
    const std::int32_t viewport = viewportIndex();
    if (viewport >= 0 && audio) audio->resetListener(viewport);
}

std::int32_t QvCameraController::dipViewport(std::int32_t milliseconds) {
    const std::int32_t viewport = viewportIndex();
    if (viewport < 0) return 1;
    const bool dips = current && (current == wreck || current == chase || current == firstPerson);
    VideoFXManager* effects = VideoFXManager::current();
    if (dips && effects && !effects->isViewportFading(viewport))
        effects->fadeViewport(viewport, milliseconds / 2, milliseconds / 2);
    return 1;
}

bool QvCameraController::chaseShowsLookBack() const {
    const FollowPreset* p = chase ? chase->currentPresetRecord() : nullptr;
    return current == chase && p && p->isLookBackCam;
}

void QvCameraController::beginLookBack() {
    if (current != chase) setBehavior(chase, 0);
    chase->selectPreset(lookBackPreset);
}

void QvCameraController::endLookBack() {
    if (!chaseShowsLookBack()) return;
    chase->selectPreset(selectedPreset);
    if (firstPerson && selected == firstPerson) setBehavior(firstPerson, 0);
    cutToCurrent();
}

float QvCameraController::followedSpeed() const {
    const CameraInterface* followed = chase ? chase->target : nullptr;
    if (!followed && player) {
        // The chase lets go of the vehicle while another view is shown.
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        for (Actor* actor : player->inputReceivers()) {
            auto* record = dynamic_cast<CameraInterface*>(actor->queryInterface(bit));
            if (record && (record->capabilities & SimpleFollowCamera::RequiredCapabilities) ==
                              SimpleFollowCamera::RequiredCapabilities) {
                followed = record;
                break;
            }
        }
    }
    return followed ? length3(followed->velocity) : 0.0f;
}

void QvCameraController::beginThrillView() {
    if (!thrill || (wreck && current == wreck)) return;
    const bool viewing = (current == chase) || (firstPerson && current == firstPerson);
    if (viewing && followedSpeed() > ThrillSpeed) setBehavior(thrill, 0);
}

void QvCameraController::endThrillView() {
    if (!thrill || current != thrill) return;
    QvCameraVehicleInterface* car = vehicle();
    if (car && car->wreckKind() != 0) {
        beginWreckView(car->wreckKind());
        return;
    }
    restoreSelected();
    if (lookBackHeld && lookBackPreset >= 0) {
        if (current != chase) setBehavior(chase, 0);
        chase->selectPreset(lookBackPreset);
    }
}

void QvCameraController::beginWreckView(std::int32_t kind) {
    if (!wreck) return;
    const std::int32_t blend = (firstPerson && current == firstPerson) || chaseShowsLookBack() ? 0 : 1;
    const Vec3 look = current == chase && chase ? chase->lookPoint() : Vec3{0, 0, 0, 1};
    if (wreckView) {
        const float h = wreckView->heightParameter();
        // The cannonball wreck is followed more tightly.
        const bool cannonball = kind == 13;
        const Vec3 position = cannonball ? Vec3{0.2f, 0.2f, 0.2f, 1} : Vec3{0.28f, 0.28f, 0.28f, 1};
        const Vec3 lookTimes = cannonball ? Vec3{0.23f, h * 0.207f, 0.23f, 1} : Vec3{0.3f, h * 0.3f, 0.3f, 1};
        wreckView->startWreckView(look, camera ? camera->position : Vec3{0, 0, 0, 1}, position, lookTimes);
    }
    setBehavior(wreck, blend);
}

std::int32_t QvCameraController::buttonOf(std::int32_t action, std::int32_t pad) const {
    const pc::ControlInterface* c = controlInterface();
    return c ? c->getBinding(pc::InputBinding{action, InputKindController, ButtonSubKind, pad}) : -1;
}

const pc::ControlInterface* QvCameraController::controlInterface() const {
    if (controls) return controls;
    return player ? player->controlInterface() : nullptr;
}

bool QvCameraController::fromPlayersPad(const InputEvent& event) const {
    const pc::ControlInterface* c = controlInterface();
    if (event.kind != InputKindController || !player || !c) return false;
    const pc::JoystickDevice* pad = c->pad(event.pad);
    return pad != nullptr && pad == player->primaryDevice();
}

int QvCameraController::keyDown(const InputEvent& event, const ControlState* control) {
    if (fromPlayersPad(event)) {
        const bool viewing = current && (current == chase || (firstPerson && current == firstPerson));
        if (event.code == buttonOf(ActionLookBack, event.pad)) {
            lookBackHeld = 1;
            if (lookBackPreset >= 0 && viewing) beginLookBack();
        } else if (event.code == buttonOf(ActionThrillCamera, event.pad)) {
            thrillHeld = 1;
            if (viewing) beginThrillView();
        } else if (event.code == buttonOf(ActionChangeCamera, event.pad)) {
            if (!lookBackHeld && !thrillHeld && !(wreck && current == wreck)) selectPreset(-1, 1);
        }
    }
    return CameraController::keyDown(event, control);
}

int QvCameraController::keyUp(const InputEvent& event, const ControlState* control) {
    if (fromPlayersPad(event)) {
        if (event.code == buttonOf(ActionLookBack, event.pad)) {
            endLookBack();
            lookBackHeld = 0;
            return 1;
        }
        if (event.code == buttonOf(ActionThrillCamera, event.pad)) {
            endThrillView();
            thrillHeld = 0;
            return 1;
        }
    }
    return CameraController::keyUp(event, control);
}

std::int32_t QvCameraController::onMessage(VNObject*, const VNMessage& message) {
    if (message.kind == KindWorld) {
        if (message.type == WorldPaused && camera) camera->pause(message.value != 0);
        if (message.type == WorldActivityStarted) {
            cutTicks = 2;
            resetTimer = 0.0f;
            if (VideoFXManager* effects = VideoFXManager::current()) effects->resetViewportFades();
        }
        return 1;
    }
    if (message.kind != KindVehicle) return 1;
    QvCameraVehicleInterface* car = vehicle();
    const bool chaseOn = chase && current == chase;
    const bool helmetOn = firstPerson && current == firstPerson;
    switch (message.type) {
    case VehicleStuntStarts:
        if (helmetOn && stuntPreset >= 0 && car && car->stuntTableNumber(message) < StuntViewTableLimit) {
            setBehavior(chase, 0);
            chase->selectPreset(stuntPreset);
        }
        break;
    case VehicleStuntEnds:
        if (chaseOn && chase->currentPreset == stuntPreset) restoreSelected();
        break;
    case VehicleWreckStarts:
        if ((chaseOn || helmetOn) && car) beginWreckView(car->wreckKind());
        break;
    case VehicleWreckUpdate:
        if (car) resetTimer = car->resetTime() - car->wreckTime();
        break;
    case VehicleWreckEnds:
        if (chaseOn || helmetOn || (wreck && current == wreck)) restoreSelected();
        // A rider reset sooner than planned dips once, shortly, here.
        if (resetTimer > ResetDipLead) {
            dipViewport(300);
            resetTimer = ResetDipLead;
        }
        if (car && car->placementValue() > 0.0f) cutTicks = 2;
        break;
    case VehiclePlacedAtReset:
        cutToCurrent();
        break;
    default:
        break;
    }
    return 1;
}

int QvCameraController::tick(float seconds) {
    if (resetTimer > ResetDipLead) {
        resetTimer -= seconds;
        // The screen dips to black just before the rider is reset.
        if (resetTimer <= ResetDipLead) dipViewport(800);
    }
    if (cutTicks > 0) {
        --cutTicks;
        cutToCurrent();
    }
    return CameraController::tick(seconds);
}

} // namespace engine
