#include "game/ui/hud/qv_overlays_timing.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/flash/swf_player.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

std::string raceTimeText(float seconds) {
    char text[16];
    formatRaceTime(text, sizeof text, seconds, true);
    return text;
}

// Lap time and best lap ---------------------------------------------------------------

void QvOverlayActivityRaceTimers::loadSettings(engine::ParamFile& cfg) {
    time_ = findText("Time");
    cfg.readFloat("InTime", 0.5f, &inTime);
    cfg.readFloat("StayTime", 2.0f, &stayTime);
    cfg.readFloat("OutTime", 0.5f, &outTime);
    animColor = readColor(cfg, "AnimColor");
    defaultColor = readColor(cfg, "DefaultColor");
}

void QvOverlayActivityRaceTimers::paint(std::uint32_t argb) {
    color_ = argb;
    setColor(time_, argb);
}

void QvOverlayActivityRaceTimers::showTime(float seconds) {
    shown_ = raceTimeText(seconds);
    setText(time_, shown_.c_str());
}

void QvOverlayActivityRaceTimers::startBlink() {
    blink_ = BlinkIn;
    timer_ = inTime;
}

void QvOverlayActivityRaceTimers::reset() {
    blink_ = BlinkIdle;
    timer_ = 0.0f;
    paint(defaultColor);
    showTime(0.0f);
}

void QvOverlayActivityRaceTimers::update(float dt) {
    // A time of zero (or not finite) ends its step at once rather than dividing by it.
    const auto share = [](float timer, float whole) { return whole > 0.0f ? 1.0f - timer / whole : 1.0f; };
    switch (blink_) {
    case BlinkIn:
        paint(blendArgb(defaultColor, animColor, share(timer_, inTime)));
        timer_ -= dt;
        if (timer_ <= 0.0f) {
            timer_ = stayTime;
            blink_ = BlinkHold;
            paint(animColor);
        }
        break;
    case BlinkHold:
        timer_ -= dt;
        if (timer_ <= 0.0f) {
            timer_ = outTime;
            blink_ = BlinkOut;
        }
        break;
    case BlinkOut:
        paint(blendArgb(animColor, defaultColor, share(timer_, outTime)));
        timer_ -= dt;
        if (timer_ <= 0.0f) {
            timer_ = 0.0f;
            blink_ = BlinkIdle;
            paint(defaultColor);
        }
        break;
    default:
        break;
    }
    QvOverlay::update(dt);
}

void QvOverlayLapTime::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(time_, "STR_DYN_LAP_TIME");
}

void QvOverlayLapTime::showRunningTime(float seconds) {
    if (blink_ != BlinkIdle) return;
    showTime(seconds);
    paint(defaultColor);
}

void QvOverlayLapTime::showLapDone(float seconds) {
    showTime(seconds);
    startBlink();
}

void QvOverlayBestLapTime::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(time_, "STR_DYN_BEST_LAP_TIME");
}

void QvOverlayBestLapTime::reset() {
    blink_ = BlinkIdle;
    timer_ = 0.0f;
    paint(defaultColor);
    // A ghost's time that was shown stays; never the table's placeholder.
    if (!ghostRace || shown_.empty()) showTime(0.0f);
}

void QvOverlayBestLapTime::showBestLap(float seconds, bool blink) {
    showTime(seconds);
    if (blink) startBlink();
}

// Gap and timer ---------------------------------------------------------------------

void QvOverlayTimeBehindLeader::loadSettings(engine::ParamFile& cfg) {
    time_ = findText("Time");
    positiveColor = readColor(cfg, "PositiveColor");
    negativeColor = readColor(cfg, "NegativeColor");
}

void QvOverlayTimeBehindLeader::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(time_, "STR_DYN_TIME_BEHIND_LEADER");
}

void QvOverlayTimeBehindLeader::showGap(float seconds) {
    shown_ = raceTimeText(seconds);
    setText(time_, shown_.c_str());
    color_ = seconds >= 0.0f || std::isnan(seconds) ? positiveColor : negativeColor;
    setColor(time_, color_);
}

void QvOverlayTimer::loadSettings(engine::ParamFile&) {
    time_ = findText("Time");
}

void QvOverlayTimer::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(time_, "STR_DYN_TIME_DISPLAY");
}

void QvOverlayTimer::showTime(float seconds) {
    shown_ = raceTimeText(seconds < 0.0f || !std::isfinite(seconds) ? 0.0f : seconds);
    setText(time_, shown_.c_str());
}

// Thirty-second board ---------------------------------------------------------------

void QvOverlay30Sec::loadSettings(engine::ParamFile&) {
    board_ = findComponent("CountdownBoard");
}

void QvOverlay30Sec::reset() {
    started_ = shown_ = false;
    elapsed_ = tilt_ = fade_ = 0.0f;
    alpha_ = 0;
    scale_ = 1.0f;
    rotation_ = 0.0f;
    // Nothing of the board shows before its start.
    showComponent(board_, false);
    apply();
}

void QvOverlay30Sec::start() {
    if (started_) return;
    showComponent(board_, true);
    elapsed_ = tilt_ = fade_ = 0.0f;
    shown_ = false;
    started_ = true;
}

void QvOverlay30Sec::stop() {
    showComponent(board_, false);
    alpha_ = 0;
    scale_ = 0.0f;
    rotation_ = 0.0f;
    started_ = false;
    apply();
}

void QvOverlay30Sec::apply() {
    setAlphaOf(board_, alpha_);
    setScaleRotation(board_, scale_, rotation_ * 3.14159265f / 180.0f);
}

void QvOverlay30Sec::update(float dt) {
    if (started_) {
        elapsed_ += dt;
        if (elapsed_ < 1.25f) {
            if (!shown_) {
                fade_ += dt;
                const float v = 4.0f * fade_;
                alpha_ = std::min(255, int(255.0f * v));
                if (alpha_ >= 255) shown_ = true;
                scale_ = std::min(1.0f, v);
            }
        } else {
            tilt_ += dt;
            if (tilt_ < 0.85f) {
                fade_ = 0.0f;
                rotation_ = std::clamp(-360.0f * tilt_, -90.0f, 0.0f);
            } else if (shown_) {
                fade_ += dt;
                if (fade_ < 0.25f) {
                    alpha_ = int(255.0f - 255.0f * 4.0f * fade_);
                    scale_ = 1.0f - 4.0f * fade_;
                } else {
                    scale_ = 0.0f;
                    alpha_ = 255;
                    shown_ = false;
                }
            }
        }
        apply();
    }
    QvOverlay::update(dt);
}

// 3-2-1 ----------------------------------------------------------------------------

void QvOverlay321::loadSettings(engine::ParamFile&) {
    movie_ = findFlash("321 Go Countdown");
    text_ = movie_ ? nullptr : findText("321 Go Countdown");
}

void QvOverlay321::setMode(int mode) {
    mode_ = mode;
    engine::UIComponent* shown = movie_ ? static_cast<engine::UIComponent*>(movie_) : text_;
    if (mode == ModeIdle) {
        showComponent(shown, false);
        return;
    }
    if (mode == 0) showComponent(shown, true);
    restartMovie(movie_, mode);
    if (text_) {
        static constexpr const char* Ids[] = {"STR_COUNTDOWN_READY", "STR_COUNTDOWN_3", "STR_COUNTDOWN_2",
                                              "STR_COUNTDOWN_1", "STR_COUNTDOWN_GO"};
        text_->setText(tableText(Ids[std::clamp(mode, 0, 4)]).c_str());
    }
}

void QvOverlay321::onActivityEvent(int type) {
    engine::UIComponent* shown = movie_ ? static_cast<engine::UIComponent*>(movie_) : text_;
    if (type == 1) {
        if (mode_ == ModeIdle || (shown && !shown->visible)) setMode(0);
    } else if (type == 24) {
        if (mode_ < 3) setMode(mode_ + 1);
    } else if (type == 3) {
        setMode(4);
        timer_ = 0.0f;
    }
}

void QvOverlay321::update(float dt) {
    if (mode_ == 4) {
        timer_ += dt;
        if (timer_ >= 2.0f) setMode(ModeIdle);
    }
    QvOverlay::update(dt);
}

// Flags ----------------------------------------------------------------------------

void QvOverlayFlags::loadSettings(engine::ParamFile&) {
    whiteFlag_ = findComponent("WhiteFlag");
    checkerFlag_ = findComponent("CheckerFlag");
}

void QvOverlayFlags::reset() {
    showComponent(whiteFlag_, false);
    showComponent(checkerFlag_, false);
    white_ = checker_ = false;
    timer_ = 0.0f;
}

void QvOverlayFlags::show(engine::UIComponent* flag, bool& shown) {
    showComponent(flag, true);
    if (auto* movie = dynamic_cast<engine::UIFlashComponent*>(flag)) movie->restart();
    shown = true;
    timer_ = textFlagSeconds;
}

void QvOverlayFlags::onLap(int lapsCompleted, int laps) {
    if (laps <= 0) return;
    if (lapsCompleted == laps)
        show(checkerFlag_, checker_);
    else if (lapsCompleted + 1 == laps)
        show(whiteFlag_, white_);
}

void QvOverlayFlags::onAnimDone() {
    reset();
}

void QvOverlayFlags::update(float dt) {
    // A movie says when it is done; a flag of another kind goes after its time.
    // A movie missing, damaged or without the variable is timed as a text would be.
    if ((white_ || checker_) && timer_ > 0.0f) {
        auto* m = dynamic_cast<engine::UIFlashComponent*>(checker_ ? checkerFlag_ : whiteFlag_);
        ui::SWFVariable done;
        if (!(m && m->getVariable("AnimDone", &done))) {
            if (std::isfinite(dt) && dt > 0.0f) timer_ -= dt;
            if (timer_ <= 0.0f) onAnimDone();
        } else if (QvMoviePage::variableValue(done) == 1.0) {
            onAnimDone();
        }
    }
    QvOverlay::update(dt);
}

// Race position --------------------------------------------------------------------

void QvOverlayRacePosition::loadSettings(engine::ParamFile& cfg) {
    cfg.readFloat("MaxScale", 1.5f, &maxScale);
    cfg.readFloat("MinScale", 1.0f, &minScale);
    cfg.readFloat("ScaleUpTime", 0.1f, &scaleUpTime);
    cfg.readFloat("ScaleStayTime", 0.3f, &scaleStayTime);
    cfg.readFloat("ScaleDownTime", 0.1f, &scaleDownTime);
    int rgba[4] = {0, 255, 0, 255};
    if (cfg.readInts("PlayerColor", rgba, 4))
        playerColor = engine::packUIColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    int white[4] = {255, 255, 255, 255};
    if (cfg.readInts("DefaultColor", white, 4))
        defaultColor = engine::packUIColor(white[0], white[1], white[2], white[3]);
    cfg.readFloat("MoveSpeed", 20.0f, &moveSpeed);
    cfg.readFloat("MoveAlpha", 124.0f, &moveAlpha);
    for (int i = 0; i < Slots; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "SlotOffset%d", i + 1);
        cfg.readFloat(key, 20.0f * float(i), &slotOffset[std::size_t(i)]);
    }
    for (int i = 0; i < Rows; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Player%d", i + 1);
        rows_[std::size_t(i)].component = findText(name);
    }
    for (int i = 0; i < Slots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Position%d", i + 1);
        slots_[std::size_t(i)].component = findText(name);
    }
    for (int i = 0; i < Rows; ++i)
        if (auto* c = rows_[std::size_t(i)].component)
            c->getPosition(&baseX_[std::size_t(i)], &baseY_[std::size_t(i)]);
}

void QvOverlayRacePosition::applyLayout(engine::UILayout* layout) {
    QvOverlay::applyLayout(layout);
    // A layout places the rows once; later ones would find them moved.
    if (!layout || layoutSeen_) return;
    layoutSeen_ = true;
    for (int i = 0; i < Rows; ++i)
        if (auto* c = rows_[std::size_t(i)].component)
            c->getPosition(&baseX_[std::size_t(i)], &baseY_[std::size_t(i)]);
}

void QvOverlayRacePosition::setSlotText(Slot& s, const std::string& text) {
    s.text = text;
    setText(s.component, text.c_str());
}

void QvOverlayRacePosition::startPop(Slot& s) {
    s.pop = 1;
    s.timer = scaleUpTime;
}

void QvOverlayRacePosition::place(Row& r) {
    const std::size_t i = std::size_t(&r - rows_.data());
    if (!r.component) return;
    r.component->setPosition(baseX_[i], baseY_[i] + r.y);
    setColor(r.component, r.color);
    setAlphaOf(r.component, r.alpha);
    // A text draws whatever its alpha: a clear row is hidden.
    r.component->setVisible(r.visible && r.alpha > 0 ? 1 : 0);
}

void QvOverlayRacePosition::reset() {
    updatePositions(known_, 0);
}

void QvOverlayRacePosition::updatePositions(const std::vector<QvPositionRacer>& racers, int animate) {
    known_.assign(racers.begin(),
                  racers.begin() + std::ptrdiff_t(std::min<std::size_t>(racers.size(), Rows)));
    if (!animate) {
        for (Slot& s : slots_) {
            s.color = defaultColor;
            s.scale = minScale;
            s.pop = 0;
            setSlotText(s, "");
        }
        for (Row& r : rows_) {
            r.racer = nullptr;
            r.slot = 3;
            r.position = 0;
            r.y = r.targetY = slotOffset[3];
            r.color = defaultColor;
            r.alpha = 0;
            r.visible = false;
            r.text.clear();
            setText(r.component, "");
        }
    } else {
        for (int i = 0; i < 3; ++i)
            setSlotText(slots_[std::size_t(i)], "");
    }
    for (Row& r : rows_)
        if (!r.racer) r.visible = false;
    char number[16];
    for (std::size_t a = 0; a < known_.size() && known_[a].key; ++a) {
        const QvPositionRacer& racer = known_[a];
        std::snprintf(number, sizeof number, "%d", int(a) + 1);
        if (a < 3) setSlotText(slots_[a], number);
        Row* row = nullptr;
        for (Row& r : rows_)
            if (r.racer == racer.key) row = &r;
        // A row taken now has no place of its own to move from: it is placed as a set-up is.
        bool fresh = false;
        if (!row)
            for (Row& r : rows_)
                if (!r.racer) {
                    row = &r;
                    r.racer = racer.key;
                    r.color = racer.key == ownRacer ? playerColor : defaultColor;
                    r.visible = true;
                    fresh = true;
                    r.text = racer.name;
                    setText(r.component, r.text.c_str());
                    setScaleRotation(r.component, 0.96f, 0.0f);
                    break;
                }
        if (!row) continue;
        const bool own = racer.key == ownRacer;
        const int c = std::min(int(a), 3);
        const int moving = animate && !fresh ? 1 : 0;
        if (moving) {
            if (c != row->slot) {
                row->alpha = int(moveAlpha);
                if (own && row->slot == 3) {
                    setSlotText(slots_[3], "");
                    slots_[std::size_t(row->slot)].color = defaultColor;
                }
            }
        } else {
            row->alpha = c < 3 || own ? 255 : 0;
            if (own) {
                Slot& s = slots_[std::size_t(c)];
                setSlotText(s, number);
                s.color = playerColor;
                lastShown_ = int(a);
            }
        }
        if (moving && c == row->slot) {
            row->position = int(a);
            continue;
        }
        row->targetY = slotOffset[std::size_t(c)];
        row->state = moving;
        row->slot = c;
        row->position = int(a);
        if (!moving) row->y = row->targetY;
    }
    for (Row& r : rows_)
        place(r);
    for (Slot& s : slots_) {
        setColor(s.component, s.color);
        setScaleRotation(s.component, s.scale, 0.0f);
    }
}

void QvOverlayRacePosition::update(float dt) {
    char number[16];
    for (Row& r : rows_) {
        const bool own = r.racer && r.racer == ownRacer;
        if (r.state == 1) {
            const float step = dt * moveSpeed;
            if (std::fabs(r.targetY - r.y) <= step) {
                r.y = r.targetY;
                r.state = 0;
                // The fourth slot is the player's alone: another racer arriving there goes.
                r.alpha = r.slot < 3 || own ? 255 : 0;
                if (own) {
                    Slot& s = slots_[std::size_t(r.slot)];
                    s.color = playerColor;
                    startPop(s);
                }
            } else {
                r.y += r.targetY > r.y ? step : -step;
                if (!own) {
                    const float s3 = slotOffset[2], s4 = slotOffset[3];
                    r.alpha = r.y > s3 && s4 != s3 ? int(255.0f * (s4 - r.y) / (s4 - s3)) : int(moveAlpha);
                }
            }
        }
        if (own && r.state == 0 && r.slot == 3 && r.position != lastShown_) {
            std::snprintf(number, sizeof number, "%d", r.position + 1);
            Slot& s = slots_[3];
            setSlotText(s, number);
            s.color = playerColor;
            startPop(s);
            lastShown_ = r.position;
        }
        place(r);
    }
    for (Slot& s : slots_) {
        if (s.pop == 1) {
            s.timer -= dt;
            s.scale = scaleUpTime > 0.0f
                          ? maxScale - (std::max(s.timer, 0.0f) / scaleUpTime) * (maxScale - minScale)
                          : maxScale;
            if (s.timer <= 0.0f) {
                s.pop = 2;
                s.scale = maxScale;
                s.timer = scaleStayTime;
            }
        } else if (s.pop == 2) {
            s.timer -= dt;
            if (s.timer <= 0.0f) {
                s.pop = 3;
                s.timer = scaleDownTime;
            }
        } else if (s.pop == 3) {
            s.timer -= dt;
            s.scale = scaleDownTime > 0.0f
                          ? minScale + (std::max(s.timer, 0.0f) / scaleDownTime) * (maxScale - minScale)
                          : minScale;
            if (s.timer <= 0.0f) {
                s.pop = 0;
                s.scale = minScale;
            }
        }
        setColor(s.component, s.color);
        setScaleRotation(s.component, s.scale, 0.0f);
    }
    QvOverlay::update(dt);
}

// Split-screen position ------------------------------------------------------------

void QvOverlayRacePositionSplit::loadSettings(engine::ParamFile&) {
    movie_ = findFlash("Position");
    text_ = movie_ ? nullptr : findText("Position");
}

void QvOverlayRacePositionSplit::show(int position) {
    restartMovie(movie_, -1, "place", position);
    if (text_) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", position);
        text_->setText(number);
    }
    hold_ = 0.5f;
    shown_ = position;
}

void QvOverlayRacePositionSplit::setPosition(int position) {
    requested_ = position;
    if (position != shown_ && hold_ <= 0.0f) show(position);
}

void QvOverlayRacePositionSplit::update(float dt) {
    if (hold_ > 0.0f) {
        hold_ -= dt;
        if (hold_ <= 0.0f) {
            hold_ = 0.0f;
            if (requested_ != shown_) show(requested_);
        }
    }
    QvOverlay::update(dt);
}

} // namespace game
