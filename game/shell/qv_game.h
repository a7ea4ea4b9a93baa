// The game object of the program: the PC game base with the game's own start-up steps
// and its frame states (qv_frame_states.h): the front end, when there is one to load and no
// race was asked for on the command line, else straight into the race set up by the command
// line, one after another; without the vehicles to race with it shows the track from its
// start.
#pragma once

#include "engine/pc/xbox_game.h"
#include "game/shell/controls/qv_controller_poll.h"
#include "game/shell/profile/qv_option_controls.h"
#include "game/shell/qv_frame_states.h"
#include "game/shell/race_setup.h"
#include "platform/input/key_codes.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace engine {
class PCSoundInterface;
class QvAudioManager;
class VirtualNetwork;
} // namespace engine

namespace platform {
class Surface;
}

namespace game {

class QvGameRecords;
class QvGameUI;
class QvActivitySession;
class QvNetworkServices;
class QvWorld;
class TrackView;

class QvGame : public pc::XboxGame, private QvFrameStates::Host {
public:
    // Makes the game's UI object; the program sets it (the UI lives above the shell).
    using UIMaker = std::unique_ptr<QvGameUI> (*)(QvGame& game);
    static UIMaker uiMaker;

    explicit QvGame(engine::FrameClock& clock = engine::frameClock());
    ~QvGame() override;

    // A track that cannot be shown fails the start with its message in errorText.
    int init(std::string& errorText, platform::Window* window, int resolutionIndex) override;
    int startGame() override;
    int render() override;
    int runFrame() override;
    int shutdown() override;
    // The pause button of the player's pad pauses the race and lets it go on.
    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override;
    // Esc and P pause a race and open its pause menu (without one Esc leaves the race); in the
    // front end Esc is the menus' way back.
    int rawKeyDown(std::int32_t virtualKey) override;
    int keyUp(const engine::InputEvent& event, const engine::ControlState* control) override;

    // The process's game object when it is this game's (pages and flows ask it for states).
    static QvGame* current();

    // Asks for a frame state (2 leave the race, 4 front end to race, 5 restart, 6 quit);
    // the next turn runs it.
    void requestState(int state);
    int state() const { return states_ ? states_->state() : QvFrameStates::StateRun; }
    // The restart pages' way: the racers leave the race, then state 5 loads it again.
    void restartRace();
    // The pause menu's quit: a race from the menus goes back to them, any other ends the game.
    void quitRace();
    // The race stopped or going on again, its world and the game's tree with it; the pads read
    // through the menu set while it stands.
    void pauseRace(bool paused);
    // The next heat of a round (the championship's flow): on the track, with the vehicle, the
    // world has loaded, the world keeps its track and makes its racers again; else the race is
    // loaded anew (state 5). False, with the reason, when the racers cannot be made again: the
    // game then leaves the race (a race from the command line ends).
    bool startNextHeat(std::string& error);
    QvFrameStates* frameStates() const { return states_.get(); }
    QvGameUI* ui() const { return ui_.get(); }
    // The settings, catalogues, track list, stunt tables, profile and save engine, made at
    // start-up; null before.
    QvGameRecords* records() const { return records_.get(); }
    // The game ended because the race it was asked for could not be had.
    bool loadFailed() const { return states_ && states_->failed(); }

    // How long a menu race's results stay before the menus come back; with a results page,
    // how long a computer-driven player or a run of races reads it before it leaves.
    static constexpr std::uint32_t ResultsHoldMs = 3000;

    // The race the game goes into.
    RaceSetup race;
    // A race's track that is no stock track but has a user track's archive: the archive
    // joins the data and the race is a user track's.
    void setupUserTrack();
    // The races from now on run from this seed, as if the game had started with it (a network
    // race the menus launched: every machine races from the session's seed).
    void reseedRaces(std::uint32_t raceSeed);
    // A race asked for on the command line: the game goes straight into it, and ends with
    // the reason when it cannot be had.
    bool raceFromCommandLine = false;
    // The front end first even for a run with a computer driver or in time-lapse: its menus
    // start the races (a track named still races at once).
    bool frontEndAsked = false;
    // A network game's session (it outlives the game's races): each race runs on it, and
    // networkFrame turns it at the start of every step of the race. Null: offline.
    QvActivitySession* networkSession = nullptr;
    std::function<void(float)> networkFrame;
    // The page the menus open at once the race is left (a network race's lobby); empty: the
    // main menu. A network race left without one returns to its lobby.
    std::string afterRacePage;
    // When set, the picture of frame number screenshotFrame (from 1) is written there as a
    // TGA and the game ends. Each frame of such a run follows exactly one step of the clock,
    // and the game's milliseconds (its random seed among them) follow those steps, so that
    // the picture does not hang on the machine's speed.
    std::string screenshotFile;
    int screenshotFrame = 5;
    // Instead of a frame number: the first frame the race's results page is drawn in.
    bool screenshotAtResults = false;
    // Called with the picture of each race frame once drawn, before it is shown: a recorder's
    // frames (the content build's movies). A fixed-step run makes them one to so many steps.
    std::function<void(platform::Surface&)> raceFrameDrawn;
    // Above 0: the clock runs in fixed steps as in a screenshot run, this many to each frame
    // drawn (one while the results page shows), as fast as the machine goes (tests and
    // benchmarks).
    int timeLapse = 0;
    // Steps of a fixed length, as many a frame as the run asks, not the real clock's.
    bool fixedStepRun() const { return !screenshotFile.empty() || timeLapse > 0; }
    // The game's milliseconds: the wall's, or the steps run in a fixed-step run.
    std::uint32_t gameMilliseconds() const { return systemTime(); }
    // Seeds the engine's generator, so that a race runs again the same; without it the clock's
    // time does (the same in a fixed-step run).
    bool seeded = false;
    std::uint32_t seed = 0;
    // True once the screenshot was due and could not be written.
    bool screenshotFailed() const { return screenshotFailed_; }

    // The track drawn: the race's, or the one shown without a race.
    TrackView* trackView() const;
    QvWorld* world() const { return world_; }
    // The watch over the pads while the menus run; null before the first front end.
    QvControllerPoll* controllerPoll() const { return poll_.get(); }
    // The session, shared clock, statistics, network manager and link events, made at
    // start-up; null before.
    QvNetworkServices* network() const { return network_.get(); }
    // The owner of the game's sound groups and music, made once at start-up.
    engine::QvAudioManager* audioManager() const { return audio_; }
    // Gives a mix to the game's sound (nothing without it): the sound options' pages apply
    // theirs through it, and each profile loaded gives its own.
    QvMixApplier mixApplier();

protected:
    int openSound() override;
    engine::GameObject* auralScape() override;
    void closeSound() override;
    void idle(std::uint32_t milliseconds) override;
    // The pads are read under the input lock, which the controller watch shares.
    void updateControls(float dt) override;
    // The pause menu steps while the game's tree stands still.
    int runTimeCallbacks(std::int32_t phase) override;
    std::uint32_t systemTime() const override;

private:
    void restoreClock();
    std::int64_t stepsPerSecond() const;
    bool createAudioManager();
    void showStatus(const std::string& text);
    bool straightToRace() const;
    // The race was started from the menus, which it goes back to.
    bool menuRace() const;
    void leaveToMenu();
    // The key that opened the pause menu is not the menu's: its presses of that frame stay out.
    bool pauseKeyGuard_ = false;
    void pollPauseButtons(bool wasPaused);
    static constexpr int PauseButtonPads = 4;
    // The common pad's eighth button, Start.
    static constexpr int StartButton = platform::ControllerButton1 + 7;
    std::array<bool, PauseButtonPads> startHeld_{};

    // The frame states' work.
    bool loadRaceWorld(std::string& error) override;
    void unloadWorld() override;
    bool loadFrontEnd() override;
    void unloadFrontEnd() override;
    void stopGameSounds() override;
    void startControllerPoll() override;
    void stopControllerPoll() override;
    std::uint32_t milliseconds() const override;
    std::string takeAfterRacePage() override;

    std::unique_ptr<engine::PCSoundInterface> sound_;
    // A child of the root: the object tree owns it.
    engine::QvAudioManager* audio_ = nullptr;
    engine::VirtualNetwork* bus_ = nullptr; // a child of the root
    QvWorld* world_ = nullptr;              // a child of the root
    std::unique_ptr<TrackView> track_;
    std::unique_ptr<QvGameRecords> records_;
    std::unique_ptr<QvGameUI> ui_;
    std::unique_ptr<QvNetworkServices> network_;
    std::unique_ptr<QvFrameStates> states_;
    std::mutex inputLock_;
    std::unique_ptr<QvControllerPoll::InputSource> padSource_;
    std::unique_ptr<QvControllerPoll> poll_;
    std::string trackError_;
    int realTimeCatchUpLimit_ = 0;
    int framesDrawn_ = 0;
    // The race's first picture is told on the log (the menu figures time it).
    bool raceFrameTold_ = false;
    // When a menu race's results came (the game's milliseconds), 0 before.
    std::uint32_t resultsSince_ = 0;
    // The game's seconds the results page has been up (its steps while the race stands still).
    float resultsPageSeconds_ = 0.0f;
    // The interface over the stopped race takes its input and steps: the pause menu or the
    // results page.
    bool menuOverRace() const;
    bool screenshotTaken_ = false;
    bool screenshotFailed_ = false;
    bool fixedSteps_ = false;
    // The seed the game's generators took at its start.
    std::uint32_t raceSeed_ = 0;
    // The worlds loaded so far: each race from the menus draws its own opponents.
    std::uint32_t worldsLoaded_ = 0;
    bool quit_ = false;
    std::int64_t fixedStepTicks_ = 0;
};

} // namespace game
