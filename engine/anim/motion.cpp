#include "engine/anim/motion.h"

#include "engine/anim/anim_file_reading.h"
#include "engine/core/data/byte_reader.h"
#include "engine/core/data/host_path.h"
#include "engine/core/math/packed_rotation.h"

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

// The key interval that holds t, on the caller's cursor or a fresh one.
const KeyCursor& seekKeys(const std::vector<float>& times, float t, KeyCursor* cursor, KeyCursor& local) {
    KeyCursor& c = cursor ? *cursor : local;
    if (c.times != times.data() || c.count != static_cast<int>(times.size()))
        c.init(static_cast<int>(times.size()), times.data());
    c.seek(t);
    return c;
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

bool readFieldOfViewKeys(AnimFileReader& in, MotionTrack& track, std::uint32_t count, float duration) {
    if (!in.bytes.canRead(count, 8)) return in.fail("field-of-view keys past the end");
    track.fieldOfViewTimes.resize(count);
    track.fieldOfViews.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        in.bytes.readF32(track.fieldOfViewTimes[k]);
        float& degrees = track.fieldOfViews[k];
        in.bytes.readF32(degrees);
        if (!in.finite(degrees)) return false;
        // A view as wide as a half turn has no projection.
        if (!(degrees > 0.0f && degrees < 180.0f)) return in.fail("field of view outside 0 to 180 degrees");
    }
    return readKeyTimes(in, track.fieldOfViewTimes, duration);
}

bool readEvents(AnimFileReader& in, Motion& motion) {
    std::uint16_t count = 0;
    if (!in.bytes.readU16(count)) return in.fail("no event count");
    // Every event takes its time and at least a one-character name.
    if (!in.bytes.canRead(count, 7)) return in.fail("event count past the end");
    motion.events.resize(count);
    for (std::size_t k = 0; k < motion.events.size(); ++k) {
        MotionEvent& e = motion.events[k];
        if (!in.bytes.readF32(e.time) || !in.name(e.name, MaxMotionName))
            return in.fail("event past the end");
        if (!in.finite(e.time)) return false;
        if (e.time < 0.0f || e.time > motion.duration) return in.fail("event time outside the clip");
        if (k > 0 && e.time < motion.events[k - 1].time) return in.fail("event times out of order");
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
    // Every track takes at least its name length and two counts.
    if (!in.bytes.canRead(trackCount, 10)) return in.fail("track count past the end");
    motion.tracks.resize(trackCount);
    const bool shortForm = (motion.flags & Motion::FlagShortRotations) != 0;
    const bool withFieldOfView = (motion.flags & Motion::FlagFieldOfView) != 0;
    for (MotionTrack& track : motion.tracks) {
        std::uint32_t rotationCount = 0, translationCount = 0, fieldOfViewCount = 0;
        if (!in.name(track.node, MaxMotionName)) return false;
        if (!in.bytes.readU32(rotationCount) || !in.bytes.readU32(translationCount) ||
            (withFieldOfView && !in.bytes.readU32(fieldOfViewCount)))
            return in.fail("key counts past the end");
        if (!readRotationKeys(in, track, rotationCount, shortForm, motion.duration) ||
            !readTranslationKeys(in, track, translationCount, motion.duration) ||
            !readFieldOfViewKeys(in, track, fieldOfViewCount, motion.duration))
            return false;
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

bool MotionTrack::rotationAt(float t, Quaternion& out, KeyCursor* cursor) const {
    if (rotations.empty() || rotationTimes.size() != rotations.size()) return false;
    KeyCursor local;
    const KeyCursor& c = seekKeys(rotationTimes, t, cursor, local);
    const auto k = static_cast<std::size_t>(c.cursor);
    if (k == 0 || c.fraction <= 0.0f)
        out = rotations[k];
    else
        quaternionSlerp(out, rotations[k - 1], rotations[k], 1.0f - c.fraction, 1);
    return true;
}

bool MotionTrack::translationAt(float t, Vec3& out, KeyCursor* cursor) const {
    if (translations.empty() || translationTimes.size() != translations.size()) return false;
    KeyCursor local;
    const KeyCursor& c = seekKeys(translationTimes, t, cursor, local);
    const auto k = static_cast<std::size_t>(c.cursor);
    const Vec3& b = translations[k];
    out = b;
    if (k > 0 && c.fraction > 0.0f) {
        const Vec3& a = translations[k - 1];
        out = Vec3{b.x - (b.x - a.x) * c.fraction, b.y - (b.y - a.y) * c.fraction,
                   b.z - (b.z - a.z) * c.fraction, 1.0f};
    }
    return true;
}

bool MotionTrack::fieldOfViewAt(float t, float& out, KeyCursor* cursor) const {
    if (fieldOfViews.empty() || fieldOfViewTimes.size() != fieldOfViews.size()) return false;
    KeyCursor local;
    out = seekKeys(fieldOfViewTimes, t, cursor, local).interpolate(fieldOfViews.data());
    return true;
}

const MotionTrack* Motion::findTrack(const char* nodeName) const {
    if (!nodeName) return nullptr;
    for (const MotionTrack& track : tracks)
        if (equalsNoCase(track.node, nodeName)) return &track;
    return nullptr;
}

int Motion::fireEvents(float from, float to, MotionEventListener& listener) const {
    int fired = 0;
    if (!(to > from)) return 0;
    for (const MotionEvent& e : events) {
        if (e.time > from && e.time <= to) {
            listener.onMotionEvent(*this, e);
            ++fired;
        }
    }
    return fired;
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
