#include "engine/pc/xbox_surface_material.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/pc/d3d_state_names.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_distance_fade.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fade.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/texture_map.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pc {

using engine::ParamFile;
using engine::ShaderConstantRecord;
using engine::ShaderPassParams;
using engine::StateValueKind;

namespace {

// Four comma-separated floats, all present; false otherwise.
bool readFourFloats(ParamFile& file, const char* key, float out[4]) {
    char text[256];
    if (!file.readString(key, "", text, sizeof text)) return false;
    char* at = text;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        out[i] = std::strtof(at, &end);
        if (end == at) return false;
        at = end;
        if (i < 3) {
            if (*at != ',') return false;
            ++at;
        }
    }
    return true;
}

engine::RenderStringTables* renderTables() {
    return engine::RenderStringTables::current();
}

} // namespace

// --- Data items --------------------------------------------------------------------------

void XboxShaderParametersDataItem::draw() {
    for (const ShaderConstantRecord& r : records)
        vertexShaderConstants().setRegisters(r.reg, r.value, 1);
}

void XboxVertexAnimationData::draw() {
    for (const ShaderConstantRecord& r : constants)
        vertexShaderConstants().setRegisters(r.reg, r.value, 1);
}

engine::VertexAnimationData* XboxVertexAnimationData::copy() const {
    auto* c = new XboxVertexAnimationData;
    c->unique = unique;
    c->owner = owner;
    c->constants = constants;
    return c;
}

void XboxPixelAnimationData::draw() {
    RenderStateCache* cache = renderStateCache();
    if (!cache) return;
    for (const StageStateRecord& r : stageStates)
        cache->setTextureStageState(r.stage, r.state, r.value);
    for (const RenderStateRecord& r : renderStates)
        cache->setRenderState(r.state, r.value);
}

engine::PixelAnimationData* XboxPixelAnimationData::copy() const {
    auto* c = new XboxPixelAnimationData;
    c->unique = unique;
    c->owner = owner;
    c->stageStates = stageStates;
    c->renderStates = renderStates;
    return c;
}

// --- Pass descriptor ---------------------------------------------------------------------

XboxShaderPassDescriptor::XboxShaderPassDescriptor() = default;

XboxShaderPassDescriptor::~XboxShaderPassDescriptor() {
    if (PcRenderTables* pc = PcRenderTables::current()) {
        pc->vertexShaders.releaseShader(vertexShader);
        pc->pixelShaders.releaseShader(pixelShader);
    }
    for (std::int16_t index : textureIndex)
        releaseRenderTextureUse(index);
}

const ShaderPassParams& XboxShaderPassDescriptor::passTemplate() const {
    if (template_) return *template_;
    const ShaderPassParams* t = tables_ ? tables_->materials.getTemplate(materialRow) : nullptr;
    return t ? *t : engine::shaderPassTemplates().standard;
}

void XboxShaderPassDescriptor::addShaderUses(const std::string& vertexName, const std::string& pixelName) {
    PcRenderTables* pc = PcRenderTables::current();
    if (!pc) return;
    vertexShader = std::int16_t(pc->vertexShaders.add(vertexName.c_str(), nullptr));
    pc->vertexShaders.addUse(vertexShader);
    pixelShader = std::int16_t(pc->pixelShaders.add(pixelName.c_str(), nullptr));
    pc->pixelShaders.addUse(pixelShader);
}

void XboxShaderPassDescriptor::recordSamplers(ParamFile* file, int stage) {
    const auto& defaults = passTemplate().samplers[std::size_t(stage)];
    for (int k = 0; k < engine::SamplerKeyCount; ++k) {
        const engine::StateKey& key = engine::samplerKeys[std::size_t(k)];
        std::uint32_t value = defaults[std::size_t(k)];
        if (file) value = readStateValue(*file, key.key + std::to_string(stage), key.kind, value);
        if (key.state == engine::NoDeviceState) continue;
        // Anisotropic filtering is drawn as linear.
        if (key.kind == StateValueKind::Filter && key.state != platform::ss::MipFilter && value == 3)
            value = 2;
        samplerStates.push_back({std::uint32_t(stage), key.state, value});
    }
}

void XboxShaderPassDescriptor::recordRenderStates(ParamFile* file) {
    const ShaderPassParams& t = passTemplate();
    for (int k = 0; k < engine::RenderStateKeyCount; ++k) {
        const engine::StateKey& key = engine::renderStateKeys[std::size_t(k)];
        std::uint32_t value = t.renderStates[std::size_t(k)];
        if (file) value = readStateValue(*file, key.key, key.kind, value);
        renderStates.push_back({key.state, value});
        if (key.state == platform::rs::ZEnable && value == std::uint32_t(platform::ZBuffer::UseW))
            passFlags |= PassDepthW;
    }
}

int XboxShaderPassDescriptor::resolveTextureMap(const std::string& folder, const std::string& value,
                                                std::uint32_t loadFlags) {
    if (value.empty()) return NoTexture;
    if (value[0] == '&') {
        PcRenderTables* pc = PcRenderTables::current();
        return pc ? pc->renderTextures.addRenderTexture(value.c_str(), 0, 0, 0) : NoTexture;
    }
    if (engine::equalsNoCase(value, "FrameBuffer")) return FrameBufferTexture;
    if (engine::equalsNoCase(value, "DisplayBuffer")) return DisplayBufferTexture;
    return addTextureUse(folder + value, loadFlags);
}

std::vector<ShaderConstantRecord> XboxShaderPassDescriptor::readConstants(ParamFile& file) const {
    std::vector<ShaderConstantRecord> records;
    const bool halveColour = textureMapCount == 0 && !(passFlags & PassIconTemplate);
    for (const engine::ShaderConstantKey& key : engine::shaderConstantKeys) {
        ShaderConstantRecord r;
        if (!readFourFloats(file, key.key, r.value)) continue;
        r.reg = key.reg;
        for (float& v : r.value)
            v *= key.scale;
        if (r.reg >= -63 && r.reg <= -60) {
            const float m = *std::max_element(r.value, r.value + 4);
            const float range = m > 1.0f && m <= 2.0f ? 0.5f : m > 2.0f && m <= 4.0f ? 0.25f : 1.0f;
            for (float& v : r.value)
                v *= range;
            if (halveColour)
                for (int i = 0; i < 3; ++i)
                    r.value[i] *= 0.5f;
        }
        records.push_back(r);
    }
    return records;
}

engine::VertexAnimationData* XboxShaderPassDescriptor::createVertexAnimationData(ParamFile& file) {
    auto* data = new XboxVertexAnimationData;
    data->owner = this;
    data->constants = readConstants(file);
    return data;
}

engine::PixelAnimationData* XboxShaderPassDescriptor::createPixelAnimationData(ParamFile&) {
    auto* data = new XboxPixelAnimationData;
    data->owner = this;
    data->stageStates = textureStageStates;
    data->renderStates = renderStates;
    return data;
}

int XboxShaderPassDescriptor::read(const std::string& folder, ParamFile& file, int row, int passIndex, int) {
    materialRow = row;
    template_ = &passTemplate();
    if (template_ == &engine::shaderPassTemplates().icon) passFlags |= PassIconTemplate;
    file.selectSection("ShaderPass_" + std::to_string(passIndex + 1));
    const std::string vertexName =
        engine::readParamText(file, "VertexShaderName", template_->vertexShaderName.c_str(), 64);
    const std::string pixelName =
        engine::readParamText(file, "PixelShaderName", template_->pixelShaderName.c_str(), 64);
    addShaderUses(vertexName, pixelName);
    forceUnique = engine::readParamInt(file, "ForceUnique", 0);
    if (engine::readParamInt(file, "EnableThisShader", 1) & 1) passFlags |= PassEnabled;
    detailMinimum = engine::readParamFloat(file, "MaterialPassStart", 0.0f);
    detailMaximum = engine::readParamFloat(file, "MaterialPassEnd", 100000.0f);
    readDependentMaterials(file, folder);

    int maps = engine::readParamInt(file, "totalTextureMaps", 1);
    if (maps < 0 || maps > engine::MaxTextureStages) {
        platform::trace(platform::TraceLevel::Warning, "Material",
                        "a pass states %d texture maps; %d are read", maps, engine::MaxTextureStages);
        maps = std::clamp(maps, 0, engine::MaxTextureStages);
    }
    textureMapCount = std::uint8_t(maps);
    if (maps == 0) recordSamplers(&file, 0);
    std::uint32_t previousFlags = 0;
    for (int i = 1; i <= maps; ++i) {
        const std::string value = engine::readParamText(file, "TextureMap_" + std::to_string(i), "", 64);
        const int mip = engine::readParamInt(file, "MipMap_" + std::to_string(i), template_->mipMap);
        // 1 mip maps, 0 none, anything else the previous stage's choice.
        const std::uint32_t loadFlags = mip == 1 ? engine::TextureBuildMips : mip == 0 ? 0 : previousFlags;
        previousFlags = loadFlags;
        textureIndex[i - 1] = std::int16_t(resolveTextureMap(folder, value, loadFlags));
        recordSamplers(&file, i - 1);
        textureCoordinateIndex[i - 1] =
            std::uint8_t(engine::readParamInt(file, "TextureCoordinateIndex_" + std::to_string(i), 0));
    }
    if (maps > 1) passFlags |= PassMultipleMaps;
    recordRenderStates(&file);
    const std::string cameraName = engine::readParamText(file, "Camera", "", 64);
    camera = !cameraName.empty() && tables_ ? tables_->cameraNames.find(cameraName.c_str()) : -1;

    std::vector<ShaderConstantRecord> constants = readConstants(file);
    shaderConstantCount = std::int32_t(constants.size());
    if (constants.size() >= 4 && constants[0].reg == engine::TexGenMatrixRow1Register) {
        // The four rows as written are the columns of the matrix the registers hold.
        ShaderConstantRecord rows[4] = {constants[0], constants[1], constants[2], constants[3]};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                constants[std::size_t(i)].value[j] = rows[j].value[i];
    }
    if (!constants.empty()) {
        shaderParameters = std::make_unique<XboxShaderParametersDataItem>();
        shaderParameters->records = std::move(constants);
    }
    readAnimations(file, passIndex);
    return 1;
}

int XboxShaderPassDescriptor::loadFromTexture(const char* name) {
    template_ = &passTemplate();
    shaderType = template_->shaderType;
    addShaderUses(template_->vertexShaderName, template_->pixelShaderName);
    passFlags = PassEnabled;
    if (template_ == &engine::shaderPassTemplates().icon) passFlags |= PassIconTemplate;
    textureIndex[0] = std::int16_t(addTextureUse(
        name ? name : "", template_->mipMap == 1 ? std::uint32_t(engine::TextureBuildMips) : 0u));
    textureCoordinateIndex[0] = 0;
    textureMapCount = 1;
    recordSamplers(nullptr, 0);
    recordRenderStates(nullptr);
    return 1;
}

bool XboxShaderPassDescriptor::isSameAs(const engine::ShaderPassDescriptor& otherBase) const {
    const auto* other = dynamic_cast<const XboxShaderPassDescriptor*>(&otherBase);
    if (!other || forceUnique == 1 || other->forceUnique == 1) return false;
    if (vertexShader != other->vertexShader || pixelShader != other->pixelShader || camera != other->camera ||
        textureMapCount != other->textureMapCount || detailMinimum != other->detailMinimum ||
        detailMaximum != other->detailMaximum)
        return false;
    for (int s = 0; s < engine::MaxTextureStages; ++s) {
        // Passes on render textures, the frame buffer or the display buffer never merge.
        if (textureIndex[s] != other->textureIndex[s] || textureIndex[s] < -1 ||
            textureCoordinateIndex[s] != other->textureCoordinateIndex[s])
            return false;
    }
    if ((passFlags & PassEnabled) != (other->passFlags & PassEnabled)) return false;
    if (renderStates != other->renderStates || textureStageStates != other->textureStageStates ||
        samplerStates != other->samplerStates)
        return false;
    if (!animation && !other->animation) return true;
    if (!animation || !other->animation) return false;
    const engine::ShaderPassAnimationSet& a = *animation;
    const engine::ShaderPassAnimationSet& b = *other->animation;
    for (std::size_t s = 0; s < a.texture.size(); ++s)
        if (a.texture[s].get() != b.texture[s].get()) return false;
    return a.vertex.get() == b.vertex.get() && a.pixel.get() == b.pixel.get() && !a.anyUnique();
}

void XboxShaderPassDescriptor::begin(std::int32_t frameNumber) {
    platform::Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    PcRenderTables* pc = PcRenderTables::current();
    if (!device || !cache) return;
    if (pc) setCurrentPixelKind(pc->pixelShaders.record(pixelShader));
    for (std::uint32_t s = 0; s < 4; ++s)
        device->setTexture(s, nullptr);
    bool lightPole = false;
    for (int s = 0; s < textureMapCount; ++s) {
        const int index = textureIndex[s];
        if (index >= 0 && tables_) {
            engine::BaseTextureMap* t = tables_->textures.texture(index);
            const auto* file = dynamic_cast<engine::TextureMap*>(t);
            if (file && (engine::equalsNoCase(file->name, LightPoleTextures[0]) ||
                         engine::equalsNoCase(file->name, LightPoleTextures[1]))) {
                lightPole = true;
                continue;
            }
            const int frame = frameNumber >= 0 ? frameNumber : int(getTextureFrame(s));
            if (auto* shown = dynamic_cast<XboxTextureMap*>(t ? t->getFrame(frame) : nullptr))
                shown->bindToStage(std::uint32_t(s));
        } else if (index < NoTexture && pc) {
            device->setTexture(std::uint32_t(s), pc->renderTextures.texture(index));
        }
    }
    cache->setLightPoleTexture(lightPole);
    for (const StageStateRecord& r : textureStageStates)
        cache->setTextureStageState(r.stage, r.state, r.value);
    for (const SamplerStateRecord& r : samplerStates)
        cache->setSamplerState(r.stage, r.state, r.value);
    for (const RenderStateRecord& r : renderStates)
        if (r.state < platform::kRenderStateCount) cache->setRenderState(r.state, r.value);
    // The colour scales start white for every pass.
    const float white[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    vertexShaderConstants().setRegisters(engine::ColorScaleRegister, &white[0][0], 2);
}

void XboxShaderPassDescriptor::end() {
    platform::Device* device = renderDevice();
    if (!device) return;
    for (int s = 0; s < textureMapCount; ++s)
        if (textureIndex[s] == FrameBufferTexture || textureIndex[s] == DisplayBufferTexture)
            device->setTexture(std::uint32_t(s), nullptr);
}

void XboxShaderPassDescriptor::selectVertexShader(int variant) {
    PcRenderTables* pc = PcRenderTables::current();
    const VertexShaderRecord* r = pc ? pc->vertexShaders.record(vertexShader) : nullptr;
    if (platform::Device* device = renderDevice())
        device->setVertexShader(r ? r->variants[variant & 1].get() : nullptr);
    if (RenderStateCache* cache = renderStateCache()) cache->setVertexKind(r ? r->kind : -1);
}

// --- Prologue, epilogue, filter streams ----------------------------------------------------

XboxRenderPrologue::~XboxRenderPrologue() {
    releaseRenderTextureUse(targetIndex);
}

int XboxRenderPrologue::read(ParamFile& file) {
    PrologueSettings& s = settings;
    s.shaderPassStart = engine::readParamInt(file, "ShaderPassStart", 1);
    s.shaderPassEnd = engine::readParamInt(file, "ShaderPassEnd", 1);
    s.renderTargetLocation = engine::readParamText(file, "renderTargetLocation", "", 128);
    s.zBufferLocation = engine::readParamText(file, "zBufferLocation", "", 128);
    s.renderTargetWidth = engine::readParamInt(file, "renderTargetWidth", 0);
    s.renderTargetHeight = engine::readParamInt(file, "renderTargetHeight", 0);
    s.textureFrameBufferFormat = engine::readParamInt(file, "textureFrameBufferFormat", 21);
    s.textureFrameBufferWriteMask = engine::readParamInt(file, "textureFrameBufferWriteMask", 0);
    s.textureZBufferFormat = engine::readParamInt(file, "textureZBufferFormat", 75);
    s.clearTargetBeforeUse = engine::readParamInt(file, "clearTargetBeforeUse", 1);
    s.clearZBeforeUse = engine::readParamInt(file, "clearZBeforeUse", 1);
    const char* clearKeys[4] = {"clearColorRed", "clearColorGreen", "clearColorBlue", "clearColorAlpha"};
    for (int i = 0; i < 4; ++i)
        s.clearColor[i] = engine::readParamInt(file, clearKeys[i], 0);
    // Unless given, the target clears and fogs as the render target current at load does.
    const auto* current = dynamic_cast<const XboxRenderTarget*>(engine::RenderTarget::current());
    s.clearValueZ = engine::readParamFloat(file, "clearValueZ", current ? current->clearDepth : 1.0f);
    s.preserveBorderForClamp = engine::readParamInt(file, "preserveBorderForClamp", 0);
    const char* fogKeys[3] = {"fogColorRed", "fogColorGreen", "fogColorBlue"};
    const std::uint32_t clear = current ? current->clearColour : 0;
    for (int i = 0; i < 3; ++i)
        s.fogColor[i] = engine::readParamInt(file, fogKeys[i], int((clear >> (16 - 8 * i)) & 0xFF));
    s.useFog = engine::readParamInt(file, "useFog", 0);
    s.distanceFade = engine::readParamInt(file, "distanceFade", 0);
    s.filterTexture = engine::readParamInt(file, "filterTexture", 0);
    s.filterSourceLocation = engine::readParamText(file, "filterSourceLocation", "RenderTarget", 128);
    s.filterPasses = engine::readParamInt(file, "filterPasses", 0);
    s.camera = engine::readParamText(file, "Camera", "", 128);
    targetWidth = std::uint32_t(std::max(s.renderTargetWidth, 0));
    targetHeight = std::uint32_t(std::max(s.renderTargetHeight, 0));
    if (engine::RenderStringTables* tables = renderTables(); tables && !s.camera.empty())
        cameraRow = tables->cameraNames.find(s.camera.c_str());
    PcRenderTables* pc = PcRenderTables::current();
    if (pc && !s.renderTargetLocation.empty() && s.renderTargetLocation[0] == '&')
        targetIndex =
            pc->renderTextures.addRenderTexture(s.renderTargetLocation.c_str(), targetWidth, targetHeight,
                                                std::uint32_t(s.textureFrameBufferFormat));
    if (s.distanceFade)
        if (const engine::RenderScene* scene = engine::RenderScene::current())
            if (engine::DistanceFade* fade = scene->distanceFade())
                fade->setTargetSize(float(targetWidth), float(targetHeight));
    platform::Device* device = renderDevice();
    if (device && !s.zBufferLocation.empty() && s.zBufferLocation[0] == '&' && targetWidth && targetHeight)
        depthSurface = device->createDepthStencilSurface(targetWidth, targetHeight,
                                                         platform::Format(s.textureZBufferFormat));
    return 1;
}

bool XboxRenderPrologue::drawsAlone() const {
    return targetIndex <= -5 && depthSurface && settings.clearTargetBeforeUse && settings.clearZBeforeUse &&
           !settings.distanceFade && !settings.filterTexture;
}

std::uint32_t XboxRenderPrologue::clearColour() const {
    const auto byte = [](std::int32_t v) { return std::uint32_t(v) & 0xFF; };
    return byte(settings.clearColor[3]) << 24 | byte(settings.clearColor[0]) << 16 |
           byte(settings.clearColor[1]) << 8 | byte(settings.clearColor[2]);
}

void XboxRenderPrologue::draw() {
    platform::Device* device = renderDevice();
    PcRenderTables* pc = PcRenderTables::current();
    if (!device || !pc || settings.filterTexture) return;
    platform::Texture* target = targetIndex <= -5 ? pc->renderTextures.texture(targetIndex) : nullptr;
    if (settings.distanceFade) {
        // The scene's distance fade copies the camera's part of the frame into the target.
        const engine::RenderScene* scene = engine::RenderScene::current();
        if (engine::DistanceFade* fade = scene ? scene->distanceFade() : nullptr)
            copyDistanceFadeBackBuffer(*fade, target);
        return;
    }
    // A prologue without a target of its own draws its passes into the current one.
    if (!target) return;
    if (!targetSurface || targetSurfaceOf != target) {
        targetSurface = target->getSurfaceLevel(0);
        targetSurfaceOf = target;
    }
    device->setRenderTarget(0, targetSurface.get());
    if (depthSurface) device->setDepthStencilSurface(depthSurface.get());
    std::uint32_t flags = 0;
    if (settings.clearTargetBeforeUse) flags |= platform::clear::Target;
    if (settings.clearZBeforeUse) flags |= platform::clear::ZBuffer | platform::clear::Stencil;
    if (flags) device->clear(0, nullptr, flags, clearColour(), settings.clearValueZ, 0);
    device->setViewport({0, 0, target->width(), target->height(), 0.0f, 1.0f});
    if (settings.useFog)
        if (RenderStateCache* cache = renderStateCache())
            cache->setRenderState(platform::rs::FogColor, std::uint32_t(settings.fogColor[0] & 0xFF) << 16 |
                                                              std::uint32_t(settings.fogColor[1] & 0xFF)
                                                                  << 8 |
                                                              std::uint32_t(settings.fogColor[2] & 0xFF));
}

XboxRenderEpilogue::~XboxRenderEpilogue() {
    releaseRenderTextureUse(textureIndex);
}

int XboxRenderEpilogue::read(ParamFile& file) {
    EpilogueSettings& s = settings;
    s.filterTexture = engine::readParamInt(file, "filterTexture", 0);
    s.textureFrameBufferFormat = engine::readParamInt(file, "textureFrameBufferFormat", 21);
    s.filterPasses = std::clamp(engine::readParamInt(file, "filterPasses", 1), 0, MaxFilterPasses);
    s.renderTargetWidth = engine::readParamInt(file, "renderTargetWidth", 256);
    s.renderTargetHeight = engine::readParamInt(file, "renderTargetHeight", 256);
    s.textureMapName = engine::readParamText(file, "TextureMapName", "", 64);
    PcRenderTables* pc = PcRenderTables::current();
    if (pc && !s.textureMapName.empty() && s.textureMapName[0] == '&')
        textureIndex = pc->renderTextures.addRenderTexture(s.textureMapName.c_str(), 0, 0, 0);
    return 1;
}

int XboxHighDynamicRange::read(ParamFile& file) {
    settings.hdrAlphaScale = engine::readParamFloat(file, "hdrAlphaScale", 1.0f);
    settings.hdrColorScale = engine::readParamFloat(file, "hdrColorScale", 1.0f);
    settings.hdrDebug = engine::readParamInt(file, "hdrDebug", 0);
    settings.hdrBufferSize = engine::readParamInt(file, "hdrBufferSize", 128);
    settings.hdrNumPasses = engine::readParamInt(file, "hdrNumPasses", 1);
    settings.hdrTextureFormat = engine::readParamInt(file, "hdrTextureFormat", 0);
    format = settings.hdrTextureFormat == 0 ? 21 : 23;
    if (settings.hdrAlphaScale > 0.0f) alphaScale = settings.hdrAlphaScale;
    if (settings.hdrColorScale > 0.0f) colourScale = settings.hdrColorScale;
    debug = settings.hdrDebug > 0;
    width = height = settings.hdrBufferSize;
    setup(settings.hdrBufferSize, settings.hdrBufferSize, settings.hdrNumPasses, std::uint32_t(format));
    return 1;
}

int XboxClearFrameAlpha::read(ParamFile& file) {
    settings.renderTargetWidth = engine::readParamInt(file, "renderTargetWidth", 256);
    settings.renderTargetHeight = engine::readParamInt(file, "renderTargetHeight", 256);
    settings.renderTargetFormat = engine::readParamInt(file, "renderTargetFormat", 21);
    settings.filterPasses = engine::readParamInt(file, "filterPasses", 0);
    width = settings.renderTargetWidth;
    height = settings.renderTargetHeight;
    format = settings.renderTargetFormat;
    return 1;
}

int XboxFilterStream::read(ParamFile& file) {
    algorithmName = engine::readParamText(file, "filterAlgorithm", "", 64);
    if (algorithmName == "highDynamicRange" || algorithmName == "HDR")
        algorithm = std::make_unique<XboxHighDynamicRange>();
    else if (algorithmName == "clearFrameAlpha")
        algorithm = std::make_unique<XboxClearFrameAlpha>();
    if (algorithm) algorithm->read(file);
    return 1;
}

// --- Materials -----------------------------------------------------------------------------

std::unique_ptr<engine::RenderPrologue> XboxSurfaceMaterial::createPrologue() {
    return std::make_unique<XboxRenderPrologue>();
}
std::unique_ptr<engine::RenderEpilogue> XboxSurfaceMaterial::createEpilogue() {
    return std::make_unique<XboxRenderEpilogue>();
}
std::unique_ptr<engine::FilterStream> XboxSurfaceMaterial::createFilterStream() {
    return std::make_unique<XboxFilterStream>();
}
engine::ShaderPassDescriptor* XboxSurfaceMaterial::createPassDescriptor() {
    return new XboxShaderPassDescriptor;
}

bool XboxSurfaceMaterial::readShaderParams(const char* name, ShaderPassParams& params) {
    if (!name) return false;
    std::string fileName = name;
    engine::setFileExtension(fileName, ".dxm");
    ParamFile file;
    if (!file.load(fileName)) return false;
    file.selectSection("DefaultShaderParams");
    params.vertexShaderName = engine::readParamText(file, "VertexShaderName", "default.xvu", 64);
    params.pixelShaderName = engine::readParamText(file, "PixelShaderName", "default.xpu", 64);
    const std::string type = engine::readParamText(file, "ShaderType", "3D", 64);
    params.shaderType = engine::equalsNoCase(type, "2D") ? 1 : 0;
    params.mipMap = engine::readParamInt(file, "MipMap", 1);
    for (int stage = 0; stage < engine::MaxTextureStages; ++stage)
        for (int k = 0; k < engine::SamplerKeyCount; ++k) {
            const engine::StateKey& key = engine::samplerKeys[std::size_t(k)];
            params.samplers[std::size_t(stage)][std::size_t(k)] =
                readStateValue(file, key.key + std::to_string(stage), key.kind, key.defaultValue);
        }
    for (int k = 0; k < engine::RenderStateKeyCount; ++k) {
        const engine::StateKey& key = engine::renderStateKeys[std::size_t(k)];
        params.renderStates[std::size_t(k)] = readStateValue(file, key.key, key.kind, key.defaultValue);
    }
    return true;
}

void loadShaderPassTemplates() {
    engine::ShaderPassTemplates& t = engine::shaderPassTemplates();
    const std::pair<const char*, ShaderPassParams*> files[] = {
        {engine::ShaderPassTemplates::FreestyleFile, &t.freestyle},
        {engine::ShaderPassTemplates::StandardFile, &t.standard},
        {engine::ShaderPassTemplates::VehicleFile, &t.vehicle},
        {engine::ShaderPassTemplates::IconFile, &t.icon},
    };
    for (const auto& [name, params] : files)
        if (!XboxSurfaceMaterial::readShaderParams(name, *params))
            platform::trace(platform::TraceLevel::Warning, "Material",
                            "template %s is missing; defaults kept", name);
}

// --- The pass list ------------------------------------------------------------------------

void XboxSurfaceShaderPass::beginDescriptor() {
    if (auto* d = dynamic_cast<XboxShaderPassDescriptor*>(descriptor)) d->begin(frameNumber);
}

void XboxSurfaceShaderPass::endDescriptor() {
    if (auto* d = dynamic_cast<XboxShaderPassDescriptor*>(descriptor)) d->end();
}

void XboxSurfaceShaderPass::selectVertexVariant(int variant) {
    if (auto* d = dynamic_cast<XboxShaderPassDescriptor*>(descriptor)) d->selectVertexShader(variant);
}

void setViewConstants() {
    const auto* target = dynamic_cast<const XboxRenderTarget*>(engine::RenderTarget::current());
    if (!target) return;
    if (const engine::Camera* camera = target->camera) {
        const float position[4] = {camera->position.x, camera->position.y, camera->position.z, 1.0f};
        vertexShaderConstants().setRegisters(reg::CameraWorld, position, 1);
    }
    vertexShaderConstants().setRegisters(reg::TargetVector, target->targetVector, 1);
}

void XboxSurfaceShaderList::beginRender() {
    const float fixed[2][4] = {{0, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0.5f}};
    vertexShaderConstants().setRegisters(reg::Origin, &fixed[0][0], 2);
    setViewConstants();
}

void XboxSurfaceShaderList::runPrologue(engine::SurfaceShaderPass& pass) {
    if (pass.prologue->cameraRow >= 0) setViewConstants();
    pass.prologue->run();
}

void XboxSurfaceShaderList::runEpilogue(engine::SurfaceShaderPass& pass) {
    pass.epilogue->draw();
    setViewConstants();
    if (auto* target = dynamic_cast<XboxRenderTarget*>(engine::RenderTarget::current()))
        target->restoreFrameBuffer().draw();
}

std::unique_ptr<engine::SurfaceShaderPass>
XboxSurfaceShaderList::createPass(std::int32_t shaderType, std::int32_t materialRow, std::int32_t slot) {
    return std::make_unique<XboxSurfaceShaderPass>(shaderType, materialRow, slot);
}

} // namespace pc
