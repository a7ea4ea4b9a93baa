#include "game/ui/pages/qv_pages_settings.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"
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
    return splitOrientationFromName(valueName(text));
}

bool QvGameSettingsPage::flagOfOption(const char* text) {
    return !engine::sameUIName(text ? text : "", Off);
}

void QvGameSettingsPage::onLoaded() {
    QvOptionPage::onLoaded();
    for (int i = 0; i < ToggleCount; ++i)
        toggles_[std::size_t(i)] =
            mainLayer_ ? dynamic_cast<QvUITextToggle*>(qvFindOnLayer(mainLayer_, ToggleNames[std::size_t(i)]))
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
    qvSettingsKept();
}

} // namespace game

namespace game {

// The option objects' view of a page.

engine::UIComponent* QvPageOptionControls::find(std::string_view name) const {
    engine::UIComponent* found = qvFindOnLayer(page_.mainLayer(), name);
    if (!found && page_.menuList()) found = page_.menuList()->findComponent(name);
    return found;
}

std::string QvPageOptionControls::text(std::string_view control) const {
    auto* toggle = dynamic_cast<QvUITextToggle*>(find(control));
    const char* t = toggle ? toggle->getSelectedText() : nullptr;
    return t ? t : "";
}

void QvPageOptionControls::setText(std::string_view control, std::string_view text) {
    if (auto* toggle = dynamic_cast<QvUITextToggle*>(find(control))) toggle->selectByText(text);
}

std::int32_t QvPageOptionControls::value(std::string_view control) const {
    auto* spinner = dynamic_cast<QvUISpinner*>(find(control));
    return spinner ? spinner->getDisplayedValue() : 0;
}

void QvPageOptionControls::setValue(std::string_view control, std::int32_t value) {
    if (auto* spinner = dynamic_cast<QvUISpinner*>(find(control))) spinner->setValue(value, 0);
}

void QvPageOptionControls::setEnabled(std::string_view name, bool enabled) {
    if (engine::UIComponent* c = find(name)) c->selectable = enabled ? 1 : 0;
}

void QvPageOptionControls::setTextEnabled(std::string_view control, std::string_view text, bool enabled) {
    if (auto* toggle = dynamic_cast<QvUITextToggle*>(find(control)))
        toggle->setOptionEnabledByText(text, enabled);
}

void QvPageOptionControls::setLocked(std::string_view control, bool locked) {
    if (engine::UIComponent* c = find(control)) c->setEnabled(locked ? 0 : 1);
}

std::string QvPageOptionControls::focused() const {
    return page_.getSelectedItemName();
}

// The video options.

QvVideoOptionsFrontEndPage::QvVideoOptionsFrontEndPage(QvUIManager& manager) : QvOptionPage(manager) {}
QvVideoOptionsFrontEndPage::~QvVideoOptionsFrontEndPage() = default;

QvDisplayOptionControls* QvVideoOptionsFrontEndPage::options() {
    const QvPagesServices& services = qvPagesServices();
    QvSettings* settings = QvSettings::current();
    if (!settings || !services.displayModes || !services.displayRegistry) return nullptr;
    if (!options_)
        options_ = std::make_unique<QvDisplayOptionControls>(*settings, controls(), *services.displayModes,
                                                             *services.displayRegistry);
    return options_.get();
}

void QvVideoOptionsFrontEndPage::beginShow() {
    if (ui().uiMode == QvUIModeFrontEnd)
        if (engine::Localization* tq = ui().findTextTable("TQ"))
            if (const int index = tq->indexOf("STR_VIDEO_OPTIONS"); index >= 0) setTitleText(tq->text(index));
    QvOptionPage::beginShow();
}

void QvVideoOptionsFrontEndPage::loadSettings() {
    if (QvDisplayOptionControls* o = options()) o->refresh();
}

void QvVideoOptionsFrontEndPage::saveSettings() {
    if (QvDisplayOptionControls* o = options()) o->apply();
    qvSettingsKept();
}

void QvVideoOptionsFrontEndPage::onLeftRight(engine::UIInputEvent* event, int left) {
    QvOptionPage::onLeftRight(event, left);
    if (QvDisplayOptionControls* o = options()) o->onChange(controls().focused());
}

void QvVideoOptionsFrontEndPage::onBack(engine::UIInputEvent* event) {
    if (QvDisplayOptionControls* o = options()) o->restoreResolution();
    QvMoviePage::onBack(event);
}

// The audio options.

QvAudioOptionsFrontEndPage::QvAudioOptionsFrontEndPage(QvUIManager& manager) : QvOptionPage(manager) {}
QvAudioOptionsFrontEndPage::~QvAudioOptionsFrontEndPage() = default;

QvAudioOptionControls* QvAudioOptionsFrontEndPage::options() {
    QvSettings* settings = QvSettings::current();
    if (!settings) return nullptr;
    if (!options_)
        options_ = std::make_unique<QvAudioOptionControls>(*settings, controls(), [](const QvAudioMix& mix) {
            if (qvPagesServices().applyMix) qvPagesServices().applyMix(mix);
        });
    return options_.get();
}

void QvAudioOptionsFrontEndPage::loadSettings() {
    if (QvAudioOptionControls* o = options()) o->refresh();
}

void QvAudioOptionsFrontEndPage::saveSettings() {
    if (QvAudioOptionControls* o = options()) o->apply();
    qvSettingsKept();
}

void QvAudioOptionsFrontEndPage::onLeftRight(engine::UIInputEvent* event, int left) {
    QvOptionPage::onLeftRight(event, left);
    // Heard before it is kept (a new preset shows its levels first).
    if (QvAudioOptionControls* o = options()) o->onValueChanged();
}

void QvAudioOptionsFrontEndPage::onBack(engine::UIInputEvent* event) {
    if (QvAudioOptionControls* o = options()) o->revert();
    QvMoviePage::onBack(event);
}

} // namespace game
