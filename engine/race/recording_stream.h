// The byte layout of a channel recording: time-stamped key and delta frames, and the
// exported form that ghost saves and replays carry (a tag byte, then the ring). The
// recorder writes and plays frames; this checks them against a channel set and builds
// recordings for the tests and the fuzz seeds.
#pragma once

#include "engine/core/data/byte_writer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace recording {

inline constexpr std::uint32_t HeaderBytes = 8;
// A frame, header and payload, is expanded in a scratch frame of this size.
inline constexpr std::uint32_t FrameBytes = 2048;
inline constexpr std::uint32_t MaxPayloadBytes = FrameBytes - HeaderBytes;

inline constexpr std::uint32_t InfoLengthMask = 0x00FFFFFFu;
inline constexpr std::uint32_t InfoDelta = 0x01000000u;
inline constexpr std::uint32_t InfoLast = 0x10000000u;
inline constexpr std::uint32_t InfoReset = 0x20000000u;
inline constexpr std::uint32_t InfoKnownBits = InfoLengthMask | InfoDelta | InfoLast | InfoReset;

// A delta byte that is followed by the full 4-byte value.
inline constexpr std::uint8_t DeltaEscape = 0x7F;

// Tags of an exported recording: the record ring, or the play ring of a double-buffered
// recorder.
inline constexpr std::uint8_t TagRecordRing = 0;
inline constexpr std::uint8_t TagPlayRing = 1;

} // namespace recording

enum class RecordChannelType : std::int32_t { Float = 0, Integer = 1, Byte = 2, Blob = 3 };

// What a frame holds for one channel; capacity bounds a blob's length.
struct RecordChannelShape {
    RecordChannelType type = RecordChannelType::Float;
    std::uint32_t capacity = 0;
};

// Bytes a channel takes in a key frame, and at most in any frame (an escaped delta is a
// byte longer than the value).
std::uint32_t keyPayloadBytes(const RecordChannelShape& channel);
std::uint32_t worstPayloadBytes(const RecordChannelShape& channel);

// Whether a frame's payload holds exactly one value per channel, in order, with every
// blob within its channel's capacity.
bool checkFramePayload(std::span<const std::uint8_t> payload, bool delta,
                       std::span<const RecordChannelShape> channels);

struct RecordingFrame {
    std::uint32_t offset = 0; // from the start of the ring bytes
    float time = 0;
    std::uint32_t info = 0;
    std::uint32_t size() const { return recording::HeaderBytes + (info & recording::InfoLengthMask); }
};

struct RecordingSummary {
    std::uint8_t tag = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t usedBytes = 0; // through the end of the last frame
    std::uint32_t lastFrameOffset = 0;
    float lastFrameTime = 0;
};

// Checks an exported recording (the tag byte, then at most ringSize ring bytes) for a
// recorder with these channels: a known tag, a key frame first, every frame whole within
// the data and its payload right for the channels, up to a frame marked last. On refusal
// error says why; frames, when given, receives every frame up to the last.
bool readRecording(std::span<const std::uint8_t> exported, std::uint32_t ringSize,
                   std::span<const RecordChannelShape> channels, RecordingSummary& summary,
                   std::string* error, std::vector<RecordingFrame>* frames = nullptr);

// Writes a recording frame by frame, values in channel order: the tests' and the fuzz
// seeds' writer.
class RecordingWriter {
public:
    void keyFrame(float time, std::uint32_t flags = 0) { beginFrame(time, flags & ~recording::InfoDelta); }
    void deltaFrame(float time, std::uint32_t flags = 0) { beginFrame(time, flags | recording::InfoDelta); }
    // Key frames: the full values.
    void floatValue(float value) { out_.f32(value); }
    void intValue(std::int32_t value) { out_.s32(value); }
    // Both frames: a byte channel's value.
    void byteValue(std::uint8_t value) { out_.u8(value); }
    // Delta frames: a quantised change (-127 to 126), or the escape and the full value.
    void deltaStep(std::int8_t q) { out_.u8(static_cast<std::uint8_t>(q)); }
    void escapedFloat(float value);
    void escapedInt(std::int32_t value);
    // Both frames: the length, then the bytes.
    void blob(std::span<const std::uint8_t> bytes);

    // The frames so far, each header giving the length of what follows it, the last one
    // marked last.
    std::vector<std::uint8_t> frames() const;
    // The exported recording: the tag, then the frames padded with zeros to ringSize
    // bytes (not cut when longer).
    std::vector<std::uint8_t> exported(std::uint8_t tag, std::uint32_t ringSize) const;

private:
    void beginFrame(float time, std::uint32_t flags);

    ByteWriter out_;
    std::vector<std::size_t> frameStarts_;
};

} // namespace engine
