// The game settings page: split screen, collisions with the scenery, the units, the hay
// bales and the gyro assists, each a toggle over the settings record (and the split over the
// profile too). Left and right change a toggle, accept stores them all, back stores none.
#pragma once

#include "game/ui/core/qv_page.h"

#include <array>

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

} // namespace game
