// The toy file's section "Cars" for the game's toy loader, whose hook for the cars calls it:
// "NumberOfCars" cars, each from its section "Car%d", a toy car on its path (a physics one
// with "HasPhysics") under the loader's world. Their sounds come with the sound emitters.
#pragma once

namespace engine {
class ToyLoader;
}

namespace game {

// Returns the number of cars made; a car whose path or model cannot be loaded is left out.
int loadToyCars(engine::ToyLoader& loader);

} // namespace game
