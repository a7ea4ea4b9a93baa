// The driver on the track path: its three driving modes (racing laps along the path, a
// waypoint race through the course gates, backing off along the path after a missed gate,
// and free roaming between random places for score challenges), how far ahead to aim,
// following the path with a drifting offset from the racing line, the rubber band and the
// reset onto the path.
#include "engine/race/vehicle_ai_class.h"

#include "engine/core/math/math_random.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <cmath>

namespace engine {
namespace {

// A node speed of exactly -1 asks for full speed.
float nodeSpeed(const TrackNode& node) {
    return node.speed == -1.0f ? 150.0f : node.speed;
}

float horizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return safeSqrt(dx * dx + dz * dz);
}

// The world point of a position, without touching the caller's position.
bool pointOf(const TrackPosition& position, Vec3& out) {
    TrackPosition p = position;
    return trackPositionToPoint(&p, &out) != 0;
}

// A negative node speed asks for full speed.
float speedOrFull(float speed) {
    return speed < 0.0f ? 150.0f : speed;
}

// The start of a track: its first segment's first node.
TrackPosition trackStart(const TrackType& track) {
    TrackPosition start;
    start.segment = track.firstSegment;
    start.node = track.firstSegment != nullptr ? track.firstSegment->firstNode : nullptr;
    return start;
}

} // namespace

Vec3 gateTravelDirection(const GateClass& gate) {
    // Racers pass a gate moving against its normal.
    Vec3 d{-gate.normal.x, -gate.normal.y, -gate.normal.z, 0.0f};
    normalize3(d, d);
    return d;
}

void VehicleAIClass::clearControls() {
    steer = pitchControl = throttle = brake = 0.0f;
}

int VehicleAIClass::endModeStep(float dt, bool rubberBand) {
    if ((flags & AIFlagAvoidObstacles) != 0)
        avoidObstacles(position, desiredDirection, desiredDirection, targetSpeed, targetSpeed);
    updateStunts(dt);
    if (rubberBand && (flags & AIFlagSpeedLimited) != 0) limitSpeed(&targetSpeed);
    if ((flags & AIFlagPublishVelocity) != 0) {
        desiredVelocity.x = desiredDirection.x * targetSpeed;
        desiredVelocity.z = desiredDirection.z * targetSpeed;
        if (aiInterface != nullptr) aiInterface->updateDesiredVelocity(dt);
    }
    return 1;
}

int VehicleAIClass::raceStep(float dt) {
    if (raceStatus == nullptr || racer == nullptr || trackPath == nullptr) return 0;
    if (!racer->has(RacerRecord::FlagRacing)) {
        clearControls();
        return 1;
    }
    const TrackType* main = raceStatus->mainTrack;
    if (main == nullptr || main->finishGate == nullptr || !main->finishGate->trackPosition.isSet()) return 0;

    Vec3 reference = position;
    float distanceLeft = 1000.0f;
    int onPath = 1;
    if (racer->lastGoodTrackPosition.segment != nullptr) {
        pointOf(racer->lastGoodTrackPosition, reference);
        distanceLeft = racer->goalDistancePrev;
        onPath = racer->onTrack;
    }
    const float lookAhead = computeLookAhead(trackPath, onPath, reference, distanceLeft, main->finishWindow);
    followPath(dt, trackPath, onPath, lookAhead, targetSpeed, desiredDirection);

    if ((flags & AIFlagTrackOnPath) != 0) {
        if (racer->onTrack != 0)
            flags |= AIFlagOnPath | AIFlagOnPathSkipObjects;
        else
            flags &= ~(AIFlagOnPath | AIFlagOnPathSkipObjects);
    }
    return endModeStep(dt, true);
}

int VehicleAIClass::nearestOnRouteFromStart(const TrackPosition& to, const Vec3& point, TrackPosition* out) {
    TrackListEntry* route = nullptr;
    int found = 0;
    if (trackPath->searchPath(trackStart(*trackPath), to, &route, nullptr, 1) == 1 && route != nullptr)
        found = trackPath->nearestOnRoute(route, nullptr, point, out, nullptr, 1, 0, -1.0f);
    trackPath->freeRouteList(route, 0);
    return found;
}

void VehicleAIClass::recoverMissedGate(float lookAhead) {
    TrackGateClass& gate = *racer->nextGate;
    // Watching the gate must not use it up.
    const std::uint32_t gateFlags = gate.flags;
    const int crossing = gate.checkPassage(&racer->previousPosition, &position);
    gate.flags = gateFlags;
    if (crossing == GateClass::Missed) {
        flags |= AIFlagMissedGateRecovery;
        // The gate's place on the route the vehicle came by.
        nearestOnRouteFromStart(pathPosition, gate.position, &gate.trackPosition);
    } else if (crossing == GateClass::Passed) {
        flags &= ~AIFlagMissedGateRecovery;
    }
    if ((flags & AIFlagMissedGateRecovery) == 0 || !pathPosition.isSet() || !gate.trackPosition.isSet())
        return;

    const TrackPosition start = trackStart(*trackPath);
    const float toGate = trackPath->pathDistance(pathPosition, gate.trackPosition, 1);
    const float fromGate = trackPath->pathDistance(gate.trackPosition, pathPosition, 1);
    const float startToGate = trackPath->pathDistance(start, gate.trackPosition, 1);
    // A closed stretch gives no distances to judge by.
    if (toGate < 0.0f || fromGate < 0.0f || startToGate < 0.0f) return;
    const float runUp = minFloat(startToGate, 3.0f * approachDistance);
    if (!(toGate > fromGate || toGate < runUp)) {
        flags &= ~AIFlagMissedGateRecovery;
        return;
    }
    // The gate is behind, or too near ahead for a run-up: back off along the path.
    const float travelled = trackPath->pathDistance(start, pathPosition, 1);
    TrackPosition back;
    if (travelled >= 0.0f &&
        trackPath->findAhead(start, &back, &position, nullptr, travelled - lookAhead, speed, randomNumbers, 0,
                             0, travelled, vehicleTypeBit) != 0) {
        pointOf(back, targetPoint);
    }
    Vec3 toTarget{targetPoint.x - position.x, 0.0f, targetPoint.z - position.z, 0.0f};
    normalize3(desiredDirection, toTarget);
    desiredDirection.y = 0.0f;
    const TrackPosition old = pathPosition;
    nearestOnRouteFromStart(old, position, &pathPosition);
    if (pathPosition.node != nullptr) {
        const TrackNode& node = *pathPosition.node;
        const float s1 = speedOrFull(node.speed);
        const float f = pathPosition.fraction;
        // The fraction weighs the node's own speed.
        targetSpeed = node.next != nullptr ? f * s1 + (1.0f - f) * speedOrFull(node.next->speed) : s1;
    }
}

int VehicleAIClass::waypointStep(float dt) {
    if (raceStatus == nullptr || racer == nullptr) return 0;
    if (!racer->has(RacerRecord::FlagRacing)) {
        clearControls();
        return 1;
    }
    if (trackPath == nullptr) {
        const TrackGateClass* gate = racer->nextGate;
        if (gate == nullptr) return 0;
        const Vec3 centre = gate->position;
        const Vec3 travel = gateTravelDirection(*gate);
        const float lookAhead = lookAheadFromPoint(&centre, &travel);
        steerToPoint(&centre, &travel, gateSpeed + minSpeed, racer->goalDistance, approachDistance,
                     lookAhead);
    } else {
        if (pathPosition.segment == nullptr)
            trackPath->findNearest(position, &pathPosition, nullptr, 0, vehicleTypeBit);
        const float lookAhead = lookAheadFromPathPoint();
        if ((flags & AIFlagGroundVehicle) != 0 && racer->nextGate != nullptr) recoverMissedGate(lookAhead);
        if ((flags & AIFlagMissedGateRecovery) == 0)
            followPath(dt, trackPath, 1, lookAhead, targetSpeed, desiredDirection);
    }

    const bool watchPath = (flags & AIFlagTrackOnPath) != 0 && trackPath != nullptr &&
                           pathPosition.node != nullptr && pathPosition.node->next != nullptr;
    if (watchPath && trackPath->isInsideSpan(position, pathPosition.node) != 0)
        flags |= AIFlagOnPath | AIFlagOnPathSkipObjects;
    else
        flags &= ~(AIFlagOnPath | AIFlagOnPathSkipObjects);
    if ((flags & AIFlagMissedGateRecovery) != 0) {
        // Backing off the course: obstacles count, plants do not.
        flags &= ~AIFlagOnPathSkipObjects;
        flags |= AIFlagOnPath;
    }

    return endModeStep(dt, true);
}

int VehicleAIClass::roamStep(float dt) {
    if (racer == nullptr) return 0;
    if (!racer->has(RacerRecord::FlagRacing)) {
        clearControls();
        return 1;
    }
    if (roamState == 1 && trackPath == nullptr) roamState = 0;
    if ((roamState == 2 || roamState == 3) && roamTarget == nullptr) roamState = 0;

    switch (roamState) {
    case 0:
        if (trackPath == nullptr) {
            // A random point of the disc around home.
            const float r1 = randomFloat(), r2 = randomFloat(), r3 = randomFloat();
            Vec3 u{2.0f * r1 - 1.0f, 2.0f * r2 - 1.0f, 2.0f * r3 - 1.0f, 0.0f};
            normalize3(u, u);
            const float reach = randomFloat() * roamRadius;
            roamGoal.point =
                Vec3{roamHome.x + u.x * reach, roamHome.y + u.y * reach, roamHome.z + u.z * reach, 1.0f};
            Vec3 toGoal;
            sub3(toGoal, roamGoal.point, position);
            normalize3(roamGoal.direction, toGoal);
            roamGoal.speed = 150.0f;
            roamTarget = &roamGoal;
            roamState = 2;
        } else {
            // One segment start ahead within reach, each candidate as likely as another.
            TrackSegment* chosen = nullptr;
            int candidates = 0;
            for (std::int32_t i = 0; i < trackPath->segmentCount; ++i) {
                TrackSegment* s = trackPath->segment(i);
                if (s == nullptr || (s->flags & TrackSegment::FlagNoRoaming) != 0) continue;
                const TrackNode* first = s->firstNode;
                if (first == nullptr || first->next == nullptr) continue;
                const Vec3& a = first->centre;
                const Vec3& b = first->next->centre;
                if (!((b.x - a.x) * axisZ.x + (b.z - a.z) * axisZ.z > 0.0f)) continue;
                Vec3 away;
                sub3(away, a, position);
                if (roamRadius >= 0.0f && !(length3(away) < roamRadius)) continue;
                ++candidates;
                if (randomFloat() <= 1.0f / static_cast<float>(candidates)) chosen = s;
            }
            if (chosen == nullptr) chosen = trackPath->firstSegment;
            if (chosen == nullptr || chosen->firstNode == nullptr) break;
            pathPosition.segment = chosen;
            pathPosition.node = chosen->firstNode;
            pathPosition.fraction = 0.0f;
            roamGoal.point = chosen->firstNode->centre;
            trackNodeDirection(chosen->firstNode, &roamGoal.direction);
            roamGoal.speed = 150.0f;
            roamTarget = &roamGoal;
            roamState = 3;
        }
        break;
    case 1: {
        float offset = maxDriftSize + 1.0f;
        if ((flags & AIFlagTrackOnPath) != 0) {
            if (pathPosition.isSet()) trackPath->lateralOffset(position, pathPosition.node, &offset, nullptr);
            if (offset > maxDriftSize) {
                flags &= ~(AIFlagOnPath | AIFlagOnPathSkipObjects);
                flags |= AIFlagRefuseSteepClimbs;
            } else {
                flags |= AIFlagOnPath | AIFlagOnPathSkipObjects;
                flags &= ~AIFlagRefuseSteepClimbs;
            }
        }
        if (speed < climbMinSpeed) flags |= AIFlagRefuseSteepClimbs;
        const float lookAhead = computeLookAhead(trackPath, 1, position, 1000.0f, 100.0f);
        followPath(dt, trackPath, 1, lookAhead, targetSpeed, desiredDirection);
        if ((flags & AIFlagTrackOnPath) != 0 && offset > maxDriftSize) targetSpeed = defaultSpeed;
        // The end of a dead-end segment: choose again.
        const TrackNode* node = pathPosition.node;
        if (node != nullptr && pathPosition.segment != nullptr &&
            node->next == pathPosition.segment->lastNode && pathPosition.fraction > 0.9f &&
            pathPosition.segment->connectionCount == 0) {
            roamState = 0;
            desiredDirection = axisZ;
        }
        break;
    }
    default: {
        if ((flags & AIFlagTrackOnPath) != 0) {
            flags &= ~(AIFlagOnPath | AIFlagOnPathSkipObjects);
            flags |= AIFlagRefuseSteepClimbs;
        }
        const RoamGoal& goal = *roamTarget;
        const Vec3 point = goal.point;
        const Vec3 direction = goal.direction;
        const float distance = horizontalDistance(position, point);
        const float lookAhead = lookAheadFromPoint(&point, &direction);
        steerToPoint(&point, &direction, goal.speed, distance, approachDistance, lookAhead);
        if (roamState == 3) {
            if (distance <= approachDistance) {
                roamState = 1;
                desiredDirection = axisZ;
            }
            targetSpeed = defaultSpeed;
        } else {
            const float ahead = (point.x - position.x) * direction.x + (point.z - position.z) * direction.z;
            if (distance <= approachDistance && ahead < 0.0f && dot3(axisZ, direction) > 0.0f) roamState = 0;
        }
        break;
    }
    }

    if (speed < climbMinSpeed) flags |= AIFlagRefuseSteepClimbs;
    // No rubber band while roaming.
    return endModeStep(dt, false);
}

int VehicleAIClass::findPathPoint(TrackType* track, const TrackPosition& from, TrackPosition* out,
                                  const Vec3* point, TrackPosition* routeNearestOut, float distance,
                                  float speedNow, const float* randoms, int skipClosed, int insideTest,
                                  float maxWalk) {
    if (track == nullptr) return 0;
    return track->findAhead(from, out, point, routeNearestOut, distance, speedNow, randoms, skipClosed,
                            insideTest, maxWalk, vehicleTypeBit);
}

float VehicleAIClass::computeLookAhead(TrackType* track, int onPath, const Vec3& point, float distanceLeft,
                                       float limit) {
    if (track == nullptr) return minLookAhead;
    Vec3 reference{};
    if (pathPosition.isSet() && onPath != 0) {
        if ((flags & AIFlagRecentreLookAhead) != 0) {
            // No offset into a sharp turn ahead.
            TrackPosition ahead;
            Vec3 aheadPoint, nodeDirection;
            if (track->findAhead(pathPosition, &ahead, nullptr, nullptr, noTrackOffsetLookAhead, speed,
                                 randomNumbers, 0, 0, noTrackOffsetLookAhead, vehicleTypeBit) != 0 &&
                pointOf(ahead, aheadPoint) && trackNodeDirection(pathPosition.node, &nodeDirection) != 0) {
                const Vec3& c = pathPosition.node->centre;
                Vec3 toAhead{aheadPoint.x - c.x, 0.0f, aheadPoint.z - c.z, 0.0f};
                normalize3(toAhead, toAhead);
                Vec3 flat{nodeDirection.x, 0.0f, nodeDirection.z, 0.0f};
                normalize3(flat, flat);
                if (dot3(toAhead, flat) < noTrackOffsetMinTurnDP) lateralOffset = 0.0f;
            }
        }
        pointOf(pathPosition, reference);
        reference.x += desiredDirection.z * lateralOffset;
        reference.z -= desiredDirection.x * lateralOffset;
        return minFloat(horizontalDistance(position, reference) * lookAheadGain + minLookAhead, maxLookAhead);
    }

    Vec3 search = position;
    if (pathPosition.isSet()) {
        const TrackType* main = raceStatus != nullptr ? raceStatus->mainTrack : nullptr;
        const TrackGateClass* finish = main != nullptr ? main->finishGate : nullptr;
        if (distanceLeft < limit && finish != nullptr) {
            // Near the line, look for the path just before it: the line is where the path
            // wraps from its end to its start.
            const Vec3 travel = gateTravelDirection(*finish);
            search = Vec3{finish->position.x - 20.0f * travel.x, finish->position.y - 20.0f * travel.y,
                          finish->position.z - 20.0f * travel.z, 1.0f};
        } else {
            search = point;
        }
    }
    track->findNearest(search, &pathPosition, nullptr, 0, vehicleTypeBit);
    pointOf(pathPosition, reference);
    const float r = horizontalDistance(position, reference) * lookAheadGain + minLookAhead;
    return distanceLeft >= limit ? minFloat(r, limit - minLookAhead) : 0.0f;
}

float VehicleAIClass::lookAheadFromPathPoint() {
    if (racer != nullptr && racer->has(RacerRecord::FlagFinished)) previousPosition = position;
    Vec3 reference = position;
    pointOf(pathPosition, reference);
    return minFloat(horizontalDistance(position, reference) * lookAheadGain + minLookAhead, maxLookAhead);
}

void VehicleAIClass::followPath(float dt, TrackType* track, int usePointSpeed, float lookAhead,
                                float& outSpeed, Vec3& outDirection) {
    TrackPosition ahead, nearest;
    if (findPathPoint(track, pathPosition, &ahead, &position, &nearest, lookAhead, speed, randomNumbers, 0, 0,
                      maxLookAhead) == 0) {
        // Lost: straight on at the present speed.
        outSpeed = speed;
        targetPoint = position;
        outDirection = axisZ;
        return;
    }
    if (nearest.segment != pathPosition.segment) drawRandomNumbers();

    driftTimer += dt;
    if (driftTimer >= nextDriftTime) {
        desiredOffset = minRandomOffset + randomFloat() * (maxRandomOffset - minRandomOffset);
        if (randomFloat() < 0.5f) desiredOffset = -desiredOffset;
        driftTimer = 0.0f;
        nextDriftTime = minDriftInterval + randomFloat() * (maxDriftInterval - minDriftInterval);
    }

    pathPosition = nearest;
    pointOf(ahead, targetPoint);
    Vec3 along;
    if (trackNodeDirection(ahead.node, &along) != 0) outDirection = along;

    if (pathPosition.node != nullptr && (pathPosition.node->flags & TrackNode::FlagNoTrackOffset) == 0 &&
        (flags & AIFlagDrift) != 0) {
        const float step = dt * maxOffsetDriftRate;
        lateralOffset += clampFloat(desiredOffset - lateralOffset, -step, step);
        lateralOffset = clampFloat(lateralOffset, -maxDriftSize, maxDriftSize);
    } else {
        lateralOffset = 0.0f;
    }

    // The offset the racer started with fades out over the first seconds of the race.
    if (raceStatus == nullptr || (raceStatus->flags & RaceStatusClass::FlagRunning) != 0) {
        if (startFadeElapsed <= startFadeTime) {
            lateralOffset = startOffset;
            startFadeElapsed += dt;
            startOffset -= dt * startFadeRate;
        } else {
            startOffset = 0.0f;
        }
    }

    targetPoint.x += outDirection.z * lateralOffset;
    targetPoint.z -= outDirection.x * lateralOffset;

    Vec3 aim{outDirection.x + 0.05f * (targetPoint.x - position.x), 0.0f,
             outDirection.z + 0.05f * (targetPoint.z - position.z), outDirection.w};
    normalize3(outDirection, aim);
    outDirection.y = 0.0f;

    if (usePointSpeed == 0 || pathPosition.node == nullptr) {
        outSpeed = defaultSpeed;
    } else {
        const TrackNode& node = *pathPosition.node;
        outSpeed = nodeSpeed(node);
        if ((flags & AIFlagBlendNodeSpeeds) != 0 && node.next != nullptr) {
            const float f = pathPosition.fraction;
            outSpeed = (1.0f - f) * outSpeed + f * nodeSpeed(*node.next);
        }
        outSpeed *= pathSpeedScale;
    }
}

int VehicleAIClass::limitSpeed(float* speedInOut) {
    if (speedInOut == nullptr) return 0;
    const RacerRecord* leader = raceStatus != nullptr ? raceStatus->leadingPlayer : nullptr;
    if (leader == nullptr || racer == nullptr) return 1;
    const float s = maxFloat(leader->speed, alodSpeed);
    const float gap = racer->progress - leader->progress;
    float& wanted = *speedInOut;
    if (gap <= 0.0f) return 1;
    if (gap <= alodWindow) {
        if (gap > alodLeadWindow) {
            const float cap = (alodUpperLimit - 1.0f) * ((s + 5.0f) / alodWindow) * gap + s + 5.0f;
            if (cap < wanted) wanted = maxFloat(cap, alodSpeed);
        }
    } else {
        const float cap = s * alodUpperLimit;
        if (cap < wanted) wanted = maxFloat(maxFloat(cap, alodLowerLimit * wanted), alodSpeed);
    }
    return 1;
}

void VehicleAIClass::resetOnPath() {
    if (drivingMode == AIModeRoam) {
        pathPosition.clear();
        roamState = 0;
        roamTarget = nullptr;
    } else if (trackPath != nullptr && trackPath->startGate != nullptr &&
               trackPath->startGate->trackPosition.isSet()) {
        if (aiInterface != nullptr) aiInterface->readState();
        pathPosition = trackPath->startGate->trackPosition;
        Vec3 p = position, d{0, 0, 1, 0};
        pointOf(pathPosition, p);
        trackNodeDirection(pathPosition.node, &d);
        // The vehicle's signed distance to the right of the path.
        startOffset = (position.x - p.x) * d.z - (position.z - p.z) * d.x;
        startFadeTime = trackPath->aiFunnelConvergenceSpeed;
        startFadeElapsed = 0.0f;
        // A track without a fade time drops the offset at once.
        startFadeRate = startFadeTime > 0.0f ? startOffset / startFadeTime : 0.0f;
    } else {
        pathPosition.clear();
    }
    flags &= ~AIFlagMissedGateRecovery;
}

void VehicleAIClass::rejoinPath() {
    pathPosition.clear();
    if (drivingMode == AIModeRoam) {
        roamState = 0;
        roamTarget = nullptr;
    }
    lateralOffset = startOffset = startFadeRate = 0.0f;
    startFadeElapsed = startFadeTime + 1.0f;
    flags &= ~AIFlagMissedGateRecovery;
}

bool VehicleAIClass::atJumpPoint() const {
    return pathPosition.node != nullptr && (pathPosition.node->flags & TrackNode::FlagJumpPoint) != 0;
}

float VehicleAIClass::nodeExpectedAirTime() const {
    return pathPosition.node != nullptr ? static_cast<float>(pathPosition.node->valueE) : 0.0f;
}

std::uint32_t VehicleAIClass::avoidRacers(const Vec3& from) {
    if (raceStatus == nullptr) return 0;
    std::uint32_t blockFlags = 0;
    const int n = static_cast<int>(rayAllowed_.size());
    for (const RacerRecord* other = raceStatus->firstRacer(); other != nullptr; other = other->next) {
        if (other == racer || other->vehicle == nullptr) continue;
        Vec3 rel;
        sub3(rel, other->worldPosition, from);
        const Vec3& v = other->velocity;
        const float distance = length3(rel);
        for (int i = 0; i < n; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const Vec3& d = rayDirections_[at];
            const float t = dot3(rel, d);
            if (!(t > 0.0f && t < farCollisionRange)) continue;
            // The other's sideways offset from the ray, the time it takes to close it, and
            // where it then is from this vehicle.
            const Vec3 offset{rel.x - t * d.x, rel.y - t * d.y, rel.z - t * d.z, 0.0f};
            const float offsetLength = length3(offset);
            float closing = 0.0f;
            if (offsetLength > 0.0f) {
                closing = dot3(v, offset) / offsetLength;
                if (closing == 0.0f) continue;
            }
            const float s = offsetLength > 0.0f ? offsetLength / -closing : 0.0f;
            const Vec3 then{rel.x + (v.x - speed * d.x) * s, rel.y + (v.y - speed * d.y) * s,
                            rel.z + (v.z - speed * d.z) * s, 0.0f};
            if (!(length3(then) < nearCollisionRange)) continue;
            const float c = distance >= nearCollisionRange ? dot3(v, d) : 0.0f;
            if (c < rayAllowed_[at]) {
                rayAllowed_[at] = c;
                if (c <= 0.0f) blockFlags |= AIBlockRacer;
            }
        }
    }
    return blockFlags;
}

} // namespace engine
