#include "game/shell/qv_game.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/math/math_random.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/render_device.h"
#include "engine/pc/screenshot.h"
#include "engine/render/picture_random.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/controls/driving_controls.h"
#include "game/shell/network/qv_network_services.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_game_ui.h"
#include "game/shell/qv_settings.h"
#include "game/shell/saves/qv_race_saves.h"
#include "game/shell/world/qv_gap.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/gfx/device.h"
#include "platform/input/direct_input_manager.h"
#include "platform/os/clock.h"
#include "platform/os/memory_use.h"
#include "platform/os/message_box.h"
#include "platform/os/messages.h"
#include "platform/os/random.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"
#include "platform/sound/sound_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace game {

QvGame::QvGame(engine::FrameClock& clock) : XboxGame(clock) {
    forceMinimum30Hz = true;
}

QvGame::~QvGame() {
    restoreClock();
}

// The process's clock outlives the game: it goes back to real time.
void QvGame::restoreClock() {
    if (!fixedSteps_) return;
    fixedSteps_ = false;
    clock_.setCounter(platform::performanceCounter, platform::performanceFrequency());
    clock_.setCatchUpLimit(realTimeCatchUpLimit_);
}

int QvGame::openSound() {
    sound_ = std::make_unique<engine::PCSoundInterface>(window);
    return sound_->init(4, 44100, 1, 16, 0);
}

engine::GameObject* QvGame::auralScape() {
    return sound_ ? sound_->auralScape() : nullptr;
}

void QvGame::closeSound() {
    sound_.reset();
}

int QvGame::init(std::string& errorText, platform::Window* gameWindow, int resolutionIndex) {
    if (XboxGame::init(errorText, gameWindow, resolutionIndex)) return 1;
    if (errorText.empty()) errorText = trackError_;
    return 0;
}

bool QvGame::createAudioManager() {
    if (audio_ || !root()) return true;
    // Without its lists the game would run silent with no word why.
    if (!engine::mountBundle("GameAudio.res")) {
        trackError_ = "The game's data is incomplete: Sound.pak is missing or damaged (GameAudio.res is not "
                      "in the data folder; build the content again).";
        return false;
    }
    if (sound_) sound_->setAudioFolder("Aud\\");
    audio_ = new engine::QvAudioManager(true);
    audio_->initialize();
    audio_->loadStreamLists();
    audio_->loadMusic();
    root()->addChild(audio_, engine::EventTick);
    engine::unmountBundle("GameAudio.res", false);
    return true;
}

int QvGame::startGame() {
    if (!createAudioManager()) {
        platform::trace(platform::TraceLevel::Error, "Game", "%s", trackError_.c_str());
        return 0;
    }
    // The game's pictures come at 30 Hz unless a setting says otherwise.
    if (card()) card()->setVSync30Hz(true);
    // The engine's generator takes its one seeding from the date the first time it is asked;
    // that is done here, so that the race runs from the game's own seed.
    engine::randomInt(0, 0);
    const std::uint32_t raceSeed = seeded ? seed : systemTime();
    raceSeed_ = raceSeed;
    platform::seedRandom(raceSeed);
    // What is drawn (particles, tire tracks, the sky) draws from generators of its own, seeded
    // alike, so that the window and the camera's view never move the race.
    engine::seedPictureRandom(raceSeed);
    // Before any track's toys are read: their "Gap" actions make the jump gaps.
    registerGapTriggerAction();
    if (root() && !bus_) {
        bus_ = new engine::VirtualNetwork(true);
        root()->addChild(bus_, engine::EventTick);
    }
    // The long-lived records, and the player's profile from the saves (or its defaults).
    if (!records_) {
        records_ = std::make_unique<QvGameRecords>();
        std::vector<std::string> warnings;
        records_->create(warnings, audio_ ? audio_->music() : nullptr, mixApplier());
        const std::string profile = records_->loadProfile(warnings);
        // The profile's mix, or the defaults' when no profile was loaded.
        if (audio_) {
            const QvAudioMix& mix = records_->settings()->currentMix;
            applyAudioMix(mix, *audio_);
            platform::trace(platform::TraceLevel::Info, "Game", "audio mix %d: music %d, engines %d",
                            mix.index, mix.levels[MixMusic], mix.levels[MixEngine]);
        }
        if (engine::Music* music = audio_ ? audio_->music() : nullptr)
            for (int i = 1; i < music->playlistCount(); ++i)
                if (music->playlist(i)->name == FinalPlaylistName)
                    platform::trace(platform::TraceLevel::Info, "Game",
                                    "music: the final playlist holds %d songs", music->getPlaylistLength(i));
        for (const std::string& w : warnings)
            platform::trace(platform::TraceLevel::Warning, "Game", "%s", w.c_str());
        platform::trace(platform::TraceLevel::Info, "Game", "profile: %s",
                        profile.empty() ? "the defaults" : profile.c_str());
    }
    // The session and its clock every race starts through, offline as its own host.
    if (!network_) {
        network_ = std::make_unique<QvNetworkServices>(root());
        network_->isFrameDone = [this] { return !states_ || states_->frameDone(); };
        network_->ui = [this] { return ui_.get(); };
        network_->isHosting = [this] {
            return records_ && records_->settings() && records_->settings()->isHost != 0;
        };
    }
    if (pc::XboxControlInterface* pads = controls()) {
        applyDrivingKeys(pads->raceSet(), registrySettings);
        pads->setInputMode(1);
        applyControllerPreset(*pads, 0, records_->profile()->controllerPreset);
    }
    if (raceFromCommandLine) setupUserTrack();
    if (uiMaker && !ui_) ui_ = uiMaker(*this);
    states_ = std::make_unique<QvFrameStates>(static_cast<QvFrameStates::Host&>(*this), ui_.get(),
                                              records_->settings());
    states_->raceOnly = straightToRace();
    // The first state: the front end, or the race asked for.
    requestState(states_->raceOnly ? QvFrameStates::StateLoadRace : QvFrameStates::StateLoadFrontEnd);
    if (fixedStepRun()) {
        // The clock's time stands still except in idle turns, where it moves on by its steps
        // at once: steps, a frame, steps, whatever the time each takes on this machine.
        clock_.setCounter([this] { return fixedStepTicks_; }, stepsPerSecond());
        // Every step of a frame's lapse runs: the steps a frame are the run's own.
        realTimeCatchUpLimit_ = clock_.catchUpLimit();
        clock_.setCatchUpLimit(0);
        fixedSteps_ = true;
    }
    return 1;
}

QvGame::UIMaker QvGame::uiMaker = nullptr;

void QvGame::reseedRaces(std::uint32_t raceSeed) {
    seeded = true;
    seed = raceSeed;
    raceSeed_ = raceSeed;
    platform::seedRandom(raceSeed);
    engine::seedPictureRandom(raceSeed);
}

QvMixApplier QvGame::mixApplier() {
    return [this](const QvAudioMix& mix) {
        if (audio_) applyAudioMix(mix, *audio_);
    };
}

// A race named on the command line, and the runs of tests and benchmarks, skip the menus.
bool QvGame::straightToRace() const {
    if (frontEndAsked && !raceFromCommandLine) return false;
    return raceFromCommandLine || fixedStepRun() || race.races > 0 || race.computerDrivesPlayer;
}

void QvGame::setupUserTrack() {
    engine::DataAccess* data = engine::DataAccess::current();
    engine::PakFileSystem* paks = engine::PakFileSystem::global();
    const std::string& name = race.track;
    if (!data || !paks || data->exists(RaceSetup::StockFolder + name + "\\" + name + ".res")) return;
    // Only a name that is one file of the user-track folder: nothing that walks elsewhere.
    std::string track, reason;
    if (!userTrackNameFromArchive(name + ".pak", track, &reason) || track != name) return;
    if (paks->addArchive(std::string(QvTrackList::UserTrackFolder) + "\\" + name + ".pak") != 0) return;
    race.envFolder = RaceSetup::UserTrackFolder;
    // The player alone on the user's track unless told otherwise.
    if (race.opponents < 0) race.opponents = 0;
    platform::trace(platform::TraceLevel::Info, "Game", "user track %s", name.c_str());
}

bool QvGame::menuRace() const {
    return states_ && !states_->raceOnly;
}

void QvGame::leaveToMenu() {
    // A race left before its end says how it stood.
    if (world_ && !world_->finished()) {
        std::fputs(world_->resultsText().c_str(), stdout);
        std::fflush(stdout);
    }
    resultsSince_ = 0;
    // A race left from its pause menu leaves the engine and the pads paused; the front end
    // runs on them.
    if (enginePaused()) {
        setPaused(false);
        if (pc::XboxControlInterface* pads = controls()) pads->setInputMode(1);
    }
    // The players of a network race meet again in its game's lobby, however the race was left.
    if (const QvActivitySession* session = world_ ? world_->session() : nullptr;
        afterRacePage.empty() && session && session->networkMode() != 0)
        afterRacePage = session->isHost() ? "Network Lobby Host" : "Network Lobby Client";
    platform::trace(platform::TraceLevel::Info, "Game", "back to the menu%s%s",
                    afterRacePage.empty() ? "" : ": ", afterRacePage.c_str());
    requestState(QvFrameStates::StateLeaveRace);
}

std::string QvGame::takeAfterRacePage() {
    return std::exchange(afterRacePage, std::string());
}

QvGame* QvGame::current() {
    return dynamic_cast<QvGame*>(engine::Game::instance());
}

namespace {

// Growth from one race to the next shows here, split between the heap and the rest, with
// the largest holders: the device's textures and buffers, the sounds' PCM, the archives.
void traceMemory(const char* when) {
    constexpr double MiB = 1024.0 * 1024.0;
    platform::DeviceMemory held;
    if (platform::Device* device = pc::renderDevice()) held = device->memory();
    const engine::PakFileSystem* archives = engine::PakFileSystem::global();
    platform::trace(
        platform::TraceLevel::Info, "Game",
        "memory %s: %s; textures %llu (%.1f MiB, copies %.1f), buffers %llu (%.1f MiB, copies %.1f), "
        "sounds %.1f MiB, archives %zu",
        when, platform::describe(platform::memoryUse()).c_str(),
        static_cast<unsigned long long>(held.textures), double(held.textureBytes) / MiB,
        double(held.textureCopyBytes) / MiB, static_cast<unsigned long long>(held.buffers),
        double(held.bufferBytes) / MiB, double(held.bufferCopyBytes) / MiB,
        double(platform::soundBytesHeld()) / MiB, archives ? archives->archiveCount() : std::size_t{0});
}

} // namespace

void QvGame::requestState(int state) {
    if (states_) states_->requestState(state);
}

void QvGame::restartRace() {
    if (world_) world_->resetRace();
    requestState(QvFrameStates::StateRestart);
}

bool QvGame::startNextHeat(std::string& error) {
    const RaceSetup* loaded = world_ ? &world_->setup() : nullptr;
    if (!loaded || !engine::equalsNoCase(loaded->track, race.track) || loaded->envFolder != race.envFolder ||
        !engine::equalsNoCase(loaded->vehicle, race.vehicle)) {
        restartRace();
        return true;
    }
    if (world_->paused()) {
        world_->setPaused(false);
        setPaused(false);
    }
    resultsSince_ = 0;
    if (world_->reloadRacers(error)) {
        traceMemory("with the next heat's racers");
        // The heat starts from its first step, not from the time its racers took.
        if (!fixedSteps_) clock_.reset();
        return true;
    }
    platform::trace(platform::TraceLevel::Error, "Game", "%s", error.c_str());
    if (menuRace())
        requestState(QvFrameStates::StateLeaveRace);
    else
        quit_ = true;
    return false;
}

bool QvGame::loadRaceWorld(std::string& error) {
    trackError_.clear();
    // The race needs the vehicle it was set up with.
    const QvVehicleKind* kind = findVehicleKind(race.vehicle);
    QvVehicle* probe = QvWorld::vehicleMaker && kind ? QvWorld::vehicleMaker(kind->factory) : nullptr;
    if (probe) probe->release();
    if (pc::XboxControlInterface* pads = controls()) pads->setInputMode(1);
    resultsSince_ = 0;
    raceFrameTold_ = false;
    if (probe) {
        world_ = new QvWorld();
        world_->networkSession = networkSession;
        world_->sessionFrame = networkFrame;
        world_->onResults = [this](const std::string& table) {
            std::fputs(table.c_str(), stdout);
            // The lap record and the ghost kept for the next run.
            if (records_ && world_) std::fputs(keepRaceRecords(*records_, *world_).c_str(), stdout);
            std::fflush(stdout);
            // The last race's results on their page; a race of a run that goes on restarts.
            resultsPageSeconds_ = 0.0f;
            if (ui_ && world_ && world_->finished()) ui_->raceOver(world_);
        };
        world_->onStatus = [this](const std::string& text) { showStatus(text); };
        // The opponents are the catalogue's computer riders, drawn from the game's seed; a
        // network game's racers are its players, named by its lobby.
        RaceSetup setup = race;
        if (records_) setup.controllerPreset = records_->profile()->controllerPreset;
        if (const QvSettings* settings = records_ ? records_->settings() : nullptr)
            setup.dynamicShadows = settings->dynamicShadows != 0;
        QvAssetLibrary* assets = records_ ? records_->assets() : nullptr;
        // A race that names its opponents (a challenge's rider) keeps them.
        if (assets && race.localGridSlot < 0 && race.opponentNames.empty())
            setup.opponentNames = assets->opponentNames(RaceSetup::MaxOpponents, raceSeed_ + worldsLoaded_);
        ++worldsLoaded_;
        if (!world_->load(setup, root(), renderTarget(), pc::renderDevice(), audio_, trackError_)) {
            error = trackError_;
            return false;
        }
        if (ui_) ui_->raceLoaded(world_);
        if (records_)
            if (const std::string ghost = loadRaceGhost(*records_, *world_); !ghost.empty())
                platform::trace(platform::TraceLevel::Info, "Game", "%s", ghost.c_str());
        traceMemory("with the race loaded");
        // The race starts from its first step, not from the time its load took.
        if (!fixedSteps_) clock_.reset();
        return true;
    }
    platform::trace(platform::TraceLevel::Warning, "Game", "no vehicles to race with: the track is shown");
    track_ = std::make_unique<TrackView>();
    if (!track_->load(race.track, root(), renderTarget(), pc::renderDevice(), trackError_)) {
        error = trackError_;
        return false;
    }
    return true;
}

void QvGame::unloadWorld() {
    const bool loaded = world_ || track_;
    if (world_) {
        if (ui_) {
            ui_->raceLeft(world_);
            ui_->raceLoaded(nullptr);
        }
        world_->detach();
        world_->release();
        world_ = nullptr;
    }
    track_.reset();
    if (loaded) {
        setPaused(false);
        // What the world held is free now; without this the next race finds the heap's pages
        // still resident and adds its own.
        platform::returnFreeHeap();
        traceMemory("with the race unloaded");
    }
}

bool QvGame::loadFrontEnd() {
    if (!ui_ || !ui_->loadUI(1, states_->firstPage(), states_->secondPage(), "FrontEnd")) return false;
    // The menus read the pads through the menu set.
    if (pc::XboxControlInterface* pads = controls()) pads->setInputMode(0);
    // The load's own buffers are gone: their pages go back before the menu draws.
    platform::returnFreeHeap();
    traceMemory("with the front end loaded");
    return true;
}

void QvGame::unloadFrontEnd() {
    if (ui_) ui_->unloadUI();
    if (audio_ && audio_->music()) audio_->music()->stop(0.0f);
}

void QvGame::stopGameSounds() {
    if (audio_) audio_->stopGameSounds();
}

void QvGame::startControllerPoll() {
    pc::XboxControlInterface* pads = controls();
    platform::DirectInputManager* input = pads ? pads->inputManager() : nullptr;
    if (!input) return;
    if (!poll_) {
        padSource_ = std::make_unique<QvControllerPoll::InputSource>(*input);
        poll_ = std::make_unique<QvControllerPoll>(*padSource_, inputLock_);
    }
    QvControllerPoll::Identifiers expected;
    {
        std::lock_guard lock(inputLock_);
        for (int i = 0; i < QvControllerPoll::Slots; ++i)
            expected[static_cast<std::size_t>(i)] = input->joystickGuidString(i);
    }
    poll_->start(expected);
}

void QvGame::stopControllerPoll() {
    if (poll_) poll_->stop();
}

void QvGame::updateControls(float dt) {
    std::lock_guard lock(inputLock_);
    const bool wasPaused = ui_ && ui_->pauseMenuShown();
    XboxGame::updateControls(dt);
    pollPauseButtons(wasPaused);
}

// A pad's Start pauses the race and opens the pause menu, or resumes it, unless the menu took
// that press itself or a key already paused the race this frame.
void QvGame::pollPauseButtons(bool wasPaused) {
    pc::XboxControlInterface* pads = controls();
    const platform::DirectInputManager* input = pads ? pads->inputManager() : nullptr;
    bool pressed = false;
    for (int i = 0; i < PauseButtonPads; ++i) {
        // Start of the common pad, whatever the binding sets say.
        const bool down = input && input->hasStandardLayout(i) && input->joystickInput(i, StartButton) > 0.5f;
        if (down && !startHeld_[std::size_t(i)]) pressed = true;
        startHeld_[std::size_t(i)] = down;
    }
    const bool racing = world_ && state() == QvFrameStates::StateRun && trackView();
    if (!pressed || !racing || pauseKeyGuard_ || (ui_ && ui_->resultsShown())) return;
    if (ui_ && (ui_->pauseMenuShown() != wasPaused)) return;
    if (ui_ && ui_->pauseMenuShown()) {
        ui_->pauseKey();
    } else if (!ui_ || !ui_->openPauseMenu()) {
        // Without a menu to show the button stops and starts the race by itself.
        pauseRace(!world_->paused());
    }
    pauseKeyGuard_ = true;
}

std::uint32_t QvGame::milliseconds() const {
    return systemTime();
}

TrackView* QvGame::trackView() const {
    return world_ ? world_->track() : track_.get();
}

void QvGame::showStatus(const std::string& text) {
    if (window && window->title() != text) window->setTitle(text);
}

void QvGame::quitRace() {
    if (menuRace())
        leaveToMenu();
    else
        quit_ = true;
}

void QvGame::pauseRace(bool paused) {
    if (!world_) return;
    world_->setPaused(paused);
    setPaused(paused);
    if (pc::XboxControlInterface* pads = controls()) pads->setInputMode(paused ? 0 : 1);
}

bool QvGame::menuOverRace() const {
    return ui_ && (ui_->pauseMenuShown() || ui_->resultsShown());
}

int QvGame::keyDown(const engine::InputEvent& event, const engine::ControlState* control) {
    const bool racing = world_ && state() == QvFrameStates::StateRun;
    // While the pause menu or the results are up the game's tree stands still: its input goes
    // to the page.
    if (racing && menuOverRace()) {
        if (!pauseKeyGuard_) ui_->pausedKeyDown(event, control);
        return 1;
    }
    if (racing && pauseKeyGuard_) return 1;
    return XboxGame::keyDown(event, control);
}

int QvGame::keyUp(const engine::InputEvent& event, const engine::ControlState* control) {
    if (world_ && menuOverRace()) {
        ui_->pausedKeyUp(event, control);
        return 1;
    }
    return XboxGame::keyUp(event, control);
}

int QvGame::rawKeyDown(std::int32_t virtualKey) {
    const bool racing = world_ && state() == QvFrameStates::StateRun && trackView();
    if (virtualKey == platform::VK_ESCAPE || virtualKey == 'P') {
        // The menus take Esc as their way back.
        if (states_ && states_->inFrontEnd()) return XboxGame::rawKeyDown(virtualKey);
        if (racing && ui_) {
            // Esc reaches the results page as its way back.
            if (ui_->resultsShown()) return 1;
            if (ui_->pauseMenuShown()) {
                // Esc reaches the menu as its way back through the keyboard's pad; P resumes.
                if (virtualKey == 'P' && !pauseKeyGuard_) {
                    ui_->pauseKey();
                    // The keyboard's own press of P that frame must not pause again.
                    pauseKeyGuard_ = true;
                }
                return 1;
            }
            if (ui_->openPauseMenu()) {
                pauseKeyGuard_ = true;
                return 1;
            }
        }
        if (virtualKey == 'P') return XboxGame::rawKeyDown(virtualKey);
        // Without a pause menu a race started from the menus goes back to them.
        if (menuRace() && state() == QvFrameStates::StateRun && trackView()) {
            leaveToMenu();
            return 1;
        }
        quit_ = true;
        return 1;
    }
    return XboxGame::rawKeyDown(virtualKey);
}

int QvGame::runTimeCallbacks(std::int32_t phase) {
    const int result = XboxGame::runTimeCallbacks(phase);
    if (phase == engine::PhaseBeforeStep && world_ && menuOverRace()) {
        const float dt = stepLength() > 0.0f ? stepLength() : 1.0f / 60.0f;
        // The results' time runs by the steps, whether or not the race stands still under them.
        if (ui_->resultsHoldRuns()) resultsPageSeconds_ += dt;
        if (enginePaused()) ui_->pausedStep(dt);
    }
    // The world stands still under a pause, but a network game's session goes on: its peers
    // would take a silent machine for lost.
    if (phase == engine::PhaseBeforeStep && world_ && enginePaused() && networkFrame)
        networkFrame(stepLength() > 0.0f ? stepLength() : 1.0f / 60.0f);
    // The frame that opened the pause is over: the keys are the menu's from the next one.
    if (phase == engine::PhaseBeforeStep) pauseKeyGuard_ = false;
    return result;
}

int QvGame::render() {
    // The loading icon's thread has the device while its screen is up.
    if (ui_ && ui_->loadingScreenShown()) return 1;
    // The menus when there is no race to draw.
    if (!trackView() && ui_ && root() && restoreLostDevice()) ui_->drawFrame();
    if (trackView() && root() && restoreLostDevice()) {
        if (world_)
            world_->drawFrame(root());
        else
            track_->drawFrame(root());
        ++framesDrawn_;
        if (raceFrameDrawn)
            if (pc::XboxRenderTarget* target = renderTarget(); target && target->backBuffer)
                raceFrameDrawn(*target->backBuffer);
        if (!raceFrameTold_) {
            raceFrameTold_ = true;
            platform::trace(platform::TraceLevel::Info, "Game", "the race's first frame drawn");
        }
        const bool shotDue =
            screenshotAtResults ? ui_ && ui_->resultsPageUp() : framesDrawn_ >= screenshotFrame;
        if (!screenshotFile.empty() && !screenshotTaken_ && shotDue) {
            screenshotTaken_ = true;
            pc::XboxRenderTarget* target = renderTarget();
            if (!target || pc::saveScreenshot(target->backBuffer.get(), screenshotFile.c_str(), 0).empty()) {
                screenshotFailed_ = true;
                platform::trace(platform::TraceLevel::Error, "Game", "no screenshot written to %s",
                                screenshotFile.c_str());
            }
        }
    }
    return XboxGame::render();
}

int QvGame::runFrame() {
    if (!states_) return 0;
    // A screenshot run ends once its picture is written; a run of so many races after them.
    if (screenshotTaken_ || quit_) requestState(QvFrameStates::StateQuit);
    if (world_ && world_->finished() && state() == QvFrameStates::StateRun && ui_ && ui_->resultsShown()) {
        // The player leaves the results page by its questions; a computer-driven player, or a
        // run of races nobody watches, leaves it after a while by itself unless a key was
        // pressed on it.
        if ((race.computerDrivesPlayer || !menuRace()) && !ui_->resultsTouched() &&
            resultsPageSeconds_ * 1000.0f >= float(ResultsHoldMs)) {
            resultsPageSeconds_ = 0.0f;
            platform::trace(platform::TraceLevel::Info, "Game", "the results page left for the player");
            quitRace();
        }
    } else if (world_ && world_->finished() && state() == QvFrameStates::StateRun) {
        if (!menuRace()) {
            requestState(QvFrameStates::StateQuit);
        } else {
            // The results stay a while on the race's picture, then the menus come back.
            if (!resultsSince_) resultsSince_ = std::max<std::uint32_t>(1, systemTime());
            if (systemTime() - resultsSince_ >= ResultsHoldMs) leaveToMenu();
        }
    }
    if (!states_->turn()) {
        if (states_->failed())
            platform::showMessageBox(nullptr, states_->failure().c_str(), "Kestrun Farrowind",
                                     platform::MessageBoxIcon::Error);
        return 0;
    }
    const int result = XboxGame::runFrame();
    // A network stack that went idle goes between frames.
    if (network_) network_->links().endOfFrame();
    // A save that finished is seen, the next one started.
    if (records_) records_->tickSaves();
    // A pad that came or went while the menus ran: the pads are bound again.
    if (poll_ && poll_->takeChanged())
        if (pc::XboxControlInterface* pads = controls()) {
            std::lock_guard lock(inputLock_);
            pads->rescanJoysticks(true);
        }
    return result;
}

// The game's milliseconds follow the steps run in a fixed-step run, so that what adapts to the
// measured frame time (the particles' fill) and what is seeded or timed by it (the scene's
// clock) does the same on any machine, however many steps each frame takes.
std::uint32_t QvGame::systemTime() const {
    if (!fixedStepRun()) return XboxGame::systemTime();
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(frameCounter()) * 1000 / stepsPerSecond());
}

std::int64_t QvGame::stepsPerSecond() const {
    return std::max<std::int64_t>(1, std::lround(1.0f / clock_.step()));
}

void QvGame::idle(std::uint32_t milliseconds) {
    if (fixedSteps_) {
        // A time lapse hurries the race, not the results page over it nor the menus: the
        // page's hold is counted in steps, one a frame, so it is drawn a frame for each step
        // it holds, and a key held for a frame in the menus is not held for many steps (its
        // repeat would walk the rows on).
        const bool oneStep = (ui_ && ui_->resultsShown()) || (states_ && states_->inFrontEnd());
        fixedStepTicks_ += oneStep ? 1 : std::max(1, timeLapse);
        return;
    }
    XboxGame::idle(milliseconds);
}

int QvGame::shutdown() {
    // A race the game ends in is left first: what it counts is saved with the rest.
    if (ui_ && world_) ui_->raceLeft(world_);
    // What the game asked to save is on disk before it ends.
    if (records_) records_->finishSaves();
    // The loading icon's thread ends before the device it draws on.
    if (ui_) ui_->hideLoadingScreen();
    stopControllerPoll();
    restoreClock();
    if (audio_) audio_->stopGameSounds();
    if (ui_) ui_->releaseAudio();
    audio_ = nullptr;
    if (ui_) ui_->unloadUI();
    // The track's scene and tables go while the device they drew on is still there.
    unloadWorld();
    // The session outlives the race that started through it, not the tree it hangs in.
    network_.reset();
    return XboxGame::shutdown();
}

} // namespace game
