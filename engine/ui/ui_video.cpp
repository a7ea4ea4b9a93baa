#include "engine/ui/ui_video.h"

#include "engine/audio/music.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "engine/core/game.h"
#include "engine/pc/xbox_media_control.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_page.h"
#include "engine/ui/ui_param_reading.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The game's music gives way to a movie's sound.
void silenceMusic() {
    SoundInterface* sound = SoundInterface::instance();
    if (Music* music = sound ? sound->music() : nullptr) music->stop(0.0f);
}

} // namespace

// Manager.

UIVideoManager::UIVideoManager(UIManager& manager)
    : manager_(manager), media_(std::make_unique<pc::XboxMediaControl>()) {
    if (!manager_.videoManager()) manager_.setVideoManager(this);
}

UIVideoManager::~UIVideoManager() {
    close();
    if (manager_.videoManager() == this) manager_.setVideoManager(nullptr);
}

void UIVideoManager::setTopPageVisible(int on) {
    if (UIPage* page = manager_.getTopPage(0)) page->visible = on;
}

int UIVideoManager::tick(float seconds) {
    // A movie that ended by itself (or broke off) gives the page back.
    if (playing && !media_->playing()) stop();
    return GameObject::tick(seconds);
}

int UIVideoManager::renderPre3D() {
    if (open_) media_->renderPre3D();
    return GameObject::renderPre3D();
}

int UIVideoManager::render3D() {
    if (open_) media_->render3D();
    return GameObject::render3D();
}

int UIVideoManager::open(const char* name, const char* folder, int, int, int, int, int x2, int y2, int w2,
                         int h2) {
    if (open_) {
        if (playing) stop();
        media_->close();
        if (viewportsSaved_ && Game::instance())
            Game::instance()->setViewports(savedViewports_[0], savedViewports_[1], savedViewports_[2],
                                           savedViewports_[3]);
        viewportsSaved_ = false;
        open_ = 0;
    }
    if (!name) return 0;
    const std::string path = root + (folder ? folder : "") + name + ".bik";
    if (!media_->open(path.c_str())) {
        platform::trace(platform::TraceLevel::Warning, "UI", "movie %s does not open", path.c_str());
        return 0;
    }
    platform::trace(platform::TraceLevel::Info, "UI", "the movie %s opens", path.c_str());
    media_->setup(nullptr, float(x2), float(y2), float(w2), float(h2));
    if (Game* game = Game::instance(); game && uiCamera) {
        game->getViewports(savedViewports_);
        viewportsSaved_ = true;
        game->setViewports(uiCamera, nullptr, nullptr, nullptr);
    }
    open_ = 1;
    return 1;
}

int UIVideoManager::play(int pageVisible, int volume) {
    if (!open_) return 0;
    if (!media_->play(std::clamp(volume, 0, 100))) return 0;
    playing = 1;
    setTopPageVisible(pageVisible);
    return 1;
}

void UIVideoManager::pause(int paused, int keepPageVisible) {
    media_->pause(paused != 0);
    setTopPageVisible(paused || keepPageVisible ? 1 : 0);
}

void UIVideoManager::stop() {
    media_->stop();
    playing = 0;
    setTopPageVisible(1);
}

void UIVideoManager::close() {
    if (playing) stop();
    media_->close();
    if (viewportsSaved_ && Game::instance())
        Game::instance()->setViewports(savedViewports_[0], savedViewports_[1], savedViewports_[2],
                                       savedViewports_[3]);
    viewportsSaved_ = false;
    open_ = 0;
}

int isUIVideoPlaying() {
    UIManager* m = UIManager::instance();
    UIVideoManager* v = m ? m->videoManager() : nullptr;
    return v ? v->isPlaying() : 0;
}

// Component.

UIVideoComponent::UIVideoComponent() = default;

UIVideoComponent::~UIVideoComponent() = default;

UIVideoManager* UIVideoComponent::videos() const {
    UIManager* m = UIManager::instance();
    return m ? m->videoManager() : nullptr;
}

int UIVideoComponent::openMovie() {
    UIVideoManager* v = videos();
    if (!v || movie_.empty()) return 0;
    // A name from a page's file stays below the movie folder.
    if (movie_.find_first_of("/\\:") != std::string::npos || movie_.find("..") != std::string::npos) {
        platform::trace(platform::TraceLevel::Warning, "UI", "movie name %s leaves the movie folder",
                        movie_.c_str());
        return 0;
    }
    return v->open(movie_.c_str(), "UI\\Vid\\", mediaX, mediaY, mediaWidth, mediaHeight, x, y, width, height);
}

void UIVideoComponent::startPlayback() {
    UIVideoManager* v = videos();
    if (!v || !v->isOpen()) return;
    silenceMusic();
    savedCursor_ = v->cursorShown;
    v->cursorShown = 0;
    x = mediaX = viewportX;
    y = mediaY = viewportY;
    width = mediaWidth = viewportWidth;
    height = mediaHeight = viewportHeight;
    v->play(topPageVisible, volume);
}

void UIVideoComponent::playMovie(const char* name) {
    UIVideoManager* v = videos();
    if (!name || !v) return;
    const std::string wanted(name, std::min<std::size_t>(std::strlen(name), NameCapacity - 1));
    if (!sameUIName(wanted, movie_)) {
        if (v->isOpen()) v->close();
        movie_ = wanted;
    } else if (v->isOpen()) {
        return;
    }
    if (openMovie()) startPlayback();
}

void UIVideoComponent::stop() {
    UIVideoManager* v = videos();
    if (!v) return;
    v->cursorShown = savedCursor_;
    v->stop();
}

void UIVideoComponent::closeMovie() {
    if (UIVideoManager* v = videos(); v && v->isOpen()) v->close();
}

void UIVideoComponent::onActivate() {
    if (playOnStart && openMovie()) startPlayback();
}

void UIVideoComponent::onDeactivate() {
    if (!playOnStart) return;
    stop();
    closeMovie();
}

void UIVideoComponent::setVisible(int on) {
    UIComponent::setVisible(on);
    if (on) silenceMusic();
    if (UIVideoManager* v = videos(); v && v->isOpen()) v->pause(on ? 0 : 1, 1);
    setEnabled(on);
}

void UIVideoComponent::setEnabled(int on) {
    enabled = on;
    if (UIVideoManager* v = videos()) {
        if (on)
            v->media()->activate();
        else
            v->media()->deactivate();
    }
}

int UIVideoComponent::load(std::string_view name, ParamFile& cfg, UILayer*) {
    setName(name);
    std::string movie = readUIText(cfg, "MovieName", "", NameCapacity - 1);
    movie.erase(std::remove(movie.begin(), movie.end(), '"'), movie.end());
    movie_ = movie;
    auto readInt = [&cfg](const char* key, int fallback) {
        int v = fallback;
        if (!hasUIKey(cfg, key) || cfg.readInts(key, &v, 1) != 1) return fallback;
        return v;
    };
    x = readInt("X", viewportX);
    y = readInt("Y", viewportY);
    width = std::max(0, readInt("Width", viewportWidth));
    height = std::max(0, readInt("Height", viewportHeight));
    mediaX = readInt("MediaX", 0);
    mediaY = readInt("MediaY", 0);
    mediaWidth = std::max(0, readInt("MediaWidth", viewportWidth));
    mediaHeight = std::max(0, readInt("MediaHeight", viewportHeight));
    volume = std::clamp(readInt("Volume", 100), 0, 100);
    playOnStart = readInt("PlayOnStart", 0);
    loop = readInt("Loop", 0);
    topPageVisible = readInt("TopPageVisible", 1);
    return 1;
}

} // namespace engine
