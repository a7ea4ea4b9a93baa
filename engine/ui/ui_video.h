// Movies on pages: the one video manager of the interface, which plays a movie at a time
// through the PC movie player (its sound with it) and hides or shows the top page around
// playback, and the component that names a movie, where it is drawn and how it plays.
#pragma once

#include "engine/core/game_object.h"
#include "engine/ui/ui_component.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pc {
class XboxMediaControl;
}

namespace engine {

class Camera;
class UIManager;

class UIVideoManager : public GameObject {
public:
    explicit UIVideoManager(UIManager& manager);
    ~UIVideoManager() override;

    int tick(float seconds) override;
    int renderPre3D() override;
    int render3D() override;

    // Opens root + folder + name + ".bik" drawn into the second rectangle; the first is
    // taken and not used. 0 when the movie does not open (missing or damaged): nothing
    // then plays and the page goes on.
    int open(const char* name, const char* folder, int x, int y, int w, int h, int x2, int y2, int w2,
             int h2);
    int play(int pageVisible, int volume);
    using GameObject::pause;
    void pause(int paused, int keepPageVisible);
    void stop();
    void close();
    int isPlaying() const { return playing; }
    int isOpen() const { return open_; }
    pc::XboxMediaControl* media() const { return media_.get(); }

    // Where movie paths start: the game's data folder.
    std::string root = "data/";
    // The interface camera the viewports switch to while a movie is open (none: kept).
    Camera* uiCamera = nullptr;
    // The mouse cursor's show flag, which the video component clears while it plays.
    std::uint8_t cursorShown = 1;
    std::int32_t playing = 0;

private:
    void setTopPageVisible(int on);

    UIManager& manager_;
    std::unique_ptr<pc::XboxMediaControl> media_;
    std::int32_t open_ = 0;
    Camera* savedViewports_[4] = {};
    bool viewportsSaved_ = false;
};

class UIVideoComponent : public UIComponent {
public:
    static constexpr int NameCapacity = 80;

    UIVideoComponent();
    ~UIVideoComponent() override;
    void onActivate() override;
    void onDeactivate() override;
    void setEnabled(int on) override;
    void setVisible(int on) override;
    int getType() const override { return UITypeComponent; }
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    void playMovie(const char* name);
    void startPlayback();
    void stop();
    void closeMovie();

    const std::string& movieName() const { return movie_; }
    std::int32_t x = 0, y = 0, width = 640, height = 480;
    std::int32_t mediaX = 0, mediaY = 0, mediaWidth = 640, mediaHeight = 480;
    std::int32_t volume = 100;
    std::int32_t playOnStart = 0;
    std::int32_t loop = 0;
    std::int32_t topPageVisible = 1;

    // The display's interface viewport, the default rectangle.
    std::int32_t viewportX = 0, viewportY = 0, viewportWidth = 640, viewportHeight = 480;

private:
    UIVideoManager* videos() const;
    int openMovie();

    std::string movie_;
    std::uint8_t savedCursor_ = 1;
};

// The video manager's playing flag; 0 without one.
int isUIVideoPlaying();

} // namespace engine
