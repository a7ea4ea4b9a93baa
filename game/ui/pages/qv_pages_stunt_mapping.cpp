#include "game/ui/pages/qv_pages_stunt_mapping.h"

namespace game {

void QvStuntMappingModel::setKeys(const std::array<std::uint8_t, Stunts>& keys) {
    keys_ = keys;
    choosing_ = false;
    changed_ = false;
    remembered_ = -1;
}

int QvStuntMappingModel::rowOfCombo(std::uint8_t combo) {
    for (int r = 0; r < Combos; ++r)
        if (ComboBytes[std::size_t(r)] == combo) return r;
    return -1;
}

int QvStuntMappingModel::stuntOfRow(int row) const {
    if (row < 0 || row >= Combos) return -1;
    for (int s = 0; s < Stunts; ++s)
        if (keys_[std::size_t(s)] == ComboBytes[std::size_t(row)]) return s;
    return -1;
}

void QvStuntMappingModel::beginChoosing(int row, int shownStunt) {
    choosing_ = true;
    row_ = row;
    remembered_ = shownStunt >= 0 && shownStunt < Stunts ? shownStunt : -1;
}

bool QvStuntMappingModel::confirm(int shown) {
    choosing_ = false;
    if (shown < 0 || shown >= Stunts || row_ < 0 || row_ >= Combos || shown == remembered_) return false;
    const std::uint8_t a = ComboBytes[std::size_t(row_)];
    const std::uint8_t c = keys_[std::size_t(shown)];
    keys_[std::size_t(shown)] = a;
    if (remembered_ >= 0) keys_[std::size_t(remembered_)] = 0;
    changed_ = true;
    const int displacedRow = c ? rowOfCombo(c) : -1;
    if (displacedRow < 0) return false;
    // The displaced combination goes to the next stunt without a key after the one its row
    // showed (the stunt just moved); the player goes on choosing there.
    for (int step = 1; step <= Stunts; ++step) {
        const int s = (shown + step) % Stunts;
        if (keys_[std::size_t(s)] != 0) continue;
        keys_[std::size_t(s)] = c;
        beginChoosing(displacedRow, s);
        return true;
    }
    return false;
}

int QvStuntMappingModel::cancel() {
    choosing_ = false;
    return remembered_;
}

void QvStuntMappingModel::useDefaults(const std::array<std::uint8_t, Stunts>& defaults) {
    keys_ = defaults;
    changed_ = true;
}

std::string qvStuntButtonText(std::uint8_t combo, const std::string& brake, const std::string& stunt,
                              const std::string& modifier) {
    switch (combo & 0x0F) {
    case 1:
        return "+" + brake;
    case 2:
        return "+" + stunt;
    case 3:
        return "+" + brake + "+" + stunt;
    case 5:
        return "+" + modifier + "+" + brake;
    case 6:
        return "+" + modifier + "+" + stunt;
    case 7:
        return "+" + brake + "+" + stunt + "+" + modifier;
    default:
        return {};
    }
}

float qvStuntButtonTextScale(std::size_t length) {
    return length < 18 ? 1.0f : 17.0f / float(length);
}

} // namespace game
