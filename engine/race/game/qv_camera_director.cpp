#include "engine/race/game/qv_camera_director.h"

#include "engine/anim/camera_interface.h"
#include "engine/anim/character.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/race/game/qv_animated_camera.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_camera_director_world.h"
#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/render/fog.h"
#include "engine/render/video_fx_manager.h"
#include "engine/scene/basic_scene.h"

namespace engine {
namespace {

// The groups the director sends and listens under: its own, the world's and the activity
// manager's.
constexpr std::uint32_t DirectorGroup = 0x10;
constexpr std::uint32_t WorldAndActivityManager = 0x28;
// Message kinds and types of the world, the activities and the activity manager.
constexpr std::int32_t KindWorld = 0, KindActivity = 1, KindActivityManager = 7;
constexpr std::int32_t WorldPaused = 0, WorldActivityStarted = 1, WorldActivityStopped = 2;
constexpr std::int32_t ActivityBegun = 5, ActivityEnded = 6, ActivityPreRace = 15, ActivityCountdown = 16,
                       ActivityFinishing = 18, ActivityRaceOver = 19;
constexpr std::int32_t ActivityDestroyed = 0;
// How long the race must have been finishing before the screen fades out.
constexpr float FinishFadeDelay = 1.05f;
// The seconds and amount of the effects a cut of the replay starts, and of the cross fade
// when the replay starts over.
constexpr float CutEffectTime = 3.0f, CutEffectAmount = 1.0f;
constexpr float RestartCrossFadeTime = 1.2f;

struct NamedEffect {
    const char* name;
    std::int32_t bit;
};
constexpr NamedEffect Effects[] = {{"fade", 1},         {"crossfade", 2},     {"motionblur", 4},
                                   {"gaussianblur", 8}, {"depthoffield", 16}, {"hdrbloom", 32}};

const std::string NoText;

} // namespace

QvCameraDirector::QvCameraDirector() : GameObject(true), VNObject(DirectorGroup) {}

QvCameraDirector::~QvCameraDirector() {
    returnRecorder();
    if (introCamera) introCamera->clear();
}

std::int32_t QvCameraDirector::release() {
    if (getRefCount() == 1) {
        returnRecorder();
        if (introCamera) introCamera->clear();
        introCamera = nullptr;
        tvCamera = nullptr;
    }
    return GameObject::release();
}

void QvCameraDirector::setup(QvCameraDirectorWorld* worldIn, BasicScene* sceneIn,
                             QvCameraController* const* controllersIn, std::int32_t count) {
    world = worldIn;
    scene = sceneIn;
    effects = VideoFXManager::current();
    controllers.clear();
    for (std::int32_t i = 0; i < count && i < MaxControllers; ++i)
        if (controllersIn[i]) controllers.push_back(controllersIn[i]);
    controller = controllers.empty() ? nullptr : controllers.front();
    Camera* view = controller ? controller->camera : nullptr;
    if (!introCamera) {
        introCamera = new QvAnimatedCamera();
        introCamera->setCamera(view);
        addChild(introCamera, EventTick);
        introCamera->deactivateBehavior();
    }
    if (!tvCamera) {
        tvCamera = new QvTVCamera();
        tvCamera->setCamera(view);
        addChild(tvCamera, EventTick);
        tvCamera->deactivateBehavior();
    }
    if (VirtualNetwork* bus = VirtualNetwork::instance())
        bus->subscribeMask(this, WorldAndActivityManager, VNConnectMessages);
}

void QvCameraDirector::send(std::int32_t type) {
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->send(this, MessageKind, type, this, 0);
}

bool QvCameraDirector::tvShown() const {
    return tvCamera && controller && controller->current == tvCamera;
}

bool QvCameraDirector::introShown() const {
    return introCamera && controller && controller->current == introCamera;
}

const std::string& QvCameraDirector::altList(std::int32_t n) const {
    return n >= 0 && std::size_t(n) < altLists.size() ? altLists[std::size_t(n)] : NoText;
}

const std::string& QvCameraDirector::fxList(std::int32_t n) const {
    return n >= 0 && std::size_t(n) < fxLists.size() ? fxLists[std::size_t(n)] : NoText;
}

void QvCameraDirector::borrowRecorder() {
    if (recorder || !world) return;
    recorder = world->lendRecorder();
    if (recorder) recorder->addListener(this);
}

void QvCameraDirector::returnRecorder() {
    if (!recorder) return;
    recorder->removeListener(this);
    if (world) world->returnRecorder(recorder);
    recorder = nullptr;
    pausedRecording_ = false;
}

void QvCameraDirector::setActivity(QvCameraDirectorActivity* activityIn, std::int32_t flags) {
    if (activityIn == activity) return;
    VirtualNetwork* bus = VirtualNetwork::instance();
    if (activity) {
        if (bus && activity->messageNode()) bus->disconnectPair(this, activity->messageNode());
        setState(Idle);
    }
    activity = activityIn;
    introLoaded = replayLoaded = 0;
    if (activity) {
        introLoaded = loadIntro();
        replayLoaded = loadReplay();
        if (bus && activity->messageNode()) bus->connect(this, activity->messageNode(), VNConnectMessages);
    }
    keepRecorder = flags;
    if (keepRecorder & 1)
        borrowRecorder();
    else
        returnRecorder();
}

std::int32_t QvCameraDirector::loadIntro() {
    if (!introCamera || !activity) return 0;
    introCamera->clear();
    introCamera->effects = effects;
    introCamera->setPositionFilter(1, nullptr, 0.3f);
    introCamera->setLookFilter(1, nullptr, 0.3f);
    const std::string file = activity->introMotionList();
    if (file.empty()) return 0;
    return introCamera->loadMotionList(file.c_str(), animationFolderPrefix().c_str(), 1);
}

std::int32_t QvCameraDirector::loadReplay() {
    if (!tvCamera || !activity) return 0;
    // Nothing of an earlier activity's cameras may cut into this one's replay.
    altLists.clear();
    fxLists.clear();
    tvCameraCount = 0;
    tvCamera->resizePoints(0);
    const std::string file = activity->replayCameraFile();
    ParamFile cameras;
    if (file.empty() || !cameras.load(file)) return 0;
    if (!tvCamera->loadPoints(cameras)) return 0;
    tvCameraCount = tvCamera->pointCount();
    altLists.resize(std::size_t(tvCameraCount));
    fxLists.resize(std::size_t(tvCameraCount));
    for (std::int32_t n = 0; n < tvCameraCount; ++n) {
        ReplayCamera c;
        if (!readReplayCamera(cameras, n + 1, c, nullptr)) continue;
        altLists[std::size_t(n)] = std::move(c.alt);
        fxLists[std::size_t(n)] = std::move(c.fx);
    }
    return 1;
}

void QvCameraDirector::applyEffect(const char* name, float time, float amount) {
    if (!effects || !name) return;
    std::int32_t bit = 0;
    for (const NamedEffect& e : Effects)
        if (equalsNoCase(name, e.name)) bit = e.bit;
    if (!bit) return;
    effects->resetViewportFades();
    effects->stopCrossFade();
    switch (bit) {
    case 1:
        effects->fadeScreen(effectMilliseconds(time, 500.0f), effectMilliseconds(time, 500.0f), true);
        break;
    case 2:
        effects->startCrossFade(effectMilliseconds(time, 1000.0f));
        break;
    case 4:
        effects->startMotionBlur(amount * 100.0f, time);
        break;
    case 8:
        effects->startGaussianBlur(time);
        break;
    case 16:
        effects->enableDepthOfField(true);
        break;
    case 32:
        effects->setHdrBloom(time, amount);
        break;
    default:
        break;
    }
}

void QvCameraDirector::setState(std::int32_t s) {
    if (state == IntroPlaying && s != IntroPlaying) {
        state = s;
        endIntro();
    }
    if (state == Replaying && s != Replaying) {
        state = s;
        endReplay();
    }
    state = s;
}

void QvCameraDirector::endRunning() {
    setState(Idle);
}

void QvCameraDirector::showTV(bool on) {
    if (!tvCamera || tvCamera->pointCount() == 0 || !controller) return;
    VirtualNetwork* bus = VirtualNetwork::instance();
    if (on) {
        if (!tvShown()) controller->setBehavior(tvCamera, 0);
        if (bus) bus->connect(this, tvCamera, VNConnectMessages);
    } else {
        controller->restoreSelected();
        if (bus) bus->disconnectPair(this, tvCamera);
    }
}

void QvCameraDirector::stopIntroCamera() {
    if (!introShown()) return;
    introCamera->stop(0);
    controller->restoreSelected();
}

void QvCameraDirector::startIntro() {
    if (!introLoaded || !introCamera || !controller) return;
    endRunning();
    controller->setBehavior(introCamera, 0);
    introCamera->play(0, AnimatedCamera::LastEntry, AnimatedCamera::Advance | AnimatedCamera::Wrap, 0);
    if (world) {
        world->setSplitScreenMode(0);
        world->setMenuInput(IntroMenuInput);
    }
    state = IntroPlaying;
    // The flight sees twice as far; the world sets the fog back with the split screen.
    if (Fog* fog = scene ? scene->fog() : nullptr)
        fog->setRanges(fog->defaultFar * 2.0f, fog->defaultNear, 64.0f);
    send(IntroStarted);
}

void QvCameraDirector::endIntro() {
    stopIntroCamera();
    if (world) {
        world->setSplitScreenMode(world->settingsSplitScreenMode());
        world->clearMenuInput(IntroMenuInput);
    }
    send(IntroEnded);
}

void QvCameraDirector::startReplay() {
    replayVehicle = world ? world->firstPlayerVehicle() : nullptr;
    if (activity) activity->beginReplay();
    recorder->finishRecording();
    recorder->stopRecording();
    pausedRecording_ = false;
    if (world) world->setSplitScreenMode(0);
    recorder->rewind();
    recorder->startPlayback(true);
    state = Replaying;
}

void QvCameraDirector::endReplay() {
    if (world) world->setSplitScreenMode(world->settingsSplitScreenMode());
    if (activity) activity->endReplay();
    if (recorder) {
        recorder->stopPlayback();
        recorder->rewind();
    }
    if (tvCamera && tvCamera->pointCount() > 0 && tvShown()) {
        controller->restoreSelected();
        if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->disconnectPair(this, tvCamera);
    }
    replayVehicle = nullptr;
}

void QvCameraDirector::onCut(std::int32_t n) {
    const std::string alt = pickWeighted(altList(n), draw(0, 99));
    if (!alt.empty()) {
        if (controller) controller->selectPresetByName(alt.c_str(), 0);
    } else {
        showTV(true);
    }
    const std::string fx = pickWeighted(fxList(n), draw(0, 99));
    if (!fx.empty()) applyEffect(fx.c_str(), CutEffectTime, CutEffectAmount);
}

void QvCameraDirector::onActivityMessage(std::int32_t type) {
    switch (type) {
    case ActivityBegun:
        stopIntroCamera();
        if (tvShown()) showTV(false);
        setState(Idle);
        break;
    case ActivityEnded:
        if (recorder) {
            recorder->finishRecording();
            recorder->stopRecording();
        }
        pausedRecording_ = false;
        setState(Idle);
        break;
    case ActivityPreRace:
        if (world && world->allLocalPlayersIn(activity)) startIntro();
        break;
    case ActivityCountdown:
        if (introShown() && introCamera->isPlaying()) {
            if (state == IntroPlaying)
                setState(Idle);
            else
                endIntro();
        }
        if (recorder) {
            recorder->rewind();
            recorder->startRecording();
        }
        pausedRecording_ = false;
        break;
    case ActivityFinishing:
        setState(WaitingToFade);
        break;
    case ActivityRaceOver: {
        // The replay starts over whatever ran before it.
        if (recorder) endRunning();
        if (replayLoaded && world && world->allLocalPlayersIn(activity) && tvCamera &&
            tvCamera->pointCount() > 0) {
            showTV(true);
        } else if (controller && controller->chase && controller->chase->presetCount() > 0) {
            controller->selectPreset(draw(0, controller->chase->presetCount() - 1), 0);
        }
        if (recorder) startReplay();
        break;
    }
    default:
        break;
    }
}

std::int32_t QvCameraDirector::onMessage(VNObject* sender, const VNMessage& message) {
    switch (message.kind) {
    case KindWorld:
        if (message.type == WorldPaused && recorder) {
            if (message.value != 0) {
                if (recorder->isRecording()) {
                    recorder->stopRecording();
                    pausedRecording_ = true;
                }
            } else if (pausedRecording_) {
                // Only a recording the pause stopped goes on: a replay must not be recorded over.
                recorder->startRecording();
                pausedRecording_ = false;
            }
        } else if (message.type == WorldActivityStarted) {
            QvCameraDirectorActivity* started = world ? world->activityOf(message.data) : nullptr;
            const bool staged = started && world->allLocalPlayersIn(started);
            setActivity(staged ? started : nullptr, staged && !started->isGhostRace() ? 1 : 0);
        } else if (message.type == WorldActivityStopped) {
            setActivity(nullptr, 0);
        }
        break;
    case KindActivity:
        if (activity && sender && sender == activity->messageNode()) onActivityMessage(message.type);
        break;
    case KindActivityManager:
        if (message.type == ActivityDestroyed && activity && world &&
            world->activityOf(message.data) == activity)
            setActivity(nullptr, 0);
        break;
    case QvTVCamera::MessageCut:
        if (message.type == 0 && tvCamera && sender == static_cast<VNObject*>(tvCamera) && message.data)
            onCut(*static_cast<const std::int32_t*>(message.data));
        break;
    default:
        break;
    }
    return 1;
}

void QvCameraDirector::onPlaybackEnded(NetworkModulePacketRecorder*) {
    if (tvCamera) tvCamera->currentPoint = -1;
    applyEffect("crossfade", RestartCrossFadeTime, 1.0f);
    send(ReplayRestarted);
}

void QvCameraDirector::onRecordingWrapped(NetworkModulePacketRecorder*) {
    send(RecordingWrapped);
}

void QvCameraDirector::activate() {
    GameObject::activate();
    if (recorder) recorder->activate();
}

void QvCameraDirector::deactivate() {
    GameObject::deactivate();
    if (recorder) recorder->deactivate();
}

int QvCameraDirector::tick(float dt) {
    switch (state) {
    case IntroPlaying:
        // Skipped, or played out.
        if (!introCamera || !introCamera->isPlaying() || !introShown()) setState(Idle);
        break;
    case WaitingToFade:
        if (activity && activity->timeInState() > FinishFadeDelay && world &&
            world->allLocalPlayersIn(activity)) {
            if (effects) effects->fadeScreen(750, 1330, true);
            state = Idle;
        }
        break;
    case Replaying:
        // Cuts, with their views and effects, go on while a chase view is shown.
        if (tvCamera && tvCamera->pointCount() > 0 && !tvShown() && replayVehicle) {
            Vec3 at;
            tvCamera->choosePoint(dt, replayVehicle->position, at);
        }
        break;
    default:
        break;
    }
    return GameObject::tick(dt);
}

} // namespace engine
