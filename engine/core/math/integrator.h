// The two-step Adams-Bashforth integrator of the physics bodies.
#pragma once

namespace engine {

// rates holds 2n floats: the current rates, then the previous step's, which the call
// replaces with the current ones. The caller primes the previous rates before the first step.
inline void integrateAdamsBashforth2(float h, int n, float* state, float* rates) {
    for (int i = 0; i < n; ++i) {
        state[i] += h * (3.0f * rates[i] - rates[n + i]) * 0.5f;
        rates[n + i] = rates[i];
    }
}

} // namespace engine
