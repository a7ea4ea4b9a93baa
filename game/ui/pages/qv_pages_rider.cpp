#include "game/ui/pages/qv_pages_rider.h"

#include "engine/core/data/host_path.h"

#include <cmath>

namespace game {

namespace {

constexpr std::size_t FieldCapacity = 79;

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool fields(std::string_view value, std::size_t count, std::vector<std::string>& out) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = value.find(',', start);
        out.push_back(trimmed(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (out.back().size() > FieldCapacity) return false;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out.size() == count;
}

bool same(std::string_view a, std::string_view b) {
    return engine::equalsNoCase(a, b);
}

} // namespace

bool QvRiderIdle::breathing() const {
    return engine::lowerAscii(animation).find("breathing") != std::string::npos;
}

bool qvParseRiderTransition(std::string_view value, QvRiderTransition& out) {
    std::vector<std::string> f;
    if (!fields(value, 6, f) || f[0].empty() || f[1].empty() || f[5].empty()) return false;
    out = {f[0], f[1], same(f[2], "Custom"), same(f[3], "ForwardOnly"), same(f[4], "BikeAtv"), f[5]};
    return true;
}

bool qvParseRiderIdle(std::string_view value, QvRiderIdle& out) {
    std::vector<std::string> f;
    if (!fields(value, 4, f) || f[0].empty() || f[3].empty()) return false;
    out = {f[0], same(f[1], "Custom"), same(f[2], "BikeAtv"), f[3]};
    return true;
}

bool qvLargeRiderVehicle(int vehicleType, int bikeClass) {
    return vehicleType == 1 || (vehicleType == 0 && bikeClass >= 1 && bikeClass <= 3);
}

std::string qvAtvMotionName(std::string name) {
    if (const std::size_t at = name.find("QV"); at != std::string::npos) name.replace(at, 2, "ATV");
    return name;
}

QvTransitionChoice qvChooseTransition(const std::vector<QvRiderTransition>& list, std::string_view a,
                                      std::string_view b, bool up, bool custom, bool large) {
    if (same(a, b)) return {};
    for (const QvRiderTransition& t : list) {
        const bool forwards = t.large == large && t.custom == custom && same(t.from, a) && same(t.to, b) &&
                              (!up || t.forwardOnly);
        if (forwards) return {&t, false};
        if (up && !t.forwardOnly && same(t.from, b) && same(t.to, a)) return {&t, true};
    }
    return {};
}

int qvPickRiderIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large,
                    float r) {
    auto matches = [&](const QvRiderIdle& idle) {
        return same(idle.row, row) && idle.custom == custom && idle.large == large && !idle.breathing();
    };
    int count = 0;
    for (const QvRiderIdle& idle : idles)
        count += matches(idle);
    if (count == 0) return -1;
    if (!std::isfinite(r) || r < 0.0f) r = 0.0f;
    // The drawn one of the matching idles, wherever the file puts them: counting from the
    // first in list positions would play another row's idle when they do not stand together.
    int drawn = std::min(int(r * float(count)), count - 1);
    for (std::size_t i = 0; i < idles.size(); ++i)
        if (matches(idles[i]) && drawn-- == 0) return int(i);
    return -1;
}

int qvBreathingIdle(const std::vector<QvRiderIdle>& idles, std::string_view row, bool custom, bool large) {
    for (std::size_t i = 0; i < idles.size(); ++i) {
        const QvRiderIdle& idle = idles[i];
        if (same(idle.row, row) && idle.custom == custom && idle.large == large && idle.breathing())
            return int(i);
    }
    return -1;
}

float qvRiderIdlePause(float mean, float variability, float r) {
    const float pause = std::fabs(mean - variability + 2.0f * variability * r);
    return std::isfinite(pause) ? pause : 0.0f;
}

} // namespace game
