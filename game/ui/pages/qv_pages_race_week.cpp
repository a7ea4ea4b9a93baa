#include "game/ui/pages/qv_pages_race_week.h"

#include <algorithm>

namespace game {

void QvGateChoice::begin(std::uint32_t seed, int humanIndex, int riderCount, std::vector<int>& gates) {
    random_.seed(seed);
    free_.fill(true);
    drawRandomIntegers(numbers_.data(), Numbers, 0, Numbers - 1, true, random_);
    riderCount_ = std::max(0, riderCount);
    humanIndex_ = humanIndex >= 0 && humanIndex < riderCount_ ? humanIndex : -1;
    gates.assign(std::size_t(riderCount_), -1);
    const int ahead = humanIndex_ < 0 ? riderCount_ : humanIndex_;
    for (int r = 0; r < ahead && r < Numbers; ++r) {
        const int gate = numbers_[std::size_t(r)];
        gates[std::size_t(r)] = gate;
        free_[std::size_t(gate)] = false;
    }
    selected_ = freeGateAfter(-1, 1);
}

int QvGateChoice::freeGateAfter(int gate, int direction) const {
    for (int step = 1; step <= Gates; ++step) {
        const int g = ((gate + direction * step) % Gates + Gates) % Gates;
        if (free_[std::size_t(g)]) return g;
    }
    return gate < 0 ? 0 : gate;
}

void QvGateChoice::move(int direction) {
    selected_ = freeGateAfter(selected_, direction < 0 ? -1 : 1);
}

void QvGateChoice::finish(std::vector<int>& gates) {
    if (humanIndex_ < 0 || humanIndex_ >= int(gates.size())) return;
    gates[std::size_t(humanIndex_)] = selected_;
    free_[std::size_t(selected_)] = false;
    const int last = std::min<int>(int(gates.size()), Seats);
    for (int r = humanIndex_ + 1; r < last; ++r) {
        if (std::none_of(free_.begin(), free_.end(), [](bool f) { return f; })) break;
        int gate = random_.between(0, Gates - 1);
        // A taken gate is drawn again; the draws are bounded, then the next free one is taken.
        for (int tries = 0; !free_[std::size_t(gate)] && tries < 64; ++tries)
            gate = random_.between(0, Gates - 1);
        if (!free_[std::size_t(gate)]) gate = freeGateAfter(gate, 1);
        gates[std::size_t(r)] = gate;
        free_[std::size_t(gate)] = false;
    }
}

int QvGateChoice::humanPlace() const {
    if (humanIndex_ < 0) return 7;
    return humanIndex_ >= 9 ? humanIndex_ - 8 : humanIndex_;
}

std::string gateDescription(int humanPlace, bool lastChanceQualifier, const TextLookup& lookup) {
    auto text = [&lookup](const char* id) { return lookup ? lookup(id) : std::string(); };
    if (lastChanceQualifier) return text("STR_CHAMP_LCQ_GATE_SELECT");
    char ordinal[24];
    formatOrdinal(ordinal, sizeof ordinal, humanPlace, false);
    std::string out = text("STR_CHAMP_GATE_SELECT_DESC") + " " + ordinal + " " +
                      text("STR_CHAMP_GATE_SELECT_DESC_QUAL") + "  ";
    if (humanPlace != 0) out += text("STR_CHAMP_GATE_SELECT_DESC_QUAL_GATE");
    return out;
}

std::string trackCardRaceType(const std::string& activityTrackName, int championshipWeek,
                              const std::string* challengeName, const TextLookup& lookup) {
    if (challengeName) return *challengeName;
    if (championshipWeek <= 0) return activityTrackName;
    const std::string week = lookup ? lookup("STR_CHAMP_RACE_WEEK") : std::string();
    return activityTrackName + " " + week + " " + std::to_string(championshipWeek);
}

QvFirstWeekTexts firstWeekTexts(bool supercross) {
    QvFirstWeekTexts t;
    t.description = supercross ? "STR_CHAMP_FIRST_WEEK_SX" : "STR_CHAMP_FIRST_WEEK_NATL";
    return t;
}

} // namespace game
