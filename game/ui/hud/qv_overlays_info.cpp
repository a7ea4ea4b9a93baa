#include "game/ui/hud/qv_overlays_info.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_text_component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

std::string slotId(const char* format, int slot) {
    char id[64];
    std::snprintf(id, sizeof id, format, std::max(slot, 1));
    return id;
}

} // namespace

// Finish message ----------------------------------------------------------------------

void QvOverlayRaceResults::loadSettings(engine::ParamFile&) {
    message_ = findText("Message");
}

void QvOverlayRaceResults::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    if (message_ && slot >= 0) message_->setTextId(slotId("STR_OVERLAY_RACE_RESULTS_%d", slot).c_str());
}

void QvOverlayRaceResults::reset() {
    showing_ = false;
    setEnabled(0);
    setVisible(0);
}

std::string QvOverlayRaceResults::finishTextId(int position, int participants, bool racing) {
    if (racing) return "STR_FINISHED";
    if (position == -1) position = participants;
    if (participants > 1 && position == participants) return "STR_PLACED_LAST";
    if (position >= 1 && position <= 8) return "STR_PLACED_" + std::to_string(position);
    return {};
}

void QvOverlayRaceResults::showFinish(int position, int participants, bool racing) {
    setEnabled(1);
    setVisible(1);
    showing_ = true;
    timer_ = 0.0f;
    shownId_ = finishTextId(position, participants, racing);
    // Every text from the table; a place it has none for shows nothing rather than a number.
    setText(message_, shownId_.empty() ? "" : tableText(shownId_.c_str()).c_str());
}

void QvOverlayRaceResults::update(float dt) {
    if (!showing_) return;
    QvOverlay::update(dt);
    if (timer_ > 3.0f) {
        showing_ = false;
        setEnabled(0);
        setVisible(0);
        if (slot_ != 2 && onDone) onDone();
        return;
    }
    timer_ += dt;
}

// Switch prompt -----------------------------------------------------------------------

void QvOverlaySwitchActivity::loadSettings(engine::ParamFile&) {
    message_ = findComponent("Switch Message");
    button_ = findComponent("Switch Button");
    acceptLabel_ = findComponent("Accept Label");
}

void QvOverlaySwitchActivity::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    switchPossible_ = false;
}

void QvOverlaySwitchActivity::setTarget(const Target& target, bool ghostMode) {
    target_ = target;
    ghostMode_ = ghostMode;
    refreshPrompt();
}

void QvOverlaySwitchActivity::enterZone(const Target& target, bool ghostMode) {
    setEnabled(1);
    setTarget(target, ghostMode);
}

void QvOverlaySwitchActivity::leaveZone() {
    setEnabled(0);
    allowed_ = false;
    target_ = {};
    refreshPrompt();
}

void QvOverlaySwitchActivity::onVehicleState(float speed, bool blocked) {
    if (!isEnabled()) return;
    // A speed that is no number allows nothing.
    const bool allowed = !blocked && speed <= MaxSpeed;
    if (allowed == allowed_) return;
    allowed_ = allowed;
    refreshPrompt();
}

void QvOverlaySwitchActivity::refreshPrompt() {
    setVisible(allowed_ ? 1 : 0);
    switchPossible_ = false;
    messageId_.clear();
    if (!allowed_ || !target_.set) {
        showComponent(button_, false);
        showComponent(acceptLabel_, false);
        return;
    }
    if (target_.locked) {
        messageId_ = slotId("STR_ACTIVITY_IS_LOCKED_%d", slot_);
    } else if (!ghostMode_ || target_.offersGhost) {
        if (target_.allowsVehicle) {
            switchPossible_ = true;
            messageId_ = slotId("STR_SWITCH_ACTIVITY_%d", slot_);
        } else {
            messageId_ = slotId("STR_ACTIVITY_VEH_NOT_ALLOWED_%d", slot_);
        }
    } else {
        messageId_ = "STR_ACTIVITY_NOT_GHOST";
    }
    if (auto* text = dynamic_cast<engine::UITextComponent*>(message_)) text->setTextId(messageId_.c_str());
    if (auto* text = dynamic_cast<engine::UIMultiLineTextComponent*>(message_))
        text->setTextId(messageId_.c_str());
    showComponent(message_, true);
    showComponent(button_, switchPossible_);
    showComponent(acceptLabel_, switchPossible_);
}

// Logo ---------------------------------------------------------------------------------

void QvOverlayLogo::loadSettings(engine::ParamFile&) {
    logo_ = findComponent("Logo");
}

float QvOverlayLogo::pulse(float t) {
    if (!(t >= 0.0f) || t < 5.0f || t >= 11.0f) return 0.5f;
    if (t < 6.0f) return 0.5f + 0.5f * (t - 5.0f);
    if (t < 10.0f) return 1.0f;
    return 1.0f - 0.5f * (t - 10.0f);
}

void QvOverlayLogo::update(float dt) {
    timer_ += dt;
    if (!(timer_ < 11.0f)) timer_ = 0.0f;
    factor_ = pulse(timer_);
    if (auto* list = dynamic_cast<engine::UIContainer*>(logo_)) {
        for (int i = 0; i < list->childCount(); ++i)
            setAlphaOf(list->getChild(i), int(255.0f * factor_));
    } else {
        setAlphaOf(logo_, int(255.0f * factor_));
    }
    QvOverlay::update(dt);
}

// Information text ----------------------------------------------------------------------

void QvOverlayInfoText::loadSettings(engine::ParamFile&) {
    text_ = findText("Info Text");
}

void QvOverlayInfoText::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(text_, "STR_INFO_TEXT");
}

void QvOverlayInfoText::showFirst() {
    setText(text_, count_ > 0 ? queue_[0].text.c_str() : "");
}

void QvOverlayInfoText::queueText(const std::string& text, float seconds, bool restart, float scale) {
    if (restart) count_ = 0;
    if (count_ >= MaxQueued) return;
    Entry& e = queue_[std::size_t(count_)];
    e.text = text.substr(0, TextCapacity - 1);
    e.time = std::isfinite(seconds) ? seconds : 0.0f;
    if (count_ == 2) e.time = std::min(e.time, 1.0f);
    e.elapsed = 0.0f;
    ++count_;
    scale_ = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    setScaleRotation(text_, scale_, 0.0f);
    showFirst();
}

void QvOverlayInfoText::update(float dt) {
    if (count_ > 0) {
        Entry& first = queue_[0];
        first.elapsed += dt;
        if (first.elapsed >= first.time) {
            std::move(queue_.begin() + 1, queue_.begin() + count_, queue_.begin());
            --count_;
            showFirst();
        }
    }
    setVisible(count_ > 0 ? 1 : 0);
    QvOverlay::update(dt);
}

void QvOverlayInfoText::render() {
    if (count_ > 0) QvOverlay::render();
}

} // namespace game
