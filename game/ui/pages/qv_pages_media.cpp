#include "game/ui/pages/qv_pages_media.h"

#include "engine/audio/music.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_video.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace game {

namespace {

bool isDirection(int code) {
    return code >= QvCodeLeft && code <= QvCodeDown;
}

engine::UITextComponent* textOf(engine::UIComponent* row) {
    if (auto* text = dynamic_cast<engine::UITextComponent*>(row)) return text;
    if (auto* container = dynamic_cast<engine::UIContainer*>(row))
        for (int i = 0; i < container->childCount(); ++i)
            if (auto* text = dynamic_cast<engine::UITextComponent*>(container->getChild(i))) return text;
    return nullptr;
}

} // namespace

// QvCredits

int QvCredits::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvMoviePage::load(name, cfg);
    // A missing file leaves the file empty: no credits, and nothing to trace.
    engine::ParamFile file;
    file.load(QvCreditsFile::FileName);
    loadCredits(file);
    return loaded;
}

bool QvCredits::loadCredits(engine::ParamFile& file) {
    QvCreditsFile credits;
    std::string error;
    const bool read = readCredits(file, credits, &error);
    if (!read)
        platform::trace(platform::TraceLevel::Warning, "ui", "%s is damaged, the credits are empty: %s",
                        QvCreditsFile::FileName, error.c_str());
    text_ = credits.text();
    lines_.clear();
    std::istringstream in(text_);
    for (std::string line; std::getline(in, line);)
        lines_.push_back(line);
    if (auto* list = dynamic_cast<QvUIDynamicList*>(credits_)) list->setItemCount(lineCount());
    return read;
}

std::string QvCredits::shownLine(int i, bool* heading) const {
    if (heading) *heading = false;
    if (i < 0 || i >= lineCount()) return " ";
    std::string line = lines_[std::size_t(i)];
    const std::string mark = QvCreditsFile::HeadingMark;
    if (line.rfind(mark, 0) == 0) {
        line.erase(0, mark.size());
        if (heading) *heading = true;
    }
    engine::Localization* table = ui().findTextTable("FRONTEND");
    if (table && !line.empty() && table->indexOf(line.c_str()) >= 0) return table->getText(line.c_str());
    return line;
}

void QvCredits::onLoaded() {
    QvMoviePage::onLoaded();
    credits_ = mainLayer_ ? mainLayer_->findComponent("Credits") : nullptr;
    if (auto* list = dynamic_cast<QvUIDynamicList*>(credits_)) {
        list->setFormatter(this);
        list->setItemCount(lineCount());
    }
    // The other layers' components fade out while the credits run and back at their end.
    saved_.clear();
    for (int i = 0; i < layerCount(); ++i) {
        engine::UILayer* layer = getLayer(i);
        if (!layer || layer == mainLayer_ || layer == qvUIGlobals().background ||
            layer == qvUIGlobals().navigationBar)
            continue;
        for (int c = 0; c < layer->componentCount(); ++c)
            if (engine::UIComponent* component = layer->componentAt(c))
                saved_.push_back({component, std::clamp(component->getAlpha(), 0, 255)});
    }
}

void QvCredits::beginShow() {
    QvMoviePage::beginShow();
    if (QvBackgroundLayer* background = qvUIGlobals().background) background->startFade(-1);
    time_ = 0.0f;
    endRequested_ = ending_ = musicStarted_ = wentBack_ = false;
    fadeState_ = FadingOut;
    fade_ = 1.0f;
}

void QvCredits::onInputPressed(engine::UIInputEvent* event) {
    if (!event) return;
    for (int i = 0; i < event->count; ++i)
        if (event->states[i] && !isDirection(event->codes[i])) endRequested_ = true;
}

void QvCredits::applyFade() {
    for (auto& [component, alpha] : saved_)
        component->setAlpha(int(std::lround(float(alpha) * fade_)));
}

void QvCredits::update(float dt) {
    QvMoviePage::update(dt);
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    if (fadeState_ == FadingIn) {
        fade_ += dt * FadeSpeed;
        if (fade_ >= 1.0f) {
            fade_ = 1.0f;
            applyFade();
            fadeState_ = Idle;
            goBack();
        } else {
            applyFade();
        }
    } else if (fadeState_ == FadingOut) {
        fade_ -= dt * FadeSpeed;
        if (fade_ <= 0.0f) {
            fade_ = 0.0f;
            fadeState_ = Idle;
        }
        applyFade();
    }
    if (!musicStarted_ && time_ >= MusicSeconds) {
        musicStarted_ = true;
        ui().audio().fadeMusicOut(QvUIAudio::FadeMilliseconds);
        if (engine::Music* music = ui().musicPlayer) {
            music->selectPlaylist(0);
            music->setVolume(100);
            music->playSong(CreditsSong, true);
        }
    }
    if (endRequested_ && !ending_ && time_ >= EndSeconds) {
        ending_ = true;
        fadeState_ = FadingIn;
        if (credits_) credits_->setVisible(0);
        QvMoviePage::onBack(nullptr);
    }
    time_ += dt;
}

void QvCredits::goBack() {
    if (wentBack_) return;
    wentBack_ = true;
    QvMoviePage::goBack();
}

void QvCredits::onAnimOnDone() {
    QvMoviePage::onAnimOnDone();
    if (credits_) credits_->setVisible(1);
}

void QvCredits::onBecameTop() {
    refresh();
    if (auto* list = dynamic_cast<QvUIDynamicScrollingList*>(credits_)) list->scrollSpeed = 1.0f;
}

void QvCredits::onLostTop() {
    if (auto* list = dynamic_cast<QvUIDynamicScrollingList*>(credits_)) list->scrollSpeed = 0.0f;
}

void QvCredits::onHideStarted() {
    QvMoviePage::onHideStarted();
    if (QvBackgroundLayer* background = qvUIGlobals().background) background->startFade(1);
}

void QvCredits::onDeactivated() {
    if (engine::Music* music = ui().musicPlayer) music->stop(0.0f);
    ui().audio().fadeMusicIn(QvUIAudio::FadeMilliseconds, 1.0f);
    QvMoviePage::onDeactivated();
}

void QvCredits::formatRow(engine::UIComponent* row, int, int dataIndex) {
    engine::UITextComponent* text = textOf(row);
    if (!text) return;
    bool heading = false;
    const std::string line = shownLine(dataIndex, &heading);
    // The row keeps its alpha: the list fades its rows as they scroll.
    const int alpha = text->getAlpha();
    text->setText(line.c_str());
    text->setColor(heading ? headerColor : nameColor);
    text->setAlpha(alpha);
}

// QvJukeboxModel

void QvJukeboxModel::build(std::vector<int> custom, const std::vector<bool>& locked) {
    custom_ = std::move(custom);
    work_.clear();
    for (int song : custom_)
        if (song < 0 || std::size_t(song) >= locked.size() || !locked[std::size_t(song)])
            work_.push_back(song);
}

void QvJukeboxModel::show() {
    // Toggles left unaccepted are dropped.
    custom_ = work_;
    playing_ = 0;
}

bool QvJukeboxModel::inCustom(int song) const {
    return std::find(custom_.begin(), custom_.end(), song) != custom_.end();
}

void QvJukeboxModel::toggle(int song) {
    const auto at = std::find(custom_.begin(), custom_.end(), song);
    if (at != custom_.end())
        custom_.erase(at);
    else
        custom_.push_back(song);
}

QvJukeboxModel::Play QvJukeboxModel::play(int row) {
    if (row == playing_) return Play::AlreadyPlaying;
    if (cooldown_ > 0.0f) return Play::Cooling;
    cooldown_ = PlayCooldown;
    playing_ = row;
    return Play::Started;
}

void QvJukeboxModel::update(float dt) {
    if (cooldown_ > 0.0f && std::isfinite(dt) && dt > 0.0f) cooldown_ -= dt;
}

// QvJukebox

namespace {

engine::UITextComponent* songText(engine::UIComponent* row, const char* format, int number) {
    char name[48];
    std::snprintf(name, sizeof name, format, number);
    return row ? dynamic_cast<engine::UITextComponent*>(row->findComponent(name)) : nullptr;
}

} // namespace

int QvJukebox::customPlaylist() const {
    const engine::Music* music = ui().musicPlayer;
    return music && music->playlistCount() > 0 ? music->playlistCount() - 1 : -1;
}

int QvJukebox::songAt(int index) const {
    const engine::Music* music = ui().musicPlayer;
    return music && music->playlistCount() > 0 ? music->getPlaylistEntry(index, 0) : -1;
}

void QvJukebox::onLoaded() {
    QvOptionPage::onLoaded();
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) list->setFormatter(this);
}

void QvJukebox::beginShow() {
    // The work copy is made once, from the custom playlist's unlocked songs.
    if (!built_)
        if (const engine::Music* music = ui().musicPlayer; music && customPlaylist() >= 0) {
            built_ = true;
            std::vector<int> custom;
            for (int i = 0; i < music->getPlaylistLength(customPlaylist()); ++i)
                custom.push_back(music->getPlaylistEntry(i, customPlaylist()));
            std::vector<bool> locked;
            for (int i = 0; i < music->songCount(); ++i)
                locked.push_back(music->getSong(i) && music->getSong(i)->locked);
            model_.build(std::move(custom), locked);
        }
    QvOptionPage::beginShow();
}

void QvJukebox::loadSettings() {
    model_.show();
    ui().audio().fadeMusicOut(QvUIAudio::FadeMilliseconds);
    const engine::Music* music = ui().musicPlayer;
    const int songs = music && music->playlistCount() > 0 ? std::max(0, int(music->getPlaylistLength(0))) : 0;
    if (auto* list = dynamic_cast<QvUIDynamicList*>(menuList_)) list->setItemCount(songs);
    platform::trace(platform::TraceLevel::Info, "UI", "the jukebox lists %d songs", songs);
}

void QvJukebox::saveSettings() {
    model_.accept();
    engine::Music* music = ui().musicPlayer;
    const int custom = customPlaylist();
    if (!music || custom < 0) return;
    music->clearPlaylist(custom);
    for (int song : model_.custom())
        music->addToPlaylist(song, custom);
}

void QvJukebox::formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) {
    engine::UITextComponent* mark = songText(row, "Song %d Check Box", rowIndex + 1);
    engine::UITextComponent* title = songText(row, "Song %d Title", rowIndex + 1);
    const engine::Music* music = ui().musicPlayer;
    const int song = dataIndex >= 0 ? songAt(dataIndex) : -1;
    if (!music || song < 0) {
        for (engine::UITextComponent* t : {mark, title})
            if (t) t->setTextRaw("");
        return;
    }
    if (mark) {
        engine::Localization* table = ui().findTextTable("FRONTEND");
        const char* id = model_.inCustom(song) ? "STR_JUKEBOX_IN" : "STR_JUKEBOX_OUT";
        const int index = table ? table->indexOf(id) : -1;
        mark->setTextRaw(index >= 0 ? table->text(index) : "");
    }
    if (title) {
        const char* artist = music->getSongArtist(song);
        const char* name = music->getSongTitle(song);
        char line[80];
        std::snprintf(line, sizeof line, "%s - %s", artist ? artist : "", name ? name : "");
        title->setTextRaw(line);
    }
}

void QvJukebox::onButtonY(engine::UIInputEvent*) {
    auto* list = dynamic_cast<QvUIDynamicList*>(menuList_);
    const int song = list ? songAt(list->getSelectedItemIndex()) : -1;
    if (song < 0) return;
    model_.toggle(song);
    optionsChanged = 1;
    list->formatRows();
    updateNavigationBar();
}

void QvJukebox::onLeftRight(engine::UIInputEvent* event, int) {
    onButtonY(event);
}

void QvJukebox::onButtonX(engine::UIInputEvent*) {
    auto* list = dynamic_cast<QvUIDynamicList*>(menuList_);
    engine::Music* music = ui().musicPlayer;
    const int row = list ? list->getSelectedItemIndex() : -1;
    const int song = songAt(row);
    if (!music || song < 0) return;
    switch (model_.play(row)) {
    case QvJukeboxModel::Play::Cooling:
        playSound(ui().audio().findSound("Locked"));
        return;
    case QvJukeboxModel::Play::AlreadyPlaying:
        return;
    case QvJukeboxModel::Play::Started:
        music->selectPlaylist(0);
        music->setVolume(100);
        music->playSong(song, true);
        platform::trace(platform::TraceLevel::Info, "UI", "the jukebox plays song %d", song);
    }
}

void QvJukebox::update(float dt) {
    model_.update(dt);
    QvOptionPage::update(dt);
}

void QvJukebox::onDeactivated() {
    if (engine::Music* music = ui().musicPlayer) music->stop(0.0f);
    ui().audio().fadeMusicIn(QvUIAudio::FadeMilliseconds, 1.0f);
    QvOptionPage::onDeactivated();
}

void QvJukebox::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(3);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 3, "STR_TOGGLE", QvCodeButtonY);
    bar->setButton(2, 2, "STR_PLAY", QvCodeButtonX);
    if (optionsChanged) showAcceptButton();
}

// QvTrainingMovie

QvTrainingMovie::QvTrainingMovie(QvUIManager& manager)
    : QvPage(manager), videoPlaying([] { return engine::isUIVideoPlaying() != 0; }) {}

int QvTrainingMovie::movieCount() const {
    const auto* layer = dynamic_cast<const QvLayerTrainingMovie*>(mainLayer_);
    return layer ? int(layer->movies().size()) : 0;
}

void QvTrainingMovie::playMovie(int index) {
    if (auto* layer = dynamic_cast<QvLayerTrainingMovie*>(mainLayer_)) layer->playMovie(index);
}

void QvTrainingMovie::beginShow() {
    QvPage::beginShow();
    leaving_ = false;
    const auto* menu = dynamic_cast<const QvBasicMenuPage*>(ui().findPage(previousPage));
    const int line = menu ? std::max(menu->getSelectedIndex(), 0) : 0;
    playAll_ = line == 0;
    const int count = movieCount();
    index_ = count > 0 ? std::max(line - 1, 0) % count : 0;
    if (count > 0) playMovie(index_);
    ui().audio().fadeMusicOut(QvUIAudio::FadeMilliseconds);
}

void QvTrainingMovie::update(float dt) {
    QvPage::update(dt);
    // Once leaving, the page stays until the stack drops it: no second back.
    if (leaving_ || (videoPlaying && videoPlaying())) return;
    if (playAll_ && index_ + 1 < movieCount()) {
        playMovie(++index_);
        return;
    }
    onBack(nullptr);
}

void QvTrainingMovie::onAccept(engine::UIInputEvent*) {
    const int count = movieCount();
    if (count <= 0) return;
    index_ = (index_ + 1) % count;
    playMovie(index_);
}

void QvTrainingMovie::onBack(engine::UIInputEvent* event) {
    if (leaving_) return;
    leaving_ = true;
    QvPage::onBack(event);
    if (auto* video = dynamic_cast<engine::UIVideoComponent*>(mainLayer_ ? mainLayer_->findComponent("Movie")
                                                                         : nullptr))
        video->stop();
}

void QvTrainingMovie::onDeactivated() {
    ui().audio().fadeMusicIn(QvUIAudio::FadeMilliseconds, 1.0f);
    QvPage::onDeactivated();
}

void QvTrainingMovie::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_NEXT_MOVIE", QvCodeAccept);
}

} // namespace game
