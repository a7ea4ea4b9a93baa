// The building block of full-screen texture filters: a chain of render-target textures, the
// back buffer copied into a texture, a texture softened by two offset copies, a texture drawn
// through the filter shaders over the target or into another texture, and the device's
// render target saved and put back around such work. The material prologue and epilogue,
// the bloom, the sun flare and the particle simulation use it; it has no policy of its own.
#pragma once

#include "platform/gfx/device.h"
#include "platform/gfx/texture.h"

#include <array>
#include <cstdint>

namespace pc {

class XboxFilterFoundation {
public:
    static constexpr int MaxTextures = 8;
    static constexpr const char* VertexFormatName = "XboxTextureFilter";
    static constexpr const char* VertexShaderName = "DXVFilterTexture.xvu";
    static constexpr const char* PixelShaderName = "DXPFilterBlur.xpu";

    struct QuadVertex {
        float x, y, z, u, v;
    };
    static_assert(sizeof(QuadVertex) == 20);

    XboxFilterFoundation() = default;
    // Gives back the shader uses; the textures and the held target go with their references.
    ~XboxFilterFoundation();
    XboxFilterFoundation(const XboxFilterFoundation&) = delete;
    XboxFilterFoundation& operator=(const XboxFilterFoundation&) = delete;

    // count textures of width x height (halved after each when halve is set) in the format
    // (6 is taken as A8R8G8B8); 0 when one cannot be made, keeping those made so far.
    int init(platform::Device* device, int width, int height, std::uint32_t format, int count, bool halve,
             float offset, bool flipQuad);
    // Takes a use of the filter shaders by name (the vertex one, and the pixel one given).
    void useShaders(const char* vertexName, const char* pixelName);

    int acquireSurfaces();
    void releaseSurfaces();
    void setTapOffsets(const float pairs[4][2]);
    void setCornerOffsets(float offset);
    void setTapWeights(const float weights[4]);
    // The texture filtered in place: its level 0 becomes the target. False without one.
    bool setSource(platform::Texture* texture, int width, int height);
    void releaseTarget();

    // One save for all filters at a time: 0 while another is outstanding.
    int saveRenderTarget();
    int restoreRenderTarget();
    static bool saveOutstanding();

    // A linear stretch of the whole back buffer into the texture's level 0.
    platform::Texture* copyBackBuffer(platform::Texture* texture);
    // Softens the target by two half-texel copies through texture 0; 0 without a target.
    int smoothSource();
    void setSamplerStates(int stages);
    // The source drawn over the current target through the filter shaders.
    void drawFilterQuad(bool additive, bool flipUV, float shiftU, float shiftV);
    // The source's (u, v)-(u + du, v + dv) drawn into the target's top left, at most
    // maxWidth x maxHeight when the target is at least that large.
    void renderTextureTo(platform::Texture* target, int maxWidth, int maxHeight, platform::Texture* source,
                         float u, float v, float du, float dv);

    platform::Texture* texture(int i) const {
        return i >= 0 && i < textureCount ? textures[std::size_t(i)].get() : nullptr;
    }
    int vertexFormat() const;

    std::array<platform::RefPtr<platform::Texture>, MaxTextures> textures;
    std::array<platform::RefPtr<platform::Surface>, MaxTextures> surfaces;
    platform::Texture* source = nullptr;
    platform::RefPtr<platform::Surface> target;
    int sourceWidth = 0, sourceHeight = 0;
    int textureCount = 0;
    float tapOffsets[4][4] = {};
    float tapWeights[4][4] = {};
    std::array<int, MaxTextures> widths{}, heights{};
    std::array<QuadVertex, 4> quad{};
    int vertexShader = -1, pixelShader = -1;
    platform::Device* device = nullptr;
    platform::Viewport savedViewport;

private:
    // The filter's pixel stage: the four taps weighted and summed.
    void applyBlurStages();
};

} // namespace pc
