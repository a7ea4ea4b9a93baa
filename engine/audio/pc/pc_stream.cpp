#include "engine/audio/pc/pc_stream.h"

#include "engine/audio/pc/pc_music.h"
#include "engine/audio/pc/pc_sound.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/string_helpers.h"
#include "platform/os/trace.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_result.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {
namespace {

using platform::soundFailed;

enum WorkerEvent : int { FirstHalf = 0, SecondHalf = 1, Stop = 2 };

// The artist whose songs are mastered louder than the rest of the soundtrack.
constexpr const char* LoudArtist = "Cinder Lane";
constexpr std::int32_t MusicVolume = 35;
constexpr std::int32_t LoudArtistVolume = 15;

PakFileSystem* files() {
    return PakFileSystem::global();
}

} // namespace

struct PCStream::Worker {
    // Shared with the buffer's notifications, which the device may still be delivering
    // while the slot closes.
    std::shared_ptr<platform::EventSet> events = std::make_shared<platform::EventSet>(3);
    platform::Thread thread;
};

PCStream::~PCStream() {
    close();
}

platform::Sound3DBuffer* PCStream::buffer3D() const {
    return buffer_ ? buffer_->buffer3D() : nullptr;
}

bool PCStream::atFileEnd() const {
    return !file_ || !files() || files()->isEof(file_) != 0;
}

std::uint32_t PCStream::readData(std::uint8_t* into, std::uint32_t bytes) {
    if (!file_ || !files()) return 0;
    return static_cast<std::uint32_t>(files()->read(into, 1, bytes, file_));
}

void PCStream::decode(const std::uint8_t* data, std::uint32_t n, std::int16_t* out) {
    decodeSoundData(data, n, owner_->header_.channels, owner_->decoder_, out);
}

PCStream::OpenResult PCStream::open(PCSound& sound) {
    close();
    if (!files() || sound.path().empty()) return OpenResult::Dropped;
    std::string path = sound.path();
    setFileExtension(path, ".wav");
    file_ = openDataFile(path);
    if (!file_) {
        platform::trace(platform::TraceLevel::Warning, "Sound", "%s: no such stream file", path.c_str());
        return OpenResult::Dropped;
    }
    std::string error;
    const auto read = [this](std::uint8_t* into, std::size_t n) {
        return static_cast<std::size_t>(readData(into, static_cast<std::uint32_t>(n)));
    };
    SoundFileHeader header;
    const bool readable = readSoundFileHeader(read, files()->size(file_), header, &error);
    // The buffer holds two equal halves, each long enough that the output, which takes the
    // data some way ahead of what is heard, never reaches a half before its refill: a short
    // sound fills it pass after pass.
    const std::uint64_t ringFloor = static_cast<std::uint64_t>(MinRingSeconds * header.sampleRate) *
                                    header.channels / SoundFileHeader::PcmBytesPerDataByte * 2;
    const std::uint64_t ring = std::max<std::uint64_t>(header.dataLength, readable ? ringFloor : 0);
    dataBytes_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(ring, PCSound::MaxStreamDataBytes)) & ~1u;
    if (readable && dataBytes_ < 2) error = "the data is too short to stream";
    if (!readable || dataBytes_ < 2) {
        platform::trace(platform::TraceLevel::Warning, "Sound", "%s: %s", path.c_str(), error.c_str());
        close();
        return OpenResult::Dropped;
    }
    sound.header_ = header;
    sound.bufferLength_ = header.dataLength;
    sound.duration_ = header.seconds();
    sound.baseFrequency_ = header.sampleRate;
    dataStart_ = header.dataOffset;
    dataLength_ = header.dataLength;
    if (!sound.createBuffer(buffer_, dataBytes_)) {
        close();
        return OpenResult::Dropped;
    }

    owner_ = &sound;
    sound.linkStream(this);
    if (!startThread()) {
        close();
        return OpenResult::Failed;
    }
    sound.setFrequency(sound.baseFrequency_);
    files()->seek(file_, dataStart_, 0);
    readCount_ = 0;
    endOfData_ = draining_ = false;
    sound.decoder_[0] = sound.decoder_[1] = pc::AdpcmChannel{};
    {
        std::lock_guard guard(lock_);
        if (!refill(0, dataBytes_)) {
            close();
            return OpenResult::Dropped;
        }
        lastFilled_ = halfBytes();
    }
    buffer_->setCurrentPosition(0);
    if (!sound.apply3D(&sound.params3D_, &sound.position_, &sound.velocity_, nullptr)) {
        close();
        return OpenResult::Failed;
    }
    inUse_ = true;
    closeRequested_ = false;
    sound.setState(Sound::StateLoaded);
    return OpenResult::Opened;
}

bool PCStream::startThread() {
    worker_ = std::make_unique<Worker>();
    const std::shared_ptr<platform::EventSet> events = worker_->events;
    const platform::SoundNotification notes[] = {
        {0, [events] { events->signal(FirstHalf); }},
        {2 * dataBytes_, [events] { events->signal(SecondHalf); }},
    };
    if (soundFailed(buffer_->setNotificationPositions(notes)) ||
        !worker_->thread.start("Sound stream", [this] { workerLoop(); })) {
        worker_.reset();
        return false;
    }
    return true;
}

void PCStream::stopThread() {
    if (!worker_) return;
    worker_->events->signal(Stop);
    worker_->thread.join();
    worker_.reset();
}

void PCStream::workerLoop() {
    platform::EventSet& events = *worker_->events;
    for (;;) {
        const int event = events.wait(platform::WaitInfinite);
        if (event == Stop || event < 0) return;
        onNotification();
    }
}

void PCStream::onNotification() {
    std::lock_guard guard(lock_);
    if (!owner_ || !buffer_) return;
    std::uint32_t cursor = 0;
    buffer_->getCurrentPosition(&cursor, nullptr);
    const std::uint32_t half = halfBytes();
    const std::uint32_t offset = SoundFileHeader::PcmBytesPerDataByte * half >= cursor ? half : 0;
    if (offset == lastFilled_ || !restoreIfLost()) return;
    refill(offset, half);
    lastFilled_ = offset;
    refills_.fetch_add(1);
}

bool PCStream::restoreIfLost() {
    std::uint32_t status = 0;
    if (soundFailed(buffer_->getStatus(&status)) || !(status & platform::SoundStatusBufferLost)) return true;
    platform::SoundBuffer* buffer = buffer_.get();
    if (!restoreWithRetries([buffer] { return buffer->restore(); })) return false;
    platform::SoundLockRegion region;
    if (soundFailed(buffer->lock(0, 0, &region, platform::SoundLockEntireBuffer))) return false;
    std::memset(region.first, 0, region.firstBytes);
    buffer->unlock(region);
    return true;
}

int PCStream::refill(std::uint32_t offset, std::uint32_t length) {
    std::lock_guard guard(lock_);
    if (!buffer_ || !owner_ || length == 0) return 0;
    constexpr std::uint32_t Pcm = SoundFileHeader::PcmBytesPerDataByte;
    if (atFileEnd() || readCount_ >= dataLength_) endOfData_ = true;
    platform::SoundLockRegion region;
    if (soundFailed(buffer_->lock(Pcm * offset, Pcm * length, &region))) return 0;
    std::uint8_t* out = region.first;
    const bool looping = owner_->hasState(Sound::StateLooping);

    if (endOfData_ && !looping) {
        std::memset(out, 0, Pcm * length);
        buffer_->unlock(region);
        // The last data went in at the refill before this one: it is heard once the cursor
        // has passed it, at the next refill.
        if (!draining_) {
            draining_ = true;
            return 1;
        }
        // The main thread's next step closes the slot: stopping the sound from here would
        // reach the pool's request list, which only the main thread edits (and would take
        // back a play asked for since).
        lastFilled_ = 0;
        requestClose();
        return 1;
    }

    scratch_.resize(length);
    const std::uint32_t got = readData(scratch_.data(), length);
    const std::uint32_t used = std::min(got, dataLength_ - std::min(readCount_, dataLength_));
    decode(scratch_.data(), used, reinterpret_cast<std::int16_t*>(out));
    readCount_ += used;
    if (readCount_ >= dataLength_) endOfData_ = true;
    std::uint32_t filled = used;
    if (got < length && !endOfData_ && !atFileEnd()) {
        // The file failed under the stream: it ends here, the other streams play on.
        std::memset(out + Pcm * filled, 0, Pcm * (length - filled));
        buffer_->unlock(region);
        platform::trace(platform::TraceLevel::Warning, "Sound", "%s: the stream's file could not be read",
                        owner_->path().c_str());
        requestClose();
        return 0;
    }
    if ((filled < length || endOfData_) && (atFileEnd() || endOfData_) && looping) {
        // Back to the data's start with a fresh decoder, as often as the half needs.
        do {
            files()->seek(file_, dataStart_, 0);
            owner_->decoder_[0] = owner_->decoder_[1] = pc::AdpcmChannel{};
            endOfData_ = false;
            readCount_ = 0;
            const std::uint32_t missing = std::min(length - filled, dataLength_);
            if (missing == 0) break;
            const std::uint32_t more = readData(scratch_.data(), missing);
            decode(scratch_.data(), more, reinterpret_cast<std::int16_t*>(out + Pcm * filled));
            filled += more;
            readCount_ = more;
            if (readCount_ >= dataLength_) endOfData_ = true;
            if (more < missing) break;
        } while (filled < length);
    }
    std::memset(out + Pcm * filled, 0, Pcm * (length - filled));
    buffer_->unlock(region);
    // The music player sets its track's level itself.
    const bool ok = (owner_->isMusicTrack() || owner_->applyVolume(owner_->getVolume())) &&
                    owner_->apply3D(&owner_->params3D_, &owner_->position_, &owner_->velocity_, nullptr);
    if (ok)
        owner_->setState(Sound::StateLoaded);
    else
        owner_->clearState(Sound::StateLoaded);
    return ok ? 1 : 0;
}

void PCStream::requestClose() {
    std::lock_guard guard(lock_);
    if (owner_ && worker_ && buffer_ && soundFailed(buffer_->stop())) return;
    closeRequested_ = true;
}

int PCStream::pause() {
    std::lock_guard guard(lock_);
    if (!owner_ || !worker_ || !buffer_) return 1;
    if (soundFailed(buffer_->stop())) return 0;
    std::uint32_t cursor = 0;
    buffer_->getCurrentPosition(&cursor, nullptr);
    return 1;
}

void PCStream::close() {
    stopThread();
    std::lock_guard guard(lock_);
    buffer_.reset();
    if (owner_) owner_->unlinkStream(this);
    owner_ = nullptr;
    inUse_ = false;
    closeRequested_ = false;
    if (file_) file_ = closeDataFile(file_);
    lastFilled_ = readCount_ = 0;
    endOfData_ = draining_ = false;
    refills_ = 0;
}

PCStreamPool::PCStreamPool(int slotCount) : limit_(slotCount + 1) {
    slots_.reserve(static_cast<std::size_t>(limit_));
}

PCStreamPool::~PCStreamPool() {
    closeAll();
}

int PCStreamPool::queueSound(PCSound* sound) {
    if (!sound || isQueued(sound)) return 0;
    sounds_.push_back(sound);
    return 1;
}

int PCStreamPool::queueMusic(PCMusic* music) {
    if (!music || std::find(music_.begin(), music_.end(), music) != music_.end()) return 0;
    music_.push_back(music);
    return 1;
}

int PCStreamPool::removeSound(PCSound* sound) {
    const auto it = std::find(sounds_.begin(), sounds_.end(), sound);
    if (it == sounds_.end()) return 0;
    sounds_.erase(it);
    return 1;
}

int PCStreamPool::removeMusic(PCMusic* music) {
    const auto it = std::find(music_.begin(), music_.end(), music);
    if (it == music_.end()) return 0;
    music_.erase(it);
    return 1;
}

bool PCStreamPool::isQueued(const PCSound* sound) const {
    return std::find(sounds_.begin(), sounds_.end(), sound) != sounds_.end();
}

PCStream* PCStreamPool::acquire(bool stealLast, int* index) {
    if (stealLast && static_cast<int>(slots_.size()) >= limit_) {
        PCStream& last = *slots_.back();
        if (PCSound* owner = last.owner()) owner->stop(false);
        last.close();
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i]->inUse()) continue;
        *index = static_cast<int>(i);
        return slots_[i].get();
    }
    if (static_cast<int>(slots_.size()) >= limit_) return nullptr;
    spare_ = std::make_unique<PCStream>();
    *index = -1;
    return spare_.get();
}

PCStream::OpenResult PCStreamPool::openStream(PCSound& sound) {
    int index = -1;
    PCStream* slot = acquire(sound.isMusicTrack(), &index);
    if (!slot) return PCStream::OpenResult::Failed;
    const PCStream::OpenResult result = slot->open(sound);
    if (result == PCStream::OpenResult::Failed) {
        slot->close();
        if (index >= 0)
            slots_.erase(slots_.begin() + index);
        else
            spare_.reset();
        return result;
    }
    if (index < 0) slots_.push_back(std::move(spare_));
    return result;
}

int PCStreamPool::process() {
    for (const auto& slot : slots_)
        if (slot->closeRequested()) slot->close();
    int result = 1;
    if (!sounds_.empty()) {
        PCSound* sound = sounds_.front();
        sound->setState(Sound::StateBeingOpened);
        const PCStream::OpenResult opened = openStream(*sound);
        sound->clearState(Sound::StateBeingOpened);
        if (opened == PCStream::OpenResult::Failed) return 0;
        sounds_.pop_front();
        if (opened == PCStream::OpenResult::Dropped) {
            // Reported, and the sound keeps its name: a later play asks again.
            sound->clearState(Sound::StatePlayPending);
            result = 0;
        } else if (sound->hasState(Sound::StatePlayPending) && !sound->hasState(Sound::StatePaused)) {
            sound->play(0);
            sound->clearState(Sound::StatePlayPending);
        }
    }
    if (!music_.empty()) {
        PCMusic* music = music_.front();
        PCSound* track = music->track();
        if (!track) return result;
        track->setState(Sound::StateBeingOpened);
        const PCStream::OpenResult opened = openStream(*track);
        track->clearState(Sound::StateBeingOpened);
        if (opened == PCStream::OpenResult::Failed) return 0;
        music_.pop_front();
        if (opened == PCStream::OpenResult::Dropped) {
            track->clearState(Sound::StatePlayPending);
            result = 0;
        } else if (track->hasState(Sound::StatePlayPending)) {
            music->setVolume(stristr(track->path().c_str(), LoudArtist) ? LoudArtistVolume : MusicVolume);
            track->play(0);
            track->clearState(Sound::StatePlayPending);
        }
    }
    return result;
}

void PCStreamPool::closeSlot(PCStream* slot) {
    if (slot) slot->close();
}

void PCStreamPool::closeAll() {
    for (const auto& slot : slots_)
        slot->close();
    if (spare_) spare_->close();
    for (PCSound* sound : sounds_)
        sound->clearState(Sound::StatePlayPending);
    sounds_.clear();
    music_.clear();
}

} // namespace engine
