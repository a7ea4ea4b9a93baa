#include "game/ui/pages/qv_pages_awards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

std::string QvAwards::trophyModel(int line, int place) {
    if (place < 0 || place > 2 || line < 0 || line >= Lines) return {};
    static const char colours[3] = {'g', 's', 'b'};
    const char* kind = line == 4                ? "aw_car_trophy_"
                       : line == 0 || line == 2 ? "aw_qv_trophy_"
                                                : "aw_atv_trophy_";
    return std::string(kind) + colours[place];
}

const char* QvAwards::seasonText(int line) {
    static const char* const ids[Lines] = {"STR_QV_NATIONALS", "STR_ATV_NATIONALS", "STR_QV_SUPERCROSS",
                                           "STR_ATV_SUPERCROSS", "STR_CAR_NATIONALS"};
    return ids[std::clamp(line, 0, Lines - 1)];
}

const char* QvAwards::colourText(int place) {
    return place == 0 ? "STR_GOLD" : place == 1 ? "STR_SILVER" : "STR_BRONZE";
}

const char* QvAwards::medalGlyph(int place) {
    if (place == Unfinished) return "";
    static const char* const glyphs[3] = {"1", "2", "3"};
    return place >= 0 && place < 3 ? glyphs[place] : "4";
}

bool QvAwards::beginShow(int current) {
    popupUp = false;
    if (current < 0 || current >= Lines) return false;
    Season& s = seasons[std::size_t(current)];
    if (!s.trophyJustWon) return false;
    s.trophyJustWon = false;
    if (s.finalPlace >= 3) return false;
    popupUp = true;
    return true;
}

QvAwards::View QvAwards::show(int line) const {
    View view;
    if (line < 0 || line >= Lines) return view;
    const Season& s = seasons[std::size_t(line)];
    for (int i = 0; i < 3; ++i) {
        view.medals[std::size_t(i)] = std::to_string(std::max(s.weeksAt[std::size_t(i)], 0));
        view.medalGlyphs[std::size_t(i)] = medalGlyph(i);
    }
    view.trophyGlyph = medalGlyph(s.finalPlace);
    view.model = trophyModel(line, s.finalPlace);
    view.backgroundFadesOut = !view.model.empty();
    return view;
}

const char* QvJerseys::groupText(int group) {
    static const char* const ids[Groups] = {"STR_PRO_125_RIDERS", "STR_PRO_250_RIDERS", "STR_PRO_ATV_RIDERS"};
    return ids[std::clamp(group, 0, Groups - 1)];
}

std::string QvJerseys::jerseyTexture(const std::string& prefix) const {
    const auto& riders = groups[std::size_t(group)];
    if (selected < 0 || selected >= int(riders.size()) || riders[std::size_t(selected)].locked)
        return prefix + "JF00";
    static const char* const kinds[Groups] = {"JF125", "JF250", "JFATV"};
    char out[96];
    std::snprintf(out, sizeof out, "%s%s_%.2d", prefix.c_str(), kinds[group], selected + 1);
    return out;
}

std::string QvJerseys::rowText(int row) const {
    const auto& riders = groups[std::size_t(group)];
    if (row < 0 || row >= int(riders.size())) return {};
    return riders[std::size_t(row)].first + " " + riders[std::size_t(row)].last;
}

void QvJerseys::update(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    angle += dt * 0.5f;
    scale += std::min(dt, Smoothing) / Smoothing * (targetScale - scale);
}

float QvJerseys::rotationDegrees() const {
    return 180.0f + 35.0f * std::sin(angle);
}

} // namespace game
