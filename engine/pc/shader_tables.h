// The platform's render tables. The shader tables: the vertex shader files (".xvu", GLSL vertex programs
// reading the constant registers) and the pixel shader files (".xpu", whose name only selects a pixel kind)
// that material passes name, each row with a use count and, once loaded, a record. Both load in bulk for the
// rows in use.
#pragma once

#include "engine/core/data/string_table.h"
#include "engine/pc/vertex_formats.h"
#include "platform/gfx/buffer.h"
#include "platform/gfx/resource.h"

#include <cstdint>
#include <string>

namespace platform {
class Device;
class Texture;
class VertexShader;
} // namespace platform

namespace pc {

struct PixelShaderRecord {
    std::string name; // at most 99 characters; empty when the file is missing
    std::int32_t kind = -1;
};

// The pixel kind of an (already lower-cased) pixel shader file name, -1 for any other.
std::int32_t pixelKindOfName(const char* name);
// The vertex kind of a vertex shader file name (without regard to case), -1 for any other.
std::int32_t vertexKindOfName(const char* name);

// Shader file names with use counts; column 0 holds the loaded record.
template <class Record> class ShaderStringTable : public engine::DynamicStringTable {
public:
    ShaderStringTable() : DynamicStringTable(2, true, false, 16, 0, 0) {}
    ~ShaderStringTable() override {
        for (int row = 0; row < rowCount(); ++row)
            delete record(row);
    }
    Record* record(int row) const { return static_cast<Record*>(column(row, 0)); }
    // One use less; the record goes with the last one.
    void releaseShader(int row) {
        if (!validRow(row) || useCount(row) <= 0) return;
        releaseUse(row);
        if (useCount(row) > 0) return;
        delete record(row);
        setColumn(row, 0, nullptr);
    }
};

class XboxPixelShaderStringTable : public ShaderStringTable<PixelShaderRecord> {
public:
    void loadReferencedShaders();
};

// Fills the record from "Shaders\" and the name: 0 (kind -1, no name) when the file is missing.
int loadPixelShader(PixelShaderRecord& record, const char* name);

struct VertexShaderRecord {
    std::string name;
    std::int32_t kind = -1;
    // The program and its second variant (the first again when the file has one program).
    platform::RefPtr<platform::VertexShader> variants[2];
};

class XboxVertexShaderStringTable : public ShaderStringTable<VertexShaderRecord> {
public:
    // Builds the programs on the device when one is given; without one only the kinds.
    void loadReferencedShaders(platform::Device* device);
};

// The line of a ".xvu" file that starts its second program.
inline constexpr const char* VertexVariantSeparator = "#variant";

// The render textures made by name: rows 0 to 4 stand for no texture, the render target,
// the frame buffer and the display buffer; a name beginning with "&" names a texture of its
// own, created once a size is known. Texture indices are the negated rows.
class XboxTextureMapManager : public engine::DynamicStringTable {
public:
    XboxTextureMapManager();
    ~XboxTextureMapManager() override;

    // One use of a "&" name (its texture made on the render device when a size is given and
    // it has none; format 6 is taken as 21); the negated row, or -1 for another name.
    int addRenderTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t format);
    void releaseRenderTexture(int index);
    platform::Texture* texture(int index) const;
    // The render target, frame buffer and display buffer textures, set by the render target.
    void setTexture(int index, platform::Texture* texture);
};

// Gives back a pass's or a target's use of a render texture index (nothing for others).
void releaseRenderTextureUse(int index);

// The platform's tables: vertex shaders, pixel shaders, render textures and vertex formats. The
// newest living instance is the current one.
class PcRenderTables {
public:
    PcRenderTables();
    ~PcRenderTables();
    PcRenderTables(const PcRenderTables&) = delete;
    PcRenderTables& operator=(const PcRenderTables&) = delete;
    static PcRenderTables* current();

    XboxVertexShaderStringTable vertexShaders;
    XboxPixelShaderStringTable pixelShaders;
    XboxTextureMapManager renderTextures;
    XboxVertexAttributeFormatStringTable vertexFormats;

private:
    PcRenderTables* previous_ = nullptr;
};

} // namespace pc
