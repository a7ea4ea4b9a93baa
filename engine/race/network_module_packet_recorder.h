// Records game packets through a channel recorder, one blob frame per packet, and plays
// them back into the session as if they had been received: the recording behind the
// race replay and the ghosts. The network layer attaches it to its session and feeds it
// the packets it sends and receives; the camera director and the ghost race drive it.
#pragma once

#include "engine/core/game_object.h"
#include "engine/race/vcr.h"

#include <cstdint>
#include <vector>

namespace engine {

class NetworkModulePacketRecorder;

// Where a replayed packet goes: the session's parser, which must check it exactly as it
// checks one from the network (a replay may come from a shared ghost save).
class PacketRecorderSession {
public:
    virtual ~PacketRecorderSession() = default;
    virtual void parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t connection) = 0;
};

class NetworkModulePacketRecorderListener {
public:
    virtual ~NetworkModulePacketRecorderListener() = default;
    // The end was reached; a looping playback has started again from its beginning.
    virtual void onPlaybackEnded(NetworkModulePacketRecorder* recorder) = 0;
    // A recorded packet was handed to the session.
    virtual void onPacketReplayed(NetworkModulePacketRecorder* recorder) = 0;
    // The recording is full and its oldest packets are being merged away.
    virtual void onRecordingWrapped(NetworkModulePacketRecorder* recorder) = 0;
};

class NetworkModulePacketRecorder : public GameObject, private VCRPlaybackListener, private VCRLoopListener {
public:
    enum FlagBit : std::uint32_t {
        RecordSent = 0x1,
        RecordReceived = 0x2,
        Recording = 0x4,
        PlayingBack = 0x8,
    };

    NetworkModulePacketRecorder();
    ~NetworkModulePacketRecorder() override;
    // The last reference lets the children go before the destructor runs: the VCR is
    // stopped while it stands.
    std::int32_t release() override;

    // bufferSize: the longest packet kept; recordBytes: the recording's ring; options
    // bit 0: double-buffered (record into one half while the other plays). 0 when the
    // recorder cannot hold a packet of bufferSize in that ring.
    virtual int init(PacketRecorderSession* session, std::uint32_t bufferSize, std::uint32_t recordBytes,
                     std::uint32_t options);

    // Recording starts on the game clock; elapsed counts from 0.
    void startRecording();
    void stopRecording();
    // Keeps the recorded span and makes it the one played.
    void finishRecording();
    // Back to the first recorded packet.
    void rewind();
    void startPlayback(bool loop);
    void stopPlayback();

    // The session's packets; each is one frame while recording (longer ones are dropped).
    void onPacketSent(const std::uint8_t* data, std::int32_t length);
    void onPacketReceived(const std::uint8_t* data, std::int32_t length);

    // 0 when it was there already.
    int addListener(NetworkModulePacketRecorderListener* listener);
    void removeListener(NetworkModulePacketRecorderListener* listener);

    // Advances elapsed, then ticks the recorder (playback).
    int tick(float dt) override;

    std::uint32_t flags() const { return flags_; }
    void setFlags(std::uint32_t flags) { flags_ = flags; }
    bool isRecording() const { return (flags_ & Recording) != 0; }
    bool isPlayingBack() const { return (flags_ & PlayingBack) != 0; }
    float startTime() const { return startTime_; }
    float playbackStart() const { return playbackStart_; }
    float elapsed() const { return elapsed_; }
    std::uint32_t bufferSize() const { return static_cast<std::uint32_t>(packet_.size()); }
    // Null before init. Export and import of ghost saves go through it.
    VCR* vcr() const { return vcr_; }
    PacketRecorderSession* session() const { return session_; }

private:
    void recordPacket(const std::uint8_t* data, std::int32_t length);
    void notify(void (NetworkModulePacketRecorderListener::*operation)(NetworkModulePacketRecorder*));
    void onPlaybackEnded(VCR* vcr) override;
    void onFrameApplied(VCR* vcr) override;
    void onRecordingWrapped(VCR* vcr) override;

    PacketRecorderSession* session_ = nullptr;
    VCR* vcr_ = nullptr; // a child object
    std::int32_t channel_ = -1;
    std::vector<std::uint8_t> packet_;
    std::uint32_t packetLength_ = 0;
    std::uint32_t flags_ = RecordSent | RecordReceived;
    float startTime_ = 0;
    float playbackStart_ = 0;
    float elapsed_ = 0;
    float lastPacketTime_ = 0;
    std::vector<NetworkModulePacketRecorderListener*> listeners_;
};

} // namespace engine
