#include "net/session/packet_recorder.h"

#include <algorithm>
#include <cstring>

namespace net {

NetworkModulePacketRecorder::~NetworkModulePacketRecorder() {
    if (session_) session_->removeCallbacks(this);
    if (vcr_) {
        vcr_->stopPlayback();
        vcr_->detach();
        vcr_->release();
    }
}

bool NetworkModulePacketRecorder::init(NetworkSession* session, std::uint32_t bufferSize) {
    if (vcr_ || !session) return false;
    packet_.assign(MaxPayload, 0);
    played_.assign(MaxPayload, 0);
    vcr_ = new engine::VCR();
    vcr_->setup(1, std::max<std::uint32_t>(bufferSize, 4 * MaxPayload), false);
    channel_ = vcr_->addBlobChannel(packet_.data(), played_.data(), &playedLength_, MaxPayload, 1);
    if (channel_ < 0) return false;
    vcr_->loopListener = this;
    addChild(vcr_, engine::EventTick);
    session->addCallbacks(this);
    NetworkModule::init(session);
    return true;
}

void NetworkModulePacketRecorder::startRecording(double gameTime) {
    flags |= Recording;
    startTime = gameTime;
    elapsed = lastPacketTime = 0.0f;
    if (vcr_) vcr_->rewind();
}

void NetworkModulePacketRecorder::finishRecording() {
    playbackStart = startTime;
    if (vcr_) vcr_->finishRecording();
}

void NetworkModulePacketRecorder::startPlayback(bool loop, double gameTime) {
    if (!vcr_) return;
    startTime = gameTime;
    flags |= Playing;
    vcr_->startPlayback(this, loop);
}

void NetworkModulePacketRecorder::stopPlayback() {
    flags &= ~Playing;
    if (vcr_) vcr_->stopPlayback();
}

void NetworkModulePacketRecorder::rewind() {
    if (vcr_) vcr_->rewind();
}

void NetworkModulePacketRecorder::record(const std::uint8_t* data, std::size_t length) {
    if (!vcr_ || !data || length == 0 || length > packet_.size()) return;
    std::memcpy(packet_.data(), data, length);
    if (!vcr_->bindChannel(channel_, packet_.data(), played_.data(), &playedLength_, std::uint32_t(length),
                           1))
        return;
    if (vcr_->recordNow(elapsed - lastPacketTime, false)) ++recorded_;
    packetLogged_ = true;
}

void NetworkModulePacketRecorder::onPacketSent(NetworkSession*, int, const std::uint8_t* data,
                                               std::size_t length, bool) {
    if ((flags & (RecordSent | Recording)) == (RecordSent | Recording)) record(data, length);
}

void NetworkModulePacketRecorder::onPacketReceived(NetworkSession*, int, const std::uint8_t* data,
                                                   std::size_t length) {
    if ((flags & (RecordReceived | Recording)) == (RecordReceived | Recording)) record(data, length);
}

int NetworkModulePacketRecorder::tick(float seconds) {
    if (packetLogged_) {
        lastPacketTime = elapsed;
        packetLogged_ = false;
    }
    elapsed += seconds;
    return NetworkModule::tick(seconds);
}

void NetworkModulePacketRecorder::onFrameApplied(engine::VCR*) {
    if ((flags & Playing) && session_ && playedLength_ > 0 && playedLength_ <= played_.size()) {
        // A played packet is parsed as the session parses what it receives, while recording
        // stays out of it: a packet played back is not recorded again.
        const std::uint32_t kept = flags;
        flags &= ~Recording;
        session_->parsePacket(0, played_.data(), playedLength_);
        flags = kept;
    }
}

void NetworkModulePacketRecorder::onPlaybackEnded(engine::VCR*) {
    for (PacketRecorderListener* l : std::vector<PacketRecorderListener*>(listeners_))
        l->onPlaybackEnded();
}

void NetworkModulePacketRecorder::onRecordingWrapped(engine::VCR*) {
    for (PacketRecorderListener* l : std::vector<PacketRecorderListener*>(listeners_))
        l->onPlaybackLooped();
}

void NetworkModulePacketRecorder::addListener(PacketRecorderListener* l) {
    if (l && std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
}

void NetworkModulePacketRecorder::removeListener(PacketRecorderListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

std::uint32_t NetworkModulePacketRecorder::recordingLength() const {
    return vcr_ ? 1 + vcr_->ringSize() : 0;
}

std::uint32_t NetworkModulePacketRecorder::writeRecording(std::uint8_t* out, std::uint32_t size,
                                                          bool fromRecordRing) const {
    return vcr_ && out ? vcr_->exportRecording(out, size, fromRecordRing) : 0;
}

bool NetworkModulePacketRecorder::readRecording(const std::uint8_t* data, std::uint32_t length) {
    return vcr_ && data && vcr_->importRecording(data, length) == 1;
}

} // namespace net
