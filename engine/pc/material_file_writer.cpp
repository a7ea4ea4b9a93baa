#include "engine/pc/material_file_writer.h"

#include "engine/core/data/param_file_writer.h"
#include "engine/pc/d3d_state_names.h"

namespace pc {

namespace {

// Sections in the order written, each flushed through the parameter-file writer.
class Writer {
public:
    void section(const std::string& name) {
        flush();
        name_ = name;
    }
    void key(const std::string& k, const std::string& value) { keys_.set(k, value); }
    void integer(const std::string& k, std::int32_t v) { keys_.set(k, int(v)); }
    void real(const std::string& k, float v) { keys_.set(k, v); }
    // Quoted where blanks must stay; empty texts, and texts no parameter file can hold, are
    // left out.
    void quoted(const std::string& k, const std::string& v) {
        std::string text;
        if (!v.empty() && engine::paramTextValue(v, text)) key(k, text);
    }
    void state(const std::string& k, engine::StateValueKind kind, std::uint32_t v) {
        key(k, stateValueText(kind, v));
    }
    std::string finish() {
        flush();
        return text_;
    }

private:
    void flush() {
        if (!name_.empty()) engine::writeParamSection(text_, name_, keys_);
        name_.clear();
        keys_ = {};
    }
    std::string text_;
    std::string name_;
    engine::ParamSectionSource keys_;
};

void samplerKeys(Writer& w, const std::array<std::uint32_t, engine::SamplerKeyCount>& values, int stage) {
    for (int k = 0; k < engine::SamplerKeyCount; ++k) {
        const engine::StateKey& key = engine::samplerKeys[std::size_t(k)];
        w.state(key.key + std::to_string(stage), key.kind, values[std::size_t(k)]);
    }
}

void renderStateKeys(Writer& w, const std::array<std::uint32_t, engine::RenderStateKeyCount>& values) {
    for (int k = 0; k < engine::RenderStateKeyCount; ++k) {
        const engine::StateKey& key = engine::renderStateKeys[std::size_t(k)];
        w.state(key.key, key.kind, values[std::size_t(k)]);
    }
}

void prologueKeys(Writer& w, const PrologueSettings& s) {
    w.section("Prologue");
    w.integer("ShaderPassStart", s.shaderPassStart);
    w.integer("ShaderPassEnd", s.shaderPassEnd);
    w.quoted("renderTargetLocation", s.renderTargetLocation);
    w.quoted("zBufferLocation", s.zBufferLocation);
    w.integer("renderTargetWidth", s.renderTargetWidth);
    w.integer("renderTargetHeight", s.renderTargetHeight);
    w.integer("textureFrameBufferFormat", s.textureFrameBufferFormat);
    w.integer("textureFrameBufferWriteMask", s.textureFrameBufferWriteMask);
    w.integer("textureZBufferFormat", s.textureZBufferFormat);
    w.integer("clearTargetBeforeUse", s.clearTargetBeforeUse);
    w.integer("clearZBeforeUse", s.clearZBeforeUse);
    const char* clearKeys[4] = {"clearColorRed", "clearColorGreen", "clearColorBlue", "clearColorAlpha"};
    for (int i = 0; i < 4; ++i)
        w.integer(clearKeys[i], s.clearColor[i]);
    w.real("clearValueZ", s.clearValueZ);
    w.integer("preserveBorderForClamp", s.preserveBorderForClamp);
    const char* fogKeys[3] = {"fogColorRed", "fogColorGreen", "fogColorBlue"};
    for (int i = 0; i < 3; ++i)
        w.integer(fogKeys[i], s.fogColor[i]);
    w.integer("useFog", s.useFog);
    w.integer("distanceFade", s.distanceFade);
    w.integer("filterTexture", s.filterTexture);
    w.quoted("filterSourceLocation", s.filterSourceLocation);
    w.integer("filterPasses", s.filterPasses);
    w.quoted("Camera", s.camera);
}

void streamKeys(Writer& w, const FilterStreamDesc& s) {
    w.integer("ShaderPassStart", s.shaderPassStart);
    w.quoted("filterAlgorithm", s.algorithm);
    if (s.algorithm == "highDynamicRange" || s.algorithm == "HDR") {
        w.real("hdrAlphaScale", s.hdr.hdrAlphaScale);
        w.real("hdrColorScale", s.hdr.hdrColorScale);
        w.integer("hdrDebug", s.hdr.hdrDebug);
        w.integer("hdrBufferSize", s.hdr.hdrBufferSize);
        w.integer("hdrNumPasses", s.hdr.hdrNumPasses);
        w.integer("hdrTextureFormat", s.hdr.hdrTextureFormat);
    } else if (s.algorithm == "clearFrameAlpha") {
        w.integer("renderTargetWidth", s.clearFrameAlpha.renderTargetWidth);
        w.integer("renderTargetHeight", s.clearFrameAlpha.renderTargetHeight);
        w.integer("renderTargetFormat", s.clearFrameAlpha.renderTargetFormat);
        w.integer("filterPasses", s.clearFrameAlpha.filterPasses);
    }
}

void passKeys(Writer& w, const MaterialPassDesc& p, int number) {
    w.section("ShaderPass_" + std::to_string(number));
    if (p.noVertexProgram)
        w.key("VertexShaderName", "\"\"");
    else
        w.quoted("VertexShaderName", p.vertexShaderName);
    w.quoted("PixelShaderName", p.pixelShaderName);
    w.integer("ForceUnique", p.forceUnique);
    w.integer("EnableThisShader", p.enableThisShader);
    w.real("MaterialPassStart", p.materialPassStart);
    w.real("MaterialPassEnd", p.materialPassEnd);
    for (int k = 0; k < 2; ++k)
        w.quoted("DependentMaterial_" + std::to_string(k + 1), p.dependentMaterials[k]);
    const int maps = int(p.textureMaps.size());
    w.integer("totalTextureMaps", p.totalTextureMaps >= 0 ? p.totalTextureMaps : maps);
    if (maps == 0) samplerKeys(w, p.samplers[0], 0);
    for (int i = 0; i < maps; ++i) {
        const TextureMapDesc& m = p.textureMaps[std::size_t(i)];
        const std::string n = std::to_string(i + 1);
        w.quoted("TextureMap_" + n, m.name);
        w.integer("MipMap_" + n, m.mipMap);
        if (i < engine::MaxTextureStages) samplerKeys(w, p.samplers[std::size_t(i)], i);
        w.integer("TextureCoordinateIndex_" + n, m.coordinateIndex);
    }
    renderStateKeys(w, p.renderStates);
    w.quoted("Camera", p.camera);
    for (const auto& [key, v] : p.shaderConstants)
        w.key(key, engine::paramNumber(v[0]) + ", " + engine::paramNumber(v[1]) + ", " +
                       engine::paramNumber(v[2]) + ", " + engine::paramNumber(v[3]));
    for (int s = 0; s < engine::MaxTextureStages; ++s)
        w.quoted("TextureAnimation_" + std::to_string(s + 1), p.textureAnimations[std::size_t(s)]);
    w.quoted("VertexAnimation", p.vertexAnimation);
    w.quoted("PixelAnimation", p.pixelAnimation);
    w.integer("numAnimators", std::int32_t(p.animators.size()));
    if (p.animatesWhilePaused >= 0) w.integer("animatesWhilePaused", p.animatesWhilePaused);
    for (std::size_t m = 0; m < p.animators.size(); ++m) {
        const AnimatorDesc& a = p.animators[m];
        w.section("ShaderPass_" + std::to_string(number) + "_Animator_" + std::to_string(m + 1));
        w.quoted("Algorithm", a.algorithm);
        w.integer("TextureIndex", a.textureIndex);
        w.quoted("Name", a.name);
        for (const auto& [key, value] : a.keys)
            w.key(key, value);
        if (a.animatesWhilePaused >= 0) w.integer("animatesWhilePaused", a.animatesWhilePaused);
    }
}

} // namespace

MaterialPassDesc::MaterialPassDesc() {
    const engine::ShaderPassParams defaults;
    vertexShaderName = "default.xvu";
    pixelShaderName = "default.xpu";
    samplers = defaults.samplers;
    renderStates = defaults.renderStates;
}

std::string writeMaterialFile(const MaterialFileDesc& file) {
    Writer w;
    if (file.prologue) prologueKeys(w, *file.prologue);
    if (!file.filterStreams.empty() && !file.filterSection && file.filterStreams.size() == 1 &&
        file.totalFilterStreams < 0) {
        w.section("FilterStream");
        w.integer("AlwaysEnabled", file.alwaysEnabled);
        streamKeys(w, file.filterStreams[0]);
    } else if (!file.filterStreams.empty() || file.filterSection) {
        w.section("FilterSection");
        w.integer("TotalFilterStreams", file.totalFilterStreams >= 0
                                            ? file.totalFilterStreams
                                            : std::int32_t(file.filterStreams.size()));
        w.integer("AlwaysEnabled", file.alwaysEnabled);
        for (std::size_t i = 0; i < file.filterStreams.size(); ++i) {
            w.section("FilterStream_" + std::to_string(i + 1));
            streamKeys(w, file.filterStreams[i]);
        }
    }
    if (file.defaultShaderParams) {
        const engine::ShaderPassParams& t = *file.defaultShaderParams;
        w.section("DefaultShaderParams");
        w.quoted("VertexShaderName", t.vertexShaderName);
        w.quoted("PixelShaderName", t.pixelShaderName);
        w.key("ShaderType", t.shaderType == 1 ? "2D" : "3D");
        w.integer("MipMap", t.mipMap);
        for (int stage = 0; stage < engine::MaxTextureStages; ++stage)
            samplerKeys(w, t.samplers[std::size_t(stage)], stage);
        renderStateKeys(w, t.renderStates);
    }
    w.section("General");
    w.integer("TotalShaderPasses",
              file.totalShaderPasses >= 0 ? file.totalShaderPasses : std::int32_t(file.passes.size()));
    for (std::size_t p = 0; p < file.passes.size(); ++p)
        passKeys(w, file.passes[p], int(p + 1));
    if (file.epilogue) {
        const EpilogueSettings& e = *file.epilogue;
        w.section("Epilogue");
        w.integer("filterTexture", e.filterTexture);
        w.integer("textureFrameBufferFormat", e.textureFrameBufferFormat);
        w.integer("filterPasses", e.filterPasses);
        w.integer("renderTargetWidth", e.renderTargetWidth);
        w.integer("renderTargetHeight", e.renderTargetHeight);
        w.quoted("TextureMapName", e.textureMapName);
    }
    return w.finish();
}

} // namespace pc
