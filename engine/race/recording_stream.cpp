#include "engine/race/recording_stream.h"

#include "engine/core/data/byte_reader.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

bool refuse(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool refuse(std::string* error, const char* format, ...) {
    if (error == nullptr) return false;
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *error = text;
    return false;
}

std::uint32_t readU32At(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void writeU32At(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::uint32_t keyPayloadBytes(const RecordChannelShape& channel) {
    switch (channel.type) {
    case RecordChannelType::Float:
    case RecordChannelType::Integer:
        return 4;
    case RecordChannelType::Byte:
        return 1;
    case RecordChannelType::Blob:
        return 4 + channel.capacity;
    }
    return 0;
}

std::uint32_t worstPayloadBytes(const RecordChannelShape& channel) {
    const bool quantised =
        channel.type == RecordChannelType::Float || channel.type == RecordChannelType::Integer;
    return keyPayloadBytes(channel) + (quantised ? 1 : 0);
}

bool checkFramePayload(std::span<const std::uint8_t> payload, bool delta,
                       std::span<const RecordChannelShape> channels) {
    ByteReader in(payload);
    for (const RecordChannelShape& channel : channels) {
        switch (channel.type) {
        case RecordChannelType::Float:
        case RecordChannelType::Integer:
            if (delta) {
                std::uint8_t q = 0;
                if (!in.readU8(q)) return false;
                // 0x80 (-128) is no step the encoder writes.
                if (q == 0x80) return false;
                if (q == recording::DeltaEscape && !in.skip(4)) return false;
            } else if (!in.skip(4)) {
                return false;
            }
            break;
        case RecordChannelType::Byte:
            if (!in.skip(1)) return false;
            break;
        case RecordChannelType::Blob: {
            std::uint32_t length = 0;
            if (!in.readU32(length) || length > channel.capacity || !in.skip(length)) return false;
            break;
        }
        default:
            return false;
        }
    }
    return in.ok() && in.remaining() == 0;
}

bool readRecording(std::span<const std::uint8_t> exported, std::uint32_t ringSize,
                   std::span<const RecordChannelShape> channels, RecordingSummary& summary,
                   std::string* error, std::vector<RecordingFrame>* frames) {
    if (exported.empty()) return refuse(error, "empty recording");
    const std::uint8_t tag = exported[0];
    if (tag != recording::TagRecordRing && tag != recording::TagPlayRing)
        return refuse(error, "unknown tag %u", static_cast<unsigned>(tag));
    const std::span<const std::uint8_t> ring = exported.subspan(1);
    if (ring.size() > ringSize)
        return refuse(error, "%zu bytes of frames are more than the ring's %" PRIu32, ring.size(), ringSize);
    if (frames != nullptr) frames->clear();

    std::size_t position = 0;
    for (std::uint32_t index = 0;; ++index) {
        if (ring.size() - position < recording::HeaderBytes)
            return refuse(error, "truncated: frame %" PRIu32 " has no header before the end", index);
        float time = 0;
        std::memcpy(&time, ring.data() + position, 4);
        const std::uint32_t info = readU32At(ring.data() + position + 4);
        const std::uint32_t length = info & recording::InfoLengthMask;
        const bool delta = (info & recording::InfoDelta) != 0;
        // The zeros after the frames of an unfinished recording.
        if (index > 0 && info == 0 && time == 0.0f) return refuse(error, "no frame is marked last");
        if ((info & ~recording::InfoKnownBits) != 0)
            return refuse(error, "frame %" PRIu32 " has unknown flags 0x%08" PRIX32, index,
                          info & ~recording::InfoKnownBits);
        if (length > recording::MaxPayloadBytes)
            return refuse(error, "frame %" PRIu32 " has %" PRIu32 " bytes of payload, more than %" PRIu32,
                          index, length, recording::MaxPayloadBytes);
        if (length > ring.size() - position - recording::HeaderBytes)
            return refuse(error, "truncated: frame %" PRIu32 " runs past the end", index);
        if (!std::isfinite(time)) return refuse(error, "frame %" PRIu32 " has no finite time", index);
        if (index == 0 && delta) return refuse(error, "the first frame is not a key frame");
        if (!checkFramePayload(ring.subspan(position + recording::HeaderBytes, length), delta, channels))
            return refuse(error, "frame %" PRIu32 " does not hold the recorder's %zu channels", index,
                          channels.size());
        if (frames != nullptr) frames->push_back({static_cast<std::uint32_t>(position), time, info});
        summary.frameCount = index + 1;
        summary.lastFrameOffset = static_cast<std::uint32_t>(position);
        summary.lastFrameTime = time;
        position += recording::HeaderBytes + length;
        if (info & recording::InfoLast) break;
    }
    summary.tag = tag;
    summary.usedBytes = static_cast<std::uint32_t>(position);
    return true;
}

void RecordingWriter::beginFrame(float time, std::uint32_t flags) {
    frameStarts_.push_back(out_.bytes.size());
    out_.f32(time);
    out_.u32(flags & ~recording::InfoLengthMask);
}

void RecordingWriter::escapedFloat(float value) {
    out_.u8(recording::DeltaEscape);
    out_.f32(value);
}

void RecordingWriter::escapedInt(std::int32_t value) {
    out_.u8(recording::DeltaEscape);
    out_.s32(value);
}

void RecordingWriter::blob(std::span<const std::uint8_t> bytes) {
    out_.u32(static_cast<std::uint32_t>(bytes.size()));
    out_.raw(bytes.data(), bytes.size());
}

std::vector<std::uint8_t> RecordingWriter::frames() const {
    std::vector<std::uint8_t> bytes = out_.bytes;
    for (std::size_t i = 0; i < frameStarts_.size(); ++i) {
        const std::size_t start = frameStarts_[i];
        const std::size_t end = i + 1 < frameStarts_.size() ? frameStarts_[i + 1] : bytes.size();
        std::uint32_t info = readU32At(bytes.data() + start + 4);
        info |= static_cast<std::uint32_t>(end - start - recording::HeaderBytes) & recording::InfoLengthMask;
        if (i + 1 == frameStarts_.size()) info |= recording::InfoLast;
        writeU32At(bytes.data() + start + 4, info);
    }
    return bytes;
}

std::vector<std::uint8_t> RecordingWriter::exported(std::uint8_t tag, std::uint32_t ringSize) const {
    std::vector<std::uint8_t> out{tag};
    const std::vector<std::uint8_t> body = frames();
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() < ringSize) out.resize(1 + static_cast<std::size_t>(ringSize), 0);
    return out;
}

} // namespace engine
