// The game's television camera, used for the replay after a race: it reads its trackside
// points from the replay camera file, holds each for a while, cuts to the next point along
// the track as the vehicle gets nearer to it than to the current one (or, held too long, to
// the nearest), now and then as a stationary shot, and tells every cut on the virtual
// network (message kind 13, data: the new point's index).
#pragma once

#include "engine/core/virtual_network.h"
#include "engine/race/simple_tv_camera.h"
#include "platform/os/random.h"

#include <cstdint>

namespace engine {

class ParamFile;

class QvTVCamera : public SimpleTVCamera, public VNObject {
public:
    static constexpr std::int32_t MessageCut = 13;

    QvTVCamera();

    // The points and hold times of the file. 0, with an empty table, for a damaged file.
    std::int32_t loadPoints(ParamFile& file);
    std::int32_t choosePoint(float dt, const Vec3& position, Vec3& out) override;

    float minSwitchWait = 3.0f;
    float maxSwitchWait = 8.0f;

private:
    // Whether a shot stands still: the pictures' own draw, not the race's.
    platform::RandomStream random_;
};

} // namespace engine
