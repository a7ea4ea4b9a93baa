#include "engine/anim/motion_file_writer.h"

#include "engine/core/data/byte_writer.h"
#include "engine/core/math/packed_rotation.h"

namespace engine {

namespace {

void writeHeader(ByteWriter& out, const char* magic) {
    out.raw(magic, 4);
    out.u32(AnimFileVersion);
}

void writeClipHeader(ByteWriter& out, const char* magic, const std::string& name, float duration,
                     std::uint32_t flags) {
    writeHeader(out, magic);
    out.counted(name);
    out.f32(duration);
    out.u32(flags);
}

void writeRotation(ByteWriter& out, const Quaternion& q, bool shortForm) {
    if (shortForm) {
        ShortRotation code;
        packShortRotation(code, q);
        out.u16(code.angle);
        out.s16(code.x);
        out.s16(code.y);
        out.s16(code.z);
    } else {
        ByteRotation code;
        packByteRotation(code, q);
        out.u8(code.angle);
        out.u8(static_cast<std::uint8_t>(code.x));
        out.u8(static_cast<std::uint8_t>(code.y));
        out.u8(static_cast<std::uint8_t>(code.z));
    }
}

} // namespace

std::vector<std::uint8_t> writeMotionFile(const Motion& motion) {
    ByteWriter out;
    // The optional parts are written when the motion holds them, and only then.
    std::uint32_t flags = motion.flags & ~std::uint32_t(Motion::FlagFieldOfView | Motion::FlagEvents);
    for (const MotionTrack& track : motion.tracks)
        if (!track.fieldOfViews.empty()) flags |= Motion::FlagFieldOfView;
    if (!motion.events.empty()) flags |= Motion::FlagEvents;
    writeClipHeader(out, MotionFileMagic, motion.name, motion.duration, flags);
    out.u16(static_cast<std::uint16_t>(motion.tracks.size()));
    const bool shortForm = (flags & Motion::FlagShortRotations) != 0;
    const bool withFieldOfView = (flags & Motion::FlagFieldOfView) != 0;
    const auto timeOf = [](const std::vector<float>& times, std::size_t k) {
        return k < times.size() ? times[k] : 0.0f;
    };
    for (const MotionTrack& track : motion.tracks) {
        out.counted(track.node);
        out.u32(static_cast<std::uint32_t>(track.rotations.size()));
        out.u32(static_cast<std::uint32_t>(track.translations.size()));
        if (withFieldOfView) out.u32(static_cast<std::uint32_t>(track.fieldOfViews.size()));
        for (std::size_t k = 0; k < track.rotations.size(); ++k) {
            out.f32(timeOf(track.rotationTimes, k));
            writeRotation(out, track.rotations[k], shortForm);
        }
        for (std::size_t k = 0; k < track.translations.size(); ++k) {
            out.f32(timeOf(track.translationTimes, k));
            out.vec3(track.translations[k]);
        }
        for (std::size_t k = 0; k < track.fieldOfViews.size(); ++k) {
            out.f32(timeOf(track.fieldOfViewTimes, k));
            out.f32(track.fieldOfViews[k]);
        }
    }
    if (flags & Motion::FlagEvents) {
        out.u16(static_cast<std::uint16_t>(motion.events.size()));
        for (const MotionEvent& e : motion.events) {
            out.f32(e.time);
            out.counted(e.name);
        }
    }
    return out.bytes;
}

std::vector<std::uint8_t> writeMorphFile(const Morph& morph) {
    ByteWriter out;
    writeClipHeader(out, MorphFileMagic, morph.name, morph.duration, morph.flags);
    out.u16(static_cast<std::uint16_t>(morph.targets.size()));
    for (const MorphTarget& target : morph.targets) {
        out.counted(target.name);
        out.u32(static_cast<std::uint32_t>(target.offsets.size()));
        for (const MorphTarget::Offset& o : target.offsets) {
            out.u32(o.vertex);
            out.vec3(o.delta);
        }
    }
    out.u32(static_cast<std::uint32_t>(morph.keyTimes.size()));
    const std::size_t n = morph.targets.size();
    for (std::size_t k = 0; k < morph.keyTimes.size(); ++k) {
        out.f32(morph.keyTimes[k]);
        for (std::size_t t = 0; t < n; ++t) {
            const std::size_t at = k * n + t;
            out.f32(at < morph.keyWeights.size() ? morph.keyWeights[at] : 0.0f);
        }
    }
    return out.bytes;
}

std::vector<std::uint8_t> writeMotionControllerFile(const MotionControllerFile& file) {
    ByteWriter out;
    writeHeader(out, MotionControllerFileMagic);
    out.counted(file.model);
    for (const std::vector<std::string>* names : {&file.motions, &file.morphs}) {
        out.u16(static_cast<std::uint16_t>(names->size()));
        for (const std::string& name : *names)
            out.counted(name);
    }
    return out.bytes;
}

} // namespace engine
