// The PC forms of texture maps: the device texture made from a ".dxt" image or from rows of
// pixels, and the cube texture made from six face textures.
#pragma once

#include "engine/render/texture_map.h"
#include "platform/gfx/texture.h"

#include <array>
#include <cstdint>

namespace pc {

class XboxTextureMap : public engine::TextureMap {
public:
    // Converts the file's texels to a device format: compressed blocks and the 16-bit and
    // 8-bit layouts as stored, palette indices through the palette, 888 widened to 8888.
    // Every level's size and byte count is checked against the device texture.
    int loadImage(const engine::TextureFileImage& image, std::uint32_t loadFlags) override;
    int createFromPixels(const std::uint8_t* pixels, std::uint32_t pixelWidth, std::uint32_t pixelHeight,
                         std::uint32_t pitch, std::uint32_t sourceLayout, std::uint32_t loadFlags) override;
    // Levels 1 and up filtered from level 0 (2x2 boxes, edges repeated for odd sizes).
    int buildMipLevels() override;
    void bindToStage(std::uint32_t stage);

    platform::BaseTexture* deviceTexture() const { return texture_.get(); }
    // The face texture gives its image to a cube and keeps none.
    void dropDeviceTexture() { texture_.reset(); }

protected:
    platform::RefPtr<platform::BaseTexture> texture_;
};

// A texture map whose image is a cube texture of six face images, loaded by name.
class CubeTextureMap : public XboxTextureMap {
public:
    int loadFaces(const char* faceName, int tag, std::uint32_t loadFlags) override = 0;
};

class XboxCubeTextureMap : public CubeTextureMap {
public:
    // Faces "name00" to "name05" (the name cut at its last "."), positive x first; all square,
    // of one size and format. 0 when a face is missing or the device refuses.
    int loadFaces(const char* faceName, int tag, std::uint32_t loadFlags) override;

    const engine::BaseTextureMap* face(int i) const { return faces_[std::size_t(i)].get(); }

private:
    std::array<engine::ObjectRef<engine::BaseTextureMap>, 6> faces_;
};

} // namespace pc
