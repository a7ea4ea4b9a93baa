#include "game/shell/world/remote_racers.h"

#include "engine/core/math/quaternion.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

bool finite(const engine::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

engine::Vec3 lerp(const engine::Vec3& a, const engine::Vec3& b, float t, float w) {
    return engine::Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, w};
}

} // namespace

bool RemoteRacers::add(int slot, float raceTime, const VehicleNetworkState& s) {
    if (slot < 0 || slot >= Slots || !std::isfinite(raceTime) || !finite(s.position) || !finite(s.velocity) ||
        !finite(s.angularVelocity))
        return false;
    const engine::Quaternion& q = s.orientation;
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!std::isfinite(norm) || norm < 0.5f || norm > 2.0f) return false;
    auto& kept = samples_[std::size_t(slot)];
    // A state older than the newest is one the network reordered: the newer one stands.
    if (!kept.empty() && raceTime <= kept.back().time) return false;
    Sample sample{raceTime, s};
    sample.state.orientation = engine::Quaternion{q.x / norm, q.y / norm, q.z / norm, q.w / norm};
    sample.state.position.w = 1.0f;
    kept.push_back(sample);
    while (kept.size() > Kept)
        kept.pop_front();
    return true;
}

bool RemoteRacers::stateAt(int slot, float raceTime, VehicleNetworkState& out) const {
    if (slot < 0 || slot >= Slots || !std::isfinite(raceTime)) return false;
    const auto& kept = samples_[std::size_t(slot)];
    if (kept.empty()) return false;
    if (raceTime <= kept.front().time) {
        out = kept.front().state;
        return true;
    }
    const Sample& newest = kept.back();
    if (raceTime >= newest.time) {
        const float ahead = std::min(raceTime - newest.time, LongestExtrapolation);
        out = newest.state;
        out.position.x += newest.state.velocity.x * ahead;
        out.position.y += newest.state.velocity.y * ahead;
        out.position.z += newest.state.velocity.z * ahead;
        return true;
    }
    const auto after = std::upper_bound(kept.begin(), kept.end(), raceTime,
                                        [](float t, const Sample& s) { return t < s.time; });
    const Sample& b = *after;
    const Sample& a = *std::prev(after);
    const float t = (raceTime - a.time) / (b.time - a.time);
    out.position = lerp(a.state.position, b.state.position, t, 1.0f);
    out.velocity = lerp(a.state.velocity, b.state.velocity, t, 0.0f);
    out.angularVelocity = lerp(a.state.angularVelocity, b.state.angularVelocity, t, 0.0f);
    engine::quaternionSlerp(out.orientation, a.state.orientation, b.state.orientation, t, 1);
    return true;
}

void RemoteRacers::clear() {
    for (auto& kept : samples_)
        kept.clear();
}

std::size_t RemoteRacers::heard(int slot) const {
    return slot >= 0 && slot < Slots ? samples_[std::size_t(slot)].size() : 0;
}

} // namespace game
