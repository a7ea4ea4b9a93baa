#include "engine/anim/motion.h"

#include "engine/anim/anim_file_reading.h"
#include "engine/core/data/byte_reader.h"
#include "engine/core/data/host_path.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/math/quaternion.h"

#include <cmath>
#include <utility>

namespace engine {

namespace {

// Times that rise strictly, each within the clip.
bool readKeyTimes(AnimFileReader& in, const std::vector<float>& times, float duration) {
    for (std::size_t k = 0; k < times.size(); ++k) {
        if (!in.finite(times[k])) return false;
        if (times[k] < 0.0f || times[k] > duration) return in.fail("key time outside the clip");
        if (k > 0 && !(times[k] > times[k - 1])) return in.fail("key times out of order");
    }
    return true;
}

bool readRotationKeys(AnimFileReader& in, MotionTrack& track, std::uint32_t count, bool shortForm,
                      float duration) {
    const std::size_t keySize = shortForm ? 12 : 8;
    if (!in.bytes.canRead(count, keySize)) return in.fail("rotation keys past the end");
    track.rotationTimes.resize(count);
    track.rotations.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        in.bytes.readF32(track.rotationTimes[k]);
        if (shortForm) {
            ShortRotation code;
            in.bytes.readU16(code.angle);
            in.bytes.readS16(code.x);
            in.bytes.readS16(code.y);
            in.bytes.readS16(code.z);
            if (code.angle >= ShortRotationCodes) return in.fail("rotation code outside the table");
            unpackShortRotation(code, track.rotations[k]);
        } else {
            ByteRotation code;
            std::uint8_t raw[4];
            in.bytes.readBytes(raw, 4);
            code.angle = raw[0];
            code.x = static_cast<std::int8_t>(raw[1]);
            code.y = static_cast<std::int8_t>(raw[2]);
            code.z = static_cast<std::int8_t>(raw[3]);
            unpackByteRotation(code, track.rotations[k]);
        }
    }
    return readKeyTimes(in, track.rotationTimes, duration);
}

bool readTranslationKeys(AnimFileReader& in, MotionTrack& track, std::uint32_t count, float duration) {
    if (!in.bytes.canRead(count, 16)) return in.fail("translation keys past the end");
    track.translationTimes.resize(count);
    track.translations.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        in.bytes.readF32(track.translationTimes[k]);
        Vec3& p = track.translations[k];
        in.bytes.readF32(p.x);
        in.bytes.readF32(p.y);
        in.bytes.readF32(p.z);
        p.w = 1.0f;
        if (!in.finite(p.x) || !in.finite(p.y) || !in.finite(p.z)) return false;
    }
    return readKeyTimes(in, track.translationTimes, duration);
}

bool readFieldOfViewKeys(AnimFileReader& in, MotionTrack& track, float duration) {
    std::uint32_t count = 0;
    if (!in.bytes.readU32(count)) return in.fail("field-of-view key count past the end");
    if (!in.bytes.canRead(count, 8)) return in.fail("field-of-view keys past the end");
    track.fieldOfViewTimes.resize(count);
    track.fieldsOfView.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        in.bytes.readF32(track.fieldOfViewTimes[k]);
        in.bytes.readF32(track.fieldsOfView[k]);
        if (!in.finite(track.fieldsOfView[k])) return false;
    }
    return readKeyTimes(in, track.fieldOfViewTimes, duration);
}

bool readEvents(AnimFileReader& in, Motion& motion) {
    std::uint32_t count = 0;
    if (!in.bytes.readU32(count)) return in.fail("no event count");
    // Each event takes at least its time and a name of one character.
    if (!in.bytes.canRead(count, 7)) return in.fail("event count past the end");
    motion.events.resize(count);
    for (std::size_t i = 0; i < motion.events.size(); ++i) {
        MotionEvent& e = motion.events[i];
        if (!in.bytes.readF32(e.time)) return in.fail("event past the end");
        if (!in.finite(e.time)) return false;
        if (e.time < 0.0f || e.time > motion.duration) return in.fail("event time outside the clip");
        if (i > 0 && e.time < motion.events[i - 1].time) return in.fail("event times out of order");
        if (!in.name(e.name, MaxMotionName)) return false;
    }
    return true;
}

// Name, duration and flags, shared by motions and morphs.
bool readClipHeader(AnimFileReader& in, const char* magic, std::uint32_t knownFlags, std::string& name,
                    float& duration, std::uint32_t& flags) {
    if (!in.header(magic) || !in.name(name, MaxMotionName)) return false;
    if (!in.bytes.readF32(duration) || !in.bytes.readU32(flags)) return in.fail("header past the end");
    if (!in.finite(duration) || duration < 0.0f) return in.fail("negative duration");
    if ((flags & ~knownFlags) != 0) return in.fail("unknown flags");
    return true;
}

} // namespace

bool readMotionFile(std::span<const std::uint8_t> bytes, Motion& out, std::string* error) {
    AnimFileReader in(bytes, error);
    Motion motion;
    if (!readClipHeader(in, MotionFileMagic, Motion::KnownFlags, motion.name, motion.duration, motion.flags))
        return false;
    std::uint16_t trackCount = 0;
    if (!in.bytes.readU16(trackCount)) return in.fail("no track count");
    const bool fieldOfView = (motion.flags & Motion::FlagFieldOfView) != 0;
    // Every track takes at least its name length and its counts.
    if (!in.bytes.canRead(trackCount, fieldOfView ? 14 : 10)) return in.fail("track count past the end");
    motion.tracks.resize(trackCount);
    const bool shortForm = (motion.flags & Motion::FlagShortRotations) != 0;
    for (MotionTrack& track : motion.tracks) {
        std::uint32_t rotationCount = 0, translationCount = 0;
        if (!in.name(track.node, MaxMotionName)) return false;
        if (!in.bytes.readU32(rotationCount) || !in.bytes.readU32(translationCount))
            return in.fail("key counts past the end");
        if (!readRotationKeys(in, track, rotationCount, shortForm, motion.duration) ||
            !readTranslationKeys(in, track, translationCount, motion.duration))
            return false;
        if (fieldOfView && !readFieldOfViewKeys(in, track, motion.duration)) return false;
    }
    if ((motion.flags & Motion::FlagEvents) && !readEvents(in, motion)) return false;
    if (!in.atEnd()) return false;
    out = std::move(motion);
    return true;
}

bool readMorphFile(std::span<const std::uint8_t> bytes, Morph& out, std::string* error) {
    AnimFileReader in(bytes, error);
    Morph morph;
    if (!readClipHeader(in, MorphFileMagic, Morph::KnownFlags, morph.name, morph.duration, morph.flags))
        return false;
    std::uint16_t targetCount = 0;
    if (!in.bytes.readU16(targetCount)) return in.fail("no target count");
    if (!in.bytes.canRead(targetCount, 6)) return in.fail("target count past the end");
    morph.targets.resize(targetCount);
    for (MorphTarget& target : morph.targets) {
        std::uint32_t offsetCount = 0;
        if (!in.name(target.name, MaxMotionName)) return false;
        if (!in.bytes.readU32(offsetCount)) return in.fail("offset count past the end");
        if (!in.bytes.canRead(offsetCount, 16)) return in.fail("offsets past the end");
        target.offsets.resize(offsetCount);
        for (MorphTarget::Offset& o : target.offsets) {
            in.bytes.readU32(o.vertex);
            in.bytes.readF32(o.delta.x);
            in.bytes.readF32(o.delta.y);
            in.bytes.readF32(o.delta.z);
            if (!in.finite(o.delta.x) || !in.finite(o.delta.y) || !in.finite(o.delta.z)) return false;
        }
    }
    std::uint32_t keyCount = 0;
    if (!in.bytes.readU32(keyCount)) return in.fail("no key count");
    if (!in.bytes.canRead(keyCount, 4 * (std::size_t{1} + targetCount))) return in.fail("keys past the end");
    morph.keyTimes.resize(keyCount);
    morph.keyWeights.resize(std::size_t{keyCount} * targetCount);
    for (std::uint32_t k = 0; k < keyCount; ++k) {
        in.bytes.readF32(morph.keyTimes[k]);
        for (std::size_t t = 0; t < targetCount; ++t) {
            float& w = morph.keyWeights[k * targetCount + t];
            in.bytes.readF32(w);
            if (!in.finite(w)) return false;
        }
    }
    if (!readKeyTimes(in, morph.keyTimes, morph.duration) || !in.atEnd()) return false;
    out = std::move(morph);
    return true;
}

namespace {

// The key interval of t in ascending times: the keys a and b and the fraction between them;
// the end key holds outside. False without keys.
bool keySpan(const std::vector<float>& times, float t, std::size_t& a, std::size_t& b, float& f) {
    if (times.empty()) return false;
    std::size_t next = 0;
    while (next < times.size() && times[next] <= t)
        ++next;
    a = next == 0 ? 0 : next - 1;
    b = next < times.size() ? next : times.size() - 1;
    const float span = times[b] - times[a];
    f = span > 0.0f ? (t - times[a]) / span : 0.0f;
    return true;
}

} // namespace

int Motion::findTrack(const char* nodeName, int ignoreCase) const {
    if (!nodeName) return -1;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string& own = tracks[i].node;
        if (ignoreCase ? equalsNoCase(own, nodeName) : own == nodeName) return static_cast<int>(i);
    }
    return -1;
}

bool Motion::sample(int track, float t, MotionSample& out) const {
    if (track < 0 || track >= static_cast<int>(tracks.size())) return false;
    const MotionTrack& k = tracks[static_cast<std::size_t>(track)];
    std::size_t a = 0, b = 0;
    float f = 0.0f;
    if (keySpan(k.translationTimes, t, a, b, f) && b < k.translations.size()) {
        const Vec3 &p = k.translations[a], &q = k.translations[b];
        out.position = Vec3{p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f, p.z + (q.z - p.z) * f, 1.0f};
    }
    if (keySpan(k.rotationTimes, t, a, b, f) && b < k.rotations.size()) {
        Quaternion& q = out.orientation;
        quaternionSlerp(q, k.rotations[a], k.rotations[b], f, 1);
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (n > 0.0f) q = Quaternion{q.x / n, q.y / n, q.z / n, q.w / n};
    }
    if (keySpan(k.fieldOfViewTimes, t, a, b, f) && b < k.fieldsOfView.size())
        out.fieldOfView = k.fieldsOfView[a] + (k.fieldsOfView[b] - k.fieldsOfView[a]) * f;
    return true;
}

void Morph::weightsAt(float t, std::vector<float>& out) const {
    const std::size_t n = targets.size();
    out.assign(n, 0.0f);
    if (keyTimes.empty() || n == 0) return;
    std::size_t next = 0;
    while (next < keyTimes.size() && keyTimes[next] <= t)
        ++next;
    const std::size_t a = next == 0 ? 0 : next - 1;
    const std::size_t b = next < keyTimes.size() ? next : keyTimes.size() - 1;
    const float span = keyTimes[b] - keyTimes[a];
    const float f = span > 0.0f ? (t - keyTimes[a]) / span : 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const float wa = keyWeights[a * n + i], wb = keyWeights[b * n + i];
        out[i] = wa + (wb - wa) * f;
    }
}

} // namespace engine
