// What the game object asks of the game's UI object: the interface of the front end loaded
// and let go, the loading screens shown and hidden, and the flags by which the UI knows
// whether it may act. The UI object lives in a library above the shell and is made through
// QvGame::uiMaker.
#pragma once

#include <string>

namespace engine {
class GameObject;
struct ControlState;
struct InputEvent;
} // namespace engine

namespace game {

class QvWorld;

class QvGameUI {
public:
    // The loading screens the game object asks for.
    static constexpr int LoadingFrontEnd = 1;
    static constexpr int LoadingRace = 2;

    virtual ~QvGameUI() = default;

    // Loads the interface of a mode (1: the front end) by its name with the resource group
    // of its pages, starting at firstPage; false when there is no such interface to load.
    virtual bool loadUI(int mode, const std::string& group, const std::string& firstPage,
                        const std::string& interfaceName) = 0;
    // Why the last loadUI failed when the interface is there but cannot show a working page
    // (which file is damaged or missing); empty when there was no interface to load.
    virtual std::string loadError() const { return {}; }
    // The picture of the loaded interface, when the game has no race to draw: false when
    // nothing was drawn.
    virtual bool drawFrame() { return false; }
    virtual void unloadUI() = 0;
    // The interface's own sounds and music let go: the game's audio goes next, and what they
    // hold of it with it.
    virtual void releaseAudio() {}
    // The race's own interface over the world once it is loaded; null before the world goes.
    virtual void raceLoaded(QvWorld* /*world*/) {}
    // The race is left, its world about to go: what counts only then (a ghost run, which has
    // no end of its own).
    virtual void raceLeft(QvWorld* /*world*/) {}
    // The race's pause: the pause menu opened over the stopped race (false when the race has
    // no interface to show it, or it is up already), the race's pause key while it is up (the
    // menu resumes the race), whether it is up, and the menu's input and step while the game's
    // tree stands still.
    virtual bool openPauseMenu() { return false; }
    virtual void pauseKey() {}
    virtual bool pauseMenuShown() const { return false; }
    virtual void pausedKeyDown(const engine::InputEvent& /*event*/, const engine::ControlState* /*control*/) {
    }
    virtual void pausedKeyUp(const engine::InputEvent& /*event*/, const engine::ControlState* /*control*/) {}
    virtual void pausedStep(float /*dt*/) {}
    // The race's last results: the results page over the stopped race, which the player leaves
    // by its questions; whether it is up or about to come (its input and step then go as the
    // pause menu's do), and the player's way out of it, taken for a computer-driven player.
    virtual void raceOver(QvWorld* /*world*/) {}
    virtual bool resultsShown() const { return false; }
    // The results' hold runs: the page is up, or was due and is not coming. Not while the
    // page waits for the interface's next tick, which a time-lapsed frame's steps outrun.
    virtual bool resultsHoldRuns() const { return resultsShown(); }
    // Whether the results page itself is up (not only coming).
    virtual bool resultsPageUp() const { return false; }
    // Whether the player pressed a key on the results page: the game then waits for the player.
    virtual bool resultsTouched() const { return false; }
    // A loading screen of a kind over whatever the screen holds, until it is hidden.
    virtual void showLoadingScreen(int kind) = 0;
    virtual void hideLoadingScreen() = 0;
    // While a loading screen is up its icon draws from a thread of its own: the game draws
    // nothing of its own meanwhile.
    virtual bool loadingScreenShown() const = 0;
    // The object that joins the root's children; null when it keeps out of the tree.
    virtual engine::GameObject* object() { return nullptr; }
    // What the network's link events read and write of the interface: whether a page of that
    // name is on a user's page stack, and an entry of a text table (empty, and nothing set,
    // without an interface, that table or that entry).
    virtual bool pageOnStack(const char* /*page*/) const { return false; }
    virtual std::string text(const char* /*table*/, const char* /*id*/) const { return {}; }
    virtual void setText(const char* /*table*/, const char* /*id*/, const std::string& /*text*/) {}

    // The UI acts on nothing while not ready; the acting user is the one whose input it
    // answers (-1: none).
    bool ready = false;
    int actingUser = -1;
    bool firstUserActive = false;
};

} // namespace game
