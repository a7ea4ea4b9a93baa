// Texture-stage combiner: every colour operation and argument kind on one stage, the alpha
// side, and results carried between stages. Expected colours are worked out from
// diffuse D = (r 192, g 128, b 64, a 128), texture T = (64, 128, 128, a 64) and
// texture factor F = (32, 64, 96, a 192).
#include "platform/gfx/tests/device_fixture.h"

namespace platform::test {
namespace {

constexpr uint32_t kDiffuse = 0x80C08040;
constexpr uint32_t kTexel = 0x40408080;
constexpr uint32_t kFactor = 0xC0204060;

struct StageCase {
    const char* name;
    uint32_t op, arg1, arg2, arg0;
    float r, g, b;
};

class CombinerTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        plainStates();
        texture_ = solidTexture(kTexel);
        device_->setTexture(0, texture_.get());
        device_->setRenderState(rs::TextureFactor, kFactor);
        clear(0xFF000000);
    }
    RefPtr<Texture> texture_;
};

const StageCase kColourCases[] = {
    {"Disable", top::Disable, ta::Texture, ta::Diffuse, ta::Current, 192, 128, 64},
    {"SelectArg1Texture", top::SelectArg1, ta::Texture, ta::Diffuse, ta::Current, 64, 128, 128},
    {"SelectArg1Factor", top::SelectArg1, ta::TFactor, ta::Diffuse, ta::Current, 32, 64, 96},
    {"SelectArg1Current", top::SelectArg1, ta::Current, ta::Texture, ta::Current, 192, 128, 64},
    {"SelectArg1Complement", top::SelectArg1, ta::Texture | ta::Complement, 0, ta::Current, 191, 127, 127},
    {"SelectArg1AlphaReplicate", top::SelectArg1, ta::Texture | ta::AlphaReplicate, 0, ta::Current, 64, 64,
     64},
    {"SelectArg1SpecularAbsent", top::SelectArg1, ta::Specular, 0, ta::Current, 0, 0, 0},
    {"SelectArg2", top::SelectArg2, ta::Texture, ta::Diffuse, ta::Current, 192, 128, 64},
    {"Modulate", top::Modulate, ta::Texture, ta::Diffuse, ta::Current, 48.2f, 64.3f, 32.1f},
    {"Modulate2x", top::Modulate2x, ta::Texture, ta::Diffuse, ta::Current, 96.4f, 128.5f, 64.3f},
    {"Modulate4x", top::Modulate4x, ta::Texture, ta::Diffuse, ta::Current, 192.8f, 255, 128.5f},
    {"Add", top::Add, ta::Texture, ta::Diffuse, ta::Current, 255, 255, 192},
    {"AddSigned", top::AddSigned, ta::Texture, ta::Diffuse, ta::Current, 128.5f, 128.5f, 64.5f},
    {"AddSigned2x", top::AddSigned2x, ta::Texture, ta::Diffuse, ta::Current, 255, 255, 129},
    {"Subtract", top::Subtract, ta::Texture, ta::Diffuse, ta::Current, 0, 0, 64},
    {"AddSmooth", top::AddSmooth, ta::Texture, ta::Diffuse, ta::Current, 207.8f, 191.7f, 159.9f},
    {"BlendDiffuseAlpha", top::BlendDiffuseAlpha, ta::Texture, ta::Diffuse, ta::Current, 127.7f, 128, 96.1f},
    {"BlendTextureAlpha", top::BlendTextureAlpha, ta::Texture, ta::Diffuse, ta::Current, 159.9f, 128, 80.1f},
    {"BlendFactorAlpha", top::BlendFactorAlpha, ta::Texture, ta::Diffuse, ta::Current, 95.6f, 128, 112.2f},
    {"BlendCurrentAlpha", top::BlendCurrentAlpha, ta::Texture, ta::Diffuse, ta::Current, 127.7f, 128, 96.1f},
    {"BlendTextureAlphaPm", top::BlendTextureAlphaPm, ta::Texture, ta::Diffuse, ta::Current, 207.8f, 223.9f,
     175.9f},
    {"ModulateAlphaAddColor", top::ModulateAlphaAddColor, ta::Texture, ta::Diffuse, ta::Current, 112.2f,
     160.1f, 144.1f},
    {"ModulateColorAddAlpha", top::ModulateColorAddAlpha, ta::Texture, ta::Diffuse, ta::Current, 112.2f,
     128.3f, 96.1f},
    {"ModulateInvAlphaAddColor", top::ModulateInvAlphaAddColor, ta::Texture, ta::Diffuse, ta::Current, 207.8f,
     223.9f, 175.9f},
    {"ModulateInvColorAddAlpha", top::ModulateInvColorAddAlpha, ta::Texture, ta::Diffuse, ta::Current, 207.8f,
     127.7f, 95.9f},
    {"DotProduct3", top::DotProduct3, ta::Texture, ta::TFactor, ta::Current, 94.4f, 94.4f, 94.4f},
    {"MultiplyAdd", top::MultiplyAdd, ta::Texture, ta::Diffuse, ta::TFactor, 80.2f, 128.3f, 128.1f},
    {"Lerp", top::Lerp, ta::Texture, ta::Diffuse, ta::TFactor, 175.9f, 128, 88.1f},
};

TEST_F(CombinerTest, EachColourOperationAndArgument) {
    for (const StageCase& c : kColourCases) {
        SCOPED_TRACE(c.name);
        device_->setTextureStageState(0, tss::ColorOp, c.op);
        device_->setTextureStageState(0, tss::ColorArg1, c.arg1);
        device_->setTextureStageState(0, tss::ColorArg2, c.arg2);
        device_->setTextureStageState(0, tss::ColorArg0, c.arg0);
        fullQuad(kDiffuse);
        EXPECT_TRUE(nearRgb(pixel(16, 16), {int(c.b + 0.5f), int(c.g + 0.5f), int(c.r + 0.5f), 0}, 2));
    }
}

struct AlphaCase {
    const char* name;
    uint32_t op, arg1, arg2, arg0;
    float a;
};

const AlphaCase kAlphaCases[] = {
    {"SelectArg1Texture", top::SelectArg1, ta::Texture, ta::Diffuse, ta::Current, 64},
    {"SelectArg1Factor", top::SelectArg1, ta::TFactor, ta::Diffuse, ta::Current, 192},
    {"SelectArg2Diffuse", top::SelectArg2, ta::Texture, ta::Diffuse, ta::Current, 128},
    {"Modulate", top::Modulate, ta::Texture, ta::Diffuse, ta::Current, 32.1f},
    {"Modulate2x", top::Modulate2x, ta::Texture, ta::Diffuse, ta::Current, 64.3f},
    {"Add", top::Add, ta::Texture, ta::Diffuse, ta::Current, 192},
    {"Subtract", top::Subtract, ta::Diffuse, ta::Texture, ta::Current, 64},
    {"Complement", top::SelectArg1, ta::Texture | ta::Complement, 0, ta::Current, 191},
    {"Lerp", top::Lerp, ta::Texture, ta::Diffuse, ta::TFactor, 79.8f},
};

TEST_F(CombinerTest, EachAlphaOperation) {
    device_->setTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device_->setTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    for (const AlphaCase& c : kAlphaCases) {
        SCOPED_TRACE(c.name);
        device_->setTextureStageState(0, tss::AlphaOp, c.op);
        device_->setTextureStageState(0, tss::AlphaArg1, c.arg1);
        device_->setTextureStageState(0, tss::AlphaArg2, c.arg2);
        device_->setTextureStageState(0, tss::AlphaArg0, c.arg0);
        fullQuad(kDiffuse);
        EXPECT_NEAR(pixel(16, 16).a, c.a, 2.0f);
    }
}

TEST_F(CombinerTest, SecondStageReadsTheFirstStagesResult) {
    device_->setTextureStageState(0, tss::ColorOp, top::Modulate);
    device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    device_->setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
    device_->setTextureStageState(1, tss::ColorOp, top::Add);
    device_->setTextureStageState(1, tss::ColorArg1, ta::Current);
    device_->setTextureStageState(1, tss::ColorArg2, ta::TFactor);
    device_->setTextureStageState(1, tss::AlphaOp, top::SelectArg1);
    device_->setTextureStageState(1, tss::AlphaArg1, ta::Current);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {128, 128, 80, 0}, 2));

    // Disabling stage 1 again ends the cascade after stage 0.
    device_->setTextureStageState(1, tss::ColorOp, top::Disable);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {32, 64, 48, 0}, 2));
}

TEST_F(CombinerTest, TemporaryRegisterHoldsAResultForALaterStage) {
    device_->setTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    device_->setTextureStageState(0, tss::ResultArg, ta::Temp);
    device_->setTextureStageState(1, tss::ColorOp, top::Modulate);
    device_->setTextureStageState(1, tss::ColorArg1, ta::Temp);
    device_->setTextureStageState(1, tss::ColorArg2, ta::TFactor);
    device_->setTextureStageState(1, tss::AlphaOp, top::SelectArg1);
    device_->setTextureStageState(1, tss::AlphaArg1, ta::Current);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {48, 32, 8, 0}, 2));
}

TEST_F(CombinerTest, TextureFactorChangeReachesTheNextDraw) {
    device_->setTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device_->setTextureStageState(0, tss::ColorArg1, ta::TFactor);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {96, 64, 32, 0}));
    device_->setRenderState(rs::TextureFactor, 0xFF10E0F0);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {0xF0, 0xE0, 0x10, 0}));
}

// Materials have passes without a texture: with the default stage states (colour
// modulate texture by current, alpha the texture's) an untextured draw shows its diffuse
// colour, a stage without a texture passing the current value on.
TEST_F(DeviceTest, StagesWithoutATextureLetTheCurrentColourThrough) {
    device_->setRenderState(rs::Lighting, 0);
    device_->setRenderState(rs::CullMode, uint32_t(Cull::None));
    device_->setRenderState(rs::ZEnable, 0);
    clear(0xFF000000);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {64, 128, 192, 0}));
    // The alpha is the diffuse alpha too: blending by it halves the draw over black.
    device_->setRenderState(rs::AlphaBlendEnable, 1);
    device_->setRenderState(rs::SrcBlend, uint32_t(Blend::SrcAlpha));
    device_->setRenderState(rs::DestBlend, uint32_t(Blend::InvSrcAlpha));
    clear(0xFF000000);
    fullQuad(0x80FFFFFF);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {128, 128, 128, 0}, 2));
    device_->setRenderState(rs::AlphaBlendEnable, 0);
    // A second stage that adds a missing texture changes nothing; one that reads only the
    // texture factor still works.
    device_->setTextureStageState(1, tss::ColorOp, top::Add);
    device_->setTextureStageState(1, tss::ColorArg1, ta::Texture);
    clear(0xFF000000);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {64, 128, 192, 0}));
    device_->setTextureStageState(1, tss::ColorOp, top::SelectArg1);
    device_->setTextureStageState(1, tss::ColorArg1, ta::TFactor);
    device_->setRenderState(rs::TextureFactor, kFactor);
    fullQuad(kDiffuse);
    EXPECT_TRUE(nearRgb(pixel(16, 16), {96, 64, 32, 0}));
}

} // namespace
} // namespace platform::test
