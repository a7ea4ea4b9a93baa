// Perlin's one-dimensional gradient noise (vegetation sway): 0 at every integer, about
// [-1, 1] between. Its tables come from the process's random generator.
#pragma once

namespace engine {

// Fills the permutation and gradient tables; the first gradientNoise1D call does it too.
void buildNoiseTables();
float gradientNoise1D(float x);

} // namespace engine
