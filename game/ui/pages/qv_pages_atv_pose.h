// The pose an ATV model's suspension takes at rest: the front wheels straight, the A-arms,
// tie rods and hubs turned to meet, the swing arm down to the rear wheels and each strut
// pointing from its lower to its upper mount. Every position is taken in the chassis frame.
#pragma once

namespace engine {
class VelmiranObject;
}

namespace game {

// The chassis node of an ATV model.
inline constexpr const char* AtvChassisNode = "250q_atv_chasis";

// Poses the suspension below the chassis. False, with nothing moved, when the model lacks a
// node of the suspension.
bool qvPoseAtvSuspension(engine::VelmiranObject* chassis);

} // namespace game
