// Test content for the PC render forms: an archive of files our writers made, the platform's
// and the render model's tables, and the PC makers installed while it lives.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "engine/pc/material_file_writer.h"
#include "engine/pc/render_device.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/texture_file.h"
#include "engine/render/texture_map.h"
#include "platform/os/trace.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace pc::test {

struct RenderContent {
    // device: the device textures are made on (none: materials and their rows only).
    explicit RenderContent(platform::Device* device = nullptr) {
        setRenderDevice(device);
        installRenderForms();
    }
    ~RenderContent() {
        removeRenderForms();
        setRenderDevice(nullptr);
        engine::shaderPassTemplates() = engine::ShaderPassTemplates{};
    }

    // Files under the data folder, in an archive of their own.
    void add(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        engine::PakWriter pak;
        for (const auto& [name, bytes] : entries)
            pak.add("data\\" + name, bytes);
        files.addPak(pak, "content" + std::to_string(++archives) + ".pak");
    }
    void addText(const std::string& name, const std::string& text) {
        add({{name, engine::test::bytesOf(text)}});
    }
    void addMaterial(const std::string& name, const MaterialFileDesc& file) {
        addText(name, writeMaterialFile(file));
    }

    // The row of a material with one use of the template, loaded.
    int loadMaterial(const char* name, engine::ShaderPassParams* passTemplate = nullptr) {
        engine::MaterialStringTable& m = tables.materials;
        const int row = m.add(name, nullptr);
        m.setUser(row, passTemplate ? passTemplate : &engine::shaderPassTemplates().standard);
        m.loadMaterial(row);
        return row;
    }
    XboxSurfaceMaterial* material(int row) {
        return dynamic_cast<XboxSurfaceMaterial*>(tables.materials.material(row));
    }
    XboxShaderPassDescriptor* pass(int row, int index) {
        XboxSurfaceMaterial* m = material(row);
        return m ? dynamic_cast<XboxShaderPassDescriptor*>(m->pass(index)) : nullptr;
    }
    // Textures and shaders of the rows in use.
    void loadReferenced(platform::Device* device) {
        tables.textures.loadReferencedTextures();
        pcTables.vertexShaders.loadReferencedShaders(device);
        pcTables.pixelShaders.loadReferencedShaders();
    }

    engine::test::FileSystemFixture files;
    int archives = 0;
    PcRenderTables pcTables;
    engine::RenderStringTables tables;
};

// Keeps the trace quiet, collecting what a component reports.
struct TraceCollector {
    explicit TraceCollector(std::string component = "Material")
        : previous(platform::setTraceSink([this, c = std::move(component)](platform::TraceLevel,
                                                                           std::string_view from,
                                                                           std::string_view text) {
              if (from == c) lines.emplace_back(text);
          })) {}
    ~TraceCollector() { platform::setTraceSink(previous); }
    platform::TraceSink previous;
    std::vector<std::string> lines;
};

// A material of one pass: the vertex program and "default.xpu", no texture, no fog, both
// faces drawn.
inline MaterialFileDesc plainMaterial(const char* vertexShader) {
    MaterialPassDesc pass;
    pass.vertexShaderName = vertexShader;
    pass.pixelShaderName = "default.xpu";
    pass.totalTextureMaps = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("FOGENABLE"))] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] =
        std::uint32_t(platform::Cull::None);
    MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

// The bytes of one of the platform's shader files (in the source tree's shader folder).
inline std::vector<std::uint8_t> shaderFile(const std::string& name) {
    std::ifstream in(std::string(KESTRUN_SHADERS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A one-level A8R8G8B8 image filled by fill(x, y) -> 0xAARRGGBB.
template <class Fill> std::vector<std::uint8_t> argbTexture(std::uint32_t w, std::uint32_t h, Fill fill) {
    engine::TextureFileImage t;
    t.width = w;
    t.height = h;
    engine::TextureFileLevel level{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = fill(x, y);
            std::memcpy(level.bytes.data() + (std::size_t(y) * w + x) * 4, &c, 4);
        }
    t.levels.push_back(std::move(level));
    return engine::writeTextureImage(t);
}

} // namespace pc::test
