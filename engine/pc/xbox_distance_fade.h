// The back-buffer copy of the distance fade: the current camera's part of the back buffer
// into the texture of a material's distance-fade prologue.
#pragma once

#include "engine/render/distance_fade.h"
#include "platform/gfx/texture.h"

namespace pc {

// 0 without a device, a back buffer or the texture's level 0.
int copyDistanceFadeBackBuffer(engine::DistanceFade& fade, platform::Texture* target);

} // namespace pc
