// Materials drawn headless through the render state cache and read back: a textured base pass
// under a blended detail pass that a UV animator scrolls, each fixed-function preset against
// the combiner result it stands for, and the error material of a missing name.
#include "engine/pc/render_state_cache.h"
#include "engine/pc/tests/render_content.h"
#include "engine/pc/xbox_surface_material.h"
#include "platform/gfx/tests/device_fixture.h"

#include <cmath>
#include <functional>
#include <memory>

namespace pc {
namespace {

using namespace platform;
using platform::test::Bgra;
using platform::test::nearRgb;

// The texture matrix rows of the registers applied to the first coordinate set.
const char* kVertexProgram = R"(void main() {
    gl_Position = vec4(aPosition.xy, 0.5, 1.0);
    vec2 uv = aTexCoord0.xy;
    oTexCoord[0] = vec4(uv.x * reg(-84).xy + uv.y * reg(-83).xy + reg(-82).xy, 0.0, 1.0);
}
)";

class MaterialDraw : public platform::test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        content = std::make_unique<pc::test::RenderContent>(device_.get());
        target = std::make_unique<DeviceStateTarget>(*device_);
        cache = std::make_unique<RenderStateCache>(*target);
        setRenderStateCache(cache.get());
    }
    void TearDown() override {
        setRenderStateCache(nullptr);
        cache.reset();
        target.reset();
        content.reset();
        DeviceTest::TearDown();
    }

    // What the pass list's draw does for one entry of a pass, with a quad over the target.
    void drawPass(XboxShaderPassDescriptor& d, std::int32_t now, bool programmed) {
        d.begin(-1);
        d.selectVertexShader(0);
        if (d.shaderParameters) d.shaderParameters->draw();
        if (engine::ShaderPassAnimationSet* set = d.getInstanceAnimation(nullptr)) {
            d.runInstanceAnimators(now, nullptr, *set);
            if (set->vertex) set->vertex->draw();
            if (set->pixel) set->pixel->draw();
        }
        cache->applyPreset();
        if (programmed) {
            struct Vertex {
                float x, y, z, u, v;
            };
            const Vertex quad[4] = {{-1, 1, 0, 0, 0}, {1, 1, 0, 1, 0}, {-1, -1, 0, 0, 1}, {1, -1, 0, 1, 1}};
            device_->setFVF(fvf::Xyz | fvf::Tex1);
            EXPECT_EQ(device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)),
                      Result::Ok);
        } else {
            fullQuad(0xFFFFFFFF, 0.0f);
        }
        d.end();
    }
    void drawMaterial(int row, std::int32_t now, bool programmed = true) {
        XboxSurfaceMaterial* m = content->material(row);
        ASSERT_NE(m, nullptr);
        for (int p = 0; p < m->passCount; ++p)
            drawPass(*content->pass(row, p), now, programmed);
    }

    std::unique_ptr<pc::test::RenderContent> content;
    std::unique_ptr<DeviceStateTarget> target;
    std::unique_ptr<RenderStateCache> cache;
};

MaterialPassDesc texturedPass(const char* texture) {
    MaterialPassDesc p;
    p.vertexShaderName = "dxvfiltertexture.xvu"; // vertex kind 12
    p.pixelShaderName = "dxpfiltersimple.xpu";   // pixel kind 6: the texture unmodulated
    p.textureMaps = {{texture, 0, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
        p.samplers[0][std::size_t(k)] = k == engine::SamplerMipFilter ? 0 : 1;
    const auto set = [&p](const char* key, std::uint32_t v) {
        p.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    set("CULLMODE", std::uint32_t(Cull::None));
    set("FOGENABLE", 0);
    return p;
}

TEST_F(MaterialDraw, ABlendedDetailPassScrollsOverTheTexturedBase) {
    MaterialFileDesc file;
    MaterialPassDesc base = texturedPass("base");
    base.shaderConstants = {{"TexGenMatrixRow1", {1, 0, 0, 0}},
                            {"TexGenMatrixRow2", {0, 1, 0, 0}},
                            {"TexGenMatrixRow3", {0, 0, 1, 0}},
                            {"TexGenMatrixRow4", {0, 0, 0, 1}}};
    MaterialPassDesc detail = texturedPass("detail");
    detail.shaderConstants = base.shaderConstants;
    detail.vertexAnimation = "river flow";
    detail.animators = {{"UVAnimation", 1, "", {{"uVelocity", "0.5"}, {"uMax", "1"}}, -1}};
    const auto set = [&detail](const char* key, std::uint32_t v) {
        detail.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    // The detail multiplies what the base drew: source x destination colour.
    set("ALPHABLENDENABLE", 1);
    set("SRCBLEND", std::uint32_t(Blend::DestColor));
    set("DESTBLEND", std::uint32_t(Blend::Zero));
    file.passes = {base, detail};
    content->addMaterial("mat\\river.dxm", file);
    content->add({{"mat\\base.dxt", pc::test::argbTexture(2, 1,
                                                          [](std::uint32_t x, std::uint32_t) {
                                                              return x == 0 ? 0xFFC86432u : 0xFF3264C8u;
                                                          })},
                  {"mat\\detail.dxt", pc::test::argbTexture(2, 1,
                                                            [](std::uint32_t x, std::uint32_t) {
                                                                return x == 0 ? 0xFFFFFFFFu : 0xFF404040u;
                                                            })},
                  {"shaders\\dxvfiltertexture.xvu", engine::test::bytesOf(kVertexProgram)},
                  {"shaders\\dxpfiltersimple.xpu", {0, 0, 0, 0}}});
    const int row = content->loadMaterial("mat\\river");
    content->loadReferenced(device_.get());
    ASSERT_EQ(content->pass(row, 1)->animation->animators.size(), 1u);

    const float dark = 64.0f / 255.0f;
    const struct {
        std::int32_t now;
        Bgra left, right; // u 0.25 and 0.75
    } frames[] = {
        {0, {50, 100, 200, 0}, {int(200 * dark), int(100 * dark), int(50 * dark), 0}},
        // Half a unit later the detail's dark texel lies under the left half.
        {1000, {int(50 * dark), int(100 * dark), int(200 * dark), 0}, {200, 100, 50, 0}},
    };
    for (const auto& f : frames) {
        SCOPED_TRACE(f.now);
        clear(0xFF000000);
        drawMaterial(row, f.now);
        EXPECT_TRUE(nearRgb(pixel(8, 16), f.left));
        EXPECT_TRUE(nearRgb(pixel(24, 16), f.right));
    }
}

// Colours 0..255 as floats: diffuse, the two stage textures and the texture factor.
struct Colour {
    float r, g, b, a;
};
constexpr Colour kD{192, 128, 64, 128}, kT{64, 128, 128, 64}, kT1{200, 100, 50, 128}, kF{32, 64, 96, 192};

Colour mul(Colour a, Colour b) {
    return {a.r * b.r / 255, a.g * b.g / 255, a.b * b.b / 255, a.a * b.a / 255};
}

std::uint32_t argb(Colour c) {
    return std::uint32_t(c.a) << 24 | std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | std::uint32_t(c.b);
}

struct PresetPixelCase {
    int vertex, pixel;
    const char* flag; // "pole", "scale", "special" or null
    std::function<Colour()> expect;
};

TEST_F(MaterialDraw, EachPresetDrawsItsCombinerResult) {
    auto t0 = texture(4, 4, Format::A8R8G8B8, [](uint8_t* row, uint32_t x, uint32_t) {
        reinterpret_cast<uint32_t*>(row)[x] = argb(kT);
    });
    auto t1 = texture(4, 4, Format::A8R8G8B8, [](uint8_t* row, uint32_t x, uint32_t) {
        reinterpret_cast<uint32_t*>(row)[x] = argb(kT1);
    });
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    vertexShaderConstants().setRegisters(-84, &identity[0][0], 4);
    const auto TD = [] { return mul(kT, kD); };
    const auto TF = [] { return mul(kT, kF); };
    const auto T = [] { return kT; };
    const PresetPixelCase cases[] = {
        {1, 1, nullptr, TF},
        {1, 4, nullptr, [] { return kF; }},
        {1, 6, nullptr, T},
        {3, 2, nullptr, TD},
        {3, 2, "pole",
         [] {
             return mul(Colour{0x70, 0x90, 0xB0, 255}, kD);
         }},
        {3, 9, nullptr, TD},
        {5, 2, nullptr, TD},
        {5, 2, "scale", TF},
        {5, 3, nullptr, TF},
        {6, 2, nullptr, TD},
        {24, 2, nullptr, TD},
        {7, 10, nullptr, TF},
        {9, 2, nullptr, TD},
        {10, 9, nullptr, TD},
        {11, 5, nullptr, T},
        {12, 6, nullptr, T},
        {13, 7, nullptr, [] { return kD; }},
        {14, 8, nullptr,
         [] {
             // The lit tile, the detail blended over it by its alpha.
             const float a = kT1.a / 255;
             const Colour lit = mul(kT, kD);
             return Colour{a * kT1.r + (1 - a) * lit.r, a * kT1.g + (1 - a) * lit.g,
                           a * kT1.b + (1 - a) * lit.b, 0};
         }},
        {16, 2, nullptr, TF},
        {16, 12, nullptr,
         [] {
             const Colour c = mul(kT, kD);
             return Colour{std::min(255.0f, 2 * c.r), std::min(255.0f, 2 * c.g), std::min(255.0f, 2 * c.b),
                           0};
         }},
        {17, 14, nullptr, T},
        {18, 15, nullptr,
         [] {
             return Colour{0, 0, 0, 255};
         }},
        // The shadow's colour from the vertices, its coverage from the texture's alpha.
        {19, 2, nullptr,
         [] {
             return Colour{kD.r, kD.g, kD.b, kT.a * kD.a / 255};
         }},
        {20, 2, nullptr, TD},
        {20, 2, "special", TD},
        {21, 1, nullptr, TF},
        {23, 2, nullptr, TD},
        {25, 2, nullptr, TD},
        {27, 2, nullptr, TD},
        {27, 9, nullptr, TF},
        {29, 2, nullptr, TD},
    };
    plainStates();
    cache->reset(true); // the states set around the cache are unknown to it
    cache->setRenderState(rs::FogTableMode, std::uint32_t(FogMode::Linear));
    for (const PresetPixelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "vertex " << c.vertex << " pixel " << c.pixel << " " << (c.flag ? c.flag : ""));
        device_->setViewport({0, 0, kSize, kSize, 0, 1});
        device_->setTexture(0, t0.get());
        device_->setTexture(1, t1.get());
        cache->setRenderState(rs::TextureFactor, argb(kF));
        cache->setLightPoleTexture(c.flag && std::string(c.flag) == "pole");
        cache->setColourScale(c.flag && std::string(c.flag) == "scale");
        cache->setSpecialSurface(c.flag && std::string(c.flag) == "special");
        cache->setVertexKind(c.vertex);
        cache->setPixelKind(c.pixel);
        cache->applyPreset();
        clear(0xFF000000);
        fullQuad(argb(kD), 0.0f);
        const Colour want = c.expect();
        EXPECT_TRUE(nearRgb(pixel(16, 16), {int(std::lround(want.b)), int(std::lround(want.g)),
                                            int(std::lround(want.r)), 0}));
    }
    device_->setTexture(0, nullptr);
    device_->setTexture(1, nullptr);
}

// With the platform's forms installed, a missing name still falls back to the first row
// that has a material, and is reported once.
TEST_F(MaterialDraw, AMissingMaterialIsDrawnWithTheFirstLoadedMaterial) {
    pc::test::TraceCollector reports;
    engine::MaterialStringTable& materials = content->tables.materials;
    const int before = materials.rowCount();
    const int real = materials.add("real", nullptr);
    materials.setColumn(real, 0, new XboxSurfaceMaterial);
    int first = -1;
    for (int r = 0; first < 0 && r < materials.rowCount(); ++r)
        if (materials.material(r)) first = r;
    ASSERT_GE(first, 0);
    EXPECT_EQ(materials.findMaterial("tex\\no such paint", 1), first);
    EXPECT_EQ(materials.findMaterial("tex\\no such paint", 1), first);
    EXPECT_EQ(materials.rowCount(), before + 1) << "no row is made for the missing name";
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_NE(reports.lines[0].find("tex\\no such paint"), std::string::npos);
}

} // namespace
} // namespace pc
