// Records the packets a session sends and receives into a channel of the channel recorder,
// each at the time it went or came, and plays them back into the session as if they were
// being received (from connection 0).
#pragma once

#include "engine/race/vcr.h"
#include "net/session/network_module.h"
#include "net/session/network_session.h"

#include <cstdint>
#include <vector>

namespace net {

class PacketRecorderListener {
public:
    virtual ~PacketRecorderListener() = default;
    virtual void onPlaybackEnded() {}
    virtual void onUnused() {}
    virtual void onPlaybackLooped() {}
};

class NetworkModulePacketRecorder : public NetworkModule,
                                    private SessionListener,
                                    private engine::VCRPlaybackListener,
                                    private engine::VCRLoopListener {
public:
    static constexpr std::uint32_t RecordSent = 0x1;
    static constexpr std::uint32_t RecordReceived = 0x2;
    static constexpr std::uint32_t Recording = 0x4;
    static constexpr std::uint32_t Playing = 0x8;

    ~NetworkModulePacketRecorder() override;
    // The recorder's ring of bufferSize bytes (at least room for two of the largest packets).
    // False when the channel cannot be made.
    using NetworkModule::init;
    bool init(NetworkSession* session, std::uint32_t bufferSize);
    void startRecording(double gameTime = 0.0);
    void stopRecording() { flags &= ~Recording; }
    void finishRecording();
    void startPlayback(bool loop, double gameTime = 0.0);
    void stopPlayback();
    void rewind();
    int tick(float seconds) override;
    void addListener(PacketRecorderListener* l);
    void removeListener(PacketRecorderListener* l);
    engine::VCR* vcr() const { return vcr_; }
    // The VCR's own reading and writing of a recording, passed through: the bytes a recording
    // takes, written out (0 when out is too small or nothing is recorded), and read back
    // (false, nothing changed, for bytes the VCR refuses). A recording read back plays as one
    // made here.
    std::uint32_t recordingLength() const;
    std::uint32_t writeRecording(std::uint8_t* out, std::uint32_t size, bool fromRecordRing) const;
    bool readRecording(const std::uint8_t* data, std::uint32_t length);
    std::uint64_t packetsRecorded() const { return recorded_; }

    std::uint32_t flags = RecordSent | RecordReceived;
    double startTime = 0.0;
    double playbackStart = 0.0;
    float elapsed = 0.0f;
    float lastPacketTime = 0.0f;

private:
    void record(const std::uint8_t* data, std::size_t length);
    void onPacketSent(NetworkSession*, int, const std::uint8_t* data, std::size_t length, bool) override;
    void onPacketReceived(NetworkSession*, int, const std::uint8_t* data, std::size_t length) override;
    void onPlaybackEnded(engine::VCR*) override;
    void onFrameApplied(engine::VCR*) override;
    void onRecordingWrapped(engine::VCR*) override;

    engine::VCR* vcr_ = nullptr;
    std::int32_t channel_ = -1;
    std::vector<std::uint8_t> packet_;
    std::vector<std::uint8_t> played_;
    std::uint32_t playedLength_ = 0;
    bool packetLogged_ = false;
    std::uint64_t recorded_ = 0;
    std::vector<PacketRecorderListener*> listeners_;
};

} // namespace net
