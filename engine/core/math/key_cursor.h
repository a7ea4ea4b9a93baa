// A cursor over an ascending table of key times, for interpolating curves read from data
// (torque curves and the like). The table is not owned.
#pragma once

namespace engine {

struct KeyCursor {
    int count = 0;
    int cursor = 0;
    float fraction = 0.0f;
    const float* times = nullptr;

    // 1, or 0 for an empty or missing table, which leaves the cursor unusable (seek does
    // nothing, interpolate gives 0).
    int init(int keyCount, const float* keyTimes);
    void seek(float t);
    float interpolate(const float* values) const;
};

} // namespace engine
