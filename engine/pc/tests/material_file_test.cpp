// The material file: every section and key read back from files our writer makes, the
// defaults of absent keys from the row's template, the case rules of names and keys, the
// edge cases of the format, counts past the fixed arrays, templates and dependent materials.
#include "engine/pc/tests/render_content.h"

#include "engine/core/data/param_file.h"
#include "engine/pc/d3d_state_names.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/render/shader_pass_animator.h"
#include "engine/render/surface_shader_list.h"
#include "platform/gfx/device_types.h"

#include <gtest/gtest.h>

#include <functional>

namespace pc {
namespace {

using engine::StateValueKind;
using test::RenderContent;
using K = StateValueKind;

// A value of each kind other than its default, different from key to key.
std::uint32_t otherValue(const engine::StateKey& key, int k) {
    switch (key.kind) {
    case K::Float:
        return platform::floatBits(0.5f + float(k));
    case K::SignedInt:
        return std::uint32_t(-3 - k);
    case K::UnsignedInt:
        return 0x100u + std::uint32_t(k);
    case K::Boolean:
        return key.defaultValue ? 0 : 1;
    case K::Accepted:
        return key.defaultValue; // read and ignored either way
    case K::Address:
        return 1 + std::uint32_t(k + 1) % 4;
    case K::Filter:
        return std::uint32_t(k % 4) == key.defaultValue ? 1 : std::uint32_t(k % 4);
    case K::Compare:
        return 1 + std::uint32_t(k) % 8;
    case K::Blend:
        return 1 + std::uint32_t(k) % 11;
    case K::BlendOp:
        return 2 + std::uint32_t(k) % 4;
    case K::Shade:
        return 1;
    case K::Fill:
        return 1 + std::uint32_t(k) % 2;
    case K::DepthBuffer:
        return 2;
    case K::StencilOp:
        return 2 + std::uint32_t(k) % 7;
    case K::Cull:
        return 1 + std::uint32_t(k) % 2;
    case K::ColorWrite:
        return 0x5;
    case K::Sign:
        return 0x50000000;
    }
    return 0;
}

// What a pass records for a sampler value: anisotropic magnification and minification draw linear.
std::uint32_t recorded(const engine::StateKey& key, std::uint32_t v) {
    return key.kind == K::Filter && key.state != platform::ss::MipFilter && v == 3 ? 2 : v;
}

MaterialPassDesc fullPass(int seed) {
    MaterialPassDesc p;
    p.vertexShaderName = "DXVAnimprelit.xvu";
    p.pixelShaderName = "DXPTerrain.xpu";
    p.forceUnique = 1;
    p.enableThisShader = 0;
    p.materialPassStart = 12.5f;
    p.materialPassEnd = 80.0f;
    p.textureMaps = {{"Dirt Road", 1, 1}, {"&Puddles", 0, 2}};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < engine::SamplerKeyCount; ++k)
            p.samplers[std::size_t(s)][std::size_t(k)] =
                otherValue(engine::samplerKeys[std::size_t(k)], k + s + seed);
    for (int k = 0; k < engine::RenderStateKeyCount; ++k)
        p.renderStates[std::size_t(k)] = otherValue(engine::renderStateKeys[std::size_t(k)], k + seed);
    p.camera = "Mirror Cam";
    p.shaderConstants = {{"FreeConstant3", {1, 2, 3, 4}}, {"ShaderColorScale2", {0.5f, 0.25f, 0.125f, 1}}};
    p.textureAnimations[0] = "unique";
    p.textureAnimations[1] = "Ripples";
    p.vertexAnimation = "unique";
    p.pixelAnimation = "Shimmer";
    p.animators = {{"UVAnimation", 2, "Flow", {{"uVelocity", "0.5"}, {"vScale", "2"}}, -1},
                   {"TextureFrame", 1, "", {{"animatedMapFramesPerSecond", "12"}}, 1}};
    return p;
}

MaterialFileDesc fullFile() {
    MaterialFileDesc f;
    PrologueSettings pro;
    pro.shaderPassStart = 1;
    pro.shaderPassEnd = 2;
    pro.renderTargetLocation = "&Reflection";
    pro.zBufferLocation = "ZBuffer";
    pro.renderTargetWidth = 128;
    pro.renderTargetHeight = 64;
    pro.textureFrameBufferFormat = 6;
    pro.textureFrameBufferWriteMask = 7;
    pro.textureZBufferFormat = 77;
    pro.clearTargetBeforeUse = 0;
    pro.clearZBeforeUse = 0;
    pro.clearColor[0] = 10, pro.clearColor[1] = 20, pro.clearColor[2] = 30, pro.clearColor[3] = 40;
    pro.clearValueZ = 0.5f;
    pro.preserveBorderForClamp = 1;
    pro.fogColor[0] = 1, pro.fogColor[1] = 2, pro.fogColor[2] = 3;
    pro.useFog = 1;
    pro.distanceFade = 1;
    pro.filterTexture = 1;
    pro.filterSourceLocation = "FrameBuffer";
    pro.filterPasses = 3;
    pro.camera = "Mirror Cam";
    f.prologue = pro;
    FilterStreamDesc hdr;
    hdr.shaderPassStart = 2;
    hdr.algorithm = "HDR";
    hdr.hdr = {0.5f, 2.0f, 1, 64, 3, 1};
    FilterStreamDesc alpha;
    alpha.algorithm = "clearFrameAlpha";
    alpha.clearFrameAlpha = {512, 128, 23, 2};
    f.filterStreams = {hdr, alpha};
    f.alwaysEnabled = 1;
    f.passes = {fullPass(0), fullPass(5)};
    f.passes[1].textureMaps = {{"FrameBuffer", 1, 0}};
    f.passes[1].dependentMaterials[0] = "glow";
    f.epilogue = EpilogueSettings{1, 23, 4, 512, 256, "&Reflection"};
    return f;
}

class MaterialFile : public testing::Test {
protected:
    test::TraceCollector reports;
    RenderContent content;
};

TEST_F(MaterialFile, EveryKeyOurWriterWritesReadsBack) {
    content.tables.cameraNames.add("mirror cam", nullptr);
    const int glow = content.tables.materials.add("mat\\glow", nullptr);
    const MaterialFileDesc file = fullFile();
    content.addMaterial("mat\\river.dxm", file);
    const int row = content.loadMaterial("mat\\river");
    XboxSurfaceMaterial* m = content.material(row);
    ASSERT_NE(m, nullptr);

    // Prologue, streams and epilogue.
    auto* prologue = dynamic_cast<XboxRenderPrologue*>(m->prologue.get());
    ASSERT_NE(prologue, nullptr);
    EXPECT_EQ(prologue->settings, *file.prologue);
    EXPECT_EQ(m->prologueFirstPass, 1);
    EXPECT_EQ(m->prologueLastPass, 2);
    EXPECT_EQ(prologue->cameraRow, 0);
    EXPECT_EQ(prologue->targetIndex, -5);
    EXPECT_EQ(prologue->clearColour(), 0x280A141Eu);
    ASSERT_EQ(m->filterStreamCount, 2);
    EXPECT_EQ(m->filterStreams[0]->firstPass, 2);
    EXPECT_EQ(m->filterStreams[0]->alwaysEnabled, 1);
    EXPECT_EQ(m->filterStreams[0]->algorithmName, "HDR");
    auto* hdr = dynamic_cast<XboxHighDynamicRange*>(m->filterStreams[0]->algorithm.get());
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->settings, file.filterStreams[0].hdr);
    auto* alpha = dynamic_cast<XboxClearFrameAlpha*>(m->filterStreams[1]->algorithm.get());
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->settings, file.filterStreams[1].clearFrameAlpha);
    auto* epilogue = dynamic_cast<XboxRenderEpilogue*>(m->epilogue.get());
    ASSERT_NE(epilogue, nullptr);
    EXPECT_EQ(epilogue->settings, *file.epilogue);
    EXPECT_EQ(epilogue->textureIndex, -5); // the same render texture as the prologue's

    // Passes.
    ASSERT_EQ(m->passCount, 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const MaterialPassDesc& want = file.passes[std::size_t(p)];
        XboxShaderPassDescriptor* d = content.pass(row, p);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(content.pcTables.vertexShaders.name(d->vertexShader), "dxvanimprelit.xvu");
        EXPECT_STREQ(content.pcTables.pixelShaders.name(d->pixelShader), "dxpterrain.xpu");
        EXPECT_EQ(d->forceUnique, 1);
        EXPECT_EQ(d->passFlags & XboxShaderPassDescriptor::PassEnabled, 0);
        EXPECT_EQ(d->passFlags & XboxShaderPassDescriptor::PassDepthW, XboxShaderPassDescriptor::PassDepthW);
        EXPECT_FLOAT_EQ(d->detailMinimum, 12.5f);
        EXPECT_FLOAT_EQ(d->detailMaximum, 80.0f);
        EXPECT_EQ(d->camera, 0);
        EXPECT_EQ(d->textureMapCount, want.textureMaps.size());
        // Sampler records: ten a stage, the keys without a state left out.
        std::vector<SamplerStateRecord> samplers;
        for (std::uint32_t s = 0; s < want.textureMaps.size(); ++s)
            for (int k = 0; k < engine::SamplerKeyCount; ++k) {
                const engine::StateKey& key = engine::samplerKeys[std::size_t(k)];
                if (key.state != engine::NoDeviceState)
                    samplers.push_back({s, key.state, recorded(key, want.samplers[s][std::size_t(k)])});
            }
        EXPECT_EQ(d->samplerStates, samplers);
        std::vector<RenderStateRecord> states;
        for (int k = 0; k < engine::RenderStateKeyCount; ++k)
            states.push_back(
                {engine::renderStateKeys[std::size_t(k)].state, want.renderStates[std::size_t(k)]});
        EXPECT_EQ(d->renderStates, states);
        EXPECT_TRUE(d->textureStageStates.empty());
        ASSERT_NE(d->shaderParameters, nullptr);
        ASSERT_EQ(d->shaderConstantCount, 2);
        EXPECT_EQ(d->shaderParameters->records[0].reg, -62); // in key-table order
        EXPECT_FLOAT_EQ(d->shaderParameters->records[0].value[1], 0.25f);
        EXPECT_EQ(d->shaderParameters->records[1].reg, -33);
        EXPECT_FLOAT_EQ(d->shaderParameters->records[1].value[3], 4.0f);
        ASSERT_NE(d->animation, nullptr);
        EXPECT_TRUE(d->animation->vertex && d->animation->pixel);
        EXPECT_EQ(d->animation->needsInstanceCopies, 1);
        ASSERT_EQ(d->animation->animators.size(), 2u);
        auto* uv = dynamic_cast<engine::ShaderPassUvAnimator*>(d->animation->animators[0].get());
        ASSERT_NE(uv, nullptr);
        EXPECT_EQ(uv->stage, 1);
        EXPECT_FLOAT_EQ(uv->uVelocity, 0.5f);
        EXPECT_FLOAT_EQ(uv->vScale, 2.0f);
        auto* frames =
            dynamic_cast<engine::ShaderPassTextureFrameAnimator*>(d->animation->animators[1].get());
        ASSERT_NE(frames, nullptr);
        EXPECT_FLOAT_EQ(frames->framesPerSecond, 12.0f);
        EXPECT_EQ(d->animation->animatesWhilePaused, 1); // from the last animator section
    }
    XboxShaderPassDescriptor* first = content.pass(row, 0);
    const int dirt = content.tables.textures.find("mat\\dirt road");
    ASSERT_GE(dirt, 0);
    EXPECT_EQ(first->textureIndex[0], dirt);
    EXPECT_EQ(content.tables.textures.loadFlags(dirt), std::uint32_t(engine::TextureBuildMips));
    EXPECT_EQ(first->textureIndex[1], -6); // "&puddles", after the prologue's "&reflection"
    EXPECT_EQ(first->textureCoordinateIndex[0], 1);
    EXPECT_EQ(first->textureCoordinateIndex[1], 2);
    EXPECT_EQ(first->passFlags & XboxShaderPassDescriptor::PassMultipleMaps,
              XboxShaderPassDescriptor::PassMultipleMaps);
    XboxShaderPassDescriptor* second = content.pass(row, 1);
    EXPECT_EQ(second->textureIndex[0], engine::ShaderPassDescriptor::FrameBufferTexture);
    EXPECT_EQ(second->dependentMaterials[0], glow);
    EXPECT_EQ(second->dependentMaterials[1], -1);
    // The pixel animation shares its name between the two passes; unique data does not.
    EXPECT_EQ(first->animation->pixel.get(), second->animation->pixel.get());
    EXPECT_NE(first->animation->vertex.get(), second->animation->vertex.get());
    EXPECT_TRUE(reports.lines.empty()) << reports.lines.front();
}

TEST_F(MaterialFile, AbsentKeysTakeTheRowsTemplate) {
    engine::ShaderPassTemplates& templates = engine::shaderPassTemplates();
    templates.vehicle.vertexShaderName = "dxvdiffuse.xvu";
    templates.vehicle.pixelShaderName = "default.xpu";
    templates.vehicle.mipMap = 0;
    templates.vehicle.samplers[0][engine::SamplerAddressU] = 3;
    templates.vehicle.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] = 1;
    content.addText("car.dxm", "[General]\nTotalShaderPasses=1\n[ShaderPass_1]\nTextureMap_1=paint\n");
    const int row = content.loadMaterial("car", &templates.vehicle);
    XboxShaderPassDescriptor* d = content.pass(row, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(content.pcTables.vertexShaders.name(d->vertexShader), "dxvdiffuse.xvu");
    EXPECT_EQ(d->passFlags, XboxShaderPassDescriptor::PassEnabled);
    EXPECT_EQ(d->textureMapCount, 1);
    EXPECT_EQ(content.tables.textures.loadFlags(d->textureIndex[0]), 0u); // the template's MipMap 0
    EXPECT_EQ(d->textureCoordinateIndex[0], 0);
    EXPECT_EQ(d->samplerStates[0], (SamplerStateRecord{0, platform::ss::AddressU, 3}));
    EXPECT_EQ(d->samplerStates.size(), 10u);
    EXPECT_EQ(d->renderStates.size(), 53u);
    EXPECT_EQ(d->renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))].value, 1u);
    EXPECT_EQ(d->renderStates[0], (RenderStateRecord{platform::rs::ZFunc, 4}));
    EXPECT_FLOAT_EQ(d->detailMaximum, 100000.0f);
    EXPECT_EQ(d->shaderParameters, nullptr);
    EXPECT_EQ(d->animation, nullptr);
    EXPECT_EQ(d->camera, -1);
    XboxSurfaceMaterial* m = content.material(row);
    EXPECT_EQ(m->prologue, nullptr);
    EXPECT_EQ(m->epilogue, nullptr);
    EXPECT_EQ(m->filterStreamCount, 0);
}

// A pass without a vertex program (the interface's, drawn through the fixed transforms)
// asks for no program file: none is looked for, none reported missing, unlike a named one
// that is not there.
TEST_F(MaterialFile, APassWithoutAVertexProgramAsksForNoFile) {
    test::TraceCollector shaders("Shader");
    MaterialFileDesc none = test::plainMaterial("");
    none.passes[0].noVertexProgram = true;
    content.addMaterial("ui\\font.dxm", none);
    content.addMaterial("ui\\named.dxm", test::plainMaterial("icon.xvu"));
    const int fixed = content.loadMaterial("ui\\font", &engine::shaderPassTemplates().icon);
    const int named = content.loadMaterial("ui\\named", &engine::shaderPassTemplates().icon);
    ASSERT_NE(content.pass(fixed, 0), nullptr);
    ASSERT_NE(content.pass(named, 0), nullptr);
    EXPECT_STREQ(content.pcTables.vertexShaders.name(content.pass(fixed, 0)->vertexShader), "");
    content.pcTables.vertexShaders.loadReferencedShaders(nullptr);
    ASSERT_EQ(shaders.lines.size(), 1u);
    EXPECT_EQ(shaders.lines[0], "vertex shader icon.xvu is missing");
    const VertexShaderRecord* r = content.pcTables.vertexShaders.record(content.pass(fixed, 0)->vertexShader);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, -1);
}

TEST_F(MaterialFile, ARowWithoutAFileDrawsItsNameAsATexture) {
    engine::ShaderPassTemplates& templates = engine::shaderPassTemplates();
    templates.icon.vertexShaderName = "dxvicon.xvu";
    templates.icon.pixelShaderName = "dxpsprite.xpu";
    templates.icon.shaderType = 1;
    templates.icon.samplers[0][engine::SamplerMinFilter] = 3;
    const int row = content.loadMaterial("ui\\tex\\Logo.tga", &templates.icon);
    XboxShaderPassDescriptor* d = content.pass(row, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(content.material(row)->passCount, 1);
    EXPECT_STREQ(content.tables.textures.name(d->textureIndex[0]), "ui\\tex\\logo");
    EXPECT_EQ(content.tables.textures.loadFlags(d->textureIndex[0]), std::uint32_t(engine::TextureBuildMips));
    EXPECT_STREQ(content.pcTables.pixelShaders.name(d->pixelShader), "dxpsprite.xpu");
    EXPECT_EQ(d->shaderType, 1);
    EXPECT_EQ(d->passFlags,
              XboxShaderPassDescriptor::PassEnabled | XboxShaderPassDescriptor::PassIconTemplate);
    EXPECT_EQ(d->samplerStates[4], (SamplerStateRecord{0, platform::ss::MinFilter, 2}));
}

// One pass section's text (after the pass header) and what it records.
struct PassCase {
    const char* name;
    const char* keys;
    std::function<void(const XboxShaderPassDescriptor&)> check;
};

std::uint32_t stateOf(const XboxShaderPassDescriptor& d, const char* key) {
    return d.renderStates[std::size_t(engine::renderStateKeyIndex(key))].value;
}

std::uint32_t samplerOf(const XboxShaderPassDescriptor& d, std::uint32_t stage, std::uint32_t state) {
    for (const SamplerStateRecord& r : d.samplerStates)
        if (r.stage == stage && r.state == state) return r.value;
    return 0xDEAD;
}

TEST_F(MaterialFile, EdgeCasesOfThePassGrammar) {
    using platform::ss::MagFilter;
    const PassCase cases[] = {
        {"frame and display buffers without case",
         "totalTextureMaps=2\nTextureMap_1=FrameBuffer\nTextureMap_2=displaybuffer",
         [](auto& d) {
             EXPECT_EQ(d.textureIndex[0], -3);
             EXPECT_EQ(d.textureIndex[1], -4);
         }},
        {"anisotropic filtering records linear", "MAGFILTER_0=D3DTEXF_ANISOTROPIC",
         [](auto& d) { EXPECT_EQ(samplerOf(d, 0, MagFilter), 2u); }},
        {"names are matched with case, keys without", "magfilter_0=d3dtexf_point",
         [](auto& d) { EXPECT_EQ(samplerOf(d, 0, MagFilter), 2u); }},
        {"a key found in any case", "magfilter_0=D3DTEXF_POINT",
         [](auto& d) { EXPECT_EQ(samplerOf(d, 0, MagFilter), 1u); }},
        {"depth in W mode", "ZENABLE=D3DZB_USEW",
         [](auto& d) {
             EXPECT_EQ(d.passFlags & XboxShaderPassDescriptor::PassDepthW,
                       XboxShaderPassDescriptor::PassDepthW);
         }},
        {"keys that set nothing here", "PSCONSTANT0_3=0x55\nLOGICOP=7\nFRONTFACE=1",
         [](auto& d) {
             EXPECT_EQ(d.renderStates[std::size_t(engine::renderStateKeyIndex("PSCONSTANT0_3"))],
                       (RenderStateRecord{engine::NoDeviceState, 0x55}));
             EXPECT_EQ(stateOf(d, "LOGICOP"), 0u);
             EXPECT_EQ(stateOf(d, "FRONTFACE"), 0x900u);
         }},
        {"colour on a pass without maps is halved after its range",
         "totalTextureMaps=0\nShaderRGBA=255,255,255,255",
         [](auto& d) {
             ASSERT_NE(d.shaderParameters, nullptr);
             const float* v = d.shaderParameters->records[0].value;
             EXPECT_NEAR(v[3], 0.996f, 0.001f);
             EXPECT_NEAR(v[0], 0.498f, 0.001f);
             EXPECT_EQ(d.samplerStates.size(), 10u); // stage 0's samplers all the same
         }},
        {"a colour scale up to 4 is quartered", "ShaderColorScale=3,1,1,1",
         [](auto& d) { EXPECT_FLOAT_EQ(d.shaderParameters->records[0].value[0], 0.75f); }},
        {"three floats are not a constant", "FreeConstant0=1,2,3",
         [](auto& d) { EXPECT_EQ(d.shaderParameters, nullptr); }},
        {"texture matrix rows are stored transposed",
         "TexGenMatrixRow1=1,2,3,4\nTexGenMatrixRow2=5,6,7,8\nTexGenMatrixRow3=9,10,11,12\nTexGenMatrixRow4="
         "13,14,15,16",
         [](auto& d) {
             EXPECT_EQ(d.shaderParameters->records[0].value[1], 5.0f);
             EXPECT_EQ(d.shaderParameters->records[3].value[0], 4.0f);
         }},
        {"animatesWhilePaused in the pass section of a pass with animators",
         "TextureAnimation=unique\nanimatesWhilePaused=1\nnumAnimators=1",
         [](auto& d) {
             ASSERT_NE(d.animation, nullptr);
             EXPECT_EQ(d.animation->animatesWhilePaused, 0);
             EXPECT_EQ(d.animation->animators[0], nullptr); // the section has no known algorithm
         }},
        {"animatesWhilePaused in the pass section of a pass without animators",
         "TextureAnimation=unique\nanimatesWhilePaused=1",
         [](auto& d) { EXPECT_EQ(d.animation->animatesWhilePaused, 1); }},
        {"a mip map value other than 0 and 1 repeats the stage before",
         "totalTextureMaps=3\nTextureMap_1=a\nMipMap_1=1\nTextureMap_2=b\nMipMap_2=5\nTextureMap_3=c\nMipMap_"
         "3=0",
         [this](auto& d) {
             const engine::TextureMapStringTable& t = content.tables.textures;
             EXPECT_EQ(t.loadFlags(d.textureIndex[1]), std::uint32_t(engine::TextureBuildMips));
             EXPECT_EQ(t.loadFlags(d.textureIndex[2]), 0u);
         }},
        {"an empty map and the lowest bit of enable", "TextureMap_1=\"\"\nEnableThisShader=3",
         [](auto& d) {
             EXPECT_EQ(d.textureIndex[0], -1);
             EXPECT_EQ(d.passFlags & XboxShaderPassDescriptor::PassEnabled,
                       XboxShaderPassDescriptor::PassEnabled);
         }},
        {"more than four maps read four", "totalTextureMaps=6\nTextureMap_5=e",
         [](auto& d) {
             EXPECT_EQ(d.textureMapCount, 4);
             EXPECT_EQ(d.samplerStates.size(), 40u);
         }},
        {"booleans by their first letter", "ALPHABLENDENABLE=yes\nZWRITEENABLE=Off\nFOGENABLE=F",
         [](auto& d) {
             EXPECT_EQ(stateOf(d, "ALPHABLENDENABLE"), 1u);
             EXPECT_EQ(stateOf(d, "ZWRITEENABLE"), 1u); // "O" is neither: the default
             EXPECT_EQ(stateOf(d, "FOGENABLE"), 0u);
         }},
    };
    int n = 0;
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "case" + std::to_string(++n);
        content.addText(name + ".dxm",
                        std::string("[General]\nTotalShaderPasses=1\n[ShaderPass_1]\n") + c.keys + "\n");
        const XboxShaderPassDescriptor* d = content.pass(content.loadMaterial(name.c_str()), 0);
        ASSERT_NE(d, nullptr);
        c.check(*d);
    }
}

TEST_F(MaterialFile, CountsPastTheFixedArraysAreClampedAndReported) {
    MaterialFileDesc file;
    file.passes.resize(12);
    for (int i = 0; i < 14; ++i)
        file.filterStreams.push_back(FilterStreamDesc{});
    content.addMaterial("big.dxm", file);
    XboxSurfaceMaterial* m = content.material(content.loadMaterial("big"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->passCount, 8);
    EXPECT_EQ(m->filterStreamCount, 10);
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_NE(reports.lines[0].find("14 filter streams"), std::string::npos);
    EXPECT_NE(reports.lines[1].find("12 shader passes"), std::string::npos);
}

// A prologue without the keys clears depth to the current render target's depth clear value
// and fogs in the red, green and blue of its clear colour; keys given win.
TEST_F(MaterialFile, AProloguesDepthClearAndFogColourDefaultToTheCurrentRenderTargets) {
    const auto prologueOf = [&](const char* name) {
        auto* p =
            dynamic_cast<XboxRenderPrologue*>(content.material(content.loadMaterial(name))->prologue.get());
        EXPECT_NE(p, nullptr) << name;
        return p ? p->settings : PrologueSettings{};
    };
    content.addText("bare.dxm", "[Prologue]\nuseFog=1\n");
    content.addText("given.dxm",
                    "[Prologue]\nclearValueZ=0.75\nfogColorRed=1\nfogColorGreen=2\nfogColorBlue=3\n");
    content.addText("alone.dxm", "[Prologue]\nuseFog=1\n");
    {
        XboxRenderTarget target;
        target.clearDepth = 0.25f;
        target.clearColour = 0x80102030;
        const PrologueSettings bare = prologueOf("bare");
        EXPECT_FLOAT_EQ(bare.clearValueZ, 0.25f);
        EXPECT_EQ(bare.fogColor[0], 0x10);
        EXPECT_EQ(bare.fogColor[1], 0x20);
        EXPECT_EQ(bare.fogColor[2], 0x30);
        const PrologueSettings given = prologueOf("given");
        EXPECT_FLOAT_EQ(given.clearValueZ, 0.75f);
        EXPECT_EQ(given.fogColor[2], 3);
    }
    // Without a render target: a depth of 1 and black.
    const PrologueSettings alone = prologueOf("alone");
    EXPECT_FLOAT_EQ(alone.clearValueZ, 1.0f);
    EXPECT_EQ(alone.fogColor[0], 0);
}

TEST_F(MaterialFile, EpilogueFilterPassesAreAtMostEight) {
    for (const auto& [passes, want] : {std::pair{20, 8}, std::pair{0, 0}, std::pair{5, 5}}) {
        MaterialFileDesc file;
        file.epilogue = EpilogueSettings{};
        file.epilogue->filterPasses = passes;
        const std::string name = "filter" + std::to_string(passes);
        content.addMaterial(name + ".dxm", file);
        auto* e = dynamic_cast<XboxRenderEpilogue*>(
            content.material(content.loadMaterial(name.c_str()))->epilogue.get());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->settings.filterPasses, want);
    }
}

TEST_F(MaterialFile, ASingleFilterStreamSectionMakesOneStream) {
    MaterialFileDesc file;
    FilterStreamDesc stream;
    stream.algorithm = "highDynamicRange";
    stream.shaderPassStart = 3;
    file.filterStreams = {stream};
    file.alwaysEnabled = 1;
    content.addMaterial("bloom.dxm", file);
    XboxSurfaceMaterial* m = content.material(content.loadMaterial("bloom"));
    ASSERT_EQ(m->filterStreamCount, 1);
    EXPECT_EQ(m->filterStreams[0]->firstPass, 3);
    EXPECT_EQ(m->filterStreams[0]->alwaysEnabled, 1);
    EXPECT_NE(dynamic_cast<XboxHighDynamicRange*>(m->filterStreams[0]->algorithm.get()), nullptr);
    // Algorithm names are compared with case.
    content.addText("hdr.dxm", "[FilterStream]\nfilterAlgorithm=hdr\n");
    EXPECT_EQ(content.material(content.loadMaterial("hdr"))->filterStreams[0]->algorithm, nullptr);
}

TEST_F(MaterialFile, TheEditorsMapMaterialReads) {
    content.addText("ui\\tex\\track_one_Map.dxm",
                    "[General]\n"
                    "TotalShaderPasses                               = 1\n"
                    "[ShaderPass_1]\n"
                    "VertexShaderName                                = DXVIcon.xvu\n"
                    "PixelShaderName                                 = DXPConstantColor.xpu\n"
                    "ForceUnique                                     = TRUE\n"
                    "totalTextureMaps                                = 1\n"
                    "TextureMap_1                                    = \"track_one_Map\"\n"
                    "TextureCoordinateIndex_1                        = 0\n");
    const int row = content.loadMaterial("ui\\tex\\track_one_map");
    XboxShaderPassDescriptor* d = content.pass(row, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->forceUnique, 1);
    EXPECT_STREQ(content.pcTables.vertexShaders.name(d->vertexShader), "dxvicon.xvu");
    EXPECT_STREQ(content.tables.textures.name(d->textureIndex[0]), "ui\\tex\\track_one_map");
}

TEST_F(MaterialFile, TemplatesReadTheirDefaultSection) {
    MaterialFileDesc templateFile;
    engine::ShaderPassParams params;
    params.vertexShaderName = "dxvprelit.xvu";
    params.pixelShaderName = "dxpsprite.xpu";
    params.shaderType = 1;
    params.mipMap = 0;
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < engine::SamplerKeyCount; ++k) {
            const engine::StateKey& key = engine::samplerKeys[std::size_t(k)];
            params.samplers[std::size_t(s)][std::size_t(k)] =
                key.kind == K::Accepted ? key.defaultValue : otherValue(key, k * 3 + s);
        }
    for (int k = 0; k < engine::RenderStateKeyCount; ++k) {
        const engine::StateKey& key = engine::renderStateKeys[std::size_t(k)];
        params.renderStates[std::size_t(k)] = otherValue(key, k);
    }
    templateFile.defaultShaderParams = params;
    content.addMaterial("appstart\\vehiclemt.dxm", templateFile);
    loadShaderPassTemplates();
    const engine::ShaderPassTemplates& t = engine::shaderPassTemplates();
    EXPECT_EQ(t.vehicle.vertexShaderName, "dxvprelit.xvu");
    EXPECT_EQ(t.vehicle.shaderType, 1);
    EXPECT_EQ(t.vehicle.mipMap, 0);
    EXPECT_EQ(t.vehicle.samplers, params.samplers);
    EXPECT_EQ(t.vehicle.renderStates, params.renderStates);
    // The others have no file and keep their built-in defaults.
    EXPECT_EQ(t.standard.vertexShaderName, "");
    EXPECT_EQ(reports.lines.size(), 3u);
    engine::ShaderPassParams missing;
    EXPECT_FALSE(XboxSurfaceMaterial::readShaderParams("appstart\\nothing", missing));
    // A template file without the section reads the section's own defaults.
    content.addText("appstart\\bare.dxm", "[General]\n");
    ASSERT_TRUE(XboxSurfaceMaterial::readShaderParams("appstart\\bare", missing));
    EXPECT_EQ(missing.vertexShaderName, "default.xvu");
    EXPECT_EQ(missing.pixelShaderName, "default.xpu");
}

TEST_F(MaterialFile, DependentMaterialsLoadOnceEvenWhenTheyDependOnEachOther) {
    content.tables.materials.add("mat\\a", nullptr);
    content.tables.materials.add("mat\\b", nullptr);
    content.tables.materials.add("fx\\c", nullptr);
    const auto depends = [](const char* first, const char* second) {
        MaterialFileDesc f;
        f.passes.resize(1);
        f.passes[0].dependentMaterials[0] = first;
        f.passes[0].dependentMaterials[1] = second;
        return f;
    };
    content.addMaterial("mat\\a.dxm", depends("b", "fx\\c"));
    content.addMaterial("mat\\b.dxm", depends("a", ""));
    content.addMaterial("fx\\c.dxm", MaterialFileDesc{});
    const int a = content.loadMaterial("mat\\a");
    engine::MaterialStringTable& materials = content.tables.materials;
    const int b = materials.find("mat\\b"), c = materials.find("fx\\c");
    ASSERT_NE(materials.material(b), nullptr);
    ASSERT_NE(materials.material(c), nullptr);
    EXPECT_EQ(content.pass(a, 0)->dependentMaterials[0], b); // relative to the material's folder
    EXPECT_EQ(content.pass(a, 0)->dependentMaterials[1], c); // a path of its own
    EXPECT_EQ(content.pass(b, 0)->dependentMaterials[0], a);
    EXPECT_EQ(materials.getTemplate(b), &engine::shaderPassTemplates().standard);
    EXPECT_EQ(materials.material(a)->getRefCount(), 1);
}

TEST_F(MaterialFile, IdenticalPassesOfTwoMaterialsMergeUnlessKeptApart) {
    XboxSurfaceShaderList list;
    MaterialFileDesc plain;
    plain.passes.resize(1);
    plain.passes[0].textureMaps = {{"rock", 1, 0}};
    MaterialFileDesc unique = plain;
    unique.passes[0].forceUnique = 1;
    MaterialFileDesc onFrame = plain;
    onFrame.passes[0].textureMaps = {{"FrameBuffer", 1, 0}};
    MaterialFileDesc blended = plain;
    blended.passes[0].renderStates[2] = 1; // ALPHABLENDENABLE
    content.addMaterial("rock1.dxm", plain);
    content.addMaterial("rock2.dxm", plain);
    content.addMaterial("rock3.dxm", unique);
    content.addMaterial("frame1.dxm", onFrame);
    content.addMaterial("frame2.dxm", onFrame);
    content.addMaterial("rock4.dxm", blended);
    for (const char* name : {"rock1", "rock2", "rock3", "frame1", "frame2", "rock4"})
        content.loadMaterial(name);
    content.tables.materials.rebuildShaderPasses();
    ASSERT_EQ(list.count(), 6);
    EXPECT_EQ(list.pass(0)->mergeTarget, list.pass(1));
    for (int slot = 1; slot < 6; ++slot)
        EXPECT_EQ(list.pass(slot)->mergeTarget, nullptr) << slot;
}

} // namespace
} // namespace pc
