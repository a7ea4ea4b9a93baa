// What the scene's per-frame steps ask of the game's views: the view being drawn, the pose
// and zone of a game camera, the frame time and two switches of the camera layer. The game
// installs an implementation in the scene; without one those steps do nothing.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

struct SceneCameraPose {
    Vec3 position{0, 0, 0, 1};
    Vec3 forward{0, 0, 1, 0};
    Vec3 up{0, 1, 0, 0};
    int zone = 0;
};

class SceneViews {
public:
    virtual ~SceneViews() = default;
    // 0 to 3.
    virtual int currentView() const = 0;
    // Game camera number 1 to 4; false when the game has no such camera.
    virtual bool cameraPose(int number, SceneCameraPose* out) const = 0;
    virtual float frameTime() const = 0;
    // While set, camera-following models stay where they are.
    virtual bool followingSuspended() const { return false; }
    // The camera mode's wish to smooth the zone fog.
    virtual bool smoothZoneFog() const { return false; }
};

} // namespace engine
