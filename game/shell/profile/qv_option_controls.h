// The control bundles of the option pages: the sound options (mix presets, the custom mix
// and its preview), the display options (resolution, shadows, environment maps) and the
// event options shared by the event pages. A page binds its widgets through
// QvOptionControls; the mixes reach the game audio manager and the resolutions the PC
// layer's display modes.
#pragma once

#include "game/shell/profile/qv_options.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace engine {
class QvAudioManager;
}
namespace pc {
class XboxGame;
}

namespace game {

struct QvActivitySettings;

// An option page's widgets by name: a text toggle shows a text id, a spinner a value; a
// setting (the row a control sits in) is enabled or not.
class QvOptionControls {
public:
    virtual ~QvOptionControls() = default;
    virtual std::string text(std::string_view control) const = 0;
    virtual void setText(std::string_view control, std::string_view text) = 0;
    virtual std::int32_t value(std::string_view control) const = 0;
    virtual void setValue(std::string_view control, std::int32_t value) = 0;
    virtual void setEnabled(std::string_view name, bool enabled) = 0;
    // A text toggle offers only its enabled texts.
    virtual void setTextEnabled(std::string_view control, std::string_view text, bool enabled) = 0;
    // A locked control shows its value and cannot be changed.
    virtual void setLocked(std::string_view control, bool locked) = 0;
    // The setting that has the focus, empty for none.
    virtual std::string focused() const = 0;
};

// Gives a mix to the game's sound: the music's level, the groups' volumes.
using QvMixApplier = std::function<void(const QvAudioMix&)>;

// The mix on the game audio manager: the music level on the songs of the ordinary
// playlists, then the engine, crowd, effects, interface and menu music groups, each level a
// share of the group's own level as made (at 100 a group keeps its headroom).
void applyAudioMix(const QvAudioMix& mix, engine::QvAudioManager& audio);

class QvAudioOptionControls {
public:
    static constexpr const char* PresetControl = "Audio Presets Value";
    static constexpr const char* PresetSetting = "Audio Presets Setting";
    static constexpr int VolumeCount = 6;
    // The six volumes: their controls, their settings and the mix level each shows.
    static constexpr const char* VolumeControls[VolumeCount] = {
        "Music Value", "Crowd Value", "Engine Value", "Sound FX Value", "Menu FX Value", "Menu Music Value"};
    static constexpr const char* VolumeSettings[VolumeCount] = {"Music Setting",   "Crowd Setting",
                                                                "Engine Setting",  "Sound FX Setting",
                                                                "Menu FX Setting", "Menu Music Setting"};
    static constexpr int VolumeLevels[VolumeCount] = {MixMusic,   MixCrowd,       MixEngine,
                                                      MixEffects, MixMenuEffects, MixMenuMusic};

    QvAudioOptionControls(QvSettings& settings, QvOptionControls& controls, QvMixApplier apply)
        : settings_(settings), controls_(controls), apply_(std::move(apply)) {}

    void refresh();
    void onPresetChanged();
    // A preview of the controls' mix, not kept.
    void onValueChanged();
    // The current mix again, undoing a preview.
    void revert();
    void apply();

    // 0..4 for the preset texts, 5 for any other.
    static int presetFromText(std::string_view text);
    const QvAudioMix& heldCustomMix() const { return held_; }
    int preset() const { return preset_; }

private:
    QvAudioMix fromControls(int index) const;
    void show(const QvAudioMix& mix);
    QvSettings& settings_;
    QvOptionControls& controls_;
    QvMixApplier apply_;
    QvAudioMix held_{{}, CustomMix};
    int preset_ = 0;
    // The preset the volumes show; -1 after a refresh.
    int shown_ = -1;
};

// The display modes the video options offer and switch to.
class QvDisplayModes {
public:
    virtual ~QvDisplayModes() = default;
    // The bits of the current display mode (32 or 16).
    virtual int currentBits() const = 0;
    // Whether the display takes the resolution (index 0..5) in that pixel format (22 for 32
    // bits, 23 for 16).
    virtual bool supports(int resolutionIndex, int pixelFormat) const = 0;
    // False when the display could not be switched; it keeps its mode then.
    virtual bool switchTo(int resolutionIndex) = 0;
};

// The PC layer's display modes: a windowed game takes each of the six resolutions.
class QvXboxDisplayModes : public QvDisplayModes {
public:
    explicit QvXboxDisplayModes(pc::XboxGame& game) : game_(game) {}
    int currentBits() const override;
    bool supports(int resolutionIndex, int pixelFormat) const override;
    bool switchTo(int resolutionIndex) override;

private:
    pc::XboxGame& game_;
};

class QvDisplayOptionControls {
public:
    static constexpr const char* ResolutionControl = "Resolution Value";
    static constexpr const char* ShadowControl = "Shadow Value";
    static constexpr const char* EnvMapControl = "EnvMap Value";

    QvDisplayOptionControls(QvSettings& settings, QvOptionControls& controls, QvDisplayModes& modes,
                            QvDisplayRegistry& registry)
        : settings_(settings), controls_(controls), modes_(modes), registry_(registry) {}

    void refresh();
    void onChange(std::string_view container);
    // False, with the resolution shown again as it was, when the display did not switch;
    // the registry then keeps the old resolution (the switches are written either way).
    bool apply();
    void restoreResolution();

    const std::string& rememberedResolution() const { return remembered_; }

private:
    QvSettings& settings_;
    QvOptionControls& controls_;
    QvDisplayModes& modes_;
    QvDisplayRegistry& registry_;
    // The resolution in effect, as its text.
    std::string remembered_;
    bool shadows_ = true;
    bool envMap_ = true;
};

class QvEventOptionControls {
public:
    static constexpr const char* RaceModeControl = "Race Modes Value";
    static constexpr const char* DifficultyControl = "Opponent Difficulty Value";
    static constexpr const char* LapsControl = "Number of Laps Value";
    static constexpr const char* OpponentsControl = "Number of Opponents Value";
    static constexpr const char* DurationControl = "Duration Value";
    static constexpr const char* NotAvailable = "STR_NOT_AVAILABLE";

    // activityType: the event's activity type (its kind decides what is offered).
    QvEventOptionControls(const QvSettings& settings, QvOptionControls& controls,
                          QvActivitySettings& activity, int activityType)
        : settings_(settings), controls_(controls), activity_(activity), type_(activityType) {}

    void refreshValues();
    void applyToActivity();
    void updateEnabled();

    // 1 ghost racing, 2 practice, 0 any other text.
    static int raceModeFromText(std::string_view text);
    static const char* raceModeText(int mode);

private:
    void offer(const char* control, bool enabled, std::int32_t value);
    std::int32_t read(const char* control, std::int32_t shownBefore) const;
    const QvSettings& settings_;
    QvOptionControls& controls_;
    QvActivitySettings& activity_;
    int type_;
    // The values the controls show while they are enabled.
    std::int32_t laps_ = 0, duration_ = 0, opponents_ = 0, difficulty_ = 0;
};

} // namespace game
