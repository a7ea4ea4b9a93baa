// The channel recorder behind replays and ghosts: a fixed set of channels, each bound to a
// value in memory, recorded as time-stamped key and delta frames into a ring and played
// back from it. A recording can be exported (what a ghost save keeps) and imported again;
// the bytes are those of recording_stream.h.
#pragma once

#include "engine/core/game_object.h"
#include "engine/race/recording_stream.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace engine {

class VCR;

class VCRPlaybackListener {
public:
    virtual ~VCRPlaybackListener() = default;
    // Every tick once the end is reached (after the restart when looping).
    virtual void onPlaybackEnded(VCR* vcr) = 0;
    virtual void onFrameApplied(VCR* vcr) = 0;
};

class VCRLoopListener {
public:
    virtual ~VCRLoopListener() = default;
    // The record ring is full: its oldest frames are about to be merged away.
    virtual void onRecordingWrapped(VCR* vcr) = 0;
};

class VCR : public GameObject {
public:
    enum StateBit : std::uint32_t {
        StateDoubleBuffered = 0x01,
        StateRecording = 0x02,
        StatePlaying = 0x04,
        StateChannelsLocked = 0x10,
        StateEndReached = 0x20,
        StateLoop = 0x40,
    };
    // The interpolation code of byte and blob channels.
    static constexpr std::int32_t NoInterpolation = 4;
    // Only the first frame after a reset is a key frame unless one is forced.
    static constexpr float DefaultKeyInterval = 3.4028235e38f;
    static constexpr float DefaultFrameInterval = 0.06666667f;

    VCR();
    ~VCR() override;

    // Allocates the channels and the zero-filled buffer, split in two rings when double
    // buffered (record into the first, play from the second). Any earlier channels and
    // recording are dropped.
    VCR* setup(std::uint32_t capacity, std::uint32_t bufferBytes, bool doubleBuffered);

    // A channel number, or -1: a precision not above 0, no source, the capacity reached,
    // the channels locked by the first tick, or a channel that would let a frame outgrow
    // the scratch frame or leave the ring unable to hold two of the largest frames.
    std::int32_t addFloatChannel(float precision, void* source, void* destination, std::int32_t interpolation,
                                 float minimum, float maximum, std::int32_t recordFlag);
    std::int32_t addIntChannel(float precision, void* source, void* destination, std::int32_t interpolation,
                               std::int32_t minimum, std::int32_t maximum, std::int32_t recordFlag);
    std::int32_t addByteChannel(void* source, void* destination, std::int32_t recordFlag);
    // size: the blob's bytes, also the most it may ever hold (destination must hold them).
    std::int32_t addBlobChannel(void* source, void* destination, std::uint32_t* lengthOut, std::uint32_t size,
                                std::int32_t recordFlag);
    // Re-points a channel (its type stays); a blob takes the new size, which may not pass
    // the size it was added with. 0 for an unknown channel, no source or a blob too long.
    std::int32_t bindChannel(std::int32_t index, void* source, void* destination, std::uint32_t* lengthOut,
                             std::uint32_t size, std::int32_t recordFlag);

    void setDoubleBuffered(bool doubleBuffered);
    // Empties the record ring; the next frame is a key frame.
    void rewind();
    // Writes exactly one frame (a key frame when forced); 0 when none could be written.
    std::int32_t recordNow(float dt, bool forceKey);
    // Marks the last frame written as the recording's end and makes it the play ring's.
    void finishRecording();
    // Nothing happens without a finished or imported recording.
    void startPlayback(VCRPlaybackListener* listener, bool loop);
    void stopPlayback();
    // The tag and the ring (1 + ringSize bytes), or 0 when out is smaller than that or
    // there is nothing to export.
    std::uint32_t exportRecording(std::uint8_t* out, std::uint32_t outSize, bool fromRecordRing) const;
    // 1, or 0 (nothing changed) for data that readRecording refuses for these channels.
    std::int32_t importRecording(const std::uint8_t* data, std::uint32_t length);

    // Records while the owner has set recording, plays while playing; nothing while the
    // game is paused. The first tick locks the channels.
    int tick(float dt) override;

    // The recorder never records on its own: an owner that wants a frame every tick sets it.
    void setRecording(bool recording);

    std::uint32_t state() const { return state_; }
    bool isRecording() const { return (state_ & StateRecording) != 0; }
    bool isPlaying() const { return (state_ & StatePlaying) != 0; }
    bool endReached() const { return (state_ & StateEndReached) != 0; }
    bool isDoubleBuffered() const { return (state_ & StateDoubleBuffered) != 0; }
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t channelCount() const { return static_cast<std::uint32_t>(channels_.size()); }
    std::uint32_t addAttempts() const { return addAttempts_; }
    std::uint32_t bufferBytes() const { return bufferBytes_; }
    std::uint32_t ringSize() const { return ringSize_; }
    std::int64_t freeBytes() const { return freeBytes_; }
    std::uint32_t readPosition() const { return readPos_; }
    std::uint32_t writePosition() const { return writePos_; }
    // -1 when there is nothing to play.
    std::int64_t playStart() const { return playStart_; }
    float recordTime() const { return recordTime_; }
    float playTime() const { return playTime_; }
    float previousPlayTime() const { return prevPlayTime_; }
    float currentFrameTime() const { return currentFrameTime_; }
    std::span<const RecordChannelShape> channelShapes() const { return shapes_; }
    RecordChannelType channelType(std::int32_t index) const;
    std::int32_t channelInterpolation(std::int32_t index) const;
    // The values decoded by playback: those of the frame applied last, and of the one before.
    float channelFloat(std::int32_t index, bool previous = false) const;
    std::int32_t channelInt(std::int32_t index, bool previous = false) const;
    std::uint8_t channelByte(std::int32_t index, bool previous = false) const;

    float keyInterval = DefaultKeyInterval;
    float frameInterval = DefaultFrameInterval;
    float playSpeed = 1.0f;
    // Set directly by the owner; not owned.
    VCRLoopListener* loopListener = nullptr;

private:
    struct Channel {
        void* source = nullptr;
        void* destination = nullptr;
        std::uint32_t* lengthOut = nullptr;
        RecordChannelType type = RecordChannelType::Float;
        std::uint32_t size = 0;
        std::uint32_t blobOffset = 0; // where its bytes sit in an expanded frame
        std::int32_t recordFlag = 0;
        std::int32_t interpolation = 0;
        float precision = 1.0f, step = 1.0f;
        float minimum = 0, maximum = 0;
        // The value a decoder holds after the last frame written.
        float referenceFloat = 0;
        std::int32_t referenceInt = 0;
        float currentFloat = 0, previousFloat = 0;
        std::int32_t currentInt = 0, previousInt = 0;
        std::uint8_t currentByte = 0, previousByte = 0;
    };
    // A frame expanded to full values.
    struct ExpandedFrame {
        struct Value {
            float f = 0;
            std::int32_t i = 0;
            std::uint8_t b = 0;
            std::uint32_t length = 0;
        };
        float time = 0;
        std::uint32_t info = 0;
        std::vector<Value> values;
        std::array<std::uint8_t, recording::FrameBytes> blobs{};
    };
    struct FrameHeader {
        float time = 0;
        std::uint32_t info = 0;
        std::uint32_t size = 0;
    };

    std::int32_t addChannel(const Channel& channel, float precision, bool quantised);
    bool framesFit() const;
    std::uint8_t* recordRing() { return buffer_.get(); }
    std::uint8_t* playRing() { return buffer_.get() + (isDoubleBuffered() ? ringSize_ : 0); }
    const std::uint8_t* playRing() const { return buffer_.get() + (isDoubleBuffered() ? ringSize_ : 0); }
    std::uint32_t advance(std::uint32_t position, std::uint32_t bytes) const;
    void copyFromRing(const std::uint8_t* ring, std::uint32_t position, std::uint8_t* out,
                      std::uint32_t bytes) const;
    void copyToRing(std::uint8_t* ring, std::uint32_t position, const std::uint8_t* in,
                    std::uint32_t bytes) const;
    // Reads and checks the frame at position into readFrame_; limit: the ring bytes it may take.
    bool readFrame(const std::uint8_t* ring, std::uint32_t position, std::uint32_t limit,
                   FrameHeader& header);
    void expand(ExpandedFrame& frame, const FrameHeader& header);
    void apply(const ExpandedFrame& frame, bool initial);
    // A byte or blob channel, the same in key and delta frames; the bytes written.
    static std::uint32_t encodeWhole(const Channel& channel, std::uint8_t* out);
    // The frame's size.
    std::uint32_t encodeKey(std::uint32_t flags);
    std::uint32_t encodeDelta(std::uint32_t flags);
    std::uint32_t encodeExpanded(const ExpandedFrame& frame, std::uint32_t flags, std::uint8_t* out) const;
    bool makeRoom(std::uint32_t needed);
    bool writeFrame(std::uint32_t size);
    std::int32_t recordStep(float dt);
    void playStep(float dt);
    void resetChannelState();
    void resetRecordRing();
    const Channel* channel(std::int32_t index) const;

    std::vector<Channel> channels_;
    std::vector<RecordChannelShape> shapes_;
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    // Zeroed by the allocator: a ring of its own mapping takes memory only for the pages a
    // recording has reached (a race's replay fills about half of its ring).
    std::unique_ptr<std::uint8_t[], FreeBytes> buffer_;
    std::uint32_t bufferBytes_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t addAttempts_ = 0;
    std::uint32_t ringSize_ = 0;
    std::uint32_t state_ = 0;
    // Payload bytes of a key frame, of the largest frame, and blob bytes of an expanded frame.
    std::uint32_t keyPayload_ = 0, worstPayload_ = 0, blobBytes_ = 0;

    float recordTime_ = 0, playTime_ = 0, prevPlayTime_ = 0, currentFrameTime_ = 0;
    float keyTimer_ = 0, deltaTimer_ = 0;

    std::int64_t freeBytes_ = 0;
    std::uint32_t readPos_ = 0, writePos_ = 0;
    std::int64_t lastFramePos_ = -1;
    std::int64_t playStart_ = -1;
    std::uint32_t playPos_ = 0;
    // Ring bytes played since playStart_: playback never reads more than the ring holds.
    std::uint32_t playConsumed_ = 0;
    std::uint32_t nextFrameFlags_ = recording::InfoReset;

    std::array<std::uint8_t, recording::FrameBytes> readFrame_{};
    std::array<std::uint8_t, recording::FrameBytes> writeFrame_{};
    ExpandedFrame scratch_;
    ExpandedFrame merge_;
    VCRPlaybackListener* playbackListener_ = nullptr;
};

} // namespace engine
