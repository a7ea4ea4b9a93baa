// Keys pressed or let go, handed to the input layer as the window hands SDL's events over, the race's
// driving keys set up, and a driver who holds the arrow keys to follow the race's path.
#pragma once

#include "engine/pc/xbox_control_interface.h"
#include "engine/race/track_position.h"
#include "engine/race/track_type.h"
#include "game/shell/controls/driving_controls.h"
#include "game/vehicles/qv_vehicle.h"

#include <SDL.h>

#include <cmath>
#include <map>

namespace game::test {

inline void pushKey(SDL_Scancode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = key;
    event.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&event);
}

// The input layer with the race's driving keys on the keyboard and pad 0's preset; false without an
// input layer.
inline bool setUpDrivingKeys(pc::XboxControlInterface& controls) {
    if (!controls.init()) return false;
    applyDrivingKeys(controls.raceSet(), nullptr);
    controls.setInputMode(1);
    applyControllerPreset(controls, 0, 0);
    return true;
}

// The keys held, each let go when the keyboard goes.
class Keyboard {
public:
    ~Keyboard() {
        for (auto& [key, down] : held)
            if (down) pushKey(key, false);
    }
    void hold(SDL_Scancode key, bool down) {
        if (held[key] == down) return;
        held[key] = down;
        pushKey(key, down);
    }

private:
    std::map<SDL_Scancode, bool> held;
};

// Where the path goes 60 ft ahead of the car: the arrows steer toward it and keep the gas on.
inline void holdKeysAlongPath(Keyboard& keys, const QvVehicle& car, engine::TrackType& path) {
    engine::TrackPosition at, ahead;
    float offset = 0;
    path.findNearest(car.worldPosition, &at, &offset, 1, 0xFFFFFFFFu);
    engine::Vec3 aim = car.worldPosition;
    if (path.findAhead(at, &ahead, nullptr, nullptr, 60.0f, car.speed, nullptr, 0, 0, -1.0f, 0xFFFFFFFFu))
        engine::trackPositionToPoint(&ahead, &aim);
    const float dx = aim.x - car.worldPosition.x, dz = aim.z - car.worldPosition.z;
    // Right of the car's heading is positive.
    const float across = dx * car.forwardAxis.z - dz * car.forwardAxis.x;
    const float along = dx * car.forwardAxis.x + dz * car.forwardAxis.z;
    const float angle = std::atan2(across, along);
    keys.hold(SDL_SCANCODE_RIGHT, angle > 0.06f);
    keys.hold(SDL_SCANCODE_LEFT, angle < -0.06f);
    keys.hold(SDL_SCANCODE_UP, std::fabs(angle) < 0.6f || car.speed < 25.0f);
    keys.hold(SDL_SCANCODE_DOWN, std::fabs(angle) > 0.9f && car.speed > 40.0f);
}

} // namespace game::test
