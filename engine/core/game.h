// The program shell: one instance per process. It owns the root of the object tree and
// turns the program entry's calls into start-up, fixed-length steps, drawing and shutdown.
#pragma once

#include "engine/core/frame_clock.h"
#include "engine/core/input_event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace engine {

class Camera;
class DataAccess;
class GameObject;
class MaterialPropertyManager;
class ParamFile;

// Phases of the time callbacks.
enum TimeCallbackPhase : std::int32_t {
    PhaseBeforeStep = 1,
    PhaseAfterStep = 2,
    PhaseAfterPre3D = 3,
    PhaseAfterQueue = 4,
};

using TimeCallbackFunction = void (*)(std::int32_t phase, float seconds, void* context);

class Game {
public:
    // flags
    static constexpr std::uint8_t FlagEnginePaused = 0x08;
    // gameFlags
    static constexpr std::uint8_t GameFlagVibrate = 0x02;
    static constexpr std::uint8_t GameFlagLayerPaused = 0x08;
    static constexpr std::uint8_t GameFlagCollisionMessages = 0x40;

    // clock: the frame clock the shell runs on (the process's own unless a test gives one).
    explicit Game(FrameClock& clock = frameClock());
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The one game object, set by the constructor and cleared by the destructor.
    static Game* instance();

    virtual int init(std::string& errorText, platform::Window* window, int resolutionIndex);
    void addTimeCallback(TimeCallbackFunction function, void* context);
    void removeTimeCallback(TimeCallbackFunction function, void* context);
    virtual int preInit() { return 1; }
    // display mode: the PC layer's record, or null for its default.
    virtual int initControls(void* displayMode);
    virtual int prepareStart() { return 1; }
    // Reads the engine switches of the section "General"; returns the vertical-sync mode
    // set (0 off, 1 30 Hz, 2 60 Hz), or 0 without the section. Start-up does not call it.
    virtual int readSettings(ParamFile& file);
    virtual int createMaterialPropertyManager();
    virtual int startGame() { return 1; }
    virtual int onAppActivate();
    virtual int onAppDeactivate();
    virtual int setupRenderState() { return 1; }
    virtual int render();
    virtual int present() { return 1; }
    // 0 when the game is over.
    virtual int runFrame();
    virtual int setPaused(bool paused);
    virtual int handleEvent(std::int32_t event);
    virtual int keyUp(const InputEvent& event, const ControlState* control);
    virtual int keyDown(const InputEvent& event, const ControlState* control);
    virtual int shutdown();
    virtual int makeDataPath(const char* name, std::string& out) const;
    virtual int changeDisplayMode(void* displayMode) = 0;
    virtual void adjustDisplayMode(void*) {}
    virtual int getString(const char* identifier, std::string& out) const;
    virtual int runTimeCallbacks(std::int32_t phase);

    // Resets the step times to now, so the next step measures its frame time from here.
    void restartStepTimes();

    // The cameras of the four viewports (null for an unused one), read and written all at
    // once; not owned: a camera that goes clears the slots that hold it.
    static constexpr int MaxViewports = 4;
    void getViewports(Camera* out[MaxViewports]) const;
    void setViewports(Camera* first, Camera* second, Camera* third, Camera* fourth);

    GameObject* root() const { return root_; }
    GameObject* engineRoot() const { return engineRoot_; }
    bool enginePaused() const { return (flags_ & FlagEnginePaused) != 0; }
    std::uint8_t gameFlags = GameFlagVibrate;
    // Clamps every step to 1/25 s; the game layer switches it on.
    bool forceMinimum30Hz = false;

    std::uint32_t stepClock() const { return stepClock_; }
    std::uint32_t frameCounter() const { return frameCounter_; }
    float stepLength() const { return stepLength_; }
    float inverseStepLength() const { return inverseStepLength_; }
    float measuredFrameTime() const { return measuredFrameTime_; }
    float frameRate() const { return frameRate_; }

    // Filled by the program entry.
    std::string windowClassName;
    std::string windowTitle;
    std::string currentDirectory;
    platform::Window* window = nullptr;
    struct Rect {
        std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    } clientRect;

protected:
    // What the shell needs of the layers above it, supplied by the PC base and the game
    // layer. The sound system: a negative open result is fatal.
    virtual int openSound() { return 0; }
    virtual GameObject* auralScape() { return nullptr; }
    virtual void closeSound() {}
    // The section streaming core, created, initialised and linked under the root; 0 when
    // it cannot be had. The shell alone has none.
    virtual int createStreamingManager() { return 1; }
    // The texture manager, created and linked under the root; 0 when it cannot be had.
    virtual int createTextureManager() { return 1; }
    // The control interface: created once and its mappings loaded (0: failed); polled
    // and updated every step.
    virtual int createControls() { return 1; }
    virtual void updateControls(float) {}
    virtual void releaseControls() {}
    // The video card: false while the device cannot draw; presented-frame count.
    virtual bool restoreLostDevice() { return true; }
    virtual std::uint32_t presentedFrames() const { return 0; }
    // Applies the "VSync" setting to the video card; returns the mode it set.
    virtual int applyVSyncSetting(const char* text);
    // The setting that keeps the game running in the background.
    virtual bool runInBackground() const { return false; }
    // Time and idling, replaceable by tests. In the foreground an idle turn waits until
    // the next step is due; in the background it sleeps 33 ms (running there) or 100 ms.
    virtual std::uint32_t systemTime() const;
    virtual void idle(std::uint32_t milliseconds);
    std::uint32_t millisecondsToNextStep() const;

    FrameClock& clock_;

private:
    struct TimeCallback {
        TimeCallbackFunction function;
        void* context;
    };

    GameObject* root_ = nullptr;
    GameObject* engineRoot_ = nullptr;
    bool controlsCreated_ = false;
    std::uint8_t flags_ = 0;
    std::uint32_t stepClock_ = 0;
    std::uint32_t stepStartTime_ = 0;
    std::uint32_t lastStepTime_ = 0;
    std::uint32_t lastRateTime_ = 0;
    std::uint32_t presentedAtLastRate_ = 0;
    bool firstStep_ = true;
    float frameRate_ = 0;
    float stepLength_ = 0;
    float inverseStepLength_ = 1.0f;
    float measuredFrameTime_ = 0;
    std::uint32_t frameCounter_ = 0;
    Camera* viewports_[MaxViewports] = {};
    bool deactivated_ = false;
    bool firstActivation_ = true;
    std::vector<TimeCallback> timeCallbacks_;
    std::unique_ptr<MaterialPropertyManager> materialProperties_;
    std::unique_ptr<DataAccess> dataAccess_;
};

} // namespace engine
