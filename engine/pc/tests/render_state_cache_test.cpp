// The render state cache against a recording device: only changed states are sent, dirty
// ranges, resets with their known states, every fixed-function preset's stage settings, and
// the constant registers with their upload, and the render target's fog range sent at once.
#include "engine/pc/render_state_cache.h"

#include "engine/pc/xbox_render_target.h"
#include "engine/render/distance_fade.h"
#include "engine/render/render_scene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

namespace pc {
namespace {

using namespace platform;

struct Recorder : RenderStateTarget {
    using Sent = std::tuple<char, std::uint32_t, std::uint32_t, std::uint32_t>; // r, t (stage), s (sampler)
    void setRenderState(std::uint32_t state, std::uint32_t value) override {
        sent.emplace_back('r', 0, state, value);
    }
    void setTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) override {
        sent.emplace_back('t', stage, type, value);
    }
    void setSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) override {
        sent.emplace_back('s', sampler, type, value);
    }
    void setTransform(TransformState state, const Matrix& matrix) override {
        transforms.emplace_back(state, matrix);
    }
    void setViewport(const Viewport& v) override { viewports.push_back(v); }
    void targetSize(std::uint32_t& w, std::uint32_t& h) override { w = 128, h = 64; }
    void setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) override {
        constants.emplace_back(first, std::vector<float>(values, values + count * 4));
    }
    std::vector<Sent> sent;
    std::vector<std::pair<TransformState, Matrix>> transforms;
    std::vector<Viewport> viewports;
    std::vector<std::pair<std::uint32_t, std::vector<float>>> constants;
};

class Cache : public testing::Test {
protected:
    Cache() : cache(device) { device.sent.clear(); }
    Recorder device;
    RenderStateCache cache;
};

TEST_F(Cache, OnlyStatesThatDifferFromTheAppliedValueAreSent) {
    cache.setRenderState(rs::ZFunc, 4);
    cache.flush();
    ASSERT_EQ(device.sent.size(), 1u);
    device.sent.clear();
    cache.setRenderState(rs::ZFunc, 4); // already applied
    EXPECT_TRUE(cache.clean());
    cache.setRenderState(rs::ZFunc, 7);
    cache.setRenderState(rs::ZFunc, 4); // and back again
    cache.flush();
    EXPECT_TRUE(device.sent.empty());
    EXPECT_TRUE(cache.clean());
}

TEST_F(Cache, AFlushSendsTheChangedStatesOfEachKindInStateOrder) {
    cache.setRenderState(rs::Lighting, 1);
    cache.setRenderState(rs::CullMode, 1);
    cache.setSamplerState(2, ss::MagFilter, 1);
    cache.setTextureStageState(1, tss::ColorOp, top::Modulate);
    cache.setTextureStageState(0, tss::AlphaOp, top::SelectArg1);
    cache.setTextureStageState(0, 0x7FFFFFFF, 1); // no such state
    cache.flush();
    const std::vector<Recorder::Sent> want = {{'r', 0, rs::CullMode, 1},
                                              {'r', 0, rs::Lighting, 1},
                                              {'s', 2, ss::MagFilter, 1},
                                              {'t', 0, tss::AlphaOp, top::SelectArg1},
                                              {'t', 1, tss::ColorOp, top::Modulate}};
    EXPECT_EQ(device.sent, want);
    EXPECT_EQ(cache.renderState(rs::Lighting).applied, 1u);
}

TEST_F(Cache, ResetEstablishesTheKnownStatesAndForgetsTheRest) {
    cache.setRenderState(rs::Lighting, 0);
    cache.flush();
    device.sent.clear();
    cache.reset(true);
    std::vector<Recorder::Sent> want;
    for (std::uint32_t s :
         {rs::AlphaRef, rs::StencilRef, rs::BlendFactor, rs::Ambient, rs::FogColor, rs::TextureFactor})
        want.emplace_back('r', 0, s, 0);
    for (std::uint32_t i = 0; i < 8; ++i)
        want.emplace_back('s', i, ss::BorderColor, 0);
    EXPECT_EQ(device.sent, want);
    EXPECT_EQ(cache.renderState(rs::StencilMask).applied, 0xFFFFFFFFu);
    EXPECT_EQ(cache.renderState(rs::StencilMask).set, 1u);
    EXPECT_EQ(cache.renderState(rs::Lighting).applied, RenderStateCache::Unknown);
    EXPECT_TRUE(cache.clean());
    // The device still has LIGHTING 0, but that is no longer known: a preset sends it.
    device.sent.clear();
    cache.setVertexKind(1);
    cache.applyPreset();
    EXPECT_NE(std::find(device.sent.begin(), device.sent.end(), Recorder::Sent{'r', 0, rs::Lighting, 0}),
              device.sent.end());
}

TEST_F(Cache, AResetAfterADeviceResetSendsTheWantedStatesFirst) {
    cache.setRenderState(rs::FogEnable, 1);
    cache.setSamplerState(0, ss::AddressU, 3);
    cache.reset(false);
    EXPECT_EQ(device.sent[0], (Recorder::Sent{'r', 0, rs::FogEnable, 1}));
    EXPECT_EQ(device.sent[1], (Recorder::Sent{'s', 0, ss::AddressU, 3}));
}

// Stage 0 after the preset: colour op, args, alpha op, args (0 for a state not set), the
// stage switched off after it (0 none) and LIGHTING (Unknown when not set).
struct PresetCase {
    int vertex, pixel;
    std::uint32_t colourOp, colour1, colour2, alphaOp, alpha1, alpha2;
    std::uint32_t disabled;
    std::uint32_t lighting;
};
constexpr std::uint32_t M = top::Modulate, S1 = top::SelectArg1, S2 = top::SelectArg2, T = ta::Texture,
                        D = ta::Diffuse, F = ta::TFactor, U = RenderStateCache::Unknown;

const PresetCase presetCases[] = {
    {1, 1, M, T, F, M, T, F, 1, 0},
    {1, 4, S2, 0, F, S2, 0, F, 1, 0},
    {1, 6, S1, T, 0, S1, T, 0, 1, 0},
    {1, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 2, M, T, D, M, T, D, 1, 0},
    {3, 9, M, T, D, M, T, D, 1, 0},
    {3, 1, 0, 0, 0, 0, 0, 0, 1, 0},
    {5, 2, M, T, D, M, T, F, 1, 1},
    {5, 7, M, T, F, M, T, F, 1, 1},
    {6, 2, M, T, D, M, T, D, 1, 0},
    {24, 2, M, T, D, M, T, D, 1, 0},
    {24, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 11, M, T, F, M, T, F, 1, 1},
    {7, 2, 0, 0, 0, 0, 0, 0, 0, 1},
    {9, 2, M, T, D, M, T, D, 1, 1},
    {10, 9, M, T, D, M, T, D, 0, 0},
    {11, 5, S1, T, 0, M, T, D, 1, 0},
    {12, 6, S1, T, 0, S1, T, 0, 1, U},
    {12, 2, 0, 0, 0, 0, 0, 0, 0, U},
    {13, 7, S2, 0, D, S2, 0, D, 1, 0},
    {14, 8, M, T, D, S1, T, 0, 2, 0},
    {16, 2, M, T, F, M, T, F, 1, 0},
    {16, 12, top::Modulate2x, T, D, top::Modulate2x, T, D, 1, 0},
    {17, 14, S1, T, 0, S1, T, 0, 2, 0},
    {18, 15, S1, F, 0, S1, F, 0, 1, U},
    {19, 2, S1, D, 0, M, T, D, 1, 0}, // the shadow colour from the vertices
    {20, 2, M, T, D, M, T, D, 1, 0},
    {21, 1, M, T, F, M, T, F, 1, 0},
    {23, 2, M, T, D, M, T, D, 1, 1},
    {25, 2, M, T, D, M, T, D, 1, 0},
    {27, 2, M, T, D, M, T, D, 1, 0},
    {27, 5, M, T, F, M, T, F, 1, 0},
    {29, 2, M, T, D, M, T, D, 1, 1},
    {2, 2, 0, 0, 0, 0, 0, 0, 0, U},
};

TEST(Presets, EachVertexAndPixelKindSetsItsStages) {
    for (const PresetCase& c : presetCases) {
        SCOPED_TRACE(testing::Message() << "vertex " << c.vertex << " pixel " << c.pixel);
        Recorder device;
        RenderStateCache cache(device);
        cache.setVertexKind(c.vertex);
        cache.setPixelKind(c.pixel);
        cache.applyPreset();
        EXPECT_TRUE(cache.clean());
        const auto stage0 = [&](std::uint32_t type) {
            const RenderStateCache::Record r = cache.textureStageState(0, type);
            return r.set ? r.wanted : 0u;
        };
        EXPECT_EQ(stage0(tss::ColorOp), c.colourOp);
        EXPECT_EQ(stage0(tss::ColorArg1), c.colour1);
        EXPECT_EQ(stage0(tss::ColorArg2), c.colour2);
        EXPECT_EQ(stage0(tss::AlphaOp), c.alphaOp);
        EXPECT_EQ(stage0(tss::AlphaArg1), c.alpha1);
        EXPECT_EQ(stage0(tss::AlphaArg2), c.alpha2);
        for (std::uint32_t stage = 1; stage < 3; ++stage) {
            const RenderStateCache::Record op = cache.textureStageState(stage, tss::ColorOp);
            const bool off = op.set && op.wanted == top::Disable;
            EXPECT_EQ(off, stage == c.disabled || (c.vertex == 10 && c.pixel == 9 && stage == 1))
                << "stage " << stage;
        }
        EXPECT_EQ(cache.renderState(rs::Lighting).wanted, c.lighting);
        // Always first: no texture transform, coordinate set 0 (camera-space normals for kind 9).
        EXPECT_EQ(stage0(tss::TextureTransformFlags), c.vertex == 25 || c.vertex == 29 ? ttff::Count2 : 0u);
        EXPECT_EQ(stage0(tss::TexCoordIndex), c.vertex == 9 ? tci::CameraSpaceNormal : 0u);
    }
}

TEST(Presets, FlagsChangeTheLightPoleColourScaleAndSpecialSurfaceRows) {
    Recorder device;
    RenderStateCache cache(device);
    cache.setPixelKind(2);
    cache.setVertexKind(3);
    cache.setLightPoleTexture(true);
    cache.applyPreset();
    EXPECT_EQ(cache.renderState(rs::TextureFactor).wanted, 0xFF7090B0u);
    EXPECT_EQ(cache.textureStageState(0, tss::ColorArg1).wanted, ta::TFactor);

    cache.setVertexKind(5);
    cache.setColourScale(true);
    cache.applyPreset();
    EXPECT_EQ(cache.textureStageState(0, tss::ColorArg2).wanted, ta::TFactor);
    cache.applyPreset(); // the flag was used up
    EXPECT_EQ(cache.textureStageState(0, tss::ColorArg2).wanted, ta::Diffuse);

    cache.setVertexKind(20);
    cache.setSpecialSurface(true);
    cache.applyPreset();
    EXPECT_EQ(cache.textureStageState(0, tss::AlphaArg2).wanted, ta::TFactor);
    EXPECT_EQ(cache.renderState(rs::TextureFactor).wanted, 0u);
    EXPECT_EQ(cache.samplerState(0, ss::AddressU).wanted, std::uint32_t(TextureAddress::Clamp));
}

TEST(Presets, KindsWithATextureTransformTakeItTransposedFromTheConstants) {
    Recorder device;
    RenderStateCache cache(device);
    float rows[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            rows[i][j] = float(i * 4 + j);
    vertexShaderConstants().setRegisters(-84, &rows[0][0], 4);
    cache.setVertexKind(29);
    cache.setPixelKind(2);
    cache.applyPreset();
    ASSERT_EQ(device.transforms.size(), 1u);
    EXPECT_EQ(device.transforms[0].first, textureTransform(0));
    EXPECT_FLOAT_EQ(device.transforms[0].second.m[0][1], 4.0f);
    EXPECT_FLOAT_EQ(device.transforms[0].second.m[3][2], 11.0f);
}

TEST(Presets, TheShadowCasterKindProjectsOntoAnInsetViewport) {
    Recorder device;
    RenderStateCache cache(device);
    cache.setVertexKind(18);
    cache.setPixelKind(15);
    cache.applyPreset();
    ASSERT_EQ(device.transforms.size(), 2u);
    EXPECT_EQ(device.transforms[0].first, TransformState::Projection);
    EXPECT_FLOAT_EQ(device.transforms[0].second.m[1][1], -1.0f / 64);
    EXPECT_FLOAT_EQ(device.transforms[0].second.m[3][0], -1.0f);
    EXPECT_EQ(device.transforms[1].first, TransformState::View);
    ASSERT_EQ(device.viewports.size(), 1u);
    EXPECT_EQ(device.viewports[0].x, 1u);
    EXPECT_EQ(device.viewports[0].width, 126u);
    EXPECT_EQ(device.viewports[0].height, 62u);
    EXPECT_EQ(cache.renderState(rs::TextureFactor).wanted, 0xFF000000u);
}

TEST(Constants, RegistersAreStoredByNumberAndSentOnceAfterTheyChange) {
    Recorder device;
    RenderStateCache cache(device);
    VertexShaderConstantTable& table = vertexShaderConstants();
    table.upload(device); // whatever earlier tests left
    device.constants.clear();
    const float two[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    table.setRegisters(-96, &two[0][0], 2);
    table.setRegisters(94, &two[0][0], 2);
    table.setRegisters(95, &two[0][0], 2); // past the bank: refused
    table.setSecondBankRegisters(15, &two[1][0], 1);
    float out[4] = {};
    table.getConstants(-95, out, 1);
    EXPECT_EQ(out[0], 5.0f);
    cache.applyPreset();
    ASSERT_EQ(device.constants.size(), 1u);
    EXPECT_EQ(device.constants[0].first, 0u);
    ASSERT_EQ(device.constants[0].second.size(), 208u * 4u); // -96 to the second bank's 15
    EXPECT_EQ(device.constants[0].second[(95 + 96) * 4], 5.0f);
    EXPECT_EQ(device.constants[0].second[207 * 4 + 3], 8.0f);
    cache.applyPreset();
    EXPECT_EQ(device.constants.size(), 1u);
}

// Counts calls that overlap another thread's: with the one lock there are none.
struct OverlapDetector : RenderStateTarget {
    void enter() {
        if (inside.fetch_add(1) != 0) ++overlaps;
        std::this_thread::yield(); // a window for another sender
        inside.fetch_sub(1);
    }
    void setRenderState(std::uint32_t, std::uint32_t) override { enter(); }
    void setTextureStageState(std::uint32_t, std::uint32_t, std::uint32_t) override { enter(); }
    void setSamplerState(std::uint32_t, std::uint32_t, std::uint32_t) override { enter(); }
    void setTransform(TransformState, const Matrix&) override { enter(); }
    void setViewport(const Viewport&) override { enter(); }
    void targetSize(std::uint32_t& w, std::uint32_t& h) override { w = h = 8; }
    void setVertexConstants(std::uint32_t, const float*, std::uint32_t) override { enter(); }
    std::atomic<int> inside{0}, overlaps{0};
};

TEST(CacheLock, TheLoadingIconThreadAndTheMainThreadNeverSendAtOnce) {
    OverlapDetector device;
    RenderStateCache cache(device);
    const auto draw = [&cache](std::uint32_t seed) {
        for (std::uint32_t i = 0; i < 3000; ++i) {
            cache.setRenderState(rs::AlphaRef, seed + i);
            cache.setSamplerState(i % 8, ss::MaxMipLevel, seed + i);
            const float value[4] = {float(i), 0, 0, 0};
            vertexShaderConstants().setRegisters(-36, value, 1);
            cache.setVertexKind(int(i % 30));
            cache.setPixelKind(int(i % 17));
            cache.applyPreset();
        }
    };
    std::thread icon(draw, 1000000);
    draw(0);
    icon.join();
    EXPECT_EQ(device.overlaps.load(), 0);
}

class FadingScene : public engine::RenderScene {
public:
    int materialLodUseFeet() const override { return 0; }
    engine::DistanceFade* distanceFade() const override { return &fade; }
    mutable engine::DistanceFade fade;
};

TEST_F(Cache, TheFogRangeGoesToTheDeviceAtOnceAndIsRecordedAsApplied) {
    setRenderStateCache(&cache);
    XboxRenderTarget target;
    target.setFogRange(100.0f, 500.0f);
    EXPECT_EQ(device.sent, (std::vector<Recorder::Sent>{{'r', 0, rs::FogStart, floatBits(100.0f)},
                                                        {'r', 0, rs::FogEnd, floatBits(500.0f)}}));
    const RenderStateCache::Record start = cache.renderState(rs::FogStart);
    EXPECT_EQ(start.set, 1u);
    EXPECT_EQ(start.wanted, floatBits(100.0f));
    EXPECT_EQ(start.applied, floatBits(100.0f));
    EXPECT_TRUE(cache.clean());
    EXPECT_EQ((std::vector<float>(target.targetVector, target.targetVector + 4)),
              (std::vector<float>{100.0f, 500.0f, 1.0f / 400.0f, 1.0f}));
    // The same range again sends nothing; a distance fade turns the vector round.
    device.sent.clear();
    const FadingScene scene;
    target.setFogRange(100.0f, 500.0f);
    EXPECT_TRUE(device.sent.empty());
    EXPECT_EQ(target.fogStart, 100.0f);
    EXPECT_EQ((std::vector<float>(target.targetVector, target.targetVector + 4)),
              (std::vector<float>{500.0f, 100.0f, -1.0f / 400.0f, 1.0f}));
    setRenderStateCache(nullptr);
}

} // namespace
} // namespace pc
