// The loading screens: while the game loads a race or the front end, a still picture by the
// kind of load and an animated icon that the PC layer draws from its own thread. The UI
// object owns the manager and asks it for a screen when the game object shows or hides the
// loading screen.
//
//   kind  picture                                        icon
//   1     "titlescreen" the first time, else "ld_logo"   "ld_logo"        the front end
//   2     "ld_logo"                                      "ld_logo"        a race
//   3     "ld_logo"                                      "ld_free" the first time, else "ld_logo"
//   4     "titlescreen" (in "titlescreen.res")           "ld_boot"        the first start
//   5, 6  none                                           "ld_gear", "ld_gear_02"
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <string>

namespace engine {
class LoadingIcon;
}

namespace game {

class QvSettings;

class QvLoadingManager : public engine::GameObject {
public:
    // The screen objects, each drawing its picture once when shown.
    class Screen : public engine::GameObject {
    public:
        Screen(int k, std::string p) : GameObject(true), kind(k), picture(std::move(p)) {}
        const int kind;
        const std::string picture;
    };

    explicit QvLoadingManager(QvSettings* settings = nullptr);
    ~QvLoadingManager() override;

    // Starts the loading screen of a kind; 0 (or a kind it does not know) changes nothing.
    // seconds: how long the caller means it to stay (0: until it is ended).
    void showScreen(int kind, float seconds = 0.0f);
    float requestedSeconds() const { return requestedSeconds_; }
    // Ends the loading screen: the icon stops, the screen object goes.
    void deactivate() override;

    int requestedKind() const { return requestedKind_; }
    int currentKind() const { return currentKind_; }
    const Screen* screen() const { return screen_; }
    bool iconRunning() const { return icon_ != nullptr; }
    // The name of the icon started last, and of the picture drawn last.
    const std::string& lastIcon() const { return lastIcon_; }
    const std::string& lastPicture() const { return lastPicture_; }

protected:
    // A full-screen picture "UI\Tex\<name>.tga" after one black frame; bundle, when given,
    // is mounted around its read.
    virtual void drawPicture(const std::string& name, const std::string& bundle);
    // The icon set "UI\<name>.lsi" read and started; null when there is none to draw.
    virtual engine::LoadingIcon* startIcon(const std::string& name);

private:
    void showPicture(int kind, const std::string& picture, const std::string& bundle);
    void beginIcon(const std::string& name);
    void endScreen();

    QvSettings* settings_;
    int requestedKind_ = 0;
    float requestedSeconds_ = 0.0f;
    int currentKind_ = 0;
    Screen* screen_ = nullptr; // a child
    engine::LoadingIcon* icon_ = nullptr;
    bool firstScreen_ = true;
    std::string lastIcon_, lastPicture_;
};

} // namespace game
