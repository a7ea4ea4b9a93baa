// The game settings page: split screen, collisions with the scenery, the units, the hay
// bales and the gyro assists, each a toggle over the settings record (and the split over the
// profile too). Left and right change a toggle, accept stores them all, back stores none.
#pragma once

#include "game/shell/profile/qv_option_controls.h"
#include "game/ui/core/qv_page.h"

#include <array>
#include <memory>

namespace game {

class QvUITextToggle;

class QvGameSettingsPage : public QvOptionPage {
public:
    static constexpr const char* PageName = "Game Settings";
    // Display mode 2: widescreen, which has no horizontal split.
    static constexpr int WidescreenMode = 2;
    enum Toggle { Split, Collision, Units, HayBales, BrakeGyro, GasGyro, ToggleCount };
    static constexpr std::array<const char*, ToggleCount> ToggleNames = {
        "Split Screen Value",         "Ecosystem Collision Value", "Measurement System Value",
        "Hay Bale Replacement Value", "Brake Gyro Value",          "Gas Gyro Value"};

    explicit QvGameSettingsPage(QvUIManager& manager) : QvOptionPage(manager) {}

    void onLoaded() override;
    void loadSettings() override;
    void saveSettings() override;

    // The split orientation a toggle's option names: 0 horizontal, 1 vertical, 2 neither.
    static int splitOfOption(const char* text);
    // On unless the option is the off value (any case).
    static bool flagOfOption(const char* text);

    QvUITextToggle* toggle(Toggle which) const { return toggles_[which]; }

protected:
    std::array<QvUITextToggle*, ToggleCount> toggles_{};
};

// The option objects' view of a page: its controls are the main layer's toggles and
// spinners, its settings the rows of its menu list.
class QvPageOptionControls : public QvOptionControls {
public:
    explicit QvPageOptionControls(QvBasicMenuPage& page) : page_(page) {}
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, std::string_view text) override;
    std::int32_t value(std::string_view control) const override;
    void setValue(std::string_view control, std::int32_t value) override;
    void setEnabled(std::string_view name, bool enabled) override;
    void setTextEnabled(std::string_view control, std::string_view text, bool enabled) override;
    void setLocked(std::string_view control, bool locked) override;
    std::string focused() const override;

private:
    engine::UIComponent* find(std::string_view name) const;
    QvBasicMenuPage& page_;
};

// The video options: the resolution among the display's modes, the shadows and the
// environment maps. Back shows the resolution in use again.
class QvVideoOptionsFrontEndPage : public QvOptionPage {
public:
    static constexpr const char* PageName = "Video options";
    explicit QvVideoOptionsFrontEndPage(QvUIManager& manager);
    ~QvVideoOptionsFrontEndPage() override;

    void beginShow() override;
    void loadSettings() override;
    void saveSettings() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onBack(engine::UIInputEvent* event) override;

    // Null without the settings, the display modes or the display registry.
    QvDisplayOptionControls* options();

protected:
    virtual QvOptionControls& controls() { return controls_; }

private:
    QvPageOptionControls controls_{*this};
    std::unique_ptr<QvDisplayOptionControls> options_;
};

// The audio options: a preset mix or the custom one with its six levels, heard at once.
// Back restores the stored mix.
class QvAudioOptionsFrontEndPage : public QvOptionPage {
public:
    static constexpr const char* PageName = "Audio Options";
    explicit QvAudioOptionsFrontEndPage(QvUIManager& manager);
    ~QvAudioOptionsFrontEndPage() override;

    void loadSettings() override;
    void saveSettings() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onBack(engine::UIInputEvent* event) override;

    // Null without the settings.
    QvAudioOptionControls* options();

protected:
    virtual QvOptionControls& controls() { return controls_; }

private:
    QvPageOptionControls controls_{*this};
    std::unique_ptr<QvAudioOptionControls> options_;
};

} // namespace game
