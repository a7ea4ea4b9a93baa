#include "game/ui/pages/qv_pages_player_options.h"

namespace game {
namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool fourStroke(std::string_view name) {
    return contains(name, "_450F_") || contains(name, "_250F_");
}

char colourOf(std::string_view name) {
    return name.empty() ? '\0' : name.back();
}

bool valid(const std::vector<QvVehicleRow>& rows, int index) {
    return index >= 0 && index < int(rows.size());
}

} // namespace

const char* qvEngineText(std::string_view modelName) {
    return fourStroke(modelName) ? "STR_FOUR_STROKE" : "STR_TWO_STROKE";
}

std::string_view qvEngineCounterpart(std::string_view name) {
    // The four-stroke names first: "_250F_" holds no "_250_", but the test order keeps the
    // pairs apart whatever a name holds.
    if (contains(name, "_450F_")) return "_250_";
    if (contains(name, "_250F_")) return "_125_";
    if (contains(name, "_250_")) return "_450F_";
    if (contains(name, "_125_")) return "_250F_";
    return {};
}

int qvFindEngineCounterpart(const std::vector<QvVehicleRow>& rows, int shown) {
    if (!valid(rows, shown)) return -1;
    const QvVehicleRow& from = rows[std::size_t(shown)];
    const std::string_view part = qvEngineCounterpart(from.name);
    if (part.empty()) return -1;
    const int n = int(rows.size());
    for (int step = 1; step < n; ++step) {
        const QvVehicleRow& row = rows[std::size_t((shown + step) % n)];
        if (row.group == from.group && colourOf(row.name) == colourOf(from.name) && contains(row.name, part))
            return (shown + step) % n;
    }
    return -1;
}

int qvNextColourVariant(const std::vector<QvVehicleRow>& rows, int shown) {
    if (!valid(rows, shown)) return -1;
    const QvVehicleRow& from = rows[std::size_t(shown)];
    const int n = int(rows.size());
    for (int step = 1; step < n; ++step) {
        const QvVehicleRow& row = rows[std::size_t((shown + step) % n)];
        if (row.group == from.group && fourStroke(row.name) == fourStroke(from.name) &&
            colourOf(row.name) != colourOf(from.name))
            return (shown + step) % n;
    }
    return -1;
}

int qvStepModel(const std::vector<QvVehicleRow>& rows, int pending, int direction) {
    if (!valid(rows, pending)) return -1;
    const int n = int(rows.size());
    const int group = rows[std::size_t(pending)].group;
    const int d = direction < 0 ? -1 : 1;
    for (int step = 1; step < n; ++step) {
        const int at = ((pending + d * step) % n + n) % n;
        if (rows[std::size_t(at)].group == group) continue;
        if (d > 0) return at;
        // Back lands on the first entry of the group found.
        int first = at;
        const int other = rows[std::size_t(at)].group;
        for (int k = 1; k < n; ++k) {
            const int before = ((at - k) % n + n) % n;
            if (rows[std::size_t(before)].group != other) break;
            first = before;
        }
        return first;
    }
    return -1;
}

int qvStepUnlocked(const std::vector<QvVehicleRow>& rows, int shown, int direction) {
    if (!valid(rows, shown)) return -1;
    const int n = int(rows.size());
    const int d = direction < 0 ? -1 : 1;
    for (int step = 1; step < n; ++step) {
        const int at = ((shown + d * step) % n + n) % n;
        if (rows[std::size_t(at)].unlocked) return at;
    }
    return -1;
}

} // namespace game
