// The game object's frame states: the front end, the race, and the loads and unloads
// between them, one turn of the message loop at a time. The states' work is done by the
// game object (Host); this keeps their order, their flags and what follows each.
//
//   0 run          the engine frame only
//   1 load race    the race world loads under the loading screen, then 0
//   2 leave race   the world goes, then 3
//   3 front end    the front end loads under its loading screen, then 0
//   4 to the race  two more frames of the front end, then it goes, then 1
//   5 restart      the world goes, then 1
//   6 quit         the loop ends
//
// Without a front end to load, state 3 goes on into the race; a front end that is there but
// cannot show a working page ends the game with the UI's reason. A race that fails to load
// returns to the front end; where there is none, or the race was the one asked for at
// start, the game ends with the reason (failed()).
#pragma once

#include <cstdint>
#include <string>

namespace game {

class QvGameUI;
class QvSettings;

class QvFrameStates {
public:
    enum State : int {
        StateRun = 0,
        StateLoadRace = 1,
        StateLeaveRace = 2,
        StateLoadFrontEnd = 3,
        StateFrontEndToRace = 4,
        StateRestart = 5,
        StateQuit = 6,
    };
    // The least time the front end's first loading screen stays up.
    static constexpr std::uint32_t FrontEndHoldMs = 5000;

    class Host {
    public:
        virtual ~Host() = default;
        // The race world: false, with what failed, when it cannot be had (the half-built
        // world is then gone again).
        virtual bool loadRaceWorld(std::string& error) = 0;
        virtual void unloadWorld() = 0;
        // The front end: false when there is none to load.
        virtual bool loadFrontEnd() = 0;
        virtual void unloadFrontEnd() = 0;
        // What the race held in the front end's way (textures, materials, effects).
        virtual void releaseRaceResources() {}
        // The picture fades in or out over so many milliseconds (0: at once).
        virtual void fade(bool in, std::uint32_t milliseconds) {
            (void)in;
            (void)milliseconds;
        }
        virtual void stopGameSounds() {}
        // The pads' watch while the menus run.
        virtual void startControllerPoll() {}
        virtual void stopControllerPoll() {}
        virtual std::uint32_t milliseconds() const = 0;
        // The page the front end opens at after the race just left, taken once (empty:
        // the one its network mode gives).
        virtual std::string takeAfterRacePage() { return {}; }
    };

    QvFrameStates(Host& host, QvGameUI* ui = nullptr, QvSettings* settings = nullptr);

    // Asks for a state; the next turn runs it. Requests 1 to 5 take the UI's acting user and
    // readiness away until the state's work is done.
    void requestState(int state);
    // One turn: false when the game ends (the engine frame then does not run).
    bool turn();
    int state() const { return state_; }
    // True between whole frames; false while a state is in the middle of its work.
    bool frameDone() const { return frameDone_; }
    // True while the front end is up (loaded and not yet left for a race).
    bool inFrontEnd() const { return frontEnd_; }
    // The game ends because a race or the front end could not be had: why.
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // The last race load that failed and sent the game back to the front end.
    const std::string& lastLoadError() const { return lastLoadError_; }
    // The page names the front end opens at.
    const std::string& firstPage() const { return pages_[0]; }
    const std::string& secondPage() const { return pages_[1]; }

    // A race that fails ends the game instead of going back to the front end (a race
    // asked for on the command line).
    bool raceOnly = false;
    // The front end's loading screen stays up at least this long; the turns go on meanwhile.
    std::uint32_t frontEndHold = FrontEndHoldMs;

private:
    void loadRace();
    void leaveRace();
    void loadFrontEnd();
    void finishFrontEnd();
    void frontEndToRace();
    void restart();
    void setUIReady(bool ready);

    Host& host_;
    QvGameUI* ui_;
    QvSettings* settings_;
    int state_ = StateRun;
    bool frameDone_ = true;
    bool frontEnd_ = false;
    // State 3 holds its loading screen until then.
    bool holding_ = false;
    std::uint32_t holdStart_ = 0;
    // State 4's two frames before the front end goes.
    bool toRaceArmed_ = false;
    int toRaceFrames_ = 0;
    std::string pages_[2] = {"Main", "ZUV Splash"};
    std::string failure_;
    std::string lastLoadError_;
};

} // namespace game
