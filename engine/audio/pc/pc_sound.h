// A sound on the platform's device: a static sound decodes its whole file into its own
// buffer (or shares the buffer of the first sound of its name), a streamed one plays
// through a slot of the stream pool. Volumes in percent become attenuations in hundredths
// of a decibel, pans in degrees become device pans.
#pragma once

#include "engine/audio/pc/sound_file.h"
#include "engine/audio/sound.h"
#include "engine/pc/adpcm.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Sound3DBuffer;
class SoundBuffer;
} // namespace platform

namespace engine {

class PCSoundInterface;
class PCStream;

// Percent to hundredths of a decibel: 0 and below silence (-10000), otherwise
// trunc(2000 x log10(v / 100)), silence at or below -7500, never above 0.
std::int32_t volumeToAttenuation(std::int32_t volume);
// Degrees to the device pan: beyond +-90 degrees 90 is taken off, then x -111.111115
// (90 degrees is full left).
std::int32_t panToDevicePan(std::int32_t degrees);
// Restores a lost buffer: tries again after `intervalMs` while the device answers that the
// buffer is still lost, at most `attempts` times. 1 when the last try succeeded.
int restoreWithRetries(const std::function<std::int32_t()>& restore, int attempts = 20, int intervalMs = 10);

class PCSound : public Sound {
public:
    // A static sound's data is at most this long (four times as many bytes of PCM).
    static constexpr std::uint32_t MaxStaticDataBytes = 16u << 20;
    // A stream's buffer holds at most this many data bytes.
    static constexpr std::uint32_t MaxStreamDataBytes = 0x12000;
    // A stream other than the music track plays at this share of its volume.
    static constexpr float StreamLevel = 0.4f;

    explicit PCSound(SoundGroup* group);
    // Stops, releases the buffers or ends the stream, leaves the name chain and the stream
    // requests, and lets the file system forget data cached under the sound.
    ~PCSound() override;

    int load(const char* name, std::uint32_t creationFlags, std::uint32_t controls, Sound3DParams* params3D,
             std::int32_t reserved) override;
    int play(std::int32_t hint) override;
    int getStatus() override;
    int pause(bool paused) override;
    int stop(bool rewind) override;
    using Sound::stop;
    int setFrequency(std::uint32_t hz) override;
    int setPan(std::int32_t degrees) override;
    int setPosition(const Vec3& point) override;
    int setVelocity(const Vec3& vector) override;
    int setDistances(float min, float max) override;
    int applyVolume(std::int32_t v) override;

    // The 3D block (null: the sound's own, corrected in place), position, velocity and
    // cone orientation onto the 3D buffer, all deferred; 1 for a sound without 3D.
    int apply3D(Sound3DParams* params, const Vec3* position, const Vec3* velocity,
                const Vec3* coneOrientation);
    // Restores a lost buffer (a static sound reads its file again, a stream's buffer is
    // silenced for its worker to refill); 1 when the buffer is there to play.
    int restoreBuffer();
    // The device description, at most 255 characters.
    std::string dumpInfo();

    // The music player's own stream.
    void markMusicTrack() { setState(StateMusic); }
    bool isMusicTrack() const { return hasState(StateMusic); }
    bool isStreaming() const { return hasState(StateStreaming); }
    bool isLoaded() const { return hasState(StateLoaded); }
    std::int32_t attenuation() const { return attenuation_; }
    std::int32_t devicePan() const { return pan_; }
    const SoundFileHeader& header() const { return header_; }
    platform::SoundBuffer* activeBuffer() const;
    platform::Sound3DBuffer* active3DBuffer() const;
    PCStream* stream() const { return stream_; }
    PCSound* shareSource() const { return source_; }

private:
    friend class PCMusic;
    friend class PCSoundInterface;
    friend class PCStream;
    friend class PCStreamPool;

    // Held around what a stream's worker also touches.
    class StreamGuard;

    // The device buffer flags from the controls and the kind of sound.
    std::uint32_t bufferFlags() const;
    // Reads the header from the file system and, for a static sound, the whole data into a
    // new buffer (a stream only needs the header: its slot fills its own buffer).
    int loadFromFile();
    int createBuffer(std::unique_ptr<platform::SoundBuffer>& buffer, std::uint32_t dataBytes);
    int fillStatic(int item);
    // The shared buffer of the source.
    int duplicateFrom(PCSound& source);
    void releaseBuffers();
    // Loading failed for good: the sound keeps no buffer and no name.
    void forgetName();
    int start();
    void sendVolume();
    std::string filePath() const;

    // Name sharing. Joining a row makes the sound its first (its load waits) or appends it to
    // the row's chain; true when the chain is loaded, so the sound duplicates at once.
    bool joinNameRow(PCSoundInterface& system);
    void leaveNameChain();
    int loadDeferred();

    // Stream slot side.
    void linkStream(PCStream* stream) { stream_ = stream; }
    void unlinkStream(PCStream* stream);

    std::unique_ptr<platform::SoundBuffer> buffer_;
    SoundFileHeader header_{};
    PCStream* stream_ = nullptr;
    pc::AdpcmChannel decoder_[2];
    std::int32_t attenuation_ = 0;
    // Name sharing: the row of the name table, the first sound of the row this one
    // duplicates, and the chain of sounds sharing the name.
    int nameRow_ = -1;
    unsigned nameGeneration_ = 0;
    PCSound* source_ = nullptr;
    PCSound* nextShared_ = nullptr;
    PCSound* previousShared_ = nullptr;
};

} // namespace engine
