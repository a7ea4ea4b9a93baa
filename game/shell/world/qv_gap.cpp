#include "game/shell/world/qv_gap.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// One counter a stunt index, shared by every gap: filled by a check, left all zero.
std::array<std::uint8_t, QvGap::StuntCount> gStuntCounters{};

bool validStunt(std::int32_t index) {
    return index >= 0 && index < QvGap::StuntCount;
}

std::uint32_t gapActionBit() {
    static const std::uint32_t bit = engine::toyKindTable().getMask("GapTriggerAction");
    return bit;
}

} // namespace

QvGapWorld* QvGapWorld::current = nullptr;

// The gap.

QvGap::QvGap(QvGapWorld* world) : engine::GameObject(true), engine::VNObject(GapGroupMask), world_(world) {
    pending.reserve(6);
    gStuntCounters.fill(0);
}

QvGap::~QvGap() = default;

const std::array<std::uint8_t, QvGap::StuntCount>& QvGap::stuntCounters() {
    return gStuntCounters;
}

void QvGap::send(std::int32_t type, void* data) {
    if (engine::VirtualNetwork* network = engine::VirtualNetwork::instance())
        network->send(this, GapMessageKind, type, data, 0);
}

void QvGap::enter(const engine::CollisionObject* object) {
    if (!world_) return;
    for (int i = 0; i < world_->gapPlayerCount(); ++i) {
        QvGapRider* rider = world_->gapPlayer(i);
        if (!rider || !rider->takesGaps()) continue;
        if (!rider->ownsCollisionObject(object) || rider->hasGroundContact()) continue;
        // A rider who touches the trigger again in the same jump is pending once.
        if (std::find(pending.begin(), pending.end(), rider) != pending.end()) continue;
        if (pending.size() == pending.capacity()) pending.reserve(pending.capacity() + 16);
        pending.push_back(rider);
        QvGapEnteredMessage message{this, rider};
        send(GapEntered, &message);
    }
}

int QvGap::tick(float dt) {
    // A check takes the rider out (the last one moving into its place): the index then
    // stays where it is.
    for (std::size_t i = 0; i < pending.size();) {
        QvGapRider* rider = pending[i];
        const std::size_t before = pending.size();
        if (rider->hasGroundContact() && rider->racerRecordReady() && !rider->landingHeld()) {
            if (const QvGapJump* jump = rider->lastJump())
                checkLanding(rider, *jump);
            else
                removePending(rider);
        }
        if (pending.size() == before) ++i;
    }
    return engine::GameObject::tick(dt);
}

std::int32_t QvGap::onMessage(engine::VNObject*, const engine::VNMessage& message) {
    handleMessage(message);
    return 1;
}

void QvGap::handleMessage(const engine::VNMessage& message) {
    if (message.kind != PlayerMessageKind || !message.data) return;
    if (message.type == PlayerJumpEnded) {
        const auto* ended = static_cast<const QvJumpEndedMessage*>(message.data);
        if (ended->landed == 1 && ended->player && ended->jump) checkLanding(ended->player, *ended->jump);
    } else if (message.type == PlayerLeftPlay) {
        removePending(static_cast<QvGapRider*>(message.data));
    }
}

void QvGap::removePending(QvGapRider* rider) {
    auto it = std::find(pending.begin(), pending.end(), rider);
    if (it == pending.end()) return;
    *it = pending.back();
    pending.pop_back();
}

bool QvGap::specificStuntsMet(std::span<const std::int32_t> stunts) const {
    if (specificStuntCount <= 0) return true;
    for (std::int32_t s : stunts)
        if (validStunt(s) && gStuntCounters[std::size_t(s)] < 255) ++gStuntCounters[std::size_t(s)];
    int matches = 0;
    for (int i = 0; i < specificStuntCount; ++i) {
        const std::int32_t s = specificStunts[std::size_t(i)];
        if (validStunt(s) && gStuntCounters[std::size_t(s)] > 0) {
            --gStuntCounters[std::size_t(s)];
            ++matches;
        }
    }
    for (std::int32_t s : stunts)
        if (validStunt(s)) gStuntCounters[std::size_t(s)] = 0;
    return matches >= specificStuntCount;
}

void QvGap::checkLanding(QvGapRider* rider, const QvGapJump& jump) {
    if (!rider || rider->playerType() != 1) return;
    if (std::find(pending.begin(), pending.end(), rider) == pending.end()) return;
    const float dx = jump.landing.x - jump.takeOff.x, dy = jump.landing.y - jump.takeOff.y,
                dz = jump.landing.z - jump.takeOff.z;
    float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!std::isfinite(distance)) distance = 0.0f;
    const bool success = !rider->landingSpoilt() && distance >= gapDistance &&
                         std::int32_t(jump.stunts.size()) >= requiredStuntCount &&
                         specificStuntsMet(jump.stunts);
    if (success) rider->addPoints(pointValue);
    QvGapResultMessage message{this, rider, distance, success ? jump.score : 0, success ? 1 : 0};
    send(GapResult, &message);
    removePending(rider);
}

// The trigger action.

GapTriggerAction::GapTriggerAction() {
    kindBit |= gapActionBit();
}

GapTriggerAction::~GapTriggerAction() {
    if (gap_) gap_->release();
}

int GapTriggerAction::readParameters(engine::ParamFile* file) {
    const int result = engine::TriggerAction::readParameters(file);
    if (!file) return result;
    QvGapWorld* world = QvGapWorld::current;
    auto* gap = new QvGap(world);
    gap->gapName = engine::readToyText(*file, "GapName", int(QvGap::NameCapacity));
    float distance = 50.0f;
    file->readFloat("GapDistance", 50.0f, &distance);
    gap->gapDistance = std::isfinite(distance) ? distance : 50.0f;
    gap->requiredStuntCount = engine::readToyInt(*file, "RequiredStuntCount", 0);
    gap->pointValue = engine::readToyInt(*file, "PointValue", 10000);
    // A user's track supplies these: at most nine, each a stunt that exists, and the count
    // cut to the stunts actually given.
    int count = engine::readToyInt(*file, "SpecificStuntCount", 0);
    if (count > QvGap::MaxSpecificStunts || count < 0) {
        platform::trace(platform::TraceLevel::Warning, "Gap", "gap %s asks for %d specific stunts; %d kept",
                        gap->gapName.c_str(), count, count < 0 ? 0 : QvGap::MaxSpecificStunts);
        count = std::clamp(count, 0, QvGap::MaxSpecificStunts);
    }
    int given = 0;
    for (int n = 1; n <= count; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "SpecificStunt%02d", n);
        const int number = engine::readToyInt(*file, key, 0);
        if (number < 1 || number > QvGap::StuntCount) {
            platform::trace(platform::TraceLevel::Warning, "Gap", "gap %s: %s is missing or no stunt (%d)",
                            gap->gapName.c_str(), key, number);
            break;
        }
        gap->specificStunts[std::size_t(given++)] = number - 1;
    }
    gap->specificStuntCount = given;
    if (engine::VirtualNetwork* network = engine::VirtualNetwork::instance())
        network->subscribeMask(gap, PlayerGroupMask, engine::VNConnectMessages);
    if (gap_) gap_->release();
    gap_ = gap;
    // The world's tree ticks the gap; the action keeps a reference of its own, so that the
    // two may go in either order.
    if (world && world->gapParent()) {
        gap->addRef();
        world->gapParent()->addChild(gap, engine::EventTick);
    }
    return result;
}

void GapTriggerAction::execute(engine::CollisionObject* object, engine::TriggerObject*, std::int32_t) {
    if (gap_) gap_->enter(object);
}

void registerGapTriggerAction() {
    engine::installTriggerActionMaker("Gap", []() -> std::unique_ptr<engine::TriggerAction> {
        return std::make_unique<GapTriggerAction>();
    });
}

} // namespace game
