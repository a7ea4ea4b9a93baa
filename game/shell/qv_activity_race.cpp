#include "game/shell/qv_activity_race.h"

#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::RaceStatusClass;
using engine::Vec3;

QvActivityRace::QvActivityRace(std::string_view name) : QvActivity(name) {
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

void QvActivityRace::applySettings() {
    QvActivity::applySettings();
    const std::int32_t type = getActivityType();
    if (type == ActivityHillClimb || type == ActivityDashForCash || type == ActivityMachineChallengeAB)
        race().lapCount = 1;
}

void QvActivityRace::onPrepared() {
    placeByTrack();
    QvActivity::onPrepared();
}

void QvActivityRace::onCountdown() {
    race().startDelay = CountdownSeconds;
    QvActivity::onCountdown();
}

void QvActivityRace::placeByTrack() {
    const engine::TrackType* track = race().mainTrack;
    const engine::TrackGateClass* gate = track ? track->startGate : nullptr;
    if (!gate || !gate->trackPosition.node) {
        const Vec3& d = startDirection;
        const Vec3 p{startPosition.x - 4.0f * d.x, startPosition.y, startPosition.z - 4.0f * d.z, 1};
        placeOnStartLine(p, d);
        return;
    }
    const engine::TrackPosition& at = gate->trackPosition;
    Vec3 across;
    engine::sub3(across, at.node->edgeB, at.node->edgeA);
    const float width = std::sqrt(across.x * across.x + across.z * across.z);
    // Two vehicles of about 7 ft need 7 + 2 x spacing + 7 ft.
    const float slot = 7.0f + 2.0f * vehicleSpacing;
    const std::size_t perRow =
        static_cast<std::size_t>(std::max(1, static_cast<int>((width + 2.0f * vehicleSpacing) / slot)));

    // Back from the gate along the path's nodes (within its segment; a straight line on from
    // its first node), each row facing the way the racers go there.
    const engine::TrackNode* node = at.node;
    Vec3 point;
    engine::TrackPosition p = at;
    engine::trackPositionToPoint(&p, &point);
    float left = at.fraction * node->length; // to the node's centre
    const auto walkBack = [&](float distance) {
        while (distance > 0.0f) {
            if (distance <= left) {
                const float f = (left - distance) / std::max(node->length, 1e-3f);
                engine::TrackPosition q{at.segment, const_cast<engine::TrackNode*>(node), f};
                engine::trackPositionToPoint(&q, &point);
                left -= distance;
                return;
            }
            distance -= left;
            point = node->centre;
            if (!node->prev) {
                Vec3 along{0, 0, 1, 0};
                engine::trackNodeDirection(node, &along);
                point = Vec3{point.x - along.x * distance, point.y, point.z - along.z * distance, 1};
                left = 0.0f;
                return;
            }
            node = node->prev;
            left = node->length;
        }
    };
    const std::vector<GridSlot> slots = gridSlots();
    walkBack(GridSetBack);
    for (std::size_t first = 0; first < slots.size(); first += perRow) {
        if (first > 0) walkBack(GridRowSpacing);
        Vec3 along{0, 0, 1, 0};
        engine::trackNodeDirection(node, &along);
        if (first == 0) setStartPose(point, along);
        placeRow(slots, first, first + perRow, point, along);
    }
}

} // namespace game
