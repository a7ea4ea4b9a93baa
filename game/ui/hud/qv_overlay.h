// The base of every in-race overlay: a layer that serves one player's screen slot, binds its
// texts to that slot's dynamic string ids, and resets itself once after its page is attached.
// Overlays know nothing of the race; their page calls their typed operations.
#pragma once

#include "engine/ui/ui_layer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class ParamFile;
class UIComponent;
class UITextComponent;
class UIFlashComponent;
} // namespace engine

namespace game {

// The colour of opaque white, which a colour key that is absent gives.
inline constexpr std::uint32_t OpaqueWhite = 0xFFFFFFFFu;

// Each 8-bit channel of two ARGB words blended by t (clamped to 0..1), truncated.
std::uint32_t blendArgb(std::uint32_t from, std::uint32_t to, float t);
// "<base>_1" for slots 0 and 1, "<base>_2" for slot 2; empty for a negative slot.
std::string slotStringId(std::string_view base, int slot);
// The local player index of a slot: max(slot - 1, 0).
inline int localPlayerOfSlot(int slot) {
    return slot > 1 ? slot - 1 : 0;
}
// A component's picture scaled and turned (radians) about its own position; nothing for null.
void setScaleRotation(engine::UIComponent* component, float scale, float radians);
// The alpha of a component clamped to 0..255; nothing for null.
void setAlphaOf(engine::UIComponent* component, int alpha);
void showComponent(engine::UIComponent* component, bool on);

class QvOverlay : public engine::UILayer {
public:
    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onPageActivated() override;
    void setTopState(int state) override;

    // The player slot: 0 whole screen, 1 and 2 the split screen's players.
    virtual void setPlayer(int slot);
    // Drawn in the other split-screen player's pass; only the arrow answers.
    virtual void otherViewportPass() {}
    // Back to the look of a race's start.
    virtual void reset() {}

    int slot() const { return slot_; }
    bool resetDone() const { return resetDone_; }
    // The page clears it when it is attached: the next activation resets once.
    void clearReset() { resetDone_ = false; }
    // The race's local players; with two a "Label" keeps only its first character.
    int localPlayers = 1;

protected:
    // Runs after the layer and its components are loaded, with the file's "General" section
    // selected when there is one.
    virtual void loadSettings(engine::ParamFile& /*cfg*/) {}
    engine::UITextComponent* findText(std::string_view name) const;
    engine::UIFlashComponent* findFlash(std::string_view name) const;
    // Binds a text to the slot's dynamic id; nothing for null or a negative slot.
    void bindText(engine::UITextComponent* text, std::string_view baseId) const;
    // A colour key of the selected section; opaque white when absent or unreadable.
    std::uint32_t readColor(engine::ParamFile& cfg, std::string_view key) const;
    // The text of an id of the layer's table ("INGAME"), empty when absent.
    static std::string tableText(const char* id);

    int slot_ = 0;
    bool resetDone_ = false;
    void shortenLabel();
    // Its "Label" shows only its first letter (a race of two or more local players).
    bool shortLabel_ = false;
};

// The text of an id of the race's table ("INGAME") of the loaded interface; empty when absent.
std::string hudText(const char* id);

// Sets a text and its colour; nothing for null.
void setText(engine::UITextComponent* text, const char* value);
void setColor(engine::UIComponent* component, std::uint32_t argb);
// Restarts a movie with its "Mode" (none when negative) and a second variable when named;
// nothing for null.
void restartMovie(engine::UIFlashComponent* movie, int mode, const char* variable = nullptr, int value = 0);

} // namespace game
