// The names of keys, mouse inputs and pad inputs the game shows, from the text table "TQ" in
// the language loaded, and the save prompts' five fields bound to their entries of "TRC".
// Given again after every load of the text tables, which renumbers their entries.
#pragma once

#include <array>
#include <cstdint>

namespace engine {
class UIManager;
}
namespace platform {
class DirectInputManager;
}

namespace game {

class TRCEngine;

struct QvKeyNameId {
    int code; // scan code
    const char* id;
};

inline constexpr const char* KeyNameTable = "TQ";
inline constexpr const char* PromptFieldTable = "TRC";

inline constexpr std::array<QvKeyNameId, 24> KeyNameIds = {{
    {1, "STR_ESC_KEY"},       {14, "STR_BACKSPACE_KEY"}, {15, "STR_TAB_KEY"},     {29, "STR_LCTRL_KEY"},
    {42, "STR_LSHIFT_KEY"},   {54, "STR_RSHIFT_KEY"},    {56, "STR_LALT_KEY"},    {184, "STR_RALT_KEY"},
    {57, "STR_SPACEBAR_KEY"}, {58, "STR_CAPSLOCK_KEY"},  {69, "STR_NUMLOCK_KEY"}, {70, "STR_SCROLLLOCK_KEY"},
    {197, "STR_PAUSE_KEY"},   {157, "STR_RCTRL_KEY"},    {199, "STR_HOME_KEY"},   {200, "STR_UP_KEY"},
    {201, "STR_PAGEUP_KEY"},  {203, "STR_LEFT_KEY"},     {205, "STR_RIGHT_KEY"},  {207, "STR_END_KEY"},
    {208, "STR_DOWN_KEY"},    {209, "STR_PAGEDOWN_KEY"}, {210, "STR_INSERT_KEY"}, {211, "STR_DELETE_KEY"},
}};
inline constexpr std::array<const char*, 7> MouseNameIds = {
    "STR_MOUSE_LEFT",      "STR_MOUSE_RIGHT",   "STR_MOUSE_MIDDLE",   "STR_MOUSE_BUTTON",
    "STR_MOUSE_MOUSEAXIS", "STR_MOUSE_WHEELUP", "STR_MOUSE_WHEELDOWN"};
inline constexpr std::array<const char*, 3> PadNameIds = {"STR_AXIS", "STR_POV", "STR_BUTTON"};
// By field: product title, port, slot, blocks needed, blocks free.
inline constexpr std::array<const char*, 5> PromptFieldIds = {"STR_GAME_TITLE", "STR_PORT", "STR_SLOT",
                                                              "STR_TOTAL_SPACE", "STR_MORE_SPACE"};

// Binds the save engine's prompt fields (when there is one) and gives the input manager
// (when there is one) the names the text tables hold; a name the tables lack leaves the one
// before. The number of names and fields found.
int registerKeyNames(const engine::UIManager& texts, platform::DirectInputManager* input, TRCEngine* saves);

} // namespace game
