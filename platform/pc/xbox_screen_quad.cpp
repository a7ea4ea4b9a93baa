#include "platform/pc/xbox_screen_quad.h"

#include "platform/gfx/device.h"
#include "platform/pc/render_device.h"
#include "platform/pc/render_state_cache.h"

namespace pc {

using namespace platform;

void XboxScreenQuadData::draw() {
    Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return;
    cache->setRenderState(rs::TextureFactor, colour);
    cache->setRenderState(rs::ZEnable, 0);
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::None));
    cache->applyPreset();
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    // Pixel centres sit on whole coordinates: the edges half a pixel before them.
    const float l = rect[0] - 0.5f, t = rect[1] - 0.5f, r = rect[2] - 0.5f, b = rect[3] - 0.5f;
    const Vertex quad[4] = {{l, t, 0, 1, colour, uv[0], uv[1]},
                            {r, t, 0, 1, colour, uv[2], uv[1]},
                            {l, b, 0, 1, colour, uv[0], uv[3]},
                            {r, b, 0, 1, colour, uv[2], uv[3]}};
    device->setVertexShader(nullptr);
    device->setFVF(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1);
    device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
}

} // namespace pc
