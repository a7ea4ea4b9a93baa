#include "game/ui/pause/qv_pause_options.h"

#include "engine/audio/music.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/profile/qv_option_controls.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/qv_pages_settings.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "platform/os/trace.h"

#include <cstdio>

namespace game {

namespace {

constexpr const char* On = "STR_ON";
constexpr const char* Off = "STR_OFF";
constexpr const char* Enabled = "STR_ENABLED";
constexpr const char* Disabled = "STR_DISABLED";
constexpr const char* ScrollBar = "Scrollbar Items";
constexpr const char* SliderLayer = "WinSlider";

// A line's toggle: its second child.
QvUITextToggle* lineToggle(engine::UIComponent* line) {
    auto* row = dynamic_cast<engine::UIContainer*>(line);
    return row && row->childCount() > 1 ? dynamic_cast<QvUITextToggle*>(row->getChild(1)) : nullptr;
}

void selectFirstSelectable(engine::UIListContainer* list) {
    if (!list) return;
    for (int i = 0; i < list->childCount(); ++i)
        if (engine::UIComponent* line = list->getChild(i); line && line->selectable) {
            list->setSelectedIndex(i);
            return;
        }
}

void setNavigation(const char* accept) {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, accept, QvCodeButtonX);
}

} // namespace

void QvPagePauseOptionPage::updateNavigationBar() {
    setNavigation("STR_SELECT");
}

void QvPagePauseOptionPage::update(float dt) {
    QvPagePauseMenu::update(dt);
    if (engine::UIListContainer* list = menuList()) QvOptionPage::lightSelectedRow(*list);
}

// The overlays.

int QvPagePauseOverlays::profileFlag(std::string_view overlay) {
    // The profile keeps the flags in the HUD's own order: an unknown name touches none.
    return QvOverlayPreferences::indexOf(overlay);
}

QvPageActivity* QvPagePauseOverlays::hud() const {
    const engine::UIPageStack* stack = ui().getPageStack(0);
    for (int i = 0; stack && i < stack->count(); ++i)
        if (auto* page = dynamic_cast<QvPageActivity*>(stack->pageAt(i))) return page;
    return nullptr;
}

void QvPagePauseOverlays::loadSettings() {
    engine::UIListContainer* list = menuList();
    if (!list) return;
    const QvPageActivity* page = hud();
    int shown = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        engine::UIComponent* line = list->getChild(i);
        const std::string name(line->name());
        const int flag = profileFlag(name);
        const bool has = page && flag >= 0 && page->findLayerByKey(name) != nullptr;
        line->setSelectable(has ? 1 : 0);
        line->setVisible(has ? 1 : 0);
        if (!has) continue;
        float x = 0, y = 0;
        line->getPosition(&x, &y);
        line->setPosition(x, float(shown++) * Spacing);
        if (QvUITextToggle* toggle = lineToggle(line))
            toggle->selectByText(page->preferences.on[std::size_t(flag)] ? On : Off);
    }
    selectFirstSelectable(list);
}

void QvPagePauseOverlays::saveSettings() {
    engine::UIListContainer* list = menuList();
    QvPageActivity* page = hud();
    if (!list || !page) return;
    QvProfile* profile = qvPagesServices().profile;
    for (int i = 0; i < list->childCount(); ++i) {
        engine::UIComponent* line = list->getChild(i);
        const QvUITextToggle* toggle = lineToggle(line);
        if (!line->selectable || !toggle) continue;
        const std::string name(line->name());
        const bool on = toggle->isSelectedText(On);
        if (!page->preferences.set(name, on)) continue;
        if (profile) profile->overlays[std::size_t(profileFlag(name))] = on ? 1 : 0;
    }
    page->applyPreferences(page->preferences);
}

// The vibration.

void QvPagePauseControls::loadSettings() {
    QvUIRace* race = ui().race();
    auto* toggle =
        mainLayer_ ? dynamic_cast<QvUITextToggle*>(qvFindOnLayer(mainLayer_, ToggleName)) : nullptr;
    if (toggle)
        toggle->selectByText(race && race->vibrationEnabled(ui().activeLocalPlayer) ? Enabled : Disabled);
    selectFirstSelectable(menuList());
}

void QvPagePauseControls::saveSettings() {
    auto* toggle =
        mainLayer_ ? dynamic_cast<QvUITextToggle*>(qvFindOnLayer(mainLayer_, ToggleName)) : nullptr;
    if (!toggle) {
        ui().reportMissing("component", ToggleName);
        return;
    }
    const bool enabled = toggle->isSelectedText(Enabled);
    if (QvUIRace* race = ui().race()) race->setVibrationEnabled(ui().activeLocalPlayer, enabled);
    if (QvProfile* profile = qvPagesServices().profile) profile->vibration = enabled ? 1 : 0;
}

// The jukebox.

QvUIDynamicList* QvPagePauseJukebox::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList());
}

int QvPagePauseJukebox::playlist() const {
    const engine::Music* music = ui().race() ? ui().race()->music() : nullptr;
    return music ? music->playlistCount() - 1 : -1;
}

int QvPagePauseJukebox::songCount() const {
    const engine::Music* music = ui().race() ? ui().race()->music() : nullptr;
    const int index = playlist();
    return music && index >= 0 ? std::max(0, int(music->getPlaylistLength(index))) : 0;
}

void QvPagePauseJukebox::loadSettings() {
    if (QvUIDynamicList* l = list()) {
        l->setFormatter(this);
        l->setItemCount(songCount());
        l->setVisible(0);
    }
    platform::trace(platform::TraceLevel::Info, "UI", "the jukebox lists %d songs", songCount());
    // Without a movie to bring the list in, it shows at once.
    if (!movie()) showList();
}

void QvPagePauseJukebox::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    const engine::Music* music = ui().race() ? ui().race()->music() : nullptr;
    const int song = music && dataIndex >= 0 ? music->getPlaylistEntry(dataIndex, playlist()) : -1;
    if (song < 0) {
        text->setTextRaw("");
        return;
    }
    const char* artist = music->getSongArtist(song);
    const char* title = music->getSongTitle(song);
    char line[80];
    std::snprintf(line, sizeof line, "%s - %s", artist ? artist : "", title ? title : "");
    text->setTextRaw(line);
}

void QvPagePauseJukebox::showScrollBar(bool on) {
    if (engine::UIComponent* bar = mainLayer_ ? mainLayer_->findComponent(ScrollBar) : nullptr)
        bar->setVisible(on);
    if (engine::UILayer* slider = ui().findLayer(SliderLayer)) slider->setVisible(on);
}

void QvPagePauseJukebox::beginShow() {
    QvPagePauseMenu::beginShow();
    if (background_) background_->setVisible(0);
    showLines(0, false);
    if (menuList()) menuList()->setVisible(0);
    showScrollBar(false);
    cooldown_ = 0.0f;
}

void QvPagePauseJukebox::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    showList();
}

void QvPagePauseJukebox::showList() {
    const QvUIDynamicList* l = list();
    showScrollBar(l && songCount() > l->visibleRows());
    if (menuList()) menuList()->setVisible(1);
    if (QvUIDynamicList* dynamic = list()) dynamic->refresh();
    showCursor(1);
    if (background_) background_->setVisible(1);
}

void QvPagePauseJukebox::onHideStarted() {
    showScrollBar(false);
    if (menuList()) menuList()->setVisible(0);
    QvPagePauseMenu::onHideStarted();
}

void QvPagePauseJukebox::onAccept(engine::UIInputEvent*) {
    engine::Music* music = ui().race() ? ui().race()->music() : nullptr;
    const QvUIDynamicList* l = list();
    // An empty playlist plays nothing; a second accept within the cooldown starts no song.
    if (!music || !l || cooldown_ > 0.0f || songCount() == 0) return;
    cooldown_ = Cooldown;
    const int song = music->getPlaylistEntry(l->getSelectedItemIndex(), playlist());
    if (song < 0) return;
    playSound(acceptSound);
    music->stop(0.0f);
    music->playSong(song, true);
    platform::trace(platform::TraceLevel::Info, "UI", "the jukebox plays song %d", int(song));
}

void QvPagePauseJukebox::update(float dt) {
    QvPagePauseMenu::update(dt);
    cooldown_ = std::max(0.0f, cooldown_ - dt);
}

void QvPagePauseJukebox::updateNavigationBar() {
    setNavigation("STR_PLAY");
}

// The audio presets.

QvPagePauseAudio::QvPagePauseAudio(QvUIManager& manager)
    : QvPagePauseOptionPage(manager), controls_(std::make_unique<QvPageOptionControls>(*this)) {}
QvPagePauseAudio::~QvPagePauseAudio() = default;

QvAudioOptionControls* QvPagePauseAudio::options() {
    QvSettings* settings = QvSettings::current();
    if (!settings) return nullptr;
    if (!options_)
        options_ = std::make_unique<QvAudioOptionControls>(*settings, *controls_, [](const QvAudioMix& mix) {
            if (qvPagesServices().applyMix) qvPagesServices().applyMix(mix);
        });
    return options_.get();
}

void QvPagePauseAudio::loadSettings() {
    if (QvAudioOptionControls* o = options()) o->refresh();
    selectFirstSelectable(menuList());
}

void QvPagePauseAudio::saveSettings() {
    if (QvAudioOptionControls* o = options()) o->apply();
}

void QvPagePauseAudio::onBack(engine::UIInputEvent* event) {
    if (QvAudioOptionControls* o = options()) o->revert();
    QvMoviePage::onBack(event);
}

void QvPagePauseAudio::onLeftRight(engine::UIInputEvent*, int) {
    // Heard at once; kept only on accept.
    if (QvAudioOptionControls* o = options()) o->onValueChanged();
}

void QvPagePauseAudio::onAnimOnDone() {
    QvPagePauseOptionPage::onAnimOnDone();
    if (menuList()) menuList()->setVisibleAll(1, 1);
}

} // namespace game
