// The PC layer of the one game object: the video card and its display modes, and the
// typed characters and raw key presses of the window procedure passed into the tree.
#pragma once

#include "engine/core/game.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_video_card.h"

#include <memory>

namespace pc {

class XboxStreamingManager;

class XboxGame : public engine::Game {
public:
    explicit XboxGame(engine::FrameClock& clock = engine::frameClock());
    ~XboxGame() override;

    int init(std::string& errorText, platform::Window* window, int resolutionIndex) override;
    // displayMode: a DisplayModeRecord, or null for the default one.
    int initControls(void* displayMode) override;
    int changeDisplayMode(void* displayMode) override;
    int shutdown() override;
    int keyUp(const engine::InputEvent& event, const engine::ControlState* control) override;
    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override;
    int present() override;

    // While the game is paused both are swallowed with 1.
    virtual int charInput(std::int32_t character);
    virtual int rawKeyDown(std::int32_t virtualKey);
    // The window's client rectangle in screen coordinates.
    void setClientRect(const Rect& rect) { clientRect = rect; }

    XboxVideoCard* card() const { return card_.get(); }
    // The process's render target, made with the device; null without one.
    XboxRenderTarget* renderTarget() const { return renderTarget_.get(); }
    // Null until initControls.
    XboxControlInterface* controls() const { return controls_.get(); }
    // Where the control bindings are read; filled by the program entry (none: defaults).
    platform::RegistrySettings* registrySettings = nullptr;
    XboxStreamingManager* streamingManager() const { return streaming_; }

protected:
    int createStreamingManager() override;
    int createTextureManager() override;
    int createControls() override;
    void updateControls(float dt) override;
    void releaseControls() override;
    int applyVSyncSetting(const char* text) override;
    bool restoreLostDevice() override { return card_ && card_->restoreLostDevice(); }
    std::uint32_t presentedFrames() const override { return card_ ? card_->presentedFrames() : 0; }

private:
    // Sets the display state for a resolution index and resets the device.
    int applyResolution(int resolutionIndex);

    std::unique_ptr<XboxVideoCard> card_;
    std::unique_ptr<XboxRenderTarget> renderTarget_;
    std::unique_ptr<XboxControlInterface> controls_;
    XboxStreamingManager* streaming_ = nullptr; // a child of the root
};

} // namespace pc
