// The sound system's listener record: where a listener zone hears from. The zone fills it;
// reference counted, made by the sound interface, gone at its last release.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/vec3.h"

namespace engine {

class Listener : public BaseObject {
public:
    Vec3 position{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 front{0.0f, 0.0f, 1.0f, 0.0f};
    Vec3 top{0.0f, 1.0f, 0.0f, 0.0f};
    Vec3 velocity{0.0f, 0.0f, 0.0f, 1.0f};
};

} // namespace engine
