#include "tools/content_build/shadow_content.h"

#include "engine/pc/material_file_writer.h"
#include "engine/render/material_keys.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/source_values.h"

namespace content {
namespace {

using engine::SourceLine;

// The programs the drawing picks its presets by: the caster drawn black and opaque, the
// terrain receiver in the shadow's colour at the texture's coverage.
constexpr const char* CasterVertex = "dxvanimshadowcaster.xvu";
constexpr const char* CasterPixel = "dxpshadowcaster.xpu";
constexpr const char* ReceiverVertex = "dxvterrainshadow.xvu";
constexpr const char* ReceiverPixel = "dxpixelshaderps2_10000000000000000.xpu";

void setState(pc::MaterialPassDesc& pass, const char* key, std::uint32_t value) {
    pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = value;
}

pc::MaterialFileDesc casterMaterial(int place, int size) {
    const std::string n = std::to_string(place);
    // The shadow camera is entered in the camera table under the material's own name.
    const std::string camera = "shadowCaster" + n;
    pc::PrologueSettings target;
    target.renderTargetLocation = "&shadow" + n;
    target.zBufferLocation = "&shadowDepth" + n;
    target.renderTargetWidth = target.renderTargetHeight = size;
    // White and clear where no caster falls: the receivers read the alpha as coverage.
    target.clearColor[0] = target.clearColor[1] = target.clearColor[2] = 255;
    target.clearColor[3] = 0;
    target.camera = camera;
    pc::MaterialPassDesc pass;
    pass.vertexShaderName = CasterVertex;
    pass.pixelShaderName = CasterPixel;
    pass.totalTextureMaps = 0;
    pass.camera = camera;
    setState(pass, "CULLMODE", 1); // D3DCULL_NONE
    setState(pass, "ZENABLE", 0);
    setState(pass, "ALPHABLENDENABLE", 0);
    pc::MaterialFileDesc file;
    file.prologue = target;
    file.passes = {pass};
    file.epilogue = pc::EpilogueSettings{};
    return file;
}

pc::MaterialFileDesc terrainReceiverMaterial(int place) {
    pc::MaterialPassDesc pass;
    pass.vertexShaderName = ReceiverVertex;
    pass.pixelShaderName = ReceiverPixel;
    pass.textureMaps = {{"&shadow" + std::to_string(place), 0, 0}};
    setState(pass, "ALPHABLENDENABLE", 1);
    setState(pass, "SRCBLEND", 5);  // D3DBLEND_SRCALPHA
    setState(pass, "DESTBLEND", 6); // D3DBLEND_INVSRCALPHA
    setState(pass, "ZWRITEENABLE", 0);
    pc::MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

} // namespace

bool parseShadowSource(const std::string& text, ShadowSource& out, std::string* error) {
    std::vector<std::string> words;
    bool seen = false;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words[0] != "shadows")
            return engine::sourceError(line, "a line is \"shadows\" and its options", error);
        if (seen) return engine::sourceError(line, "\"shadows\" comes twice", error);
        seen = true;
        StatementOptions o;
        if (!o.read(line, words, 1, {"count", "size"}, error) ||
            !o.integer("count", 1, 12, out.count, error) || !o.integer("size", 16, 1024, out.size, error))
            return false;
        if ((out.size & (out.size - 1)) != 0)
            return engine::sourceError(
                line, "the size " + std::to_string(out.size) + " is not a power of two", error);
    }
    if (!seen && error) *error = "there is no \"shadows\" line";
    return seen;
}

ContentBundle shadowBundle(const ShadowSource& source) {
    ContentBundle bundle{"Shadows.res", {}};
    for (int i = 1; i <= source.count; ++i) {
        const std::string n = std::to_string(i);
        bundle.files.push_back(textFile("Tex\\shadowCaster" + n + ".dxm",
                                        pc::writeMaterialFile(casterMaterial(i, source.size)),
                                        {"dxm", "param_file"}));
        bundle.files.push_back(textFile("Tex\\terrainShadowReceiver" + n + "LOD.dxm",
                                        pc::writeMaterialFile(terrainReceiverMaterial(i)),
                                        {"dxm", "param_file"}));
    }
    return bundle;
}

bool buildShadows(const std::filesystem::path& common, const std::set<std::string>& vertexShaders,
                  const std::set<std::string>& pixelShaders, ContentArchive& out, std::string* error) {
    const std::filesystem::path file = common / "shadows.txt";
    std::string text, reason;
    ShadowSource source;
    if (!readSourceFile(file, text, error)) return false;
    if (!parseShadowSource(text, source, &reason)) {
        if (error) *error = file.filename().string() + ": " + reason;
        return false;
    }
    for (const auto& [name, names] :
         {std::pair{CasterVertex, &vertexShaders}, std::pair{ReceiverVertex, &vertexShaders},
          std::pair{CasterPixel, &pixelShaders}, std::pair{ReceiverPixel, &pixelShaders}})
        if (!names->count(name)) {
            if (error) *error = file.filename().string() + ": the shaders hold no " + name;
            return false;
        }
    out.bundles.push_back(shadowBundle(source));
    return true;
}

} // namespace content
