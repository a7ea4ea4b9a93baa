#include "game/ui/layers/qv_small_layers.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

void showTree(engine::UIComponent* c, int on) {
    if (!c) return;
    if (auto* container = dynamic_cast<engine::UIContainer*>(c))
        container->setVisibleAll(on, 1);
    else
        c->setVisible(on);
}

void setDynamicText(const char* table, const char* id, const std::string& text) {
    engine::UIManager* m = engine::UIManager::instance();
    engine::Localization* t = m ? m->findTextTable(table) : nullptr;
    const int index = t ? t->indexOf(id) : -1;
    if (index >= 0) t->setText(index, text.c_str());
}

std::string tableText(const char* table, const char* id) {
    engine::UIManager* m = engine::UIManager::instance();
    engine::Localization* t = m ? m->findTextTable(table) : nullptr;
    return t && t->indexOf(id) >= 0 ? std::string(t->getText(id)) : std::string();
}

} // namespace

// Cursors.

void QvCursorLayer::cursorPosition(const QvCursorPlacement& p, float* x, float* y) {
    float cx = p.x + p.offsetX, cy = p.y + p.offsetY;
    if (p.horizontalJustification == 1) cx -= p.width / 2.0f;
    if (p.horizontalJustification == 2) cx -= p.width;
    if (p.verticalJustification == 1) cy -= p.height / 2.0f;
    if (p.verticalJustification == 2) cy -= p.height;
    if (x) *x = cx;
    if (y) *y = cy;
}

int QvCursorLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    cursorType_.clear();
    if (cfg.selectSection("General")) cursorType_ = engine::readUIText(cfg, "CursorType", "", 80);
    cursor_ = cursorType_.empty() ? nullptr : findComponent(cursorType_);
    return loaded;
}

void QvCursorLayer::moveTo(const QvCursorPlacement& placement) {
    float x = 0, y = 0;
    cursorPosition(placement, &x, &y);
    setVisible(1);
    if (cursor_) {
        cursor_->setVisible(1);
        cursor_->setPosition(x, y);
    }
}

int QvCursorLayerDynamic::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvCursorLayer::load(name, cfg);
    left_ = findComponent("Left");
    center_ = findComponent("Center");
    right_ = findComponent("Right");
    return loaded;
}

void QvCursorLayerDynamic::moveTo(const QvCursorPlacement& placement) {
    QvCursorLayer::moveTo(placement);
    if (right_) {
        float rx = 0, ry = 0;
        right_->getPosition(&rx, &ry);
        right_->setPosition(placement.width, ry);
    }
    if (center_) {
        float w = 0, h = 0;
        center_->getSize(&w, &h);
        center_->setSize(placement.width, h);
    }
}

void QvCursorLayerDynamic::render() {
    if (frameInStep && !frameInStep()) return;
    UILayer::render();
}

int QvCursorLayerDynamicBox::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvCursorLayer::load(name, cfg);
    static constexpr const char* Names[Parts] = {"Upper Horizontal Stretch",
                                                 "Upper Vertical Stretch",
                                                 "Arrow",
                                                 "Arrow Center",
                                                 "Lower Vertical Stretch",
                                                 "Bottom Corner",
                                                 "Lower Horizontal Stretch",
                                                 "Top Corner Mirror",
                                                 "Upper Vertical Stretch Mirror",
                                                 "Arrow Mirror",
                                                 "Lower Vertical Stretch Mirror",
                                                 "Bottom Corner Mirror"};
    parts_.clear();
    for (const char* n : Names)
        parts_.push_back(findComponent(n));
    return loaded;
}

void QvCursorLayerDynamicBox::moveTo(const QvCursorPlacement& p) {
    QvCursorLayer::moveTo(p);
    float x = 0, y = 0;
    cursorPosition(p, &x, &y);
    auto size = [&](int i, float w, float h) {
        if (engine::UIComponent* c = part(i)) {
            float cw = 0, ch = 0;
            c->getSize(&cw, &ch);
            c->setSize(w < 0 ? cw : w, h < 0 ? ch : h);
        }
    };
    auto at = [&](int i, float px, float py) {
        if (engine::UIComponent* c = part(i)) c->setPosition(px, py);
    };
    // The horizontal pieces take the width, the vertical pieces the height; the mirror pieces
    // sit at the right edge.
    size(UpperHorizontal, p.width, -1);
    at(UpperHorizontal, 0, 0);
    size(LowerHorizontal, p.width, -1);
    at(LowerHorizontal, 0, p.height);
    for (int i : {UpperVertical, LowerVertical})
        size(i, -1, p.height / 2.0f);
    at(UpperVertical, 0, 0);
    at(Arrow, 0, p.height / 2.0f);
    at(ArrowCenter, 0, p.height / 2.0f);
    at(LowerVertical, 0, p.height / 2.0f);
    at(BottomCorner, 0, p.height);
    for (int i : {UpperVerticalMirror, LowerVerticalMirror})
        size(i, -1, p.height / 2.0f);
    at(TopCornerMirror, p.width, 0);
    at(UpperVerticalMirror, p.width, 0);
    at(ArrowMirror, p.width, p.height / 2.0f);
    at(LowerVerticalMirror, p.width, p.height / 2.0f);
    at(BottomCornerMirror, p.width, p.height);
    for (int i : {Arrow, LowerVertical})
        if (engine::UIComponent* c = part(i)) c->setVisible(p.showLeftArrow ? 1 : 0);
    for (int i : {ArrowMirror, LowerVerticalMirror})
        if (engine::UIComponent* c = part(i)) c->setVisible(p.showRightArrow ? 1 : 0);
}

// Slider and arrows.

int QvSliderLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    slider_ = findComponent("Slider");
    return loaded;
}

void QvSliderLayer::onPageActivated() {
    UILayer::onPageActivated();
    showTree(findComponent("Root"), 1);
}

void QvSliderLayer::showSlider(int on) {
    showTree(slider_, on);
}

void QvSliderLayer::place(float x, float y, float length) {
    if (!slider_) return;
    slider_->setPosition(x, y);
    float w = 0, h = 0;
    slider_->getSize(&w, &h);
    slider_->setSize(w, length);
}

int QvTextArrowsLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    left_ = findComponent("Left Arrow");
    right_ = findComponent("Right Arrow");
    return loaded;
}

void QvTextArrowsLayer::onPageActivated() {
    UILayer::onPageActivated();
    showTree(findComponent("Root"), 1);
}

void QvTextArrowsLayer::showArrows(int on) {
    if (left_) left_->setVisible(on);
    if (right_) right_->setVisible(on);
}

void QvTextArrowsLayer::placeArrows(float leftX, float leftY, float rightX, float rightY) {
    if (left_) left_->setPosition(leftX, leftY);
    if (right_) right_->setPosition(rightX, rightY);
}

// Jukebox panel.

QvJukeboxLayer::~QvJukeboxLayer() {
    setMusic(nullptr);
    if (movie_) movie_->removeVariableListener("AnimOnDone", this);
}

std::string QvJukeboxLayer::fitName(const char* text, const engine::ScreenTextFont* font) {
    std::string s = text ? text : "";
    if (s.size() > NameCapacity) s.resize(NameCapacity);
    if (font) engine::truncateTextWithEllipsis(s, NameWidth, *font);
    return s;
}

int QvJukeboxLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    font_ = nullptr;
    if (cfg.selectSection("General"))
        if (const std::string font = engine::readUIText(cfg, "Font", "", 80); !font.empty())
            if (engine::UIManager* m = engine::UIManager::instance()) {
                font_ = m->fontList().findFont(font.c_str());
                if (!font_) {
                    if (auto* qv = dynamic_cast<QvUIManager*>(m)) qv->reportMissing("font", font);
                }
            }
    if (movie_) movie_->removeVariableListener("AnimOnDone", this);
    movie_ = dynamic_cast<engine::UIFlashComponent*>(findComponent("Movie"));
    if (movie_) {
        movie_->addVariableListener("AnimOnDone", this);
        movie_->setEnabled(0);
    }
    return loaded;
}

void QvJukeboxLayer::setMusic(engine::Music* music) {
    if (music_) music_->removePersistentRequest(this);
    music_ = music;
    if (music_) music_->addPersistentRequest(this);
}

void QvJukeboxLayer::onSongChanged(engine::Music*, std::int32_t song) {
    song_ = song;
}

void QvJukeboxLayer::setMode(int mode) {
    mode_ = mode;
    QvMoviePage::setMovieMode(movie_, mode);
}

void QvJukeboxLayer::onFlashVariableChanged(const char* name, engine::UIFlashComponent*,
                                            const ui::SWFVariable& variable) {
    if (name && engine::sameUIName(name, "AnimOnDone") && QvMoviePage::variableValue(variable) == 1.0)
        hold_ = HoldSeconds;
}

void QvJukeboxLayer::update(float dt) {
    UILayer::update(dt);
    if (song_ >= 0) {
        if (movie_) movie_->setEnabled(1);
        band_ = fitName(music_ ? music_->getSongArtist(song_) : nullptr, font_);
        title_ = fitName(music_ ? music_->getSongTitle(song_) : nullptr, font_);
        auto* manager = dynamic_cast<QvUIManager*>(engine::UIManager::instance());
        const char* table = manager && manager->uiMode == QvUIModeRace ? "INGAME" : "FRONTEND";
        setDynamicText(table, "STR_DYN_JUKEBOX_BAND_NAME", band_);
        setDynamicText(table, "STR_DYN_JUKEBOX_SONG_TITLE", title_);
        setMode(0);
        hold_ = 0.0f;
        song_ = -1;
    }
    if (hold_ > 0.0f) {
        hold_ -= dt;
        if (hold_ <= 0.0f) {
            hold_ = 0.0f;
            setMode(1);
        }
    }
}

// Invitation icons.

int QvNetInviteIconsLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    invite_ = findComponent("Invite");
    request_ = findComponent("Request");
    showInvite(0);
    showRequest(0);
    return loaded;
}

void QvNetInviteIconsLayer::showInvite(int on) {
    if (!invite_) return;
    invite_->setEnabled(on);
    invite_->setVisible(on);
}

void QvNetInviteIconsLayer::showRequest(int on) {
    if (!request_) return;
    request_->setEnabled(on);
    request_->setVisible(on);
}

// Online sign-in panel.

int QvSilentSignInLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvUILayer::load(name, cfg);
    x_ = targetX_ = RestX;
    panel_ = findComponent("Panel Slide");
    button_ = findComponent("Button");
    if (panel_) {
        panel_->setEnabled(0);
        panel_->setVisible(0);
    }
    if (button_) {
        showTree(button_, 0);
        button_->setAlpha(0);
        button_->setPosition(RestX, ButtonY);
    }
    fadingIn_ = sliding_ = showing_ = enabled = stateA = stateB = false;
    fade_ = 0;
    return loaded;
}

void QvSilentSignInLayer::show(int force) {
    if (friendListOpen && friendListOpen()) return;
    if (!force) {
        engine::UIManager* m = engine::UIManager::instance();
        const engine::UIPage* top = m ? m->getTopPage(0) : nullptr;
        if (top && (engine::sameUIName(top->name(), "PopupTRC") || engine::sameUIName(top->name(), "Popup")))
            return;
        if (showing_ || !enabled) return;
    }
    if (stateA && stateB) {
        targetX_ = 97.0f;
        if (icons) {
            if (icons->invite()) icons->invite()->setPosition(37.0f, 37.0f);
            if (icons->request()) icons->request()->setPosition(67.0f, 37.0f);
        }
    } else if (stateA || stateB) {
        targetX_ = 67.0f;
        if (icons) {
            if (icons->invite()) icons->invite()->setPosition(37.0f, 37.0f);
            if (icons->request()) icons->request()->setPosition(37.0f, 37.0f);
        }
    } else {
        targetX_ = RestX;
    }
    showing_ = true;
    if (button_) {
        showTree(button_, 1);
        button_->setAlpha(0);
    }
    fadingIn_ = true;
    fade_ = 0;
}

void QvSilentSignInLayer::hide() {
    showing_ = false;
    if (button_) {
        showTree(button_, 0);
        button_->setAlpha(0);
    }
    fade_ = 0;
}

void QvSilentSignInLayer::update(float dt) {
    QvUILayer::update(dt);
    if (fadingIn_) {
        fade_ += 7;
        if (button_) button_->setAlpha(std::min(fade_, 255));
        if (fade_ > 248) fadingIn_ = false;
    }
    if (sliding_) {
        const float d = targetX_ - x_;
        x_ = std::fabs(d) < 5.0f ? targetX_ : x_ + (d > 0 ? 5.0f : -5.0f);
        if (button_) button_->setPosition(x_ - 15.0f, ButtonY);
        if (x_ == targetX_) {
            sliding_ = false;
            iconFade_ = 0;
        }
    }
    if (iconFade_ >= 0 && icons) {
        iconFade_ += 7;
        for (engine::UIComponent* c : {icons->invite(), icons->request()})
            if (c) c->setAlpha(std::min(iconFade_, 255));
        if (iconFade_ > 248) iconFade_ = -1;
    }
}

// Peers that left.

int QvOverlayNetInfoLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    info_ = dynamic_cast<engine::UITextComponent*>(findComponent("Info"));
    return loaded;
}

void QvOverlayNetInfoLayer::clear() {
    queue_.clear();
    shown_.clear();
    timer_ = 0.0f;
    if (info_) {
        info_->setTextRaw("");
        info_->setVisible(0);
    }
    setVisible(0);
}

void QvOverlayNetInfoLayer::onPageActivated() {
    UILayer::onPageActivated();
    clear();
}

void QvOverlayNetInfoLayer::onPageDeactivated() {
    UILayer::onPageDeactivated();
    clear();
}

void QvOverlayNetInfoLayer::showName(const std::string& name) {
    shown_ = name;
    timer_ = ShowSeconds;
    setDynamicText("NETWORK", "STR_PEER_NAME", name);
    if (info_) {
        info_->setTextRaw(tableText("NETWORK", "STR_PEER_DISCONNECTED").c_str());
        info_->setVisible(1);
    }
    setVisible(1);
}

void QvOverlayNetInfoLayer::onNetEvent(int type, const char* name) {
    if ((type != 5 && type != 11) || !name) return;
    std::string peer(name);
    if (peer.size() > NameCapacity - 1) peer.resize(NameCapacity - 1);
    if (timer_ <= 0.0f) {
        showName(peer);
    } else if (int(queue_.size()) < QueueRoom) {
        queue_.push_back(peer);
    } else {
        platform::trace(platform::TraceLevel::Info, "ui", "peer notice dropped: %s", peer.c_str());
    }
}

void QvOverlayNetInfoLayer::update(float dt) {
    UILayer::update(dt);
    if (timer_ <= 0.0f) return;
    timer_ -= dt;
    if (timer_ > 0.0f) return;
    timer_ = 0.0f;
    if (!queue_.empty()) {
        const std::string next = queue_.front();
        queue_.pop_front();
        showName(next);
        return;
    }
    shown_.clear();
    if (info_) {
        info_->setTextRaw("");
        info_->setVisible(0);
    }
    setVisible(0);
}

// Debug overlay.

int QvDebugOverlays::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvUILayer::load(name, cfg);
    fps_ = dynamic_cast<engine::UITextComponent*>(findComponent("FPS"));
    minFps_ = dynamic_cast<engine::UITextComponent*>(findComponent("Min FPS"));
    updates_ = dynamic_cast<engine::UITextComponent*>(findComponent("Updates"));
    fpsIcon_ = findComponent("FPS Icon");
    return loaded;
}

bool QvDebugOverlays::drawn() const {
    const QvUIGlobals& g = qvUIGlobals();
    return g.debugMode != 0 && localPlayers == 1 && (g.debugMode < 2 || playerInterface);
}

void QvDebugOverlays::onPageActivated() {
    QvUILayer::onPageActivated();
    lowest_ = 100000.0f;
    accumulator_ = 0.0f;
    if (updates_) {
        char text[64] = "";
        if (qvUIGlobals().debugBuildLabel) std::snprintf(text, sizeof text, "Build : %s %04d", "FC", 53);
        updates_->setTextRaw(text);
    }
}

void QvDebugOverlays::update(float dt) {
    QvUILayer::update(dt);
    if (!drawn()) return;
    accumulator_ += dt;
    if (qvUIGlobals().debugMode == 3) {
        if (fps_) fps_->setTextRaw("");
        if (minFps_) minFps_->setTextRaw("");
        if (fpsIcon_) fpsIcon_->setVisible(0);
        return;
    }
    const float rate = frameRate ? frameRate() : 0.0f;
    if (std::isfinite(rate)) lowest_ = std::min(lowest_, rate);
    char text[48];
    std::snprintf(text, sizeof text, "FPS = %.2f", std::isfinite(rate) ? rate : 0.0f);
    fpsColor_ = rate > 29.0f ? 0xFF00FF00u : rate < 27.0f ? 0xFFFF0000u : 0xFFFFFF00u;
    if (!qvUIGlobals().debugBuildLabel) {
        fpsColor_ = 0;
        if (updates_) updates_->setTextRaw("");
    }
    if (fps_) {
        fps_->setTextRaw(text);
        fps_->setColor(fpsColor_);
    }
}

void QvDebugOverlays::render() {
    if (drawn()) QvUILayer::render();
}

} // namespace game
