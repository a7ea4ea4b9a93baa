// Random helpers on the engine's one process-wide 15-bit generator.
#pragma once

namespace engine {

// In [0, 1): the generator's value times 2^-15.
float randomFloat();
// Uniform over [a, b] for a <= b. The first call seeds the generator once from the UTC
// time as the seconds since the start of the month, which restarts the whole sequence.
int randomInt(int a, int b);

} // namespace engine
