// The race world's side of the jump gaps: the node the level's gaps tick under, and one rider
// a racer, each keeping the jump its vehicle made last (from the step it left the ground to
// the step it came down) and the gaps it cleared.
#pragma once

#include "engine/core/game_object.h"
#include "game/shell/world/qv_gap.h"

#include <memory>
#include <vector>

namespace game {

class QvVehicle;

class QvWorldGaps : public engine::GameObject, public QvGapWorld {
public:
    class Rider;

    QvWorldGaps();
    ~QvWorldGaps() override;

    // The racers, the player's first; a vehicle that is no bike or ATV is one the gaps pass by,
    // unless every vehicle scores (a score challenge, whose score is its result). The player's
    // vehicle, when given, is the local player's whoever drives it.
    void bind(const std::vector<QvVehicle*>& vehicles, bool everyVehicleScores = false,
              const QvVehicle* player = nullptr);
    // No racers any more: no gap keeps one pending.
    void unbind();
    // The riders' jumps, then the gaps.
    int tick(float dt) override;

    int gapPlayerCount() const override { return static_cast<int>(riders_.size()); }
    QvGapRider* gapPlayer(int index) const override;
    engine::GameObject* gapParent() override { return this; }

    // The gaps the level made.
    std::vector<QvGap*> gaps() const;
    // The gaps the racer cleared in this race; 0 for a vehicle not in it.
    int cleared(const QvVehicle* vehicle) const;
    // Every racer's count back to none (a new race from the grid).
    void resetCounts();
    // The vehicle of one of the riders; null for anything else.
    const QvVehicle* vehicleOf(const void* rider) const;
    // Whether a collision object is the vehicle's: its owner, or the vehicle among its parents.
    static bool vehicleOwns(const QvVehicle& vehicle, const engine::CollisionObject* object);

private:
    std::vector<std::unique_ptr<Rider>> riders_;
};

} // namespace game
