#include "engine/race/game/qv_tv_camera.h"

#include "engine/core/math/math_random.h"
#include "engine/race/game/replay_camera_file.h"
#include "platform/os/trace.h"

namespace engine {
namespace {

float squaredDistance(const Vec3& a, const Vec3& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

} // namespace

QvTVCamera::QvTVCamera() : VNObject(0) {}

std::int32_t QvTVCamera::loadPoints(ParamFile& file) {
    resizePoints(0);
    std::string reason;
    const auto refuse = [&reason] {
        platform::trace(platform::TraceLevel::Warning, "Camera", "replay cameras refused: %s",
                        reason.c_str());
        return 0;
    };
    float low = 0, high = 0;
    if (!readReplaySwitchWaits(file, low, high, &reason)) return refuse();
    const int count = countReplayCameras(file);
    std::vector<TVCameraPoint> read(std::size_t(count > 0 ? count : 0));
    for (int n = 1; n <= count; ++n) {
        ReplayCamera c;
        if (!readReplayCamera(file, n, c, &reason)) return refuse();
        read[std::size_t(n - 1)] = c.point;
    }
    minSwitchWait = low;
    maxSwitchWait = high;
    resizePoints(count);
    for (int i = 0; i < count; ++i) {
        const TVCameraPoint& p = read[std::size_t(i)];
        setPoint(i, p.position, p.maxFov, p.minFov, p.maxFovDistance, p.minFovDistance, p.look, p.up,
                 p.stationary);
    }
    return 1;
}

std::int32_t QvTVCamera::choosePoint(float dt, const Vec3& position, Vec3& out) {
    const std::int32_t count = pointCount();
    if (count == 0) return 0;
    std::int32_t choice = currentPoint;
    if (currentPoint < 0 || currentPoint >= count) {
        choice = 0;
    } else {
        switchTimer += dt;
        const std::int32_t next = currentPoint + 1 < count ? currentPoint + 1 : 0;
        const float toCurrent = squaredDistance(position, points[std::size_t(currentPoint)].position);
        const float toNext = squaredDistance(position, points[std::size_t(next)].position);
        if (switchTimer > minSwitchWait && toCurrent > toNext) {
            choice = next;
        } else if (switchTimer >= maxSwitchWait) {
            std::int32_t nearest = 0;
            float best = squaredDistance(position, points[0].position);
            for (std::int32_t i = 1; i < count; ++i) {
                const float d = squaredDistance(position, points[std::size_t(i)].position);
                if (d < best) {
                    best = d;
                    nearest = i;
                }
            }
            choice = toNext < 2.0f * best ? next : nearest;
        }
    }
    std::int32_t changed = 0;
    if (choice != currentPoint) {
        previousPoint = currentPoint;
        currentPoint = choice;
        cut = 1;
        const float r = float(random_.next15());
        stationaryShot = r / 32768.0f * 100.0f < points[std::size_t(choice)].stationary ? 1 : 0;
        switchTimer = 0.0f;
        if (VirtualNetwork* bus = VirtualNetwork::instance())
            bus->send(this, MessageCut, 0, &currentPoint, 0);
        changed = 1;
    }
    out = points[std::size_t(currentPoint)].position;
    return changed;
}

} // namespace engine
