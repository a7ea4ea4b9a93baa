// Jump gaps: a named jump on a track, placed by the level as a trigger. A rider of a bike or
// an ATV who enters the gap's volume in the air and lands far enough away, after enough
// stunts (and the stunts asked for), earns the gap's points; every entered and checked gap
// goes out on the virtual network to whoever listens to the gaps' group. The race world
// meets the gaps through QvGapWorld and QvGapRider, one rider a player.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/core/virtual_network.h"
#include "engine/scene/trigger_action.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {
class CollisionObject;
}

namespace game {

class QvGap;

// One jump of a rider, as its vehicle records it.
struct QvGapJump {
    engine::Vec3 takeOff{0, 0, 0, 1};
    engine::Vec3 landing{0, 0, 0, 1};
    std::int32_t score = 0;
    // The stunts done in the air, by 0-based stunt index.
    std::vector<std::int32_t> stunts;
};

// What a gap asks of a player and its vehicle.
class QvGapRider {
public:
    virtual ~QvGapRider() = default;
    // 0 a motocross bike, 1 an ATV.
    virtual int vehicleType() const = 0;
    // Whether the gaps score this rider's jumps: a bike's and an ATV's; a gap ignores every
    // other vehicle unless its world says otherwise.
    virtual bool takesGaps() const { return vehicleType() == 0 || vehicleType() == 1; }
    virtual bool ownsCollisionObject(const engine::CollisionObject* object) const = 0;
    // Any tire touching.
    virtual bool hasGroundContact() const = 0;
    // Whether the race keeps a record of this racer that is not finished (flag 32).
    virtual bool racerRecordReady() const = 0;
    // The vehicle's two states that hold a landing back: the first keeps the player
    // pending while set, the second makes the check fail.
    virtual bool landingHeld() const = 0;
    virtual bool landingSpoilt() const = 0;
    // The base player type: 1 for the local human.
    virtual int playerType() const = 0;
    // The jump that ended last (the one a landing on the ground after a tick checks).
    virtual const QvGapJump* lastJump() const = 0;
    // The race status adds the points to the racer.
    virtual void addPoints(std::int32_t points) = 0;
};

// The race world's side: its players and the tree the gaps live in.
class QvGapWorld {
public:
    virtual ~QvGapWorld() = default;
    virtual int gapPlayerCount() const = 0;
    virtual QvGapRider* gapPlayer(int index) const = 0;
    // Where a gap made by the level's triggers goes (ticked only).
    virtual engine::GameObject* gapParent() = 0;

    // The world whose level loads now; the gaps' trigger actions read it.
    static QvGapWorld* current;
};

// The messages of the virtual network a gap sends (kind 11) and hears (kind 8, group 1).
inline constexpr std::int32_t GapMessageKind = 11;
inline constexpr std::int32_t GapEntered = 0, GapResult = 1;
inline constexpr std::int32_t PlayerMessageKind = 8;
inline constexpr std::int32_t PlayerJumpEnded = 8, PlayerLeftPlay = 21;
inline constexpr std::uint32_t GapGroupMask = 256, PlayerGroupMask = 1;

struct QvGapEnteredMessage {
    QvGap* gap;
    QvGapRider* player;
};
struct QvGapResultMessage {
    QvGap* gap;
    QvGapRider* player;
    float distance; // feet
    std::int32_t jumpScore;
    std::int32_t success;
};
// Data of a player's jump-ended message.
struct QvJumpEndedMessage {
    QvGapRider* player;
    const QvGapJump* jump;
    std::int32_t landed;
};

class QvGap : public engine::GameObject, public engine::VNObject {
public:
    static constexpr int MaxSpecificStunts = 9;
    static constexpr int StuntCount = 88;
    static constexpr std::size_t NameCapacity = 47;

    explicit QvGap(QvGapWorld* world);
    ~QvGap() override;

    int tick(float dt) override;
    std::int32_t onMessage(engine::VNObject* sender, const engine::VNMessage& message) override;
    void handleMessage(const engine::VNMessage& message);
    // The trigger fired for this collision object.
    void enter(const engine::CollisionObject* object);
    void checkLanding(QvGapRider* rider, const QvGapJump& jump);
    bool specificStuntsMet(std::span<const std::int32_t> stunts) const;
    // Takes the player out of the pending list (the last one moves into its place).
    void removePending(QvGapRider* rider);

    const std::vector<QvGapRider*>& pendingPlayers() const { return pending; }
    // The shared counters, all zero between checks.
    static const std::array<std::uint8_t, StuntCount>& stuntCounters();

    std::string gapName;
    float gapDistance = 50.0f; // feet
    std::int32_t requiredStuntCount = 0;
    std::int32_t specificStuntCount = 0;
    std::array<std::int32_t, MaxSpecificStunts> specificStunts{};
    std::int32_t pointValue = 10000;

private:
    void send(std::int32_t type, void* data);
    QvGapWorld* world_;
    std::vector<QvGapRider*> pending;
};

// The trigger action "Gap": reads the gap's keys and makes its gap.
class GapTriggerAction : public engine::TriggerAction {
public:
    GapTriggerAction();
    ~GapTriggerAction() override;

    int readParameters(engine::ParamFile* file) override;
    void execute(engine::CollisionObject* object, engine::TriggerObject* trigger,
                 std::int32_t entering) override;

    QvGap* gap() const { return gap_; }

private:
    QvGap* gap_ = nullptr;
};

// Installs the "Gap" action's maker for the levels' triggers.
void registerGapTriggerAction();

} // namespace game
