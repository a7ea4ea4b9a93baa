#include "game/shell/activities/qv_activity_ghost.h"

#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/race_replay.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace game {

using engine::RacerRecord;
using engine::RaceStatusClass;
using engine::Vec3;

namespace {

std::uint64_t stepHash(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 1099511628211ull;
    return hash;
}

std::string lapTime(float seconds) {
    if (!(seconds > 0.0f)) return "-";
    const int hundredths = static_cast<int>(std::lround(seconds * 100.0f));
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

// Steps of a lap kept without growing during a race: about ten minutes at the race's rate.
constexpr std::size_t ReservedSteps = 80000;

} // namespace

QvActivityGhostRace::QvActivityGhostRace() : QvActivityRace("Race") {
    audioFlags |= GhostAudioFlag;
    recording_.reserve(ReservedSteps);
    ghostSteps_.reserve(ReservedSteps);
    played_.reserve(ReservedSteps);
}

QvActivityGhostRace::~QvActivityGhostRace() {
    if (recorder) {
        recorder->removeListener(this);
        recorder->release();
        recorder = nullptr;
    }
}

void QvActivityGhostRace::clearGhost() {
    ghostAvailable = 0;
    ghostFromSave = false;
    ghostLapTime = 0.0f;
    ghostSteps_.clear();
}

bool QvActivityGhostRace::readParameters(engine::ParamFile& file, std::string* reason) {
    audioFlags |= GhostAudioFlag;
    const bool ok = QvActivityRace::readParameters(file, reason);
    audioFlags |= GhostAudioFlag;
    return ok;
}

int QvActivityGhostRace::loadTrackPath(const std::string& path, int main) {
    const int loaded = QvActivityRace::loadTrackPath(path, main);
    if (main && race().mainTrack) race().mainTrack->flags |= GhostPathFlags;
    return loaded;
}

QvPlayer* QvActivityGhostRace::ownerPlayer() const {
    if (owner) return owner;
    for (engine::PlayerBase* p : participants())
        if (auto* q = dynamic_cast<QvPlayer*>(p); q && q->getEffectivePlayerType() == QvPlayer::LocalHuman)
            return q;
    return nullptr;
}

QvVehicle* QvActivityGhostRace::ownerVehicle() const {
    QvPlayer* p = ownerPlayer();
    return p ? p->vehicle() : nullptr;
}

QvPlayer* QvActivityGhostRace::ghostPlayer() const {
    for (engine::PlayerBase* p : participants())
        if (auto* q = dynamic_cast<QvPlayer*>(p); q && q->getEffectivePlayerType() == QvPlayer::Ghost)
            return q;
    return nullptr;
}

std::int32_t QvActivityGhostRace::addParticipant(engine::PlayerBase* player) {
    auto* p = dynamic_cast<QvPlayer*>(player);
    if (!p || p->getEffectivePlayerType() != QvPlayer::Ghost) return QvActivityRace::addParticipant(player);
    QvVehicle* vehicle = p->vehicle();
    QvVehicle* mine = ownerVehicle();
    // A ghost races beside its owner's racer: without one it cannot join.
    if (!vehicle || !mine || !mine->racer()) return 0;
    vehicle->deactivateTree();
    p->deactivate();
    if (!engine::Activity::addParticipant(player)) return 0;
    vehicle->effectivePlayerType = vehicle->basePlayerType = QvVehicle::PlayerPlayback;
    engine::RaceStatusVehicleActorInterface& side = vehicle->raceStatus();
    RacerRecord* r = race().addLinkedRacer(mine->racer(), &side, RacerRecord::GhostFlags);
    if (!r) {
        engine::Activity::removeParticipant(player);
        return 0;
    }
    side.racer = r;
    side.attachRace(&race());
    announce(MessageParticipantAdded, &side);
    return 1;
}

void QvActivityGhostRace::makeRecorder() {
    if (recorder) return;
    recorder = new engine::NetworkModulePacketRecorder();
    // Double-buffered: the next lap records while the best one plays.
    if (!recorder->init(this, static_cast<std::uint32_t>(StepBytes), RecordBytes, 1)) {
        recorder->release();
        recorder = nullptr;
    } else {
        recorder->addListener(this);
    }
}

bool QvActivityGhostRace::loadSavedGhost(std::span<const std::uint8_t> bytes, float lapTime) {
    if (!std::isfinite(lapTime) || !(lapTime > 0.0f)) return false;
    makeRecorder();
    engine::VCR* vcr = recorder ? recorder->vcr() : nullptr;
    if (!vcr) return false;
    // Only the play ring of a recorder like this one: the lap the ghost replays.
    engine::RecordingSummary summary;
    std::vector<engine::RecordingFrame> frames;
    std::string why;
    if (bytes.empty() || bytes[0] != engine::recording::TagPlayRing ||
        !engine::readRecording(bytes, vcr->ringSize(), vcr->channelShapes(), summary, &why, &frames)) {
        platform::trace(platform::TraceLevel::Warning, "Ghost", "the saved ghost is refused: %s",
                        why.empty() ? "not a ghost's lap" : why.c_str());
        return false;
    }
    // Each frame is one step: its blob's length, then the step.
    std::vector<std::uint64_t> steps;
    steps.reserve(std::min<std::size_t>(frames.size(), ReservedSteps));
    for (const engine::RecordingFrame& f : frames) {
        const std::size_t at = 1 + f.offset + engine::recording::HeaderBytes;
        if ((f.info & engine::recording::InfoLengthMask) != 4 + StepBytes ||
            at + 4 + StepBytes > bytes.size() || bytes[at] != StepBytes || bytes[at + 1] || bytes[at + 2] ||
            bytes[at + 3]) {
            platform::trace(platform::TraceLevel::Warning, "Ghost",
                            "the saved ghost holds a step not of this race");
            return false;
        }
        if (steps.size() < ReservedSteps) steps.push_back(stepHash(bytes.data() + at + 4, StepBytes));
    }
    if (vcr->importRecording(bytes.data(), 1 + summary.usedBytes) != 1) return false;
    ghostSteps_ = std::move(steps);
    ghostSteps_.reserve(ReservedSteps);
    ghostAvailable = 1;
    ghostLapTime = lapTime;
    ghostFromSave = true;
    return true;
}

bool QvActivityGhostRace::exportGhost(std::vector<std::uint8_t>& out,
                                      std::vector<engine::RecordChannelShape>& shapes,
                                      std::uint32_t& ringSize) const {
    const engine::VCR* vcr = recorder ? recorder->vcr() : nullptr;
    if (!ghostAvailable || !vcr) return false;
    out.resize(std::size_t{vcr->ringSize()} + 1);
    if (vcr->exportRecording(out.data(), static_cast<std::uint32_t>(out.size()), false) != out.size())
        return false;
    shapes.assign(vcr->channelShapes().begin(), vcr->channelShapes().end());
    ringSize = vcr->ringSize();
    return true;
}

void QvActivityGhostRace::start() {
    makeRecorder();
    // The activity's own start, not the networked one: a time trial waits for no peer.
    QvActivity::start();
    // The race counts no laps: the session's end is the activity's.
    race().lapCount = 0;
}

void QvActivityGhostRace::stop() {
    QvActivity::stop();
    if (recorder) {
        recorder->removeListener(this);
        recorder->release();
        recorder = nullptr;
    }
    playing_ = false;
}

void QvActivityGhostRace::reset() {
    if (recorder) {
        recorder->stopRecording();
        recorder->stopPlayback();
        recorder->rewind();
    }
    playing_ = false;
    recording_.clear();
    played_.clear();
    laps_.clear();
    lapsDone = 0;
    hideGhosts();
    // The race counts no laps and has no end of its own; the settings keep the session's.
    race().lapCount = 0;
    race().racerTimeLimit = 0.0f;
    QvActivityRace::reset();
}

void QvActivityGhostRace::applySettings() {
    // The setup's laps bound the session; the race itself counts none.
    sessionLaps = std::max(settings.laps, 0);
    QvActivityRace::applySettings();
    race().lapCount = 0;
    race().racerTimeLimit = 0.0f;
}

bool QvActivityGhostRace::canEnterState(std::int32_t next) const {
    if (next == StateFinished) return sessionLaps > 0 && lapsDone >= sessionLaps;
    return QvActivityRace::canEnterState(next);
}

void QvActivityGhostRace::onPrepared() {
    QvNetworkedActivity::onPrepared();
    placeByTrack();
    funnelBlocksEnabled = 0;
    randomizeStartDelay = 0;
    race().startDelay = 0.0f;
    race().flags &= ~static_cast<std::uint32_t>(0x80);
}

void QvActivityGhostRace::onCountdown() {
    race().startDelay = 0.0f;
    QvNetworkedActivity::onCountdown();
    for (engine::PlayerBase* p : participants()) {
        auto* q = dynamic_cast<QvPlayer*>(p);
        QvVehicle* v = vehicleOf(p);
        if (!q || !v || !v->racer() || q->getEffectivePlayerType() != QvPlayer::LocalHuman) continue;
        v->racer()->bestLapTime = ghostLapTime;
        announce(MessageGhostLap, v->racer(), 0);
    }
}

void QvActivityGhostRace::placeByTrack() {
    const engine::TrackType* track = race().mainTrack;
    if (!track) {
        QvActivityRace::placeByTrack();
        return;
    }
    Vec3 position{0, 0, 0, 1}, d{0, 0, 1, 0};
    if (const engine::TrackGateClass* gate = track->startGate ? track->startGate : track->finishGate) {
        // The way the racers go through the gate: the path's there (a gate's normal may face
        // either way), else its normal.
        d = Vec3{gate->normal.x, 0.0f, gate->normal.z, 0.0f};
        if (gate->trackPosition.node && engine::trackNodeDirection(gate->trackPosition.node, &d)) d.y = 0.0f;
        position = gate->position;
    } else if (track->firstSegment && track->firstSegment->firstNode) {
        const engine::TrackNode* node = track->firstSegment->firstNode;
        position = node->centre;
        engine::trackNodeDirection(node, &d);
        d.y = 0.0f;
    } else {
        QvActivityRace::placeByTrack();
        return;
    }
    if (engine::lengthSquared3(d) <= 0.0f) d = Vec3{0, 0, 1, 0};
    engine::normalize3(d, d);
    position = Vec3{position.x - RollingStartBack * d.x, position.y - RollingStartBack * d.y,
                    position.z - RollingStartBack * d.z, 1};
    placeOnStartLine(position, d);
}

int QvActivityGhostRace::tick(float dt) {
    if (recorder) {
        QvVehicle* v = ownerVehicle();
        if (recorder->isRecording() && v) {
            const VehicleNetworkState s = RaceReplay::stateOf(*v);
            const float values[StepFloats] = {s.position.x,       s.position.y,        s.position.z,
                                              s.orientation.x,    s.orientation.y,     s.orientation.z,
                                              s.orientation.w,    s.velocity.x,        s.velocity.y,
                                              s.velocity.z,       s.angularVelocity.x, s.angularVelocity.y,
                                              s.angularVelocity.z};
            std::memcpy(packet_, values, sizeof values);
            recorder->onPacketSent(packet_, static_cast<std::int32_t>(StepBytes));
            if (recording_.size() < recording_.capacity()) recording_.push_back(stepHash(packet_, StepBytes));
        }
        recorder->tick(dt);
    }
    return QvActivityRace::tick(dt);
}

void QvActivityGhostRace::parsePacket(const std::uint8_t* data, std::int32_t length,
                                      std::int32_t connection) {
    QvPlayer* ghost = ghostPlayer();
    if (!playing_ || connection != 0 || !data || length != static_cast<std::int32_t>(StepBytes) || !ghost ||
        !ghost->vehicle()) {
        ++packetsRefused;
        return;
    }
    float f[StepFloats];
    std::memcpy(f, data, sizeof f);
    for (float x : f)
        if (!std::isfinite(x)) {
            ++packetsRefused;
            return;
        }
    VehicleNetworkState s;
    s.position = Vec3{f[0], f[1], f[2], 1};
    s.orientation = engine::Quaternion{f[3], f[4], f[5], f[6]};
    s.velocity = Vec3{f[7], f[8], f[9], 0};
    s.angularVelocity = Vec3{f[10], f[11], f[12], 0};
    QvVehicle& v = *ghost->vehicle();
    RaceReplay::apply(v, s);
    v.updateBodyFrame();
    if (played_.size() < played_.capacity()) played_.push_back(stepHash(data, StepBytes));
}

void QvActivityGhostRace::hideGhosts() {
    for (engine::PlayerBase* p : participants()) {
        auto* q = dynamic_cast<QvPlayer*>(p);
        if (!q || q->getEffectivePlayerType() != QvPlayer::Ghost) continue;
        if (QvVehicle* v = q->vehicle()) v->deactivateTree();
        q->deactivate();
    }
}

void QvActivityGhostRace::showGhost(QvPlayer& ghost) {
    ghost.activate();
    if (QvVehicle* v = ghost.vehicle()) {
        v->activateTree();
        // The playback drives it: it neither steps nor collides.
        v->disablePhysics();
    }
}

void QvActivityGhostRace::restartRecording() {
    if (!recorder) return;
    recorder->stopRecording();
    recorder->rewind();
    recording_.clear();
    recorder->startRecording();
}

void QvActivityGhostRace::startPlayback() {
    if (!recorder || !ghostAvailable) return;
    played_.clear();
    playing_ = true;
    recorder->startPlayback(false);
}

void QvActivityGhostRace::closePlayedLap(Lap& lap) {
    if (!lap.raced) return;
    lap.playedSteps = static_cast<std::int32_t>(played_.size());
    bool same = !played_.empty() && played_.size() <= ghostSteps_.size();
    for (std::size_t i = 0; same && i < played_.size(); ++i)
        same = played_[i] == ghostSteps_[i];
    lap.matched = same;
}

std::int32_t QvActivityGhostRace::onLapCompleted(RaceStatusClass* r, RacerRecord* racer) {
    QvVehicle* mine = ownerVehicle();
    // The ghost replays a recorded lap: its lap is that lap's time, not what the race measured
    // of the replay, which reads a step ahead and starts on the owner's crossing.
    if (mine && racer && ghostAvailable && racer == mine->raceStatus().linkedRacer)
        racer->lastLapTime = racer->bestLapTime = ghostLapTime;
    QvActivityRace::onLapCompleted(r, racer);
    if (!mine || racer != mine->racer()) return 0;
    ++lapsDone;
    restartRecording();
    startPlayback();
    // The lap now begun: raced against the ghost when there is one.
    Lap next;
    next.raced = ghostAvailable != 0 && ghostPlayer() != nullptr;
    next.savedGhost = next.raced && ghostFromSave;
    next.ghostTime = ghostLapTime;
    next.ghostSteps = static_cast<std::int32_t>(ghostSteps_.size());
    laps_.push_back(next);
    return 0;
}

std::int32_t QvActivityGhostRace::onFirstCrossing(RaceStatusClass*, RacerRecord* racer) {
    QvVehicle* mine = ownerVehicle();
    if (!mine || racer != mine->racer()) return 0;
    restartRecording();
    racer->bestLapTime = ghostLapTime;
    if (RacerRecord* ghost = mine->raceStatus().linkedRacer) {
        ghost->bestLapTime = ghostLapTime;
        if (ghostAvailable) {
            // Its lap starts on its own clock, which starts again here: on the race's clock
            // (running since the grid) its lap would come out short by the rolling start.
            ghost->lapTime = ghost->raceTime = ghost->progress = 0.0f;
            ghost->laps = 0;
            ghost->lapStartTime = ghost->raceTime;
            ghost->flags |= RacerRecord::FlagRacing;
            onGhostStarted(&race(), ghost);
        }
    }
    Lap first;
    first.raced = ghostAvailable != 0 && ghostPlayer() != nullptr;
    first.savedGhost = first.raced && ghostFromSave;
    first.ghostTime = ghostLapTime;
    first.ghostSteps = static_cast<std::int32_t>(ghostSteps_.size());
    laps_.push_back(first);
    return 0;
}

std::int32_t QvActivityGhostRace::onGhostStarted(RaceStatusClass*, RacerRecord*) {
    if (!ghostAvailable) return 0;
    if (QvPlayer* ghost = ghostPlayer()) showGhost(*ghost);
    startPlayback();
    return 0;
}

std::int32_t QvActivityGhostRace::onGhostRestarted(RaceStatusClass*, RacerRecord*) {
    // The lap the ghost raced is over: how it played goes with it.
    if (!laps_.empty()) {
        Lap& lap = laps_.back();
        if (QvVehicle* mine = ownerVehicle(); mine && mine->racer()) lap.time = mine->racer()->lastLapTime;
        closePlayedLap(lap);
    }
    playing_ = false;
    if (recorder) recorder->stopPlayback();
    hideGhosts();
    return 0;
}

std::int32_t QvActivityGhostRace::onGhostImproved(RaceStatusClass*, RacerRecord* racer, RacerRecord*) {
    if (!racer || !recorder) return 0;
    ghostAvailable = 1;
    ghostLapTime = racer->bestLapTime;
    recorder->stopRecording();
    recorder->finishRecording();
    recorder->rewind();
    ghostSteps_ = recording_;
    ++ghostsRecorded;
    ghostFromSave = false;
    if (!laps_.empty()) laps_.back().becameGhost = true;
    announce(MessageGhostLap, racer, 1);
    platform::trace(platform::TraceLevel::Info, "Race", "a lap of %.2f s became the ghost",
                    double(ghostLapTime));
    return 0;
}

void QvActivityGhostRace::onPlaybackEnded(engine::NetworkModulePacketRecorder* which) {
    if (which != recorder) return;
    if (!laps_.empty()) closePlayedLap(laps_.back());
    playing_ = false;
    recorder->stopPlayback();
    hideGhosts();
}

std::string QvActivityGhostRace::resultsNote() const {
    std::string text = "  ghost laps:\n";
    char line[200];
    for (std::size_t i = 0; i < laps_.size(); ++i) {
        const Lap& lap = laps_[i];
        if (!(lap.time > 0.0f)) continue;
        std::snprintf(line, sizeof line, "    lap %zu  %s%s", i + 1, lapTime(lap.time).c_str(),
                      lap.becameGhost ? "  recorded as the ghost" : "");
        text += line;
        if (lap.raced) {
            std::snprintf(line, sizeof line, "  against the %sghost of %s: %d of %d steps replayed%s",
                          lap.savedGhost ? "saved " : "", lapTime(lap.ghostTime).c_str(), lap.playedSteps,
                          lap.ghostSteps, lap.matched ? ", as recorded" : ", NOT as recorded");
            text += line;
        }
        text += "\n";
    }
    return text;
}

} // namespace game
