#include "net/modules/racer_replication.h"

#include "net/session/network_session.h"

#include <bit>
#include <cmath>

namespace net {

namespace {

void putFloat(std::uint8_t* at, float v) {
    const std::uint32_t w = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(w >> (8 * i));
}

float getFloat(const std::uint8_t* at) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
        w |= std::uint32_t(at[i]) << (8 * i);
    return std::bit_cast<float>(w);
}

bool sound(const RacerState& s) {
    if (s.slot >= RacerSlots || !std::isfinite(s.raceTime) || !std::isfinite(s.speed) ||
        std::fabs(s.speed) > RacerReach || s.raceTime < 0.0f || s.raceTime > RacerReach)
        return false;
    for (float p : s.position)
        if (!std::isfinite(p) || std::fabs(p) > RacerReach) return false;
    for (float v : s.velocity)
        if (!std::isfinite(v) || std::fabs(v) > RacerReach) return false;
    float norm = 0.0f;
    for (float q : s.orientation) {
        if (!std::isfinite(q) || std::fabs(q) > 2.0f) return false;
        norm += q * q;
    }
    // A rounded unit quaternion, not any four numbers.
    return norm > 0.8f && norm < 1.2f;
}

} // namespace

bool writeRacerState(const RacerState& s, std::uint8_t (&out)[RacerStateSize]) {
    if (!sound(s)) return false;
    out[0] = s.slot;
    out[1] = s.lap;
    putFloat(out + 2, s.raceTime);
    for (int i = 0; i < 3; ++i)
        putFloat(out + 6 + 4 * i, s.position[i]);
    putFloat(out + 18, s.speed);
    for (int i = 0; i < 4; ++i)
        putFloat(out + 22 + 4 * i, s.orientation[i]);
    for (int i = 0; i < 3; ++i)
        putFloat(out + 38 + 4 * i, s.velocity[i]);
    return true;
}

bool readRacerState(const std::uint8_t* data, std::size_t length, RacerState& state) {
    if (!data || length != RacerStateSize) return false;
    RacerState s;
    s.slot = data[0];
    s.lap = data[1];
    s.raceTime = getFloat(data + 2);
    for (int i = 0; i < 3; ++i)
        s.position[i] = getFloat(data + 6 + 4 * i);
    s.speed = getFloat(data + 18);
    for (int i = 0; i < 4; ++i)
        s.orientation[i] = getFloat(data + 22 + 4 * i);
    for (int i = 0; i < 3; ++i)
        s.velocity[i] = getFloat(data + 38 + 4 * i);
    if (!sound(s)) return false;
    const float norm = std::sqrt(s.orientation[0] * s.orientation[0] + s.orientation[1] * s.orientation[1] +
                                 s.orientation[2] * s.orientation[2] + s.orientation[3] * s.orientation[3]);
    for (float& q : s.orientation)
        q /= norm;
    state = s;
    return true;
}

RacerReplication::RacerReplication(NetworkSession& session) : session_(session) {
    registered_ = session_.registerObjectType(this);
    addTimedEntry(StateKey, SendInterval, 0);
}

RacerReplication::~RacerReplication() {
    if (registered_) session_.unregisterObjectType(this);
}

void RacerReplication::send(std::int32_t) {
    RacerState s;
    std::uint8_t bytes[RacerStateSize];
    if (!registered_ || !localRacer || !localRacer(s)) return;
    if (!writeRacerState(s, bytes) || !sendMessage(&session_, bytes, sizeof bytes, true, 0)) {
        ++refused;
        return;
    }
    ++sent;
}

int RacerReplication::receive(NetworkSession* session, const std::uint8_t* payload, std::size_t length,
                              bool) {
    RacerState s;
    const int connection = session ? session->receivingConnection() : -1;
    // Ours either way: a damaged state or one of a slot its sender does not own is dropped.
    if (!readRacerState(payload, length, s) || !slotOf || slotOf(connection) != int(s.slot)) {
        ++refused;
        return 1;
    }
    last[s.slot] = s;
    ++heardCount[s.slot];
    if (heard) heard(s, connection);
    return 1;
}

} // namespace net
