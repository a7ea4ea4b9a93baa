// The texture a material draws first: the current frame of the first texture stage of its
// first pass. Tire tracks size their texture steps by it and particles their atlas.
#pragma once

namespace engine {
class BaseTextureMap;
}

namespace pc {

// Null when the row has no material, the pass no texture, or the texture no frame.
engine::BaseTextureMap* firstPassTexture(int materialRow);

} // namespace pc
