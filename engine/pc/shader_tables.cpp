#include "engine/pc/shader_tables.h"

#include "engine/core/data/data_file.h"
#include "engine/core/data/host_path.h"
#include "engine/pc/render_device.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <cstring>

namespace pc {

namespace {

PcRenderTables* gCurrent = nullptr;

constexpr const char* pixelKindNames[] = {
    "dxpdebuggraphics.xpu",
    "dxpconstantcolor.xpu",
    "dxpixelshaderps2_10000000000000000.xpu",
    "dxpixelshaderps2_20000000000210011.xpu",
    "dxpconstantcolornotexture.xpu",
    "dxpsprite.xpu",
    "dxpfiltersimple.xpu",
    "dxpskytest.xpu",
    "dxpterrain.xpu",
    "default.xpu",
    "dxpixelshaderps2_20000000000250000.xpu",
    "dxpixelshaderps2_20000000000250011.xpu",
    "dxpixelshaderps2_10000000000000400.xpu",
    "dxpfilterblur.xpu",
    "dxpsunflare.xpu",
    "dxpshadowcaster.xpu",
    "dxpixelshaderps2_20000000000210000.xpu",
};

struct VertexKindName {
    const char* name;
    std::int32_t kind;
};
constexpr VertexKindName vertexKindNames[] = {
    {"dxvdebuggraphics.xvu", 0},
    {"dxvicon.xvu", 1},
    {"dxvprelit.xvu", 2},
    {"DXVAnimprelit.xvu", 3},
    {"dxvdiffuse.xvu", 4},
    {"DXVAnimdiffuse.xvu", 5},
    {"dxvdiffuseglossyspecularmap.xvu", 6},
    {"DXVAnimdiffuseglossyspecularmap.xvu", 7},
    {"dxvspecularmap.xvu", 8},
    {"DXVAnimspecularmap.xvu", 9},
    {"dxvparticles.xvu", 10},
    {"dxvparticlephysics.xvu", 11},
    {"dxvfiltertexture.xvu", 12},
    {"dxvskytest.xvu", 13},
    {"dxvterrain.xvu", 14},
    {"dxvconstantcolor.xvu", 15},
    {"DXVAnimconstantcolor.xvu", 16},
    {"dxvsunflare.xvu", 17},
    {"dxvanimshadowcaster.xvu", 18},
    {"dxvterrainshadow.xvu", 19},
    {"dxvshadowreceiver.xvu", 20},
    {"dxviconstretch.xvu", 21},
    {"dxvambientreflenvmap.xvu", 22},
    {"DXVAnimambientreflenvmap.xvu", 23},
    {"dxvecosystem2d.xvu", 24},
    {"dxvprelittextransform.xvu", 25},
    {"dxvprelitreflxzenvmap.xvu", 26},
    {"DXVAnimprelitreflxzenvmap.xvu", 27},
    {"dxvdiffusetextransform.xvu", 28},
    {"DXVAnimdiffusetextransform.xvu", 29},
};

// The bytes of "Shaders\" and the name, or false when there is no such file.
bool readShaderFile(const char* name, std::string& out) {
    std::vector<std::uint8_t> bytes;
    if (!name || !engine::readDataFile(std::string("Shaders\\") + name, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

std::int32_t pixelKindOfName(const char* name) {
    for (std::int32_t k = 0; k < std::int32_t(std::size(pixelKindNames)); ++k)
        if (name && std::strcmp(name, pixelKindNames[k]) == 0) return k;
    return -1;
}

std::int32_t vertexKindOfName(const char* name) {
    for (const VertexKindName& v : vertexKindNames)
        if (name && engine::equalsNoCase(name, v.name)) return v.kind;
    return -1;
}

int loadPixelShader(PixelShaderRecord& record, const char* name) {
    std::string bytes;
    if (!readShaderFile(name, bytes)) {
        platform::trace(platform::TraceLevel::Warning, "Shader", "pixel shader %s is missing",
                        name ? name : "");
        record.name.clear();
        record.kind = -1;
        return 0;
    }
    record.name = std::string(name).substr(0, 99);
    record.kind = pixelKindOfName(record.name.c_str());
    return 1;
}

void XboxPixelShaderStringTable::loadReferencedShaders() {
    for (int row = 0; row < rowCount(); ++row) {
        if (useCount(row) <= 0 || record(row)) continue;
        auto* r = new PixelShaderRecord;
        loadPixelShader(*r, name(row));
        setColumn(row, 0, r);
    }
}

void XboxVertexShaderStringTable::loadReferencedShaders(platform::Device* device) {
    for (int row = 0; row < rowCount(); ++row) {
        if (useCount(row) <= 0 || record(row)) continue;
        auto* r = new VertexShaderRecord;
        setColumn(row, 0, r);
        // No name: the pass has no vertex program and draws through the fixed transforms.
        if (!name(row) || !*name(row)) continue;
        std::string source;
        if (!readShaderFile(name(row), source)) {
            platform::trace(platform::TraceLevel::Warning, "Shader", "vertex shader %s is missing",
                            name(row));
            continue;
        }
        r->name = name(row);
        r->kind = vertexKindOfName(name(row));
        if (!device) continue;
        // An optional second program follows the separator line.
        std::string second;
        const std::size_t at = source.find(VertexVariantSeparator);
        if (at != std::string::npos && (at == 0 || source[at - 1] == '\n')) {
            const std::size_t next = source.find('\n', at);
            second = next == std::string::npos ? std::string() : source.substr(next + 1);
            source.resize(at);
        }
        r->variants[0] = device->createVertexShader(source);
        r->variants[1] = second.empty() ? r->variants[0] : device->createVertexShader(second);
        if (!r->variants[0] || !r->variants[1])
            platform::trace(platform::TraceLevel::Error, "Shader", "vertex shader %s does not build",
                            name(row));
    }
}

XboxTextureMapManager::XboxTextureMapManager() : DynamicStringTable(2, true, false, 16, 0, 0) {
    for (const char* reserved : {"Null", "NoTextureIndex", "RenderTargetTextureIndex",
                                 "FrameBufferTextureIndex", "DisplayBufferTextureIndex"})
        add(reserved, nullptr);
}

XboxTextureMapManager::~XboxTextureMapManager() {
    for (int row = 0; row < rowCount(); ++row)
        setTexture(-row, nullptr);
}

int XboxTextureMapManager::addRenderTexture(const char* textureName, std::uint32_t width,
                                            std::uint32_t height, std::uint32_t format) {
    if (!textureName || textureName[0] != '&') return -1;
    const int row = add(textureName, nullptr);
    if (row < 0) return -1;
    addUse(row);
    platform::Device* device = renderDevice();
    if (width && height && !texture(-row) && device) {
        const platform::Format f = format == 6 ? platform::Format::A8R8G8B8 : platform::Format(format);
        platform::RefPtr<platform::Texture> t = device->createTexture(
            width, height, 1, platform::usage::RenderTarget, f, platform::Pool::Default);
        if (!t)
            platform::trace(platform::TraceLevel::Error, "Texture",
                            "render texture %s (%ux%u, format %u) refused", textureName, width, height,
                            format);
        setColumn(row, 0, t.detach());
    }
    return -row;
}

void XboxTextureMapManager::releaseRenderTexture(int index) {
    const int row = -index;
    if (!validRow(row) || useCount(row) <= 0) return;
    releaseUse(row);
    if (useCount(row) == 0 && row > 4) setTexture(index, nullptr);
}

platform::Texture* XboxTextureMapManager::texture(int index) const {
    return static_cast<platform::Texture*>(column(-index, 0));
}

void XboxTextureMapManager::setTexture(int index, platform::Texture* t) {
    if (!validRow(-index)) return;
    if (t) t->addRef();
    if (platform::Texture* old = texture(index)) old->release();
    setColumn(-index, 0, t);
}

void releaseRenderTextureUse(int index) {
    if (gCurrent && index <= -5) gCurrent->renderTextures.releaseRenderTexture(index);
}

PcRenderTables::PcRenderTables() : previous_(gCurrent) {
    gCurrent = this;
}

PcRenderTables::~PcRenderTables() {
    if (gCurrent == this) gCurrent = previous_;
}

PcRenderTables* PcRenderTables::current() {
    return gCurrent;
}

} // namespace pc
