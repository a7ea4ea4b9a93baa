#include "game/ui/hud/qv_overlay.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/flash/swf_player.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text_component.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace game {

std::uint32_t blendArgb(std::uint32_t from, std::uint32_t to, float t) {
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float a = float((from >> shift) & 0xFFu), b = float((to >> shift) & 0xFFu);
        const auto c = std::uint32_t((1.0f - t) * a + t * b) & 0xFFu;
        out |= c << shift;
    }
    return out;
}

std::string slotStringId(std::string_view base, int slot) {
    if (slot < 0) return {};
    return std::string(base) + (slot == 2 ? "_2" : "_1");
}

void setScaleRotation(engine::UIComponent* component, float scale, float radians) {
    if (!component) return;
    if (!std::isfinite(scale)) scale = 1.0f;
    if (!std::isfinite(radians)) radians = 0.0f;
    float x = 0, y = 0;
    component->getPosition(&x, &y);
    const float c = std::cos(radians) * scale, s = std::sin(radians) * scale;
    // Row vectors: the point moves to the origin, is scaled and turned, and moves back.
    engine::Matrix4 m = engine::IdentityMatrix4;
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    m.m[3][0] = x - (x * c - y * s);
    m.m[3][1] = y - (x * s + y * c);
    component->setTransform(&m);
}

void setAlphaOf(engine::UIComponent* component, int alpha) {
    if (component) component->setAlpha(std::clamp(alpha, 0, 255));
}

void showComponent(engine::UIComponent* component, bool on) {
    if (!component) return;
    component->setVisible(on ? 1 : 0);
    component->setEnabled(on ? 1 : 0);
}

void setText(engine::UITextComponent* text, const char* value) {
    if (text) text->setText(value ? value : "");
}

void setColor(engine::UIComponent* component, std::uint32_t argb) {
    if (component) component->setColor(argb);
}

void restartMovie(engine::UIFlashComponent* movie, int mode, const char* variable, int value) {
    if (!movie) return;
    movie->restart();
    ui::SWFVariable v;
    v.type = ui::SWFStackNode::Int;
    if (mode >= 0) {
        v.integer = std::int16_t(mode);
        v.number = float(mode);
        movie->setVariable("Mode", v);
    }
    if (variable) {
        v.integer = std::int16_t(value);
        v.number = float(value);
        movie->setVariable(variable, v);
    }
}

int QvOverlay::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    // The keys live in "General"; a file without it gives every default.
    cfg.selectSection("General");
    loadSettings(cfg);
    return loaded;
}

void QvOverlay::onPageActivated() {
    UILayer::onPageActivated();
    if (!resetDone_) {
        resetDone_ = true;
        reset();
        const bool wasShort = shortLabel_;
        shortLabel_ = localPlayers >= 2;
        // A race of one after one of two: the label shows its entry whole again.
        if (engine::UITextComponent* label = findText("Label");
            label && wasShort && !shortLabel_ && label->stringId() >= 0)
            label->setTextRaw(label->getEntryText());
    }
    shortenLabel();
}

void QvOverlay::setTopState(int state) {
    UILayer::setTopState(state);
    shortenLabel();
}

// The letter is only shown: its entry also labels other overlays and the results' columns, and
// a later race of one player shows it whole. The page's events send the entry's text again when
// the page comes back to the top, so the letter is cut again then.
void QvOverlay::shortenLabel() {
    engine::UITextComponent* label = shortLabel_ ? findText("Label") : nullptr;
    if (!label) return;
    char text[engine::UITextComponent::CutBufferSize] = {};
    label->getText(text);
    text[1] = '\0';
    label->setTextRaw(text);
}

void QvOverlay::setPlayer(int slot) {
    slot_ = slot;
}

engine::UITextComponent* QvOverlay::findText(std::string_view name) const {
    return dynamic_cast<engine::UITextComponent*>(findComponent(name));
}

engine::UIFlashComponent* QvOverlay::findFlash(std::string_view name) const {
    return dynamic_cast<engine::UIFlashComponent*>(findComponent(name));
}

void QvOverlay::bindText(engine::UITextComponent* text, std::string_view baseId) const {
    if (!text || slot_ < 0) return;
    text->setTextId(slotStringId(baseId, slot_).c_str());
}

std::uint32_t QvOverlay::readColor(engine::ParamFile& cfg, std::string_view key) const {
    if (!engine::hasUIKey(cfg, key)) return OpaqueWhite;
    const std::string value = engine::readUIText(cfg, key, "", 79);
    std::uint32_t color = OpaqueWhite;
    const engine::UIManager* manager = engine::UIManager::instance();
    if (!engine::parseUIColor(value, &color, manager ? manager->styleSheet() : nullptr, styleSheet(),
                              nullptr))
        return OpaqueWhite;
    return color;
}

std::string QvOverlay::tableText(const char* id) {
    return hudText(id);
}

std::string hudText(const char* id) {
    const engine::UIManager* manager = engine::UIManager::instance();
    engine::Localization* table = manager ? manager->findTextTable("INGAME") : nullptr;
    if (!table || table->indexOf(id) < 0) return {};
    const char* text = table->getText(id);
    return text ? text : "";
}

} // namespace game
