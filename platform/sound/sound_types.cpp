#include "platform/sound/sound_types.h"

#include <algorithm>
#include <cmath>

namespace platform {

float soundGainFromMillibels(std::int32_t millibels) {
    if (millibels <= SoundVolumeMin) return 0.0f;
    return std::pow(10.0f, static_cast<float>(std::min(millibels, 0)) / 2000.0f);
}

} // namespace platform
