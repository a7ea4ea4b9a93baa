// The driver's avoidance: a fan of rays around the wanted direction, each allowed a speed
// that obstacles, plants, other racers and steep climbs lower, and the best of them taken.
#include "engine/race/vehicle_ai_class.h"

#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/world/vegetation_instance.h"

namespace engine {
namespace {

std::uint32_t aiIgnoreBit() {
    static const std::uint32_t bit = collisionTypeRegistry().getTypeBit("AI_IGNORE");
    return bit;
}

std::uint32_t softFoliageBit() {
    static const std::uint32_t bit = collisionTypeRegistry().getTypeBit("SOFTFOLIAGE");
    return bit;
}

// The table's sine and cosine, mirrored so that the fan is symmetric and its middle ray of
// angle 0 points exactly along the wanted direction.
void fanSinCos(float a, float& s, float& c) {
    if (a == 0.0f) {
        s = 0.0f;
        c = 1.0f;
        return;
    }
    fastSinCos(a < 0.0f ? -a : a, s, c);
    if (a < 0.0f) s = -s;
}

bool isSoftFoliage(const VegetationInstance& plant) {
    const int parts = plant.getCollisionObjectCount();
    for (int i = 0; i < parts; ++i) {
        const CollisionObject* part = plant.getCollisionObject(i);
        if (part != nullptr && (part->typeBits & softFoliageBit()) != 0) return true;
    }
    return false;
}

} // namespace

bool VehicleAIClass::ensureRayFan() {
    const auto n = static_cast<std::size_t>(rayCount > 0 ? rayCount : 0);
    if (rayFan_ && rayFan_->rayCount() == rayCount) return true;
    if (n == 0) return false;
    rayEnds_.assign(2 * n, Vec3{0, 0, 0, 1});
    rayFan_ = std::make_unique<DynamicRayCollisionObject>();
    rayFan_->setCollisionFlags(2);
    rayFan_->setRays(rayCount, rayEnds_.data(), nullptr);
    rayHits_ = std::make_unique<SegmentSetResult>();
    rayHits_->resize(rayCount);
    rayGroundHeights_.assign(n, 0.0f);
    rayAllowed_.assign(n, 0.0f);
    rayDirections_.assign(n, Vec3{});
    return true;
}

void VehicleAIClass::avoidObstacles(const Vec3& from, const Vec3& inDirection, Vec3& outDirection,
                                    float inSpeed, float& outSpeed) {
    if (aiInterface == nullptr || inSpeed <= 0.0f) return;
    if (!ensureRayFan()) return;
    // The outputs may be the inputs.
    const Vec3 in = inDirection;
    const Vec3 origin{from.x, from.y + rayHeight, from.z, 1.0f};
    const int n = rayCount;
    std::uint32_t blockFlags = 0;

    for (int i = 0; i < n; ++i) {
        const float a =
            ((static_cast<float>(i) - static_cast<float>(n) * 0.5f) + 0.5f) * HalfPi / static_cast<float>(n);
        float s, c;
        fanSinCos(a, s, c);
        Vec3 d{c * in.x + s * in.z, in.y, c * in.z - s * in.x, 0.0f};
        normalize3(d, d);
        const auto at = static_cast<std::size_t>(i);
        rayDirections_[at] = d;
        rayEnds_[2 * at] = origin;
        rayEnds_[2 * at + 1] =
            Vec3{origin.x + d.x * rayLength, origin.y + d.y * rayLength, origin.z + d.z * rayLength, 1.0f};
        rayAllowed_[at] = inSpeed;
    }
    // The fan is placed in the world only when an object is cast at.
    bool fanPlaced = false;

    // On the track path the course is clear of placed obstacles.
    const bool onPath =
        (flags & (AIFlagOnPath | AIFlagOnPathSkipObjects)) == (AIFlagOnPath | AIFlagOnPathSkipObjects);
    if (!onPath) {
        const bool testPlants = (flags & (AIFlagOnPath | AIFlagOnPathSkipObjects)) == 0;
        if (aiInterface->beginNearbyObjects() != 0) {
            while (SearchableObject* entry = aiInterface->nextNearbyObject()) {
                if (entry->kind == SearchKindCollisionObject) {
                    CollisionObject* object = CollisionObject::fromSearchEntry(entry);
                    if (!object->isActive() || (object->typeBits & aiIgnoreBit()) != 0 ||
                        (flags & AIFlagOnPathSkipObjects) != 0)
                        continue;
                    if (!fanPlaced) {
                        rayFan_->updateRays(rayEnds_.data(), nullptr);
                        rayFan_->beginStep();
                        fanPlaced = true;
                    }
                    if (rayCastObject(*rayFan_, object, *rayHits_) == 0) continue;
                    // A ray is blocked by its own hit or a neighbour's.
                    const std::vector<int>& hit = rayHits_->hitFlags;
                    for (int i = 0; i < n; ++i) {
                        const auto at = static_cast<std::size_t>(i);
                        if (hit[at] != 0 || (i > 0 && hit[at - 1] != 0) || (i + 1 < n && hit[at + 1] != 0))
                            rayAllowed_[at] = 0.0f;
                    }
                    blockFlags |= AIBlockObject;
                } else if (entry->kind == SearchKindVegetation && testPlants) {
                    const auto& plant = *static_cast<const VegetationInstance*>(entry);
                    if (isSoftFoliage(plant)) continue;
                    const Vec3 foot = plant.instancePosition();
                    const Vec3 rel{foot.x - from.x, 0.0f, foot.z - from.z, 0.0f};
                    for (int i = 0; i < n; ++i) {
                        const auto at = static_cast<std::size_t>(i);
                        const Vec3& d = rayDirections_[at];
                        const float t = rel.x * d.x + rel.z * d.z;
                        if (!(t > 0.0f && t <= rayLength)) continue;
                        const float dx = rel.x - t * d.x;
                        const float dz = rel.z - t * d.z;
                        if (dx * dx + dz * dz < nearCollisionRange * nearCollisionRange) {
                            rayAllowed_[at] = 0.0f;
                            blockFlags |= AIBlockVegetation;
                        }
                    }
                }
            }
        }
        aiInterface->endNearbyObjects();
    }

    blockFlags |= avoidRacers(from);

    if ((flags & AIFlagRefuseSteepClimbs) != 0) {
        for (int i = 0; i < n; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const Vec3& d = rayDirections_[at];
            Vec3 probe{from.x + climbProbeDistance * d.x, from.y + climbProbeDistance * d.y,
                       from.z + climbProbeDistance * d.z, 1.0f};
            aiInterface->groundHeightAt(probe, nullptr);
            rayGroundHeights_[at] = probe.y;
            if ((probe.y - from.y) / climbProbeDistance >= maxClimbSlope && speed < climbMinSpeed) {
                rayAllowed_[at] = 0.0f;
                blockFlags |= AIBlockSteepClimb;
            }
        }
    }

    // The centre ray wins ties, then the lowest index.
    int best = n / 2;
    float bestScore = dot3(in, rayDirections_[static_cast<std::size_t>(best)]) *
                      rayAllowed_[static_cast<std::size_t>(best)];
    for (int i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const float score = dot3(in, rayDirections_[at]) * rayAllowed_[at];
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    lastBlockFlags_ = blockFlags;
    if (bestScore <= 0.0f) {
        aiInterface->onBlocked(blockFlags, outDirection, outSpeed, axisZ, speed);
        return;
    }

    const auto k = static_cast<std::size_t>(best);
    const Vec3& ray = rayDirections_[k];
    const float allowed = rayAllowed_[k];
    const Vec3 b{ray.x * allowed, ray.y * allowed, ray.z * allowed, 0.0f};
    // The sideways part may not exceed the present sideways speed by more than the margin.
    const float inAlong = dot3(in, velocity);
    const Vec3 drift{velocity.x - inAlong * in.x, velocity.y - inAlong * in.y, velocity.z - inAlong * in.z,
                     0.0f};
    const float lateralCap = length3(drift) + lateralMargin;
    const float f = dot3(b, axisZ);
    Vec3 side{b.x - f * axisZ.x, b.y - f * axisZ.y, b.z - f * axisZ.z, 0.0f};
    const float sideLength = length3(side);
    if (sideLength > lateralCap) scale3(side, side, lateralCap / sideLength);
    Vec3 out{f * axisZ.x + side.x, f * axisZ.y + side.y, f * axisZ.z + side.z, outDirection.w};
    if (speed > 0.0f) {
        // Take off the drift across the chosen ray.
        const float rayAlong = dot3(velocity, ray);
        const float damping = lateralDamping / speed;
        out.x -= (velocity.x - rayAlong * ray.x) * damping;
        out.y -= (velocity.y - rayAlong * ray.y) * damping;
        out.z -= (velocity.z - rayAlong * ray.z) * damping;
    }
    normalize3(outDirection, out);
    outSpeed = allowed;
    flags &= ~AIFlagBlockedResponse;
}

} // namespace engine
