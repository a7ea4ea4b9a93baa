#include "game/shell/activities/qv_activity_race.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/core/virtual_network.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"
#include "engine/scene/gate_class.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/world/qv_player.h"
#include "game/vehicles/qv_vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace game {

using engine::RaceStatusClass;
using engine::Vec3;

QvActivityRace::QvActivityRace(std::string_view name) : QvNetworkedActivity(name) {
    RaceStatusClass& r = race();
    r.startDelay = 2.35f;
    r.targetLookAheadFactor = 1.0f;
    r.raceMode = RaceStatusClass::ModePathRace;
}

void QvActivityRace::setRaceMode(std::int32_t mode) {
    QvActivity::setRaceMode(mode);
    if (mode == QvActivitySettings::RaceCompetition) racerFlagMask |= CompetitionRacerFlags;
    if (getActivityType() == ActivityHillClimb || mode == QvActivitySettings::RacePractice)
        racerFlagMask &= ~OffTrackResetRacerFlag;
    else
        racerFlagMask |= OffTrackResetRacerFlag;
}

std::int32_t QvActivityRace::lapsToRun() const {
    const std::int32_t type = info ? info->type : ActivityNone;
    if (type == ActivityHillClimb || type == ActivityDashForCash || type == ActivityMachineChallengeAB)
        return 1;
    return QvActivity::lapsToRun();
}

void QvActivityRace::onPrepared() {
    // At the drop gate's slots, "G01" for the first participant's slot; a gate without a
    // slot for everyone leaves the grid to the track.
    std::vector<std::pair<QvVehicle*, QvPropPose>> slots;
    if (dropGateRotator && dropGateModel && scene) {
        char node[16];
        std::int32_t i = 0;
        for (engine::PlayerBase* p : participants()) {
            QvVehicle* v = vehicleOf(p);
            const auto* player = dynamic_cast<const QvPlayer*>(p);
            std::snprintf(node, sizeof node, "G%02d", static_cast<int>(player ? player->slot + 1 : i + 1));
            ++i;
            if (!v) continue;
            QvPropPose slot;
            if (!scene->findObjectNode(dropGateModel, node, &slot)) {
                slots.clear();
                break;
            }
            slots.push_back({v, slot});
        }
    }
    if (slots.empty()) placeByTrack();
    for (auto& [v, slot] : slots) {
        Vec3 at = slot.position;
        if (info && info->useTerrainHeight && ground) {
            Vec3 onGround = at;
            if (placeOnGround(at, onGround)) at = onGround;
        }
        v->raceStatus().placeAt(at, slot.forward, 0);
    }
    setStartLineModes(false);
    QvNetworkedActivity::onPrepared();
    closeDropGate();
}

void QvActivityRace::onCountdown() {
    float delay = CountdownSeconds;
    if (dropGateRotator) {
        delay = DropGateCountdownSeconds;
        // The race's own generator, so that a seed gives the same start.
        if (randomizeStartDelay && (!session || session->networkMode() == 0))
            delay += RandomStartDelay * engine::randomFloat();
    }
    race().startDelay = delay;
    QvNetworkedActivity::onCountdown();
    // The closed gate holds the riders now: they race, and whoever goes before the start
    // meets it (and is thrown back should they get through).
    if (startGate) {
        holdVehicles(false);
        race().setAllRacing();
        setStartLineModes(true);
    }
}

std::int32_t QvActivityRace::onRaceStarted(RaceStatusClass* r) {
    if (dropGateRotator) dropGateRotator->activate();
    setStartLineModes(false);
    return QvNetworkedActivity::onRaceStarted(r);
}

void QvActivityRace::setStartLineModes(bool on) {
    for (engine::PlayerBase* p : participants())
        if (QvVehicle* v = vehicleOf(p)) v->setStartLineMode(on ? 1 : 0);
}

void QvActivityRace::onEnded() {
    setStartLineModes(false);
    if (dropGateRotator) {
        dropGateRotator->setPose(false);
        gateReplayTimer = 0.0f;
    }
    QvNetworkedActivity::onEnded();
}

void QvActivityRace::closeDropGate() {
    if (dropGateRotator) dropGateRotator->setPose(true);
}

int QvActivityRace::tick(float dt) {
    const int stepped = QvNetworkedActivity::tick(dt);
    if (state == StatePrepared || state == StateCountdown) {
        checkEarlyStarts();
    } else if (state == StateResults && dropGateRotator) {
        // The gate drops again for the replay of the start.
        const bool due = gateReplayTimer < race().startDelay;
        gateReplayTimer += dt;
        if (due && gateReplayTimer >= race().startDelay) dropGateRotator->activate();
    }
    return stepped;
}

void QvActivityRace::throwBack(QvVehicle& vehicle, float k) {
    engine::PhysicsRigidBodyParticle* body = vehicle.body();
    if (!body) return;
    engine::scale3(body->velocity, body->velocity, k);
    vehicle.speed = engine::length3(body->velocity);
}

void QvActivityRace::checkEarlyStarts() {
    if (!startGate || !(startGate->flags & engine::GateClass::FlagEnabled)) return;
    for (engine::PlayerBase* p : participants()) {
        QvVehicle* v = vehicleOf(p);
        engine::RacerRecord* r = v ? v->racer() : nullptr;
        if (!r) continue;
        const Vec3 now{v->worldPosition.x, v->worldPosition.y, v->worldPosition.z, 1.0f};
        r->previousPosition = r->worldPosition;
        r->worldPosition = now;
        if (startGate->checkPassage(&r->previousPosition, &r->worldPosition) != engine::GateClass::Passed)
            continue;
        const float push = engine::randomFloat();
        throwBack(*v, -(EarlyStartPush + EarlyStartPushRange * push));
        // 1.2 - push + 0.4 r seconds: the harder the push, the shorter the wait.
        r->timer = (1.0f - push) + 0.4f * engine::randomFloat() + 0.2f;
        announce(MessageEarlyStart, this);
    }
}

std::int32_t QvActivityRace::onLapCompleted(RaceStatusClass* r, engine::RacerRecord* racer) {
    QvNetworkedActivity::onLapCompleted(r, racer);
    if (getActivityType() != ActivityDashForCash || raceMode != QvActivitySettings::RaceCompetition) return 0;
    for (engine::RacerRecord* x = racer; x; x = x->next)
        if (x->position == 1 && x->laps == 1) {
            race().addPoints(x, LapBonusPoints);
            announce(MessageLapBonus, x);
        }
    return 0;
}

std::int32_t QvActivityRace::onRacerFinished(RaceStatusClass* r, engine::RacerRecord* racer) {
    if (raceMode == QvActivitySettings::RaceCompetition && !flashGroups().empty() && racer &&
        racer->position >= 1 && racer->position <= 3) {
        const bool winner = (racer->flags & 0x4u) && racer->position == 1;
        burstFlashes(scene ? scene->flashBurstTime() : 1.0f,
                     scene ? (winner ? scene->winnerFlashLevel() : scene->finisherFlashLevel()) : 1.0f);
    }
    return QvNetworkedActivity::onRacerFinished(r, racer);
}

std::int32_t QvActivityRace::onDisqualified(RaceStatusClass*, engine::RacerRecord* racer) {
    if (getActivityType() == ActivityHillClimb && raceMode == QvActivitySettings::RacePractice) return 0;
    announce(MessageRacerFinished, racer);
    return 0;
}

namespace {

std::string readText(engine::ParamFile& file, const char* key, const char* fallback) {
    char text[129] = {};
    return file.getString(key, text, sizeof text) ? std::string(text) : std::string(fallback);
}

engine::GateDescription gateAt(const Vec3& position, const Vec3& look, float width, float height) {
    engine::GateDescription g;
    g.centre = Vec3{position.x, position.y, position.z, 1};
    Vec3 d{look.x, 0.0f, look.z, 0.0f};
    if (engine::lengthSquared3(d) <= 0.0f) d = Vec3{0, 0, 1, 0};
    engine::normalize3(d, d);
    g.direction = d;
    g.axis = Vec3{d.z, 0.0f, -d.x, 0.0f};
    g.width = width;
    g.height = height;
    g.rangeSquared = (width / 2.0f) * (width / 2.0f);
    g.value = -1.0f;
    return g;
}

} // namespace

bool QvActivityRace::readParameters(engine::ParamFile& file, std::string* reason) {
    for (auto [section, block] :
         {std::pair{"FunnelBlockUp", &funnelUp}, std::pair{"FunnelBlockDown", &funnelDown}}) {
        if (!file.selectSection(section)) continue;
        FunnelBlock& b = *block;
        b.described = true;
        b.collection = readText(file, "CollectionName", "NONE");
        file.readVector("TriggerPosition", &b.triggerPosition, &b.triggerPosition);
        file.readVector("TriggerLook", &b.triggerLook, &b.triggerLook);
        file.readFloat("TriggerWidth", b.triggerWidth, &b.triggerWidth);
        file.readFloat("TriggerHeight", b.triggerHeight, &b.triggerHeight);
        file.readVector("MoveDirection", &b.moveDirection, &b.moveDirection);
        file.readFloat("MoveRate", b.moveRate, &b.moveRate);
        file.readFloat("MoveDistance", b.moveDistance, &b.moveDistance);
    }
    if (file.selectSection("DropGate")) {
        dropGate.described = true;
        dropGate.model = readText(file, "SLTName", "NONE");
        dropGate.collision = readText(file, "COLName", "NONE");
        file.readVector("RotationAxisLocal", &dropGate.axis, &dropGate.axis);
        float degrees = 45.0f;
        file.readFloat("RotationAngleDegrees", degrees, &degrees);
        dropGate.angle = degrees * 0.01745329f;
        file.readFloat("RotationRateInSeconds", dropGate.rate, &dropGate.rate);
    }
    if (file.selectSection("EndGate")) endGateModelName = readText(file, "SLTName", "NONE");
    char section[32];
    if (file.selectSection("TripleLights")) {
        const int n =
            std::clamp(engine::readParamInt(file, "NumberOfTripleLightZones", 0), 0, MaxNumberedProps);
        zoneLights.assign(static_cast<std::size_t>(n), ZoneLight{});
        for (int i = 0; i < n; ++i) {
            std::snprintf(section, sizeof section, "TripleLightZone%d", i + 1);
            if (!file.selectSection(section)) continue;
            ZoneLight& z = zoneLights[static_cast<std::size_t>(i)];
            file.readVector("BoxCenter", &z.boxCentre, &z.boxCentre);
            file.readVector("LookVector", &z.look, &z.look);
            file.readFloat("Width", z.width, &z.width);
            file.readFloat("Length", z.length, &z.length);
            z.model = readText(file, "SLTName", "NONE");
            z.animator = readText(file, "TextureAnimatorName", "NONE");
        }
    }
    if (file.selectSection("LeaderIndicators")) {
        const int n = std::clamp(engine::readParamInt(file, "NumberOfIndicators", 0), 0, MaxNumberedProps);
        leaderIndicators.assign(static_cast<std::size_t>(n), LeaderIndicator{});
        for (int i = 0; i < n; ++i) {
            std::snprintf(section, sizeof section, "IndicatorTrigger%d", i + 1);
            if (!file.selectSection(section)) continue;
            LeaderIndicator& l = leaderIndicators[static_cast<std::size_t>(i)];
            file.readVector("TriggerPosition", &l.triggerPosition, &l.triggerPosition);
            file.readVector("TriggerLook", &l.triggerLook, &l.triggerLook);
            file.readFloat("TriggerWidth", l.triggerWidth, &l.triggerWidth);
            file.readFloat("TriggerHeight", l.triggerHeight, &l.triggerHeight);
            l.model = readText(file, "SLTName", "NONE");
            l.animator = readText(file, "TextureAnimatorName", "NONE");
            int hole = 0;
            file.readBool("IsHoleShot", 0, &hole);
            l.holeShot = hole ? 1 : 0;
        }
    }
    return QvNetworkedActivity::readParameters(file, reason);
}

int QvActivityRace::load() {
    const int loaded = QvNetworkedActivity::load();
    createProps();
    loadGates();
    // A hill climb hears its vehicles put themselves back.
    if (getActivityType() == ActivityHillClimb)
        if (engine::VirtualNetwork* bus = engine::VirtualNetwork::instance())
            bus->subscribeMask(this, QvVehicle::MessageGroup, engine::VNConnectMessages);
    return loaded;
}

std::int32_t QvActivityRace::onMessage(engine::VNObject* sender, const engine::VNMessage& message) {
    if (message.kind == QvVehicle::MessageKind && message.type == VehicleRepositionMessage &&
        getActivityType() == ActivityHillClimb) {
        // Only a participant's vehicle counts.
        for (engine::PlayerBase* p : participants()) {
            QvVehicle* v = vehicleOf(p);
            if (!v || static_cast<engine::VNObject*>(v) != sender) continue;
            if (engine::RacerRecord* r = v->racer(); r && !(r->flags & engine::RacerRecord::FlagRacing))
                r->flags |= RepositionedRacerFlag;
        }
        return 1;
    }
    if (message.kind == PageMessageKind && sender && sender == inRacePage) {
        if (message.type == PageReturnProps && funnelBlocksEnabled && !keepFunnelBlocks) returnFunnelBlocks();
        if (message.type == PageKeepFunnelBlocks) keepFunnelBlocks = 1;
    }
    return 1;
}

void QvActivityRace::loadGates() {
    if (!scene) return;
    if (finishGates.empty())
        if (QvPropToy* gate = scene->findToy("ZuvFinishGate")) finishGates.push_back(gate);
    char name[32];
    for (int i = static_cast<int>(fireworks.size()) + 1; i <= MaxFireworks; ++i) {
        std::snprintf(name, sizeof name, "Fireworks%02d", i);
        QvPropToy* toy = scene->findToy(name);
        if (!toy) break;
        fireworks.push_back(toy);
    }
    engine::TrackType* track = race().mainTrack;
    QvPropPose pose;
    if (dropGate.described && !dropGateRotator) {
        dropGateModel = scene->findPlacedObject(dropGate.model, &pose);
        if (dropGateModel) {
            scene->attachCollision(dropGateModel, dropGate.collision);
            dropGateRotator = new ObjectRotator(dropGateModel, dropGate.axis, dropGate.angle, dropGate.rate);
            race().addChild(dropGateRotator, engine::EventTick);
            closeDropGate();
        }
        const float width = 2.0f * pose.halfWidth;
        if (dropGateModel && track && track->startGate) {
            engine::TrackGateClass* g = track->startGate;
            g->position = Vec3{pose.position.x, pose.position.y, pose.position.z, 1.0f};
            g->width = width;
            g->normal = Vec3{pose.forward.x, pose.forward.y, pose.forward.z, 0.0f};
            track->placeGate(g);
        }
        if (dropGateModel && !startGate) {
            // Just behind the gate and from below the ground up: whoever moves through it
            // before it falls.
            const Vec3 at{pose.position.x - 4.0f * pose.forward.x, pose.position.y - 20.0f,
                          pose.position.z - 4.0f * pose.forward.z, 1.0f};
            engine::GateDescription g = gateAt(at, pose.forward, width, 40.0f);
            g.flags = 3;
            startGate = race().addGate(g);
        }
    }
    if (!endGateModelName.empty() && endGateModelName != "NONE" && !endGateGate) {
        endGateModel = scene->findPlacedObject(endGateModelName, &pose);
        if (endGateModel) {
            const Vec3 at{pose.position.x, pose.position.y - 20.0f, pose.position.z, 1.0f};
            engine::GateDescription g = gateAt(at, pose.forward, 2.0f * pose.halfWidth, 60.0f);
            g.rangeSquared = pose.halfWidth * pose.halfWidth;
            g.flags = 5;
            endGateGate = race().addGate(g);
            if (track && track->finishGate) {
                engine::TrackGateClass* f = track->finishGate;
                f->position = Vec3{pose.position.x, pose.position.y, pose.position.z, 1.0f};
                f->width = 2.0f * pose.halfWidth;
                f->normal = Vec3{pose.forward.x, pose.forward.y, pose.forward.z, 0.0f};
                track->placeGate(f);
                // The line faces the way the path leaves its first node.
                engine::TrackSegment* first = track->segmentCount > 0 ? track->segment(0) : nullptr;
                Vec3 along{0, 0, 1, 0};
                if (first && first->firstNode && engine::trackNodeDirection(first->firstNode, &along))
                    f->normal = Vec3{along.x, along.y, along.z, 0.0f};
            }
        }
    }
}

void QvActivityRace::createProps() {
    if (!scene) return;
    if (funnelBlocksEnabled)
        for (FunnelBlock* b : {&funnelUp, &funnelDown}) {
            if (!b->described || b->mover) continue;
            QvPropMovable* collection = scene->findCollection(b->collection);
            if (!collection) continue;
            engine::GateDescription g =
                gateAt(b->triggerPosition, b->triggerLook, b->triggerWidth, b->triggerHeight);
            g.flags = 5;
            b->gate = race().addGate(g);
            b->mover = new PhysicsCollectionMover(collection, b->moveDirection, b->moveDistance, b->moveRate);
            race().addChild(b->mover, engine::EventTick);
        }
    for (LeaderIndicator& l : leaderIndicators) {
        if (l.enabler) continue;
        QvPropAnimator* animator = scene->findAnimator(l.animator);
        if (!animator) continue;
        engine::GateDescription g = gateAt(l.triggerPosition, l.triggerLook, l.triggerWidth, l.triggerHeight);
        g.flags = 3;
        l.gate = race().addGate(g);
        l.enabler = new IndicatorEnabler(animator, IndicatorSeconds, l.holeShot != 0);
        race().addChild(l.enabler, engine::EventTick);
    }
    if (zoneLightControllers.empty())
        for (const ZoneLight& z : zoneLights) {
            QvPropAnimator* animator = scene->findAnimator(z.animator);
            if (!animator) continue;
            auto* c = new TripleZoneLightController(z.boxCentre, z.look, z.width, z.length, animator);
            race().addChild(c, 0);
            zoneLightControllers.push_back(c);
        }
}

void QvActivityRace::returnFunnelBlocks() {
    for (FunnelBlock* b : {&funnelUp, &funnelDown}) {
        if (b->mover) b->mover->moveBack();
        if (b->gate) b->gate->flags |= engine::GateClass::FlagEnabled;
    }
}

void QvActivityRace::reset() {
    QvNetworkedActivity::reset();
    if (funnelBlocksEnabled) returnFunnelBlocks();
    for (LeaderIndicator& l : leaderIndicators)
        if (l.enabler) l.enabler->rearm();
    for (TripleZoneLightController* c : zoneLightControllers)
        c->activityReset();
    closeDropGate();
    for (QvPropToy* t : finishGates)
        t->reset();
    for (QvPropToy* t : fireworks)
        t->reset();
}

void QvActivityRace::onFinished() {
    gateReplayTimer = 0.0f;
    closeDropGate();
    if (funnelBlocksEnabled && !keepFunnelBlocks) returnFunnelBlocks();
    QvNetworkedActivity::onFinished();
}

std::int32_t QvActivityRace::onTriggerPassed(RaceStatusClass*, engine::RacerRecord* racer,
                                             engine::TrackGateClass* gate) {
    if (!gate) return 0;
    for (FunnelBlock* b : {&funnelUp, &funnelDown})
        if (b->gate == gate) {
            if (b->mover) b->mover->activate();
            gate->flags &= ~static_cast<std::uint32_t>(engine::GateClass::FlagEnabled);
            return 0;
        }
    if (!racer || racer->position != 1) return 0;
    for (LeaderIndicator& l : leaderIndicators) {
        if (l.gate != gate || !l.enabler) continue;
        if (l.holeShot && !l.enabler->fired && raceMode == QvActivitySettings::RaceCompetition &&
            participants().size() > 1) {
            race().addPoints(racer, HoleShotPoints);
            announce(MessageHoleShot, racer);
        }
        l.enabler->trigger(IndicatorSeconds);
    }
    return 0;
}

void QvActivityRace::sendResults() {
    std::uint8_t payload[2 + QvActivitySettings::MaxParticipants * ResultEntrySize] = {};
    payload[0] = static_cast<std::uint8_t>(kindBit & 0xFF);
    std::size_t n = 0;
    for (engine::PlayerBase* p : participants()) {
        const auto* player = dynamic_cast<const QvPlayer*>(p);
        const QvVehicle* v = vehicleOf(p);
        // This machine's player's racer, the computer driving it or not (in a network race
        // the one it drives is the player's): without its entry the host kept its own sight
        // of the racer, which may not have crossed the line yet, and handed it out unfinished.
        const std::int32_t type = player ? player->getEffectivePlayerType() : QvPlayer::Remote;
        const bool players =
            type == QvPlayer::LocalHuman || (type == QvPlayer::ComputerDriver && computerDrivesThePlayer());
        if (!players || !v || !v->racer()) continue;
        if (n == QvActivitySettings::MaxParticipants) break;
        std::uint8_t* e = payload + 2 + n * ResultEntrySize;
        e[0] = static_cast<std::uint8_t>(session ? session->indexOnMachine(p) : player->slot);
        const float values[3] = {v->racer()->score, v->racer()->raceTime, v->racer()->bestLapTime};
        std::memcpy(e + 1, values, sizeof values);
        ++n;
    }
    payload[1] = static_cast<std::uint8_t>(n);
    sendMessage(MsgResults, payload, 2 + n * ResultEntrySize, true);
    QvNetworkedActivity::sendResults();
}

void QvActivityRace::onResultsMessage(const std::uint8_t* payload, std::size_t length,
                                      std::int32_t connection) {
    QvNetworkedActivity::onResultsMessage(payload, length, connection);
    if (length < 2 || payload[0] != static_cast<std::uint8_t>(kindBit & 0xFF) || !session) return;
    // No more entries than the message holds.
    const std::size_t n = std::min<std::size_t>(payload[1], (length - 2) / ResultEntrySize);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* e = payload + 2 + i * ResultEntrySize;
        for (engine::PlayerBase* p : participants()) {
            if (!playsFrom(p, connection) || session->indexOnMachine(p) != e[0]) continue;
            QvVehicle* v = vehicleOf(p);
            if (!v || !v->racer()) break;
            float values[3];
            std::memcpy(values, e + 1, sizeof values);
            engine::RacerRecord* r = v->racer();
            r->score = values[0];
            r->raceTime = values[1];
            r->bestLapTime = values[2];
            // Its machine saw it finish: so it has, here too, whether or not the states that
            // show it crossing the line arrived (the race ends once every human is home).
            if (isRemote(p) && std::isfinite(values[1]) && values[1] >= 0.0f &&
                !(r->flags & engine::RacerRecord::FlagFinished)) {
                r->flags |= engine::RacerRecord::FlagFinished;
                r->laps = std::max(r->laps, race().lapCount);
            }
            break;
        }
    }
}

} // namespace game
