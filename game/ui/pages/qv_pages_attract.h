// The splash pages and the attract movies: a splash stays between its minimum and maximum
// wait (leaving early on input only when it responds to input); a page with a movie stays
// until its video ends or the player presses something. The safety screen asks for the
// front end's materials once per run; the attract movies hush the menu music while they
// play, and the boot page's one hands the boot page back its idle timer when it ends.
#pragma once

#include "game/ui/core/qv_page.h"

#include <cstdint>
#include <functional>

namespace engine {
class UIComponent;
}

namespace game {

// What the attract movie asks of the boot page that pushed it.
class QvAttractIdleTimer {
public:
    virtual ~QvAttractIdleTimer() = default;
    virtual void setIdleTimerArmed(bool armed) = 0;
    virtual void setIdleTime(float seconds) = 0;
};

class QvSplashScreen : public QvPage {
public:
    static constexpr const char* ClassName = "QvSplashScreen";
    static constexpr float DefaultMinWait = 3.0f;
    static constexpr float DefaultMaxWait = 5.0f;

    explicit QvSplashScreen(QvUIManager& manager);

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void update(float dt) override;
    void beginShow() override;
    void goToNextPage() override;
    // Every press only marks input received: accept and back mean nothing of their own here.
    void onInputPressed(engine::UIInputEvent* event) override;

    // The wait rules, tested each frame in this order; true when the page is to finish.
    bool shouldFinish() const;
    bool finished() const { return finished_; }
    float elapsed() const { return elapsed_; }
    bool inputReceived() const { return inputReceived_; }
    engine::UIComponent* movieComponent() const { return video_; }

    // -1 when the page does not respond to input.
    float minimumWait = DefaultMinWait;
    float maximumWait = DefaultMaxWait;
    // The game's millisecond tick; after the first frame the page counts real time by it.
    std::function<std::uint32_t()> milliseconds;
    // Whether a UI video is still playing.
    std::function<bool()> videoPlaying;

protected:
    engine::UIComponent* video_ = nullptr;
    bool inputReceived_ = false;
    bool finished_ = false;
    float elapsed_ = 0.0f;
    bool firstUpdate_ = true;
    std::uint32_t lastMs_ = 0;
};

class QvSafetySplashScreen : public QvSplashScreen {
public:
    static constexpr const char* PageName = "Safety Screen";
    explicit QvSafetySplashScreen(QvUIManager& manager) : QvSplashScreen(manager) {}
    void update(float dt) override;
    void replacePage(const std::string& name) override;
    // The updates of every safety screen of the process: the second asks for the materials.
    static int& updateCount();
};

class QvBootAttractMovie : public QvSplashScreen {
public:
    static constexpr const char* PageName = "Boot Demo Attract Mode Movie";
    static constexpr const char* BootPageName = "Boot Check";
    static constexpr const char* TrcPopupName = "PopupTRC";
    explicit QvBootAttractMovie(QvUIManager& manager) : QvSplashScreen(manager) {}
    void beginShow() override;
    void onDeactivated() override;
    void goToNextPage() override;

private:
    bool trcWasOn_ = false;
};

class QvAttractMovie : public QvSplashScreen {
public:
    static constexpr const char* PageName = "Demo Attract Mode Movie";
    explicit QvAttractMovie(QvUIManager& manager) : QvSplashScreen(manager) {}
    void beginShow() override;
    void onDeactivated() override;
    void chooseNextPage() override { nextPage = "Main Menu"; }
};

// The settings' flag that keeps the front end from touching the music.
bool qvKeepMusic();

} // namespace game
