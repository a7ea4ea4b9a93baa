#include "engine/render/texture_map.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/data/tga_image.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_file.h"
#include "engine/world/streaming_manager.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace engine {

namespace {

constexpr std::size_t MaxTextureName = 127;

std::vector<const BaseTextureMap*>& liveTextures() {
    static std::vector<const BaseTextureMap*> live;
    return live;
}

// Cube textures have no file of their own: they are shared by their ".dxt" name here.
std::unordered_map<std::string, TextureMap*>& cubeTextures() {
    static std::unordered_map<std::string, TextureMap*> cubes;
    return cubes;
}

TextureMap* makePlainTexture(bool) {
    return new TextureMap;
}

TextureMapMaker gTextureMapMaker = makePlainTexture;

void warn(const char* name, const std::string& reason) {
    platform::trace(platform::TraceLevel::Warning, "Texture", "%s: %s", name, reason.c_str());
}

std::string clippedName(const std::string& name) {
    return name.substr(0, MaxTextureName);
}

// The four kinds of texture file, in the order they are looked for.
enum class FileKind { Dxt, Dxs, Tga, Atx };

BaseTextureMap* loadKind(FileKind kind, DataAccess& fs, int item, const std::string& file,
                         std::uint32_t flags) {
    if (kind == FileKind::Tga) {
        TgaImage image;
        if (!tgaLoad(item, image)) {
            warn(file.c_str(), "not a true-colour TGA image of 16, 24 or 32 bits");
            return nullptr;
        }
        const std::uint32_t depth = image.header.depth;
        const std::uint32_t layout = depth == 16 ? Source555 : depth == 24 ? Source888 : Source8888;
        TextureMap* t = createTextureMap(false);
        t->name = clippedName(file);
        if (!t->createFromPixels(image.pixels.data(), image.header.width, image.header.height,
                                 image.header.width * (depth / 8), layout, flags)) {
            warn(file.c_str(), "the device refused the image");
            t->release();
            return nullptr;
        }
        return t;
    }
    const std::vector<std::uint8_t> bytes = readItemBytes(fs, item);
    ByteReader in(bytes);
    if (kind == FileKind::Atx) {
        auto* a = new AnimTextureMap;
        if (!a->load(in, file.c_str(), flags)) {
            a->release();
            return nullptr;
        }
        return a;
    }
    TextureMap* t = createTextureMap(false);
    t->name = clippedName(file);
    bool ok;
    if (kind == FileKind::Dxs) {
        // Three words that are not used, then the surface the texture keeps.
        SurfaceGeometry* g = createSurfaceGeometry();
        t->geometry = ObjectRef<SurfaceGeometry>::adopt(g);
        ok = in.skip(SurfaceTextureHeaderBytes) &&
             readSurfaceGeometryRecord(std::span(bytes).subspan(SurfaceTextureHeaderBytes), *g) != 0;
        if (!ok) warn(file.c_str(), "the surface geometry is damaged");
        t->flags = flags;
    } else {
        ok = t->loadFromFile(in, file.c_str(), flags) != 0;
    }
    if (!ok) {
        t->release();
        return nullptr;
    }
    return t;
}

} // namespace

BaseTextureMap::BaseTextureMap() {
    liveTextures().push_back(this);
}

BaseTextureMap::~BaseTextureMap() {
    if (files != nullptr && DataAccess::current() == files) files->forgetCachedData(this);
    auto& live = liveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

bool BaseTextureMap::isLive(const void* data) {
    const auto& live = liveTextures();
    return data != nullptr && std::find(live.begin(), live.end(), data) != live.end();
}

TextureMap::TextureMap() = default;

TextureMap::~TextureMap() {
    if (!cubeKey.empty()) {
        auto& cubes = cubeTextures();
        if (auto it = cubes.find(cubeKey); it != cubes.end() && it->second == this) cubes.erase(it);
    }
}

int TextureMap::loadFromFile(ByteReader& in, const char* fileName, std::uint32_t loadFlags) {
    TextureFileImage image;
    std::string error;
    if (!readTextureImage(in, image, &error)) {
        warn(fileName, error);
        return 0;
    }
    flags = loadFlags;
    if (!loadImage(image, loadFlags)) {
        warn(fileName, "the device refused the image");
        return 0;
    }
    width = static_cast<std::int32_t>(image.width);
    height = static_cast<std::int32_t>(image.height);
    imageFormat = static_cast<std::int32_t>(image.formatCode);
    if (image.streamed()) registerForStreaming(fileName, StreamingManager::KindTextureMap, this);
    return 1;
}

int TextureMap::loadImage(const TextureFileImage&, std::uint32_t) {
    return 0;
}

int TextureMap::createFromPixels(const std::uint8_t*, std::uint32_t, std::uint32_t, std::uint32_t,
                                 std::uint32_t, std::uint32_t) {
    return 0;
}

int TextureMap::loadFaces(const char*, int, std::uint32_t) {
    return 0;
}

BaseTextureMap* AnimTextureMap::getFrame(int index) {
    if (index < 0 || index >= frameCount()) return nullptr;
    TextureMap* frame = frames[static_cast<std::size_t>(index)].get();
    frame->currentFrame = currentFrame;
    return frame;
}

int AnimTextureMap::load(ByteReader& in, const char* fileName, std::uint32_t loadFlags) {
    flags = loadFlags | TextureAnimated;
    std::uint32_t count = 0;
    std::string error;
    if (!readAnimatedTextureHeader(in, count, &error)) {
        warn(fileName, error);
        return 0;
    }
    frames.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto frame = ObjectRef<TextureMap>::adopt(createTextureMap(false));
        char frameName[MaxTextureName + 1];
        std::snprintf(frameName, sizeof frameName, "%s-Frame%u", fileName, i);
        frame->name = frameName;
        if (!frame->loadFromFile(in, frameName, flags)) return 0;
        frames.push_back(std::move(frame));
    }
    if (!frames.empty()) {
        width = frames[0]->width;
        height = frames[0]->height;
    }
    return 1;
}

TextureMapMaker setTextureMapMaker(TextureMapMaker maker) {
    TextureMapMaker previous = gTextureMapMaker;
    gTextureMapMaker = maker ? maker : makePlainTexture;
    return previous;
}

TextureMap* createTextureMap(bool cube) {
    return gTextureMapMaker(cube);
}

BaseTextureMap* loadTextureFile(const char* name, int tag, std::uint32_t loadFlags) {
    DataAccess* fs = DataAccess::current();
    if (!name || !*name || !fs) return nullptr;
    std::string base = name;
    setFileExtension(base, ".dxt");

    if (loadFlags & TextureCube) {
        const std::string key = lowerAscii(base);
        auto& cubes = cubeTextures();
        if (auto it = cubes.find(key); it != cubes.end()) {
            it->second->addRef();
            return it->second;
        }
        TextureMap* cube = createTextureMap(true);
        cube->name = clippedName(base);
        if (!cube->loadFaces(name, tag, loadFlags & ~std::uint32_t(TextureCube))) {
            warn(base.c_str(), "the cube texture's faces do not load");
            cube->release();
            return nullptr;
        }
        cube->cubeKey = key;
        cubes[key] = cube;
        return cube;
    }

    // The textures of the resident streamed sections first.
    if (StreamingManager* streaming = StreamingManager::current())
        if (auto* streamed = dynamic_cast<TextureMap*>(streaming->findStreamedTexture(base.c_str()))) {
            streamed->addRef();
            return streamed;
        }

    static constexpr struct {
        const char* extension;
        FileKind kind;
    } kinds[] = {
        {".dxt", FileKind::Dxt}, {".dxs", FileKind::Dxs}, {".tga", FileKind::Tga}, {".atx", FileKind::Atx}};
    for (const auto& k : kinds) {
        std::string file = base;
        setFileExtension(file, k.extension);
        int item = -1;
        const void* cached = nullptr;
        if (!fs->openCached(file, "rb", &item, &cached, 0)) continue;
        if (cached && BaseTextureMap::isLive(cached)) {
            auto* shared = const_cast<BaseTextureMap*>(static_cast<const BaseTextureMap*>(cached));
            shared->addRef();
            return shared;
        }
        // Another owner's data: the item was not opened for reading.
        if (cached && (item = fs->open(file)) < 0) continue;
        BaseTextureMap* t = loadKind(k.kind, *fs, item, file, loadFlags);
        if (t) {
            fs->setCachedData(item, t);
            t->files = fs;
        }
        fs->close(item);
        return t;
    }
    return nullptr;
}

} // namespace engine
