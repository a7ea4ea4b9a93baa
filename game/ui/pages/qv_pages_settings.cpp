#include "game/ui/pages/qv_pages_settings.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <string_view>

namespace game {
namespace {

constexpr const char* Horizontal = "STR_VALUE_HORIZONTAL";
constexpr const char* Vertical = "STR_VALUE_VERTICAL";
constexpr const char* On = "STR_VALUE_ON";
constexpr const char* Off = "STR_VALUE_OFF";
constexpr const char* Metric = "STR_VALUE_METRIC";
constexpr const char* UsStandard = "STR_VALUE_US_STANDARD";

// The value name of an option: its text without the value prefix.
std::string_view valueName(const char* text) {
    std::string_view name = text ? text : "";
    if (name.size() > 10 && engine::sameUIName(name.substr(0, 10), "STR_VALUE_")) name.remove_prefix(10);
    return name;
}

void show(QvUITextToggle* toggle, const char* text) {
    if (toggle) toggle->selectByText(text);
}

const char* shown(const QvUITextToggle* toggle) {
    return toggle ? toggle->getSelectedText() : nullptr;
}

} // namespace

int QvGameSettingsPage::splitOfOption(const char* text) {
    const std::string_view name = valueName(text);
    if (engine::sameUIName(name, "Horizontal")) return 0;
    if (engine::sameUIName(name, "Vertical")) return 1;
    return 2;
}

bool QvGameSettingsPage::flagOfOption(const char* text) {
    return !engine::sameUIName(text ? text : "", Off);
}

void QvGameSettingsPage::onLoaded() {
    QvOptionPage::onLoaded();
    for (int i = 0; i < ToggleCount; ++i)
        toggles_[std::size_t(i)] =
            mainLayer_ ? dynamic_cast<QvUITextToggle*>(mainLayer_->findComponent(ToggleNames[std::size_t(i)]))
                       : nullptr;
}

void QvGameSettingsPage::loadSettings() {
    QvSettings* settings = QvSettings::current();
    if (!settings) return;
    const QvPagesServices& services = qvPagesServices();
    int split = services.profile && services.profile->splitHorizontal ? 0 : 1;
    QvUITextToggle* splitToggle = toggles_[Split];
    const bool widescreen = services.displayMode && services.displayMode() == WidescreenMode;
    if (splitToggle) {
        splitToggle->setAllOptionsEnabled(1);
        splitToggle->selectable = 1;
    }
    if (widescreen) {
        split = 1;
        if (splitToggle) {
            splitToggle->setOptionEnabledByText(Horizontal, 0);
            splitToggle->selectable = 0;
        }
        if (menuList_)
            if (const int row = menuList_->getChildIndex("Ecosystem Collision Setting"); row >= 0)
                menuList_->setSelectedIndex(row);
    }
    show(splitToggle, split == 0 ? Horizontal : Vertical);
    show(toggles_[Collision], settings->ecosystemCollision ? On : Off);
    show(toggles_[Units], settings->distanceFactor == 1.0f ? UsStandard : Metric);
    show(toggles_[HayBales], settings->hayBaleReplacement ? On : Off);
    show(toggles_[BrakeGyro], settings->brakeGyro ? On : Off);
    show(toggles_[GasGyro], settings->gasGyro ? On : Off);
}

void QvGameSettingsPage::saveSettings() {
    QvSettings* settings = QvSettings::current();
    if (!settings) return;
    if (toggles_[Split]) {
        settings->splitOrientation = splitOfOption(shown(toggles_[Split]));
        if (QvProfile* profile = qvPagesServices().profile)
            profile->splitHorizontal = settings->splitOrientation == 0;
    }
    if (toggles_[Units]) settings->setMetric(engine::sameUIName(shown(toggles_[Units]), Metric));
    auto flag = [&](Toggle which, std::int32_t& field) {
        if (toggles_[which]) field = flagOfOption(shown(toggles_[which])) ? 1 : 0;
    };
    flag(Collision, settings->ecosystemCollision);
    flag(HayBales, settings->hayBaleReplacement);
    flag(BrakeGyro, settings->brakeGyro);
    flag(GasGyro, settings->gasGyro);
}

} // namespace game
