// Texture maps: the engine's side of a texture (its flags, size and current frame), the
// texture read from one file, and the animated texture whose frames are such textures.
// The platform's subclass holds the device image; the engine makes textures through a
// maker that the platform installs.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/data/byte_reader.h"
#include "engine/render/object_ref.h"
#include "engine/world/streaming_component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class DataAccess;
class ManagedTextureGroup;
class SurfaceGeometry;
struct TextureFileImage;

// Texture load flags, as users ask for them and textures keep them.
enum TextureLoadFlags : std::uint32_t {
    TextureKeepOnReload = 0x01,
    TextureBuildMips = 0x02,
    TextureCube = 0x20,
    TextureAnimated = 0x40,
};

// The source layouts of createFromPixels, by their conversion codes.
enum PixelSourceLayout : std::uint32_t { Source555 = 555, Source888 = 888, Source8888 = 8888 };

class BaseTextureMap : public BaseObject {
public:
    BaseTextureMap();
    // Detaches the texture from the file that shares it.
    ~BaseTextureMap() override;

    // Whether data is a living texture (an item may carry another owner's data).
    static bool isLive(const void* data);

    // The frame to draw: the texture itself, or a frame of an animated texture (null when
    // there is no such frame).
    virtual BaseTextureMap* getFrame(int index) = 0;
    virtual void resetFrame() { currentFrame = 0; }
    virtual int frameCount() const { return 0; }

    std::uint32_t flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t currentFrame = 0;
    // The file system whose item shares this texture; null while unregistered.
    DataAccess* files = nullptr;
};

class TextureMap : public BaseTextureMap, public StreamingComponent {
public:
    TextureMap();
    ~TextureMap() override;

    BaseTextureMap* getFrame(int) override { return this; }

    // Reads one ".dxt" image at the reader's position and makes the device image from it.
    // 0 for a damaged image (traced with the name) or when the device refuses it.
    int loadFromFile(ByteReader& in, const char* fileName, std::uint32_t loadFlags);
    // The device image of a checked file image; the platform's body.
    virtual int loadImage(const TextureFileImage& image, std::uint32_t loadFlags);
    // A device image from rows of pixels of a source layout (pitch in bytes), widened to
    // 8888; with TextureBuildMips every level down to 1 x 1 is filtered from the first.
    virtual int createFromPixels(const std::uint8_t* pixels, std::uint32_t pixelWidth,
                                 std::uint32_t pixelHeight, std::uint32_t pitch, std::uint32_t sourceLayout,
                                 std::uint32_t loadFlags);
    // A cube texture's six faces, loaded by name; the platform's cube form.
    virtual int loadFaces(const char* faceName, int tag, std::uint32_t loadFlags);
    // Fills levels 1 and up from level 0.
    virtual int buildMipLevels() { return 0; }

    std::string name; // the file it was read from, at most 127 characters
    std::int32_t imageFormat = -1;
    std::int32_t mipLevels = 0;
    ObjectRef<SurfaceGeometry> geometry; // a ".dxs" file's surface
    // A cube texture's key in the loader's cube registry; empty for others.
    std::string cubeKey;
    // The managed texture group it is in, and its neighbours there.
    ManagedTextureGroup* group = nullptr;
    TextureMap* groupPrevious = nullptr;
    TextureMap* groupNext = nullptr;
};

class AnimTextureMap : public BaseTextureMap {
public:
    // Copies the current frame word into the frame; null past the last frame.
    BaseTextureMap* getFrame(int index) override;
    int frameCount() const override { return static_cast<int>(frames.size()); }
    // Reads an ".atx" file; 0 (traced) when it is damaged or a frame does not load.
    int load(ByteReader& in, const char* fileName, std::uint32_t loadFlags);

    std::vector<ObjectRef<TextureMap>> frames;
};

// The platform installs the maker of its texture form (cube selects the cube form).
// Returns the previous maker.
using TextureMapMaker = TextureMap* (*)(bool cube);
TextureMapMaker setTextureMapMaker(TextureMapMaker maker);
TextureMap* createTextureMap(bool cube);

// The texture-file lookup: the name with ".dxt", ".dxs", ".tga" and ".atx" in that order
// (cube textures from six faces under the ".dxt" name), each file's texture shared by every
// lookup while it lives. A texture with one reference for the caller, or null.
BaseTextureMap* loadTextureFile(const char* name, int tag, std::uint32_t loadFlags);

} // namespace engine
