// The awards of the four seasons (the trophy won, the weeks on the podium, a fresh trophy
// announced once) and the pro riders' jerseys on the swinging gear model.
#pragma once

#include "game/ui/pages/qv_pages_standings.h"

#include <array>
#include <string>

namespace game {

class QvAwards {
public:
    // Lines: 0 motocross nationals, 1 ATV nationals, 2 motocross supercross, 3 ATV supercross,
    // 4 the cars' nationals.
    static constexpr int Lines = 5;
    static constexpr int Unfinished = 17;
    struct Season {
        int finalPlace = Unfinished;
        std::array<int, 3> weeksAt{0, 0, 0};
        bool trophyJustWon = false;
    };
    // The trophy model of a line's place; empty for no trophy.
    static std::string trophyModel(int line, int place);
    static const char* seasonText(int line);
    static const char* colourText(int place);
    // The medal font's glyph of a place: "1", "2", "3" the medals of places 0 to 2, "4" the
    // empty ring of any other place; nothing for an unfinished season.
    static const char* medalGlyph(int place);

    // The show: true when the fresh trophy of the current season pops up (then cleared).
    bool beginShow(int currentLine);
    // What the selected line shows: the medal counts and the trophy model, with the glyphs of
    // the trophy and of the three medals beside them.
    struct View {
        std::array<std::string, 3> medals;
        std::array<std::string, 3> medalGlyphs;
        std::string trophyGlyph;
        std::string model;
        bool backgroundFadesOut = false;
    };
    View show(int line) const;
    std::vector<QvNavButton> navigationBar() const {
        return popupUp ? std::vector<QvNavButton>{{0, "STR_SELECT", 58}}
                       : std::vector<QvNavButton>{{1, "STR_BACK", 58}};
    }

    std::array<Season, Lines> seasons{};
    bool popupUp = false;
};

class QvJerseys {
public:
    static constexpr int Groups = 3;
    static constexpr float Smoothing = 0.1f;
    struct Rider {
        std::string first, last;
        bool locked = false;
    };
    std::array<std::vector<Rider>, Groups> groups;

    void beginShow() {
        group = 0;
        selected = 0;
    }
    void onLeftRight(bool left) {
        group = (group + (left ? Groups - 1 : 1)) % Groups;
        selected = 0;
    }
    static const char* groupText(int group);
    // The jersey texture of the selected rider ("JF00" for a locked one), under the prefix.
    std::string jerseyTexture(const std::string& prefix) const;
    std::string rowText(int row) const;
    // The gear's swing and growth.
    void update(float dt);
    float rotationDegrees() const;

    int group = 0;
    int selected = 0;
    float angle = 0.0f;
    float scale = 0.0f;
    float targetScale = 1.0f;
};

} // namespace game
