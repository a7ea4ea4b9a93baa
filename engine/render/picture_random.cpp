#include "engine/render/picture_random.h"

namespace engine {
namespace {

constexpr int Count = 3;

platform::RandomStream streams[Count] = {platform::RandomStream(1), platform::RandomStream(2),
                                         platform::RandomStream(3)};

} // namespace

platform::RandomStream& pictureRandom(PictureRandom which) {
    return streams[static_cast<int>(which)];
}

void seedPictureRandom(std::uint32_t seed) {
    // Apart by a large odd step, so that no two generators walk the same sequence.
    for (int i = 0; i < Count; ++i)
        streams[i].seed(seed + static_cast<std::uint32_t>(i) * 0x9E3779B9u);
}

} // namespace engine
