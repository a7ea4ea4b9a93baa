#include "game/shell/saves/qv_save_names.h"

namespace game {

bool isSaveNameCharacter(std::int32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_';
}

std::string saveNameOf(std::string_view typed) {
    std::string out;
    for (const char c : typed)
        if (isSaveNameCharacter(static_cast<unsigned char>(c))) out += c;
    return out;
}

} // namespace game
