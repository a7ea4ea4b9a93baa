// The race week's gate selection: the computer riders ahead of the player in the start order
// take their gates from the championship's seed before the player chooses, the player moves
// over the free gates (wrapping around the eight), and the riders after the player take
// random free gates once the choice is made. The gate page draws what this holds.
#pragma once

#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_ui_random.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class QvGateChoice {
public:
    static constexpr int Gates = 8;
    static constexpr int Numbers = 6;
    // The riders a start seats: the player and five after.
    static constexpr int Seats = 6;

    // riderCount riders in start order, the player at humanIndex (-1: no player, every rider
    // is ahead). gates gets one gate per rider, -1 while unset. The generator is seeded with
    // the championship's value: the same value draws the same gates.
    void begin(std::uint32_t seed, int humanIndex, int riderCount, std::vector<int>& gates);
    // One gate left (-1) or right (+1), around the eight, over taken gates; stays when no
    // other gate is free.
    void move(int direction);
    // The player takes the selected gate; each rider after the player, up to the sixth, a
    // random free gate.
    void finish(std::vector<int>& gates);

    bool isFree(int gate) const { return gate >= 0 && gate < Gates && free_[std::size_t(gate)]; }
    int selected() const { return selected_; }
    // The player's place in the start order as the page tells it: the index, less 8 from
    // index 9 on; 7 without a player.
    int humanPlace() const;

private:
    int freeGateAfter(int gate, int direction) const;

    std::array<bool, Gates> free_{};
    std::array<int, Numbers> numbers_{};
    int selected_ = 0;
    int humanIndex_ = -1;
    int riderCount_ = 0;
    // Seeded by begin; finish draws on from where the start order's draws left it.
    QvUIRandom random_{1};
};

// The gate page's description ("STR_DYN_CHAMP_GATE_SELECT_DESC"): the texts of
// "STR_CHAMP_GATE_SELECT_DESC", the player's place as an ordinal and
// "STR_CHAMP_GATE_SELECT_DESC_QUAL", then "STR_CHAMP_GATE_SELECT_DESC_QUAL_GATE" unless the
// player starts first; in the last-chance qualifier "STR_CHAMP_LCQ_GATE_SELECT" alone.
std::string gateDescription(int humanPlace, bool lastChanceQualifier, const TextLookup& lookup);

// The track card's "Race Type": the challenge's name with a current challenge; in a
// championship the activity's track name, the "STR_CHAMP_RACE_WEEK" text and the week;
// otherwise the activity's track name. The week's words come from the text table, not the code.
std::string trackCardRaceType(const std::string& activityTrackName, int championshipWeek,
                              const std::string* challengeName, const TextLookup& lookup);
// The first week's title, "STR_CHAMP_WELCOME", and description by the series.
struct QvFirstWeekTexts {
    const char* title = "STR_CHAMP_WELCOME";
    const char* description;
};
QvFirstWeekTexts firstWeekTexts(bool supercross);

} // namespace game
