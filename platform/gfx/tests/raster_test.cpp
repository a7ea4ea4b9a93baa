// Per-pixel tests and output merging: alpha test, blending, depth, culling, stencil, colour
// write mask and fog.
#include "platform/gfx/tests/device_fixture.h"

#include <algorithm>
#include <cmath>

namespace platform::test {
namespace {

class RasterTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        plainStates();
    }
};

struct AlphaTestCase {
    Cmp func;
    uint32_t ref;
    bool drawn;
};

TEST_F(RasterTest, AlphaTestComparesAgainstTheReference) {
    const AlphaTestCase cases[] = {
        {Cmp::Greater, 0x80, false},  {Cmp::Greater, 0x7F, true}, {Cmp::GreaterEqual, 0x80, true},
        {Cmp::Less, 0x81, true},      {Cmp::Less, 0x80, false},   {Cmp::Equal, 0x80, true},
        {Cmp::NotEqual, 0x80, false}, {Cmp::Never, 0, false},     {Cmp::Always, 0xFF, true},
    };
    device_->setRenderState(rs::AlphaTestEnable, 1);
    for (const AlphaTestCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "func " << uint32_t(c.func) << " ref " << c.ref);
        clear(0xFF000000);
        device_->setRenderState(rs::AlphaFunc, uint32_t(c.func));
        device_->setRenderState(rs::AlphaRef, c.ref);
        fullQuad(0x80FFFFFF);
        EXPECT_EQ(pixel(16, 16).r, c.drawn ? 255 : 0);
    }
    // Off again: everything passes.
    device_->setRenderState(rs::AlphaTestEnable, 0);
    device_->setRenderState(rs::AlphaFunc, uint32_t(Cmp::Never));
    clear(0xFF000000);
    fullQuad(0x80FFFFFF);
    EXPECT_EQ(pixel(16, 16).r, 255);
}

struct BlendCase {
    const char* name;
    Blend src, dst;
    BlendOp op;
    float r, g, b;
};

// Destination (r 32, g 64, b 128), source (192, 128, 64) with alpha 128.
TEST_F(RasterTest, EachBlendFactorAndOperation) {
    const BlendCase cases[] = {
        {"SrcAlphaInvSrcAlpha", Blend::SrcAlpha, Blend::InvSrcAlpha, BlendOp::Add, 112.3f, 96.1f, 95.9f},
        {"BothSrcAlpha", Blend::BothSrcAlpha, Blend::Zero, BlendOp::Add, 112.3f, 96.1f, 95.9f},
        {"BothInvSrcAlpha", Blend::BothInvSrcAlpha, Blend::Zero, BlendOp::Add, 111.7f, 95.9f, 96.1f},
        {"OneOne", Blend::One, Blend::One, BlendOp::Add, 224, 192, 192},
        {"Subtract", Blend::One, Blend::One, BlendOp::Subtract, 160, 64, 0},
        {"RevSubtract", Blend::One, Blend::One, BlendOp::RevSubtract, 0, 0, 64},
        {"Min", Blend::One, Blend::One, BlendOp::Min, 32, 64, 64},
        {"Max", Blend::One, Blend::One, BlendOp::Max, 192, 128, 128},
        {"ZeroSrcColor", Blend::Zero, Blend::SrcColor, BlendOp::Add, 24.1f, 32.1f, 32.1f},
        {"DestColorZero", Blend::DestColor, Blend::Zero, BlendOp::Add, 24.1f, 32.1f, 32.1f},
        {"InvDestColorZero", Blend::InvDestColor, Blend::Zero, BlendOp::Add, 167.9f, 95.9f, 31.9f},
        {"ZeroInvSrcColor", Blend::Zero, Blend::InvSrcColor, BlendOp::Add, 7.9f, 31.9f, 95.9f},
        {"DestAlphaZero", Blend::DestAlpha, Blend::Zero, BlendOp::Add, 192, 128, 64},
        {"InvDestAlphaOne", Blend::InvDestAlpha, Blend::One, BlendOp::Add, 32, 64, 128},
        {"BlendFactorZero", Blend::BlendFactor, Blend::Zero, BlendOp::Add, 96.4f, 64.3f, 32.1f},
        {"InvBlendFactorZero", Blend::InvBlendFactor, Blend::Zero, BlendOp::Add, 95.6f, 63.7f, 31.9f},
    };
    device_->setRenderState(rs::AlphaBlendEnable, 1);
    device_->setRenderState(rs::BlendFactor, 0xFF808080);
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        clear(0xFF204080);
        device_->setRenderState(rs::SrcBlend, uint32_t(c.src));
        device_->setRenderState(rs::DestBlend, uint32_t(c.dst));
        device_->setRenderState(rs::BlendOp, uint32_t(c.op));
        fullQuad(0x80C08040);
        EXPECT_TRUE(nearRgb(pixel(16, 16), {int(c.b + 0.5f), int(c.g + 0.5f), int(c.r + 0.5f), 0}, 2));
    }
}

TEST_F(RasterTest, DepthTestAndWrite) {
    device_->setRenderState(rs::ZEnable, uint32_t(ZBuffer::True));
    clear(0xFF000000);
    fullQuad(0xFFFF0000, 0.5f);
    fullQuad(0xFF00FF00, 0.7f); // behind: rejected by LESSEQUAL
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 0, 255, 0}));
    fullQuad(0xFF0000FF, 0.5f); // equal depth passes LESSEQUAL
    EXPECT_TRUE(nearRgb(pixel(16, 16), {255, 0, 0, 0}));
    device_->setRenderState(rs::ZFunc, uint32_t(Cmp::Greater));
    fullQuad(0xFF00FF00, 0.7f);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 255, 0, 0}));

    // Without depth writes a near quad leaves the buffer as it was.
    device_->setRenderState(rs::ZFunc, uint32_t(Cmp::LessEqual));
    clear(0xFF000000);
    device_->setRenderState(rs::ZWriteEnable, 0);
    fullQuad(0xFFFF0000, 0.2f);
    device_->setRenderState(rs::ZWriteEnable, 1);
    fullQuad(0xFF00FF00, 0.6f);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 255, 0, 0}));

    // Depth off: the later draw wins whatever its depth.
    device_->setRenderState(rs::ZEnable, uint32_t(ZBuffer::False));
    fullQuad(0xFFFFFFFF, 0.9f);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {255, 255, 255, 0}));
}

TEST_F(RasterTest, CullModeByScreenWinding) {
    struct Case {
        Cull mode;
        bool clockwiseDrawn, counterClockwiseDrawn;
    };
    const Case cases[] = {{Cull::None, true, true}, {Cull::Ccw, true, false}, {Cull::Cw, false, true}};
    // On screen (rows downwards) this runs clockwise.
    const ScreenVertex clockwise[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                       {32, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                       {0, 32, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
    const ScreenVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    device_->setFVF(kScreenFvf);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cull " << uint32_t(c.mode));
        device_->setRenderState(rs::CullMode, uint32_t(c.mode));
        clear(0xFF000000);
        device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, clockwise, sizeof(ScreenVertex));
        EXPECT_EQ(pixel(4, 4).r, c.clockwiseDrawn ? 255 : 0);
        clear(0xFF000000);
        device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, counterClockwise, sizeof(ScreenVertex));
        EXPECT_EQ(pixel(4, 4).r, c.counterClockwiseDrawn ? 255 : 0);
    }
}

TEST_F(RasterTest, StencilMasksASecondDraw) {
    clear(0xFF000000);
    // Mark the left half in the stencil buffer without touching the colours.
    device_->setRenderState(rs::StencilEnable, 1);
    device_->setRenderState(rs::StencilFunc, uint32_t(Cmp::Always));
    device_->setRenderState(rs::StencilPass, uint32_t(StencilOp::Replace));
    device_->setRenderState(rs::StencilRef, 1);
    device_->setRenderState(rs::ColorWriteEnable, 0);
    quad(0, 0, 16, 32, 0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 0, 0, 0}));
    device_->setRenderState(rs::ColorWriteEnable, colorwrite::All);
    device_->setRenderState(rs::StencilFunc, uint32_t(Cmp::Equal));
    device_->setRenderState(rs::StencilPass, uint32_t(StencilOp::Keep));
    fullQuad(0xFF00FF00);
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(24, 4), {0, 0, 0, 0}));
    // Incrementing twice makes 3 on the left; NOTEQUAL 3 then draws only the right.
    device_->setRenderState(rs::StencilFunc, uint32_t(Cmp::Always));
    device_->setRenderState(rs::StencilPass, uint32_t(StencilOp::IncrSat));
    device_->setRenderState(rs::ColorWriteEnable, 0);
    quad(0, 0, 16, 32, 0xFFFFFFFF);
    quad(0, 0, 16, 32, 0xFFFFFFFF);
    device_->setRenderState(rs::ColorWriteEnable, colorwrite::All);
    device_->setRenderState(rs::StencilFunc, uint32_t(Cmp::NotEqual));
    device_->setRenderState(rs::StencilRef, 3);
    device_->setRenderState(rs::StencilPass, uint32_t(StencilOp::Keep));
    fullQuad(0xFFFF0000);
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(24, 4), {0, 0, 255, 0}));
}

TEST_F(RasterTest, ColourWriteMaskKeepsMaskedChannels) {
    const struct {
        uint32_t mask;
        Bgra want;
    } cases[] = {
        {colorwrite::Red, {0x40, 0x40, 0xFF, 0x40}},
        {colorwrite::Green | colorwrite::Blue, {0xFF, 0xFF, 0x40, 0x40}},
        {colorwrite::Alpha, {0x40, 0x40, 0x40, 0xFF}},
        {colorwrite::All, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        device_->setRenderState(rs::ColorWriteEnable, colorwrite::All);
        clear(0x40404040);
        device_->setRenderState(rs::ColorWriteEnable, c.mask);
        fullQuad(0xFFFFFFFF);
        EXPECT_TRUE(near(pixel(16, 16), c.want));
    }
}

Matrix perspective(float nearZ, float farZ) {
    Matrix m;
    m.m[2][2] = farZ / (farZ - nearZ);
    m.m[2][3] = 1;
    m.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    m.m[3][3] = 0;
    return m;
}

struct WorldVertex {
    float x, y, z;
    uint32_t diffuse;
};

// A quad filling the view at eye depth z under a 90 degree perspective.
void worldQuad(Device& device, float z, uint32_t colour) {
    const WorldVertex v[4] = {{-z, z, z, colour}, {z, z, z, colour}, {-z, -z, z, colour}, {z, -z, z, colour}};
    device.setFVF(fvf::Xyz | fvf::Diffuse);
    device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(WorldVertex));
}

TEST_F(RasterTest, LinearTableFogByEyeDepth) {
    device_->setTransform(TransformState::Projection, perspective(1, 100));
    device_->setRenderState(rs::FogEnable, 1);
    device_->setRenderState(rs::FogTableMode, uint32_t(FogMode::Linear));
    device_->setRenderState(rs::FogStart, floatBits(10));
    device_->setRenderState(rs::FogEnd, floatBits(20));
    device_->setRenderState(rs::FogColor, 0xFF0000FF);
    const struct { float depth, fog; } cases[] = {{5, 0}, {12.5f, 0.25f}, {15, 0.5f}, {30, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth);
        clear(0xFF000000);
        worldQuad(*device_, c.depth, 0xFFFF0000);
        const int fogged = int(std::lround(255 * c.fog));
        EXPECT_TRUE(nearRgb(pixel(16, 16), {fogged, 0, 255 - fogged, 0}));
    }
    device_->setRenderState(rs::FogEnable, 0);
    clear(0xFF000000);
    worldQuad(*device_, 15, 0xFFFF0000);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 0, 255, 0}));
}

TEST_F(RasterTest, FlatShadingTakesTheFirstVertexColour) {
    device_->setRenderState(rs::ShadeMode, uint32_t(Shade::Flat));
    clear(0xFF000000);
    const ScreenVertex v[3] = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                               {64, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                               {0, 64, 0.5f, 1, 0xFF0000FF, 0, 0}};
    device_->setFVF(kScreenFvf);
    device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ScreenVertex));
    EXPECT_TRUE(nearRgb(pixel(20, 5), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(5, 20), {0, 0, 255, 0}));
    device_->setRenderState(rs::ShadeMode, uint32_t(Shade::Gouraud));
    device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ScreenVertex));
    EXPECT_GT(pixel(20, 5).g, 60);
}

TEST_F(RasterTest, ScissorAndWireframe) {
    clear(0xFF000000);
    device_->setScissorRect({8, 8, 16, 16});
    device_->setRenderState(rs::ScissorTestEnable, 1);
    fullQuad(0xFFFFFFFF);
    EXPECT_EQ(pixel(10, 10).r, 255);
    EXPECT_EQ(pixel(20, 10).r, 0);
    EXPECT_EQ(pixel(10, 4).r, 0);
    device_->setRenderState(rs::ScissorTestEnable, 0);
    clear(0xFF000000);
    device_->setRenderState(rs::FillMode, uint32_t(Fill::Wireframe));
    quad(4, 4, 28, 28, 0xFFFFFFFF);
    EXPECT_EQ(pixel(10, 20).r, 0); // inside, off the diagonal edge, stays empty
    // The top edge is drawn (on row 4, or a neighbour by the driver's line rule).
    EXPECT_EQ(std::max({pixel(16, 3).r, pixel(16, 4).r, pixel(16, 5).r}), 255);
}

// Direct3D 9 Clear writes the given rectangles cut to the viewport and, while the scissor
// test is enabled, to the scissor rectangle as well.
TEST_F(RasterTest, ClearIsLimitedByAnEnabledScissorRectangle) {
    clear(0xFF000000);
    device_->setScissorRect({8, 8, 24, 24});
    device_->setRenderState(rs::ScissorTestEnable, 1);
    ASSERT_EQ(device_->clear(0, nullptr, clear::Target, 0xFFFF0000, 1, 0), Result::Ok);
    EXPECT_EQ(pixel(16, 16).r, 255);
    EXPECT_EQ(pixel(4, 16).r, 0);
    EXPECT_EQ(pixel(16, 28).r, 0);
    const Rect across{0, 0, 12, 32};
    ASSERT_EQ(device_->clear(1, &across, clear::Target, 0xFF00FF00, 1, 0), Result::Ok);
    EXPECT_EQ(pixel(10, 16).g, 255);
    EXPECT_EQ(pixel(4, 16).g, 0);  // inside the rectangle, outside the scissor
    EXPECT_EQ(pixel(16, 16).g, 0); // inside the scissor, outside the rectangle
    device_->setRenderState(rs::ScissorTestEnable, 0);
    ASSERT_EQ(device_->clear(0, nullptr, clear::Target, 0xFF0000FF, 1, 0), Result::Ok);
    EXPECT_EQ(pixel(2, 2).b, 255);
}

TEST_F(RasterTest, LinearVertexFogByEyeDepth) {
    device_->setTransform(TransformState::Projection, perspective(1, 100));
    device_->setRenderState(rs::FogEnable, 1);
    device_->setRenderState(rs::FogVertexMode, uint32_t(FogMode::Linear));
    device_->setRenderState(rs::FogStart, floatBits(10));
    device_->setRenderState(rs::FogEnd, floatBits(20));
    device_->setRenderState(rs::FogColor, 0xFF00FF00);
    clear(0xFF000000);
    worldQuad(*device_, 15, 0xFFFF0000);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 128, 128, 0}));
}

TEST_F(RasterTest, TransformedGeometryLandsWhereTheMatricesSay) {
    // World moves a unit quad right; the view pushes it away; the projection keeps x and y.
    Matrix world;
    world.m[3][0] = 0.5f;
    Matrix view;
    view.m[3][2] = 2;
    device_->setTransform(TransformState::World, world);
    device_->setTransform(TransformState::View, view);
    device_->setTransform(TransformState::Projection, perspective(1, 10));
    clear(0xFF000000);
    const WorldVertex v[4] = {{-0.5f, 0.5f, 0, 0xFFFFFFFF},
                              {0.5f, 0.5f, 0, 0xFFFFFFFF},
                              {-0.5f, -0.5f, 0, 0xFFFFFFFF},
                              {0.5f, -0.5f, 0, 0xFFFFFFFF}};
    device_->setFVF(fvf::Xyz | fvf::Diffuse);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(WorldVertex));
    // At depth 2 the quad spans x 0 to 1 and y -0.25 to 0.25 after the divide, that is
    // columns 16 to 24 and rows 12 to 20.
    EXPECT_EQ(pixel(20, 16).r, 255);
    EXPECT_EQ(pixel(12, 16).r, 0);
    EXPECT_EQ(pixel(26, 16).r, 0);
    EXPECT_EQ(pixel(20, 10).r, 0);
    EXPECT_EQ(pixel(20, 22).r, 0);
}

TEST_F(RasterTest, DepthBiasPullsACoplanarDrawForward) {
    device_->setRenderState(rs::ZEnable, uint32_t(ZBuffer::True));
    device_->setRenderState(rs::ZFunc, uint32_t(Cmp::Less));
    clear(0xFF000000);
    fullQuad(0xFFFF0000, 0.5f);
    fullQuad(0xFF00FF00, 0.5f); // same depth fails LESS
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 0, 255, 0}));
    device_->setRenderState(rs::DepthBias, floatBits(-0.001f));
    fullQuad(0xFF00FF00, 0.5f);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0, 255, 0, 0}));
}

} // namespace
} // namespace platform::test
