// The small layers: the cursors that frame the selected item, the slider and text arrows of
// option lists, the jukebox panel naming the song now playing, the online sign-in panel,
// the invitation icons, the notice of peers that left a network race, and the debug overlay.
#pragma once

#include "engine/audio/music.h"
#include "engine/ui/ui_flash_component.h"
#include "game/ui/layers/qv_ui_layer_bases.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ScreenTextFont;
class UIComponent;
class UITextComponent;
} // namespace engine

namespace game {

// Where a cursor goes: the selected item's position, offset, size and justifications
// (0 left or top, 1 centre, 2 right or bottom), and for the box cursor its arrows.
struct QvCursorPlacement {
    float x = 0, y = 0, offsetX = 0, offsetY = 0, width = 0, height = 0;
    int horizontalJustification = 0, verticalJustification = 0;
    bool showLeftArrow = false, showRightArrow = false;
};

class QvCursorLayer : public engine::UILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    int getType() const override { return 4; }
    virtual void moveTo(const QvCursorPlacement& placement);
    // The cursor's corner for a placement.
    static void cursorPosition(const QvCursorPlacement& placement, float* x, float* y);
    engine::UIComponent* cursor() const { return cursor_; }
    const std::string& cursorType() const { return cursorType_; }

protected:
    std::string cursorType_;
    engine::UIComponent* cursor_ = nullptr;
};

class QvCursorLayerDynamic : public QvCursorLayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void moveTo(const QvCursorPlacement& placement) override;
    void render() override;
    // The game's two frame counters; the cursor draws only when the first is one ahead.
    static inline std::function<bool()> frameInStep;

private:
    engine::UIComponent* left_ = nullptr;
    engine::UIComponent* center_ = nullptr;
    engine::UIComponent* right_ = nullptr;
};

class QvCursorLayerDynamicBox : public QvCursorLayer {
public:
    enum Part : int {
        UpperHorizontal,
        UpperVertical,
        Arrow,
        ArrowCenter,
        LowerVertical,
        BottomCorner,
        LowerHorizontal,
        TopCornerMirror,
        UpperVerticalMirror,
        ArrowMirror,
        LowerVerticalMirror,
        BottomCornerMirror,
        Parts
    };
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void moveTo(const QvCursorPlacement& placement) override;
    engine::UIComponent* part(int i) const { return i >= 0 && i < Parts ? parts_[std::size_t(i)] : nullptr; }

private:
    std::vector<engine::UIComponent*> parts_;
};

class QvSliderLayer : public engine::UILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void showSlider(int on);
    void place(float x, float y, float length);
    engine::UIComponent* slider() const { return slider_; }

private:
    engine::UIComponent* slider_ = nullptr;
};

class QvTextArrowsLayer : public engine::UILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void showArrows(int on);
    void placeArrows(float leftX, float leftY, float rightX, float rightY);

private:
    engine::UIComponent* left_ = nullptr;
    engine::UIComponent* right_ = nullptr;
};

class QvJukeboxLayer : public engine::UILayer,
                       public engine::MusicCallback,
                       public engine::UIFlashComponentVariableListener {
public:
    static constexpr float HoldSeconds = 3.0f;
    static constexpr int NameCapacity = 80;
    // The band and the title are cut to this many pixels of the panel's font, with "...".
    static constexpr float NameWidth = 225.0f;

    // A name at most NameCapacity characters and, with a font, NameWidth pixels wide.
    static std::string fitName(const char* text, const engine::ScreenTextFont* font);

    ~QvJukeboxLayer() override;
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void update(float dt) override;
    // The music player whose songs the panel names; not owned.
    void setMusic(engine::Music* music);
    void onSongChanged(engine::Music* music, std::int32_t song) override;
    void onFlashVariableChanged(const char* name, engine::UIFlashComponent* component,
                                const ui::SWFVariable& variable) override;
    float holdTimer() const { return hold_; }
    int pendingSong() const { return song_; }
    // The texts last shown.
    const std::string& band() const { return band_; }
    const std::string& title() const { return title_; }
    // The panel's mode last set (0 slide in, 1 slide out), -1 before any.
    int mode() const { return mode_; }
    // The font the names are measured in: the layer file's General "Font", of the manager's
    // fonts; null measures nothing.
    void setFont(const engine::ScreenTextFont* font) { font_ = font; }

private:
    void setMode(int mode);
    const engine::ScreenTextFont* font_ = nullptr;
    engine::UIFlashComponent* movie_ = nullptr;
    engine::Music* music_ = nullptr;
    int song_ = -1;
    float hold_ = 0.0f;
    int mode_ = -1;
    std::string band_, title_;
};

class QvNetInviteIconsLayer : public engine::UILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void showInvite(int on);
    void showRequest(int on);
    engine::UIComponent* invite() const { return invite_; }
    engine::UIComponent* request() const { return request_; }

private:
    engine::UIComponent* invite_ = nullptr;
    engine::UIComponent* request_ = nullptr;
};

class QvSilentSignInLayer : public QvUILayer {
public:
    static constexpr float RestX = 37.0f, ButtonY = 400.0f;
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void update(float dt) override;
    void show(int force);
    void hide();
    // Whether the network manager's friend list is open; set by the game.
    static inline std::function<bool()> friendListOpen;

    bool enabled = false;
    bool stateA = false, stateB = false;
    QvNetInviteIconsLayer* icons = nullptr;
    bool showing() const { return showing_; }
    bool fadingIn() const { return fadingIn_; }
    int fade() const { return fade_; }
    float x() const { return x_; }
    float targetX() const { return targetX_; }
    void setSliding(bool on) { sliding_ = on; }

private:
    engine::UIComponent* panel_ = nullptr;
    engine::UIComponent* button_ = nullptr;
    int fade_ = 0;
    int iconFade_ = -1;
    bool fadingIn_ = false, sliding_ = false, showing_ = false;
    float x_ = RestX, targetX_ = RestX;
};

class QvOverlayNetInfoLayer : public engine::UILayer {
public:
    static constexpr float ShowSeconds = 3.0f;
    static constexpr int QueueRoom = 6;
    static constexpr int NameCapacity = 21;

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void onPageDeactivated() override;
    void update(float dt) override;
    // The network manager's events; 5 and 11 carry the name of a peer that left. A name that
    // finds the queue full is dropped (the notice is named in the trace).
    void onNetEvent(int type, const char* name);
    const std::string& shown() const { return shown_; }
    int queued() const { return int(queue_.size()); }
    float timer() const { return timer_; }

private:
    void showName(const std::string& name);
    void clear();
    engine::UITextComponent* info_ = nullptr;
    std::deque<std::string> queue_;
    std::string shown_;
    float timer_ = 0.0f;
};

class QvDebugOverlays : public QvUILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void update(float dt) override;
    void render() override;
    // The race's local players and whether the first has its UI interface; the game sets them.
    int localPlayers = 1;
    bool playerInterface = false;
    // The game's measured frame rate.
    static inline std::function<float()> frameRate;
    bool drawn() const;
    float lowest() const { return lowest_; }
    std::uint32_t fpsColor() const { return fpsColor_; }

private:
    engine::UITextComponent* fps_ = nullptr;
    engine::UITextComponent* minFps_ = nullptr;
    engine::UITextComponent* updates_ = nullptr;
    engine::UIComponent* fpsIcon_ = nullptr;
    float lowest_ = 100000.0f;
    float accumulator_ = 0.0f;
    std::uint32_t fpsColor_ = 0;
};

} // namespace game
