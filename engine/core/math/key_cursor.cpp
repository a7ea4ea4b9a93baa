#include "engine/core/math/key_cursor.h"

#include "platform/os/trace.h"

namespace engine {

int KeyCursor::init(int keyCount, const float* keyTimes) {
    cursor = 0;
    fraction = 0.0f;
    if (keyCount <= 0 || !keyTimes) {
        platform::trace(platform::TraceLevel::Warning, "Math", "key table of %d keys refused", keyCount);
        count = 0;
        times = nullptr;
        return 0;
    }
    count = keyCount;
    times = keyTimes;
    return 1;
}

void KeyCursor::seek(float t) {
    if (count <= 0 || !times) return;
    while (cursor < count && t >= times[cursor])
        ++cursor;
    while (cursor > 0 && t < times[cursor - 1])
        --cursor;
    if (cursor >= count) {
        cursor = count - 1;
        fraction = 0.0f;
    } else if (cursor == 0) {
        fraction = 0.0f;
    } else {
        fraction = (times[cursor] - t) / (times[cursor] - times[cursor - 1]);
    }
}

float KeyCursor::interpolate(const float* values) const {
    if (count <= 0 || !values) return 0.0f;
    if (cursor == 0) return values[0];
    return values[cursor] - (values[cursor] - values[cursor - 1]) * fraction;
}

} // namespace engine
