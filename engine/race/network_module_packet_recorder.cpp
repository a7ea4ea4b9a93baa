#include "engine/race/network_module_packet_recorder.h"

#include "engine/core/game.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

float gameTime() {
    const Game* game = Game::instance();
    return game != nullptr ? static_cast<float>(game->stepClock()) * 0.001f : 0.0f;
}

} // namespace

NetworkModulePacketRecorder::NetworkModulePacketRecorder() : GameObject(true) {
    listeners_.reserve(2);
}

NetworkModulePacketRecorder::~NetworkModulePacketRecorder() {
    // The recorder goes with the children; it must not call back into a half-destroyed owner.
    if (vcr_ != nullptr) {
        vcr_->stopPlayback();
        vcr_->loopListener = nullptr;
    }
}

std::int32_t NetworkModulePacketRecorder::release() {
    if (getRefCount() == 1 && vcr_ != nullptr) {
        vcr_->stopPlayback();
        vcr_->loopListener = nullptr;
        vcr_ = nullptr;
    }
    return GameObject::release();
}

int NetworkModulePacketRecorder::init(PacketRecorderSession* session, std::uint32_t bufferSize,
                                      std::uint32_t recordBytes, std::uint32_t options) {
    if (vcr_ != nullptr) {
        vcr_->stopPlayback();
        vcr_->loopListener = nullptr;
        vcr_->release();
    }
    session_ = session;
    packet_.assign(bufferSize, 0);
    packetLength_ = 0;
    vcr_ = new VCR();
    vcr_->setup(1, recordBytes, (options & 1) != 0);
    channel_ = vcr_->addBlobChannel(packet_.data(), packet_.data(), &packetLength_, bufferSize, 1);
    vcr_->loopListener = this;
    addChild(vcr_, EventTick);
    return channel_ >= 0 ? 1 : 0;
}

void NetworkModulePacketRecorder::startRecording() {
    flags_ |= Recording;
    startTime_ = gameTime();
    elapsed_ = lastPacketTime_ = 0;
}

void NetworkModulePacketRecorder::stopRecording() {
    flags_ &= ~Recording;
}

void NetworkModulePacketRecorder::finishRecording() {
    playbackStart_ = startTime_;
    if (vcr_ != nullptr) vcr_->finishRecording();
}

void NetworkModulePacketRecorder::rewind() {
    if (vcr_ != nullptr) vcr_->rewind();
}

void NetworkModulePacketRecorder::startPlayback(bool loop) {
    startTime_ = gameTime();
    flags_ |= PlayingBack;
    if (vcr_ != nullptr) vcr_->startPlayback(this, loop);
}

void NetworkModulePacketRecorder::stopPlayback() {
    flags_ &= ~PlayingBack;
    if (vcr_ != nullptr) vcr_->stopPlayback();
}

void NetworkModulePacketRecorder::onPacketSent(const std::uint8_t* data, std::int32_t length) {
    if ((flags_ & (RecordSent | Recording)) == (RecordSent | Recording)) recordPacket(data, length);
}

void NetworkModulePacketRecorder::onPacketReceived(const std::uint8_t* data, std::int32_t length) {
    if ((flags_ & (RecordReceived | Recording)) == (RecordReceived | Recording)) recordPacket(data, length);
}

void NetworkModulePacketRecorder::recordPacket(const std::uint8_t* data, std::int32_t length) {
    if (vcr_ == nullptr || channel_ < 0 || data == nullptr || length < 0 ||
        static_cast<std::size_t>(length) > packet_.size())
        return;
    // The packet is copied so that playback fills the same buffer it was recorded from.
    if (length != 0) std::memcpy(packet_.data(), data, static_cast<std::size_t>(length));
    vcr_->bindChannel(channel_, packet_.data(), packet_.data(), &packetLength_,
                      static_cast<std::uint32_t>(length), 1);
    vcr_->recordNow(elapsed_ - lastPacketTime_, false);
    // Further packets of the same frame share its time.
    lastPacketTime_ = elapsed_;
}

int NetworkModulePacketRecorder::addListener(NetworkModulePacketRecorderListener* listener) {
    if (listener == nullptr || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
        return 0;
    listeners_.push_back(listener);
    return 1;
}

void NetworkModulePacketRecorder::removeListener(NetworkModulePacketRecorderListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

int NetworkModulePacketRecorder::tick(float dt) {
    elapsed_ += dt;
    return GameObject::tick(dt);
}

void NetworkModulePacketRecorder::notify(
    void (NetworkModulePacketRecorderListener::*operation)(NetworkModulePacketRecorder*)) {
    // A listener may leave while it is told.
    for (std::size_t i = 0; i < listeners_.size();) {
        NetworkModulePacketRecorderListener* listener = listeners_[i];
        (listener->*operation)(this);
        if (i < listeners_.size() && listeners_[i] == listener) ++i;
    }
}

void NetworkModulePacketRecorder::onPlaybackEnded(VCR*) {
    notify(&NetworkModulePacketRecorderListener::onPlaybackEnded);
}

void NetworkModulePacketRecorder::onFrameApplied(VCR*) {
    if (!(flags_ & PlayingBack)) return;
    if (session_ != nullptr)
        session_->parsePacket(packet_.data(), static_cast<std::int32_t>(packetLength_), 0);
    notify(&NetworkModulePacketRecorderListener::onPacketReplayed);
}

void NetworkModulePacketRecorder::onRecordingWrapped(VCR*) {
    notify(&NetworkModulePacketRecorderListener::onRecordingWrapped);
}

} // namespace engine
