// The PC side of materials: a pass's device states, shaders and constants as its section
// reads them, and how a pass is applied through the render state cache; the prologue,
// epilogue and filter streams with their keys; the material that makes these; and the pass
// list's PC forms.
#pragma once

#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_material.h"
#include "engine/render/surface_shader_list.h"
#include "platform/gfx/texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {

class XboxFilterFoundation;

struct RenderStateRecord {
    std::uint32_t state, value;
    bool operator==(const RenderStateRecord&) const = default;
};
struct StageStateRecord {
    std::uint32_t stage, state, value;
    bool operator==(const StageStateRecord&) const = default;
};
using SamplerStateRecord = StageStateRecord; // {sampler, state, value}

// A pass's constants, written into the constant registers with every entry it draws.
class XboxShaderParametersDataItem : public engine::GraphicsDataItem {
public:
    void draw() override;
    std::vector<engine::ShaderConstantRecord> records;
};

class XboxVertexAnimationData : public engine::VertexAnimationData {
public:
    void draw() override;
    engine::VertexAnimationData* copy() const override;
};

class XboxPixelAnimationData : public engine::PixelAnimationData {
public:
    void draw() override;
    engine::PixelAnimationData* copy() const override;
    std::vector<StageStateRecord> stageStates;
    std::vector<RenderStateRecord> renderStates;
};

class XboxShaderPassDescriptor : public engine::ShaderPassDescriptor {
public:
    enum : std::uint8_t {
        PassMultipleMaps = 0x01,
        PassEnabled = 0x02,
        PassDepthW = 0x08,
        PassIconTemplate = 0x10,
    };
    // Textures a pass never binds: they raise the light-pole flag of the presets instead.
    static constexpr const char* LightPoleTextures[2] = {"tex\\anaheim_pole2.dxt",
                                                         "tex\\anaheim_lightpole.dxt"};

    XboxShaderPassDescriptor();
    // Gives back its shader and render-texture uses.
    ~XboxShaderPassDescriptor() override;

    int read(const std::string& folder, engine::ParamFile& file, int materialRow, int passIndex,
             int passCount) override;
    int loadFromTexture(const char* name) override;
    bool isSameAs(const engine::ShaderPassDescriptor& other) const override;
    bool enabled() const override { return (passFlags & PassEnabled) != 0; }
    engine::GraphicsDataItem* passParameters() const override { return shaderParameters.get(); }

    // Applies the pass: its pixel kind, its textures (a pass drawn per texture frame binds
    // that frame, frameNumber; -1 the stage's current frame) and its recorded states.
    void begin(std::int32_t frameNumber);
    void end();
    // The pass's vertex shader (variant 0 or 1) on the device, and its kind for the presets.
    void selectVertexShader(int variant);
    const engine::ShaderPassParams& passTemplate() const;

    std::uint8_t passFlags = 0;
    std::int16_t vertexShader = -1;
    std::int16_t pixelShader = -1;
    std::vector<StageStateRecord> textureStageStates;
    std::vector<RenderStateRecord> renderStates;
    std::vector<SamplerStateRecord> samplerStates;
    std::int32_t camera = -1;
    std::unique_ptr<XboxShaderParametersDataItem> shaderParameters;

protected:
    engine::VertexAnimationData* createVertexAnimationData(engine::ParamFile& file) override;
    engine::PixelAnimationData* createPixelAnimationData(engine::ParamFile& file) override;

private:
    void addShaderUses(const std::string& vertexName, const std::string& pixelName);
    void recordSamplers(engine::ParamFile* file, int stage);
    void recordRenderStates(engine::ParamFile* file);
    int resolveTextureMap(const std::string& folder, const std::string& value, std::uint32_t loadFlags);
    // The constant keys present, scaled and range-adjusted.
    std::vector<engine::ShaderConstantRecord> readConstants(engine::ParamFile& file) const;

    const engine::ShaderPassParams* template_ = nullptr;
};

// The keys of a "Prologue" section.
struct PrologueSettings {
    std::int32_t shaderPassStart = 1, shaderPassEnd = 1;
    std::string renderTargetLocation;
    std::string zBufferLocation;
    std::int32_t renderTargetWidth = 0, renderTargetHeight = 0;
    std::int32_t textureFrameBufferFormat = 21;
    std::int32_t textureFrameBufferWriteMask = 0;
    std::int32_t textureZBufferFormat = 75;
    std::int32_t clearTargetBeforeUse = 1, clearZBeforeUse = 1;
    std::int32_t clearColor[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    float clearValueZ = 1.0f;
    std::int32_t preserveBorderForClamp = 0;
    std::int32_t fogColor[3] = {0, 0, 0};
    std::int32_t useFog = 0;
    std::int32_t distanceFade = 0;
    std::int32_t filterTexture = 0;
    std::string filterSourceLocation = "RenderTarget";
    std::int32_t filterPasses = 0;
    std::string camera;
    bool operator==(const PrologueSettings&) const = default;
};

class XboxRenderPrologue : public engine::RenderPrologue {
public:
    ~XboxRenderPrologue() override;
    int read(engine::ParamFile& file) override;
    // Switches to the target, clears it and sets its viewport (and fog colour). A prologue
    // that fades or filters leaves that to the distance fade and the filters.
    void draw() override;
    // The clear colour as A8R8G8B8.
    std::uint32_t clearColour() const;
    bool drawsAlone() const override;

    PrologueSettings settings;
    std::int32_t targetIndex = -1; // render texture, or -1 without a target of its own
    platform::RefPtr<platform::Surface> depthSurface;
    // The target texture's surface, held from one frame to the next: the device keeps one
    // framebuffer for it instead of making one anew each time the target is switched to.
    platform::RefPtr<platform::Surface> targetSurface;
    const platform::Texture* targetSurfaceOf = nullptr; // kept alive by the surface
};

// The keys of an "Epilogue" section.
struct EpilogueSettings {
    std::int32_t filterTexture = 0;
    std::int32_t textureFrameBufferFormat = 21;
    std::int32_t filterPasses = 1; // 0 no filter, at most 8
    std::int32_t renderTargetWidth = 256, renderTargetHeight = 256;
    std::string textureMapName;
    bool operator==(const EpilogueSettings&) const = default;
};

class XboxRenderEpilogue : public engine::RenderEpilogue {
public:
    static constexpr std::int32_t MaxFilterPasses = 8;
    ~XboxRenderEpilogue() override;
    int read(engine::ParamFile& file) override;
    // The texture filter belongs to the full-screen filters; nothing is drawn here yet.
    void draw() override {}

    EpilogueSettings settings;
    std::int32_t textureIndex = -1;
};

struct HdrSettings {
    float hdrAlphaScale = 1.0f, hdrColorScale = 1.0f;
    std::int32_t hdrDebug = 0, hdrBufferSize = 128, hdrNumPasses = 1, hdrTextureFormat = 0;
    bool operator==(const HdrSettings&) const = default;
};

struct ClearFrameAlphaSettings {
    std::int32_t renderTargetWidth = 256, renderTargetHeight = 256;
    std::int32_t renderTargetFormat = 21; // a stream without the key draws into A8R8G8B8
    std::int32_t filterPasses = 0;
    bool operator==(const ClearFrameAlphaSettings&) const = default;
};

// A bloom: the frame copied into a small texture, softened, and added back over the frame
// through the blur taps.
class XboxHighDynamicRange : public engine::FilterAlgorithm {
public:
    XboxHighDynamicRange();
    ~XboxHighDynamicRange() override;
    // Reads the keys, then sets up with the buffer size, passes and format they give.
    int read(engine::ParamFile& file) override;
    // The filter and the bloom texture on the render device; 0 without one.
    int setup(int bufferWidth, int bufferHeight, int passCount, std::uint32_t textureFormat);
    int execute() override;

    static bool bloomEnabled;
    HdrSettings settings;
    int bufferWidth = 0, bufferHeight = 0;
    platform::RefPtr<platform::Texture> bloomTexture;
    std::unique_ptr<XboxFilterFoundation> filter;
    std::int32_t colourAlphaShader = -1;
    std::int32_t mode = 1;
    std::int32_t passes = 0;
    float colourScale = 1.0f, alphaScale = 1.0f;
    bool debug = false;
};

// Clears the frame (colour only) to 0 where its material is drawn.
class XboxClearFrameAlpha : public engine::FilterAlgorithm {
public:
    int read(engine::ParamFile& file) override;
    int execute() override;
    static bool clearEnabled;
    ClearFrameAlphaSettings settings;
};

class XboxFilterStream : public engine::FilterStream {
public:
    // "highDynamicRange" or "HDR" and "clearFrameAlpha" (with case) make an algorithm.
    int read(engine::ParamFile& file) override;
};

class XboxSurfaceMaterial : public engine::SurfaceMaterial {
public:
    void setRenderStateTweak(engine::GraphicsDataItem* tweak) { renderStateTweak = tweak; }
    // A template's "DefaultShaderParams" (".dxm" added); false when the file cannot be read.
    static bool readShaderParams(const char* name, engine::ShaderPassParams& params);

protected:
    std::unique_ptr<engine::RenderPrologue> createPrologue() override;
    std::unique_ptr<engine::RenderEpilogue> createEpilogue() override;
    std::unique_ptr<engine::FilterStream> createFilterStream() override;
    engine::ShaderPassDescriptor* createPassDescriptor() override;
};

// The four templates from their files; a template whose file is missing keeps its defaults.
void loadShaderPassTemplates();

// The pass list's PC forms. A pass applies its descriptor around its entries and selects the
// vertex shader variant the entries ask for; each entry's geometry applies the render state
// cache's preset before its draw call.
class XboxSurfaceShaderPass : public engine::SurfaceShaderPass {
public:
    using SurfaceShaderPass::SurfaceShaderPass;

protected:
    void beginDescriptor() override;
    void endDescriptor() override;
    void selectVertexVariant(int variant) override;
};

// Sets the frame's constant registers first: -96 (0, 0, 0, 1), -95 (0.5, 0.5, 0.5, 0.5), the
// camera's position at -59 and the render target's fog vector at -93; a prologue that names a
// camera sets -59 again, and an epilogue is followed by both again and the return to the back
// buffer.
class XboxSurfaceShaderList : public engine::SurfaceShaderList {
protected:
    void beginRender() override;
    void runPrologue(engine::SurfaceShaderPass& pass) override;
    void runEpilogue(engine::SurfaceShaderPass& pass) override;
    std::unique_ptr<engine::SurfaceShaderPass> createPass(std::int32_t shaderType, std::int32_t materialRow,
                                                          std::int32_t slot) override;
};

// Registers -59 and -93 from the current render target and its camera.
void setViewConstants();

} // namespace pc
