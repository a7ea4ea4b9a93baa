// Streamed sounds: each plays through a slot, a device buffer of at most 0x12000 data
// bytes that the slot's worker thread refills half by half from the open file while it
// plays. The pool owns the slots, takes open requests from sounds and from the music
// player, and opens at most one of each per processing step.
#pragma once

#include "engine/core/data/pak_file_system.h"
#include "platform/os/sync.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace platform {
class Sound3DBuffer;
class SoundBuffer;
} // namespace platform

namespace engine {

class PCMusic;
class PCSound;

class PCStream {
public:
    enum class OpenResult {
        Opened,
        // The file is missing or cannot be played: the request goes.
        Dropped,
        // The worker or the 3D set-up failed: the request waits for the next step.
        Failed,
    };

    // The least sound a slot's buffer holds (less when its largest size holds less).
    static constexpr double MinRingSeconds = 1.0;

    PCStream() = default;
    // Closes the slot (its worker first).
    ~PCStream();
    PCStream(const PCStream&) = delete;
    PCStream& operator=(const PCStream&) = delete;

    OpenResult open(PCSound& sound);
    // Fills data bytes [offset, offset + length) of the buffer from the file; with the lock held.
    int refill(std::uint32_t offset, std::uint32_t length);
    // Stops the buffer and asks the next processing step to close the slot.
    void requestClose();
    // Stops the buffer where it is.
    int pause();
    // Ends the worker (signals it, waits for it), releases the buffers, unlinks the owner and
    // closes the file. The slot may be opened again.
    void close();

    platform::CriticalSection& lock() { return lock_; }
    PCSound* owner() const { return owner_; }
    platform::SoundBuffer* buffer() const { return buffer_.get(); }
    platform::Sound3DBuffer* buffer3D() const;
    bool inUse() const { return inUse_; }
    bool closeRequested() const { return closeRequested_.load(); }
    bool workerRunning() const { return worker_ != nullptr; }
    // Data bytes the buffer holds (B), and those of one half.
    std::uint32_t dataBytes() const { return dataBytes_; }
    std::uint32_t halfBytes() const { return dataBytes_ / 2; }
    std::uint32_t lastFilled() const { return lastFilled_; }
    void setLastFilled(std::uint32_t offset) { lastFilled_ = offset; }
    std::uint32_t readCount() const { return readCount_; }
    // Refills the worker has made since the slot opened.
    std::uint32_t refills() const { return refills_.load(); }

private:
    struct Worker;
    friend class PCSound;

    bool startThread();
    void stopThread();
    void workerLoop();
    // The half the play cursor is not in, unless it is the one filled last.
    void onNotification();
    // A lost buffer is restored before it is written; false when it stays lost.
    bool restoreIfLost();
    // Decodes n bytes of `data` into the locked PCM at `out`.
    void decode(const std::uint8_t* data, std::uint32_t n, std::int16_t* out);
    std::uint32_t readData(std::uint8_t* into, std::uint32_t bytes);
    bool atFileEnd() const;

    platform::CriticalSection lock_;
    std::unique_ptr<Worker> worker_;
    std::unique_ptr<platform::SoundBuffer> buffer_;
    PCSound* owner_ = nullptr;
    PakFile* file_ = nullptr;
    std::uint32_t dataStart_ = 0;
    std::uint32_t dataLength_ = 0;
    std::uint32_t dataBytes_ = 0;
    std::uint32_t lastFilled_ = 0;
    std::uint32_t readCount_ = 0;
    bool endOfData_ = false;
    // A stream that does not loop stops one refill after its last data went into the buffer,
    // once that data has been heard.
    bool draining_ = false;
    std::atomic<bool> closeRequested_{false};
    bool inUse_ = false;
    std::atomic<std::uint32_t> refills_{0};
    std::vector<std::uint8_t> scratch_;
};

class PCStreamPool {
public:
    // slotCount slots and one more (the music's).
    explicit PCStreamPool(int slotCount);
    // Every worker is stopped and joined before the slots go.
    ~PCStreamPool();

    // 0 when the sound (or music player) is listed already.
    int queueSound(PCSound* sound);
    int queueMusic(PCMusic* music);
    // Takes the sound or player off its list; 1 when it was there.
    int removeSound(PCSound* sound);
    int removeMusic(PCMusic* music);
    bool isQueued(const PCSound* sound) const;
    // One step: closes the slots asked to close, opens the first sound and the first music
    // track asked for. 0 when an open failed.
    int process();
    // A free slot (or a new one, index -1), after closing the last slot when stealing for
    // the music and the pool is full; null when none can be had.
    PCStream* acquire(bool stealLast, int* index);
    // Closes the slot now (a sound that goes takes its worker with it).
    void closeSlot(PCStream* slot);
    void closeAll();

    int slotLimit() const { return limit_; }
    int slotCount() const { return static_cast<int>(slots_.size()); }
    PCStream* slot(int index) const { return slots_[static_cast<std::size_t>(index)].get(); }
    std::size_t pendingSounds() const { return sounds_.size(); }
    std::size_t pendingMusic() const { return music_.size(); }

private:
    PCStream::OpenResult openStream(PCSound& sound);

    std::vector<std::unique_ptr<PCStream>> slots_;
    std::unique_ptr<PCStream> spare_; // a new slot while it is opened
    std::deque<PCSound*> sounds_;
    std::deque<PCMusic*> music_;
    int limit_;
};

} // namespace engine
