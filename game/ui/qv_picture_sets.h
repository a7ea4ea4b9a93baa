// The picture sets of the background, pro-rider and preview layers from the texture tables:
// a set's bundle "UI\Res\<set>.res" mounted around the lookups of its textures in "UI\Tex\".
#pragma once

#include <string>
#include <vector>

namespace engine {
class UIComponent;
}

namespace game {

// The texture name of tile i (from 0) of a set: a slide show's six tiles "<set>a" to
// "<set>f"; a track preview's pictures, the set ending in "_preview_0", "<set>1" to "<set>5".
std::string pictureSetTexture(const std::string& set, int tile);
// Gives the set's textures to the picture tiles (null tiles and tiles that show no texture
// are passed over); false at the first texture missing, the tiles after it keeping theirs.
bool loadPictureSet(const std::string& set, const std::vector<engine::UIComponent*>& tiles);

} // namespace game
