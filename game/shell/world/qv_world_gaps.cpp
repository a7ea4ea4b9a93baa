#include "game/shell/world/qv_world_gaps.h"

#include "engine/physics/collision_object.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/race/racer_record.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/trace.h"

namespace game {

class QvWorldGaps::Rider : public QvGapRider {
public:
    Rider(QvVehicle& vehicle, bool everyVehicle, bool player)
        : vehicle_(vehicle), everyVehicle_(everyVehicle), player_(player) {}

    int vehicleType() const override { return vehicle_.vehicleType; }
    bool takesGaps() const override { return everyVehicle_ || QvGapRider::takesGaps(); }
    bool ownsCollisionObject(const engine::CollisionObject* object) const override {
        return vehicleOwns(vehicle_, object);
    }
    bool hasGroundContact() const override { return vehicle_.onGround != 0; }
    bool racerRecordReady() const override {
        const engine::RacerRecord* r = vehicle_.racer();
        return r && !r->has(engine::RacerRecord::FlagFinished);
    }
    // A car has no state that holds its landing back; a crash spoils it.
    bool landingHeld() const override { return false; }
    bool landingSpoilt() const override { return vehicle_.crashState != QvVehicle::CrashNone; }
    // The player's vehicle is the player's even when the computer drives it.
    int playerType() const override {
        const engine::RacerRecord* r = vehicle_.racer();
        return player_ || (r && r->has(engine::RacerRecord::FlagLocalPlayer)) ? QvVehicle::PlayerLocal
                                                                              : vehicle_.basePlayerType;
    }
    const QvGapJump* lastJump() const override { return landed_ ? &jump_ : nullptr; }
    void addPoints(std::int32_t points) override {
        ++cleared;
        if (engine::RacerRecord* r = vehicle_.racer()) r->score += static_cast<float>(points);
        platform::trace(platform::TraceLevel::Info, "Gap", "%s cleared a gap (%d points)",
                        vehicle_.baseName.c_str(), points);
    }

    // Each step: the jump begins when the vehicle leaves the ground and ends where it lands.
    void follow() {
        const bool air = vehicle_.onGround == 0;
        if (air && !airborne_) {
            jump_ = QvGapJump{};
            jump_.takeOff = vehicle_.worldPosition;
            landed_ = false;
        } else if (!air && airborne_) {
            jump_.landing = vehicle_.worldPosition;
            landed_ = true;
        }
        airborne_ = air;
    }

    QvVehicle& vehicle() const { return vehicle_; }
    int cleared = 0;

private:
    QvVehicle& vehicle_;
    bool everyVehicle_ = false;
    bool player_ = false;
    QvGapJump jump_;
    bool airborne_ = false;
    bool landed_ = false;
};

QvWorldGaps::QvWorldGaps() : engine::GameObject(true) {}

QvWorldGaps::~QvWorldGaps() = default;

void QvWorldGaps::bind(const std::vector<QvVehicle*>& vehicles, bool everyVehicleScores,
                       const QvVehicle* player) {
    unbind();
    for (QvVehicle* v : vehicles)
        if (v) riders_.push_back(std::make_unique<Rider>(*v, everyVehicleScores, v == player));
}

void QvWorldGaps::unbind() {
    for (QvGap* gap : gaps())
        for (const std::unique_ptr<Rider>& r : riders_)
            gap->removePending(r.get());
    riders_.clear();
}

int QvWorldGaps::tick(float dt) {
    for (const std::unique_ptr<Rider>& r : riders_)
        r->follow();
    return engine::GameObject::tick(dt);
}

QvGapRider* QvWorldGaps::gapPlayer(int index) const {
    return index >= 0 && index < gapPlayerCount() ? riders_[static_cast<std::size_t>(index)].get() : nullptr;
}

std::vector<QvGap*> QvWorldGaps::gaps() const {
    std::vector<QvGap*> out;
    for (engine::GameObject* child = firstChild(); child; child = child->nextSibling())
        if (auto* gap = dynamic_cast<QvGap*>(child)) out.push_back(gap);
    return out;
}

bool QvWorldGaps::vehicleOwns(const QvVehicle& vehicle, const engine::CollisionObject* object) {
    if (!object) return false;
    if (object->owner == static_cast<const void*>(&vehicle)) return true;
    // The body's own rays and planes, which nothing else owns.
    if (object == static_cast<const engine::CollisionObject*>(vehicle.mesh()) ||
        object == static_cast<const engine::CollisionObject*>(vehicle.plane()))
        return true;
    for (const engine::GameObject* node = object; node; node = node->parent())
        if (node == &vehicle) return true;
    return false;
}

const QvVehicle* QvWorldGaps::vehicleOf(const void* rider) const {
    for (const std::unique_ptr<Rider>& r : riders_)
        if (static_cast<const void*>(static_cast<const QvGapRider*>(r.get())) == rider) return &r->vehicle();
    return nullptr;
}

int QvWorldGaps::cleared(const QvVehicle* vehicle) const {
    for (const std::unique_ptr<Rider>& r : riders_)
        if (&r->vehicle() == vehicle) return r->cleared;
    return 0;
}

void QvWorldGaps::resetCounts() {
    for (const std::unique_ptr<Rider>& r : riders_)
        r->cleared = 0;
}

} // namespace game
