#include "engine/race/vcr.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/game.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {
namespace {

// Frames copy values as they lie in memory, and the stream is little-endian.
static_assert(std::endian::native == std::endian::little);

using recording::HeaderBytes;

void putU32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, 4);
}

std::uint32_t getU32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Writes the header in front of a payload that ends at size; the frame's size.
std::uint32_t closeFrame(std::uint8_t* out, float time, std::uint32_t size, std::uint32_t flags) {
    std::memcpy(out, &time, 4);
    putU32(out + 4, (size - HeaderBytes) | flags);
    return size;
}

// Truncation toward zero that saturates instead of overflowing (a huge step or change).
std::int32_t truncateToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Integer references wrap as the decoder's do, never overflow.
std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A quantised change, or false when it needs the escape (out of range or not a number).
bool quantise(float diff, float precision, std::int32_t& q) {
    const float sign = diff < 0 ? -1.0f : 1.0f;
    const float t = std::trunc(diff * precision + 0.5f * sign);
    if (!(t >= -127.0f && t <= 126.0f)) return false;
    q = static_cast<std::int32_t>(t);
    return true;
}

} // namespace

VCR::VCR() : GameObject(true) {}

VCR::~VCR() = default;

VCR* VCR::setup(std::uint32_t capacity, std::uint32_t bufferBytes, bool doubleBuffered) {
    // Every channel takes at least a byte of a frame's payload.
    capacity_ = std::min(capacity, recording::MaxPayloadBytes);
    channels_.clear();
    shapes_.clear();
    channels_.reserve(capacity_);
    shapes_.reserve(capacity_);
    scratch_.values.assign(capacity_, {});
    merge_.values.assign(capacity_, {});
    keyPayload_ = worstPayload_ = blobBytes_ = 0;
    buffer_.reset(bufferBytes ? static_cast<std::uint8_t*>(std::calloc(bufferBytes, 1)) : nullptr);
    bufferBytes_ = buffer_ ? bufferBytes : 0;
    state_ = doubleBuffered ? std::uint32_t{StateDoubleBuffered} : 0u;
    ringSize_ = doubleBuffered ? bufferBytes_ / 2 : bufferBytes_;
    playStart_ = -1;
    playPos_ = playConsumed_ = 0;
    playbackListener_ = nullptr;
    resetRecordRing();
    resetChannelState();
    return this;
}

std::int32_t VCR::addChannel(const Channel& added, float precision, bool quantised) {
    ++addAttempts_;
    if (quantised && !(precision > 0 && std::isfinite(1.0f / precision))) return -1;
    if (added.source == nullptr || channels_.size() >= capacity_ || (state_ & StateChannelsLocked)) return -1;
    const RecordChannelShape shape{added.type, added.type == RecordChannelType::Blob ? added.size : 0};
    const std::uint64_t worst = std::uint64_t{worstPayload_} + worstPayloadBytes(shape);
    // The scratch frame must hold any frame, and the ring a merged key frame beside the
    // largest new one.
    if (worst > recording::MaxPayloadBytes || 2 * (HeaderBytes + worst) > ringSize_) return -1;

    Channel channel = added;
    if (channel.destination == nullptr) channel.destination = channel.source;
    channel.precision = quantised ? precision : 1.0f;
    channel.step = quantised ? 1.0f / precision : 1.0f;
    if (channel.type == RecordChannelType::Blob) {
        channel.blobOffset = blobBytes_;
        blobBytes_ += channel.size;
    }
    keyPayload_ += keyPayloadBytes(shape);
    worstPayload_ = static_cast<std::uint32_t>(worst);
    channels_.push_back(channel);
    shapes_.push_back(shape);
    return static_cast<std::int32_t>(channels_.size() - 1);
}

std::int32_t VCR::addFloatChannel(float precision, void* source, void* destination,
                                  std::int32_t interpolation, float minimum, float maximum,
                                  std::int32_t recordFlag) {
    Channel c;
    c.source = source;
    c.destination = destination;
    c.type = RecordChannelType::Float;
    c.size = 4;
    c.interpolation = interpolation;
    c.minimum = minimum;
    c.maximum = maximum;
    c.recordFlag = recordFlag;
    return addChannel(c, precision, true);
}

std::int32_t VCR::addIntChannel(float precision, void* source, void* destination, std::int32_t interpolation,
                                std::int32_t minimum, std::int32_t maximum, std::int32_t recordFlag) {
    Channel c;
    c.source = source;
    c.destination = destination;
    c.type = RecordChannelType::Integer;
    c.size = 4;
    c.interpolation = interpolation;
    c.minimum = static_cast<float>(minimum);
    c.maximum = static_cast<float>(maximum);
    c.recordFlag = recordFlag;
    return addChannel(c, precision, true);
}

std::int32_t VCR::addByteChannel(void* source, void* destination, std::int32_t recordFlag) {
    Channel c;
    c.source = source;
    c.destination = destination;
    c.type = RecordChannelType::Byte;
    c.size = 1;
    c.interpolation = NoInterpolation;
    c.recordFlag = recordFlag;
    return addChannel(c, 1.0f, false);
}

std::int32_t VCR::addBlobChannel(void* source, void* destination, std::uint32_t* lengthOut,
                                 std::uint32_t size, std::int32_t recordFlag) {
    Channel c;
    c.source = source;
    c.destination = destination;
    c.lengthOut = lengthOut;
    c.type = RecordChannelType::Blob;
    c.size = size;
    c.interpolation = NoInterpolation;
    c.recordFlag = recordFlag;
    return addChannel(c, 1.0f, false);
}

std::int32_t VCR::bindChannel(std::int32_t index, void* source, void* destination, std::uint32_t* lengthOut,
                              std::uint32_t size, std::int32_t recordFlag) {
    if (index < 0 || static_cast<std::size_t>(index) >= channels_.size() || source == nullptr) return 0;
    Channel& c = channels_[static_cast<std::size_t>(index)];
    // A blob's added size is what its frames and its destination were sized for.
    if (c.type == RecordChannelType::Blob && size > shapes_[static_cast<std::size_t>(index)].capacity)
        return 0;
    c.source = source;
    c.destination = destination != nullptr ? destination : source;
    c.lengthOut = lengthOut;
    if (c.type == RecordChannelType::Blob) c.size = size;
    c.recordFlag = recordFlag;
    return 1;
}

void VCR::setDoubleBuffered(bool doubleBuffered) {
    const std::uint32_t bytes = bufferBytes_;
    state_ = doubleBuffered ? state_ | StateDoubleBuffered : state_ & ~StateDoubleBuffered;
    ringSize_ = doubleBuffered ? bytes / 2 : bytes;
    playStart_ = -1; // the play ring moved
    rewind();
}

void VCR::resetRecordRing() {
    readPos_ = writePos_ = 0;
    freeBytes_ = ringSize_;
    lastFramePos_ = -1;
}

void VCR::rewind() {
    state_ &= ~(StateRecording | StatePlaying | StateEndReached);
    resetRecordRing();
    resetChannelState();
}

void VCR::resetChannelState() {
    state_ &= ~StateEndReached;
    recordTime_ = playTime_ = keyTimer_ = deltaTimer_ = 0;
    nextFrameFlags_ = recording::InfoReset;
    for (Channel& c : channels_) {
        c.referenceFloat = 0;
        c.referenceInt = 0;
        c.currentFloat = c.previousFloat = 0;
        c.currentInt = c.previousInt = 0;
        c.currentByte = 0;
    }
}

void VCR::setRecording(bool recording) {
    state_ = recording ? state_ | StateRecording : state_ & ~StateRecording;
}

std::uint32_t VCR::advance(std::uint32_t position, std::uint32_t bytes) const {
    return ringSize_ == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{position} + bytes) % ringSize_);
}

void VCR::copyFromRing(const std::uint8_t* ring, std::uint32_t position, std::uint8_t* out,
                       std::uint32_t bytes) const {
    const std::uint32_t first = std::min(bytes, ringSize_ - position);
    std::memcpy(out, ring + position, first);
    std::memcpy(out + first, ring, bytes - first);
}

void VCR::copyToRing(std::uint8_t* ring, std::uint32_t position, const std::uint8_t* in,
                     std::uint32_t bytes) const {
    const std::uint32_t first = std::min(bytes, ringSize_ - position);
    std::memcpy(ring + position, in, first);
    std::memcpy(ring, in + first, bytes - first);
}

bool VCR::framesFit() const {
    return bufferBytes_ != 0 && 2 * (std::uint64_t{HeaderBytes} + worstPayload_) <= ringSize_;
}

bool VCR::readFrame(const std::uint8_t* ring, std::uint32_t position, std::uint32_t limit,
                    FrameHeader& header) {
    limit = std::min(limit, ringSize_);
    if (limit < HeaderBytes || position >= ringSize_) return false;
    copyFromRing(ring, position, readFrame_.data(), HeaderBytes);
    std::memcpy(&header.time, readFrame_.data(), 4);
    header.info = getU32(readFrame_.data() + 4);
    const std::uint32_t length = header.info & recording::InfoLengthMask;
    if ((header.info & ~recording::InfoKnownBits) != 0 || length > recording::MaxPayloadBytes ||
        length > limit - HeaderBytes)
        return false;
    copyFromRing(ring, advance(position, HeaderBytes), readFrame_.data() + HeaderBytes, length);
    if (!checkFramePayload(std::span(readFrame_.data() + HeaderBytes, length),
                           (header.info & recording::InfoDelta) != 0, shapes_))
        return false;
    header.size = HeaderBytes + length;
    return true;
}

void VCR::expand(ExpandedFrame& frame, const FrameHeader& header) {
    const bool delta = (header.info & recording::InfoDelta) != 0;
    ByteReader in(std::span(readFrame_.data() + HeaderBytes, header.size - HeaderBytes));
    frame.time = header.time;
    frame.info = header.info;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const Channel& c = channels_[i];
        ExpandedFrame::Value& value = frame.values[i];
        // A delta step of a float or integer; the escape means the full value follows.
        std::uint8_t q = recording::DeltaEscape;
        if (delta && (c.type == RecordChannelType::Float || c.type == RecordChannelType::Integer))
            in.readU8(q);
        const auto change = static_cast<float>(static_cast<std::int8_t>(q)) * c.step;
        switch (c.type) {
        case RecordChannelType::Float:
            if (q == recording::DeltaEscape) {
                in.readF32(value.f);
            } else {
                value.f += change;
            }
            break;
        case RecordChannelType::Integer:
            if (q == recording::DeltaEscape) {
                in.readS32(value.i);
            } else {
                value.i = wrappingAdd(value.i, truncateToInt(change));
            }
            break;
        case RecordChannelType::Byte:
            in.readU8(value.b);
            break;
        case RecordChannelType::Blob:
            in.readU32(value.length);
            in.readBytes(frame.blobs.data() + c.blobOffset, value.length);
            break;
        }
    }
}

void VCR::apply(const ExpandedFrame& frame, bool initial) {
    // The value of the frame before is kept as the previous one (the same with initial set).
    auto take = [initial](auto& previous, auto& current, auto value, void* destination) {
        previous = current;
        current = value;
        if (initial) previous = current;
        std::memcpy(destination, &current, sizeof current);
    };
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        Channel& c = channels_[i];
        const ExpandedFrame::Value& value = frame.values[i];
        std::uint32_t length = c.size;
        switch (c.type) {
        case RecordChannelType::Float:
            take(c.previousFloat, c.currentFloat, value.f, c.destination);
            break;
        case RecordChannelType::Integer:
            take(c.previousInt, c.currentInt, value.i, c.destination);
            break;
        case RecordChannelType::Byte:
            take(c.previousByte, c.currentByte, value.b, c.destination);
            break;
        case RecordChannelType::Blob:
            length = value.length;
            if (length != 0) std::memcpy(c.destination, frame.blobs.data() + c.blobOffset, length);
            break;
        }
        if (c.lengthOut != nullptr) *c.lengthOut = length;
    }
    if (playbackListener_ != nullptr) playbackListener_->onFrameApplied(this);
}

std::uint32_t VCR::encodeWhole(const Channel& c, std::uint8_t* out) {
    if (c.type == RecordChannelType::Byte) {
        std::memcpy(out, c.source, 1);
        return 1;
    }
    putU32(out, c.size);
    if (c.size != 0) std::memcpy(out + 4, c.source, c.size);
    return 4 + c.size;
}

std::uint32_t VCR::encodeKey(std::uint32_t flags) {
    std::uint8_t* out = writeFrame_.data();
    std::uint32_t n = HeaderBytes;
    for (Channel& c : channels_) {
        switch (c.type) {
        case RecordChannelType::Float:
            std::memcpy(&c.referenceFloat, c.source, 4);
            std::memcpy(out + n, &c.referenceFloat, 4);
            n += 4;
            break;
        case RecordChannelType::Integer:
            std::memcpy(&c.referenceInt, c.source, 4);
            std::memcpy(out + n, &c.referenceInt, 4);
            n += 4;
            break;
        case RecordChannelType::Byte:
        case RecordChannelType::Blob:
            n += encodeWhole(c, out + n);
            break;
        }
    }
    return closeFrame(out, recordTime_, n, flags & ~recording::InfoDelta);
}

std::uint32_t VCR::encodeDelta(std::uint32_t flags) {
    std::uint8_t* out = writeFrame_.data();
    std::uint32_t n = HeaderBytes;
    std::int32_t q = 0;
    // The step byte, or the escape and the full value; true for the step.
    auto put = [&](bool quantised, const void* value) {
        if (quantised) {
            out[n++] = static_cast<std::uint8_t>(static_cast<std::int8_t>(q));
            return true;
        }
        out[n++] = recording::DeltaEscape;
        std::memcpy(out + n, value, 4);
        n += 4;
        return false;
    };
    for (Channel& c : channels_) {
        switch (c.type) {
        case RecordChannelType::Float: {
            float value;
            std::memcpy(&value, c.source, 4);
            const float diff = value - c.referenceFloat;
            // The reference is what the decoder will hold.
            c.referenceFloat = put(quantise(diff, c.precision, q), &value)
                                   ? value + static_cast<float>(q) * c.step - diff
                                   : value;
            break;
        }
        case RecordChannelType::Integer: {
            std::int32_t value;
            std::memcpy(&value, c.source, 4);
            const std::int64_t diff = std::int64_t{value} - c.referenceInt;
            c.referenceInt = put(quantise(static_cast<float>(diff), c.precision, q), &value)
                                 ? wrappingAdd(c.referenceInt, truncateToInt(static_cast<float>(q) * c.step))
                                 : value;
            break;
        }
        case RecordChannelType::Byte:
        case RecordChannelType::Blob:
            n += encodeWhole(c, out + n);
            break;
        }
    }
    return closeFrame(out, recordTime_, n, flags | recording::InfoDelta);
}

std::uint32_t VCR::encodeExpanded(const ExpandedFrame& frame, std::uint32_t flags, std::uint8_t* out) const {
    std::uint32_t n = HeaderBytes;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        const Channel& c = channels_[i];
        const ExpandedFrame::Value& value = frame.values[i];
        switch (c.type) {
        case RecordChannelType::Float:
            std::memcpy(out + n, &value.f, 4);
            n += 4;
            break;
        case RecordChannelType::Integer:
            std::memcpy(out + n, &value.i, 4);
            n += 4;
            break;
        case RecordChannelType::Byte:
            out[n++] = value.b;
            break;
        case RecordChannelType::Blob:
            putU32(out + n, value.length);
            if (value.length != 0) std::memcpy(out + n + 4, frame.blobs.data() + c.blobOffset, value.length);
            n += 4 + value.length;
            break;
        }
    }
    return closeFrame(out, frame.time, n, flags & ~(recording::InfoLengthMask | recording::InfoDelta));
}

bool VCR::makeRoom(std::uint32_t needed) {
    if (freeBytes_ >= needed) return true;
    if (loopListener != nullptr) {
        loopListener->onRecordingWrapped(this);
        if (freeBytes_ >= needed) return true; // the listener rewound
    }
    const auto used = static_cast<std::uint32_t>(ringSize_ - freeBytes_);
    FrameHeader header;
    if (!readFrame(recordRing(), readPos_, used, header) || (header.info & recording::InfoDelta))
        return false;
    // The oldest frame, a key frame, takes in the frames after it until enough is free;
    // its size follows the blob lengths it ends up holding.
    expand(merge_, header);
    const std::uint32_t flags = header.info & ~(recording::InfoLast | recording::InfoLengthMask);
    std::uint32_t dropped = header.size;
    std::uint32_t position = advance(readPos_, header.size);
    std::uint32_t mergedSize = encodeExpanded(merge_, flags, readFrame_.data());
    while (freeBytes_ + dropped < std::int64_t{needed} + mergedSize) {
        if (dropped >= used || !readFrame(recordRing(), position, used - dropped, header)) return false;
        expand(merge_, header);
        dropped += header.size;
        position = advance(position, header.size);
        mergedSize = encodeExpanded(merge_, flags, readFrame_.data());
    }
    // It ends where the first kept frame begins.
    const std::uint32_t merged = advance(position, ringSize_ - mergedSize);
    copyToRing(recordRing(), merged, readFrame_.data(), mergedSize);
    freeBytes_ += dropped;
    freeBytes_ -= mergedSize;
    readPos_ = merged;
    if (dropped >= used) lastFramePos_ = merged;
    return true;
}

bool VCR::writeFrame(std::uint32_t size) {
    if (!makeRoom(size)) {
        // Only a ring damaged from outside gets here: start it afresh.
        resetRecordRing();
        return false;
    }
    if (lastFramePos_ >= 0) {
        // A frame marked last by an earlier finish is the last no more.
        std::uint8_t info[4];
        const std::uint32_t at = advance(static_cast<std::uint32_t>(lastFramePos_), 4);
        copyFromRing(recordRing(), at, info, 4);
        putU32(info, getU32(info) & ~recording::InfoLast);
        copyToRing(recordRing(), at, info, 4);
    }
    lastFramePos_ = writePos_;
    copyToRing(recordRing(), writePos_, writeFrame_.data(), size);
    freeBytes_ -= size;
    writePos_ = advance(writePos_, size);
    return true;
}

std::int32_t VCR::recordStep(float dt) {
    if (!framesFit()) return 0;
    recordTime_ += dt;
    bool wrote = false, failed = false;
    if (keyTimer_ <= 0) {
        wrote = true;
        failed = !writeFrame(encodeKey(nextFrameFlags_));
        keyTimer_ = keyInterval;
        deltaTimer_ = frameInterval;
        nextFrameFlags_ &= ~recording::InfoReset;
    } else if (deltaTimer_ <= 0) {
        wrote = true;
        failed = !writeFrame(encodeDelta(nextFrameFlags_));
        deltaTimer_ = frameInterval;
        nextFrameFlags_ &= ~recording::InfoReset;
    }
    keyTimer_ -= dt;
    deltaTimer_ -= dt;
    if (failed) {
        // The ring starts again with a key frame.
        keyTimer_ = 0;
        nextFrameFlags_ |= recording::InfoReset;
    }
    return wrote && !failed ? 1 : 0;
}

std::int32_t VCR::recordNow(float dt, bool forceKey) {
    deltaTimer_ = 0;
    if (forceKey) keyTimer_ = 0;
    return recordStep(dt);
}

void VCR::finishRecording() {
    if (lastFramePos_ < 0) {
        playStart_ = -1;
        return;
    }
    std::uint8_t info[4];
    const std::uint32_t at = advance(static_cast<std::uint32_t>(lastFramePos_), 4);
    copyFromRing(recordRing(), at, info, 4);
    putU32(info, getU32(info) | recording::InfoLast);
    copyToRing(recordRing(), at, info, 4);
    if (isDoubleBuffered()) std::memcpy(playRing(), recordRing(), ringSize_);
    playStart_ = readPos_;
}

void VCR::startPlayback(VCRPlaybackListener* listener, bool loop) {
    state_ = loop ? state_ | StateLoop : state_ & ~StateLoop;
    if (playStart_ < 0) return;
    FrameHeader header;
    const auto start = static_cast<std::uint32_t>(playStart_);
    if (!readFrame(playRing(), start, ringSize_, header) || (header.info & recording::InfoDelta)) {
        state_ &= ~StatePlaying;
        return;
    }
    state_ &= ~StateEndReached;
    state_ |= StatePlaying;
    playbackListener_ = listener;
    expand(scratch_, header);
    playPos_ = advance(start, header.size);
    playConsumed_ = header.size;
    playTime_ = currentFrameTime_ = header.time;
    // A recording of one frame ends at once.
    if (header.info & recording::InfoLast) state_ |= StateEndReached;
    apply(scratch_, true);
}

void VCR::stopPlayback() {
    state_ &= ~StatePlaying;
    playbackListener_ = nullptr;
}

void VCR::playStep(float dt) {
    prevPlayTime_ = playTime_;
    playTime_ += dt * playSpeed;
    while (isPlaying() && !endReached() && playTime_ >= scratch_.time) {
        FrameHeader header;
        if (playConsumed_ >= ringSize_ ||
            !readFrame(playRing(), playPos_, ringSize_ - playConsumed_, header)) {
            state_ |= StateEndReached;
            break;
        }
        playPos_ = advance(playPos_, header.size);
        playConsumed_ += header.size;
        expand(scratch_, header);
        currentFrameTime_ = header.time;
        if (header.info & recording::InfoLast) state_ |= StateEndReached;
        apply(scratch_, false);
    }
}

int VCR::tick(float dt) {
    const Game* game = Game::instance();
    if (game != nullptr && game->enginePaused()) return 1;
    state_ |= StateChannelsLocked;
    if (isRecording()) recordStep(dt);
    if (isPlaying()) {
        if (endReached()) {
            if (state_ & StateLoop) startPlayback(playbackListener_, true);
            if (playbackListener_ != nullptr) playbackListener_->onPlaybackEnded(this);
        }
        if (isPlaying()) playStep(dt);
    }
    return GameObject::tick(dt);
}

std::uint32_t VCR::exportRecording(std::uint8_t* out, std::uint32_t outSize, bool fromRecordRing) const {
    if (out == nullptr || bufferBytes_ == 0 || std::uint64_t{outSize} < std::uint64_t{ringSize_} + 1)
        return 0;
    const bool playRingOut = !fromRecordRing && isDoubleBuffered();
    if (playRingOut && playStart_ < 0) return 0;
    out[0] = playRingOut ? recording::TagPlayRing : recording::TagRecordRing;
    if (ringSize_ == 0) return 1;
    if (playRingOut) {
        copyFromRing(playRing(), static_cast<std::uint32_t>(playStart_), out + 1, ringSize_);
    } else {
        copyFromRing(buffer_.get(), readPos_, out + 1, ringSize_);
    }
    return ringSize_ + 1;
}

std::int32_t VCR::importRecording(const std::uint8_t* data, std::uint32_t length) {
    RecordingSummary summary;
    std::string error = "empty recording";
    if (bufferBytes_ == 0 || data == nullptr || length == 0 ||
        !readRecording(std::span(data, length), ringSize_, shapes_, summary, &error)) {
        platform::trace(platform::TraceLevel::Warning, "VCR", "recording refused: %s", error.c_str());
        return 0;
    }
    const bool toPlayRing = summary.tag == recording::TagPlayRing && isDoubleBuffered();
    if (toPlayRing || !isDoubleBuffered()) stopPlayback();
    std::uint8_t* ring = toPlayRing ? playRing() : recordRing();
    const std::uint32_t bytes = length - 1;
    std::memcpy(ring, data + 1, bytes);
    std::memset(ring + bytes, 0, ringSize_ - bytes);
    if (!toPlayRing) {
        resetChannelState();
        readPos_ = 0;
        writePos_ = advance(0, summary.usedBytes);
        freeBytes_ = ringSize_ - summary.usedBytes;
        lastFramePos_ = summary.lastFrameOffset;
        recordTime_ = summary.lastFrameTime;
    }
    // One ring serves both when not double-buffered.
    if (toPlayRing || !isDoubleBuffered()) playStart_ = 0;
    return 1;
}

const VCR::Channel* VCR::channel(std::int32_t index) const {
    return index >= 0 && static_cast<std::size_t>(index) < channels_.size()
               ? &channels_[static_cast<std::size_t>(index)]
               : nullptr;
}

RecordChannelType VCR::channelType(std::int32_t index) const {
    const Channel* c = channel(index);
    return c != nullptr ? c->type : RecordChannelType::Float;
}

std::int32_t VCR::channelInterpolation(std::int32_t index) const {
    const Channel* c = channel(index);
    return c != nullptr ? c->interpolation : 0;
}

float VCR::channelFloat(std::int32_t index, bool previous) const {
    const Channel* c = channel(index);
    return c == nullptr ? 0.0f : previous ? c->previousFloat : c->currentFloat;
}

std::int32_t VCR::channelInt(std::int32_t index, bool previous) const {
    const Channel* c = channel(index);
    return c == nullptr ? 0 : previous ? c->previousInt : c->currentInt;
}

std::uint8_t VCR::channelByte(std::int32_t index, bool previous) const {
    const Channel* c = channel(index);
    return c == nullptr ? 0 : previous ? c->previousByte : c->currentByte;
}

} // namespace engine
