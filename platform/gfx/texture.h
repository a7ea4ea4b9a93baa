// Textures, cube textures and the surfaces (texture levels, cube faces, the back buffer,
// depth-stencil surfaces) that locks, render targets and copies work on.
#pragma once

#include "platform/gfx/resource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Surface;

// One GL texture (2D or cube) with a system-memory copy of every level, so that levels
// can be locked for reading and writing; render-target textures keep no copy.
class BaseTexture : public Resource {
public:
    Format format() const { return format_; }
    uint32_t levelCount() const { return levels_; }
    uint32_t usage() const { return usage_; }
    bool isCube() const { return cube_; }
    uint32_t glName() const { return name_; }
    // What draws sample: a render-target texture's copy where the device keeps one.
    uint32_t sampledName() const { return sampleName_ ? sampleName_ : name_; }
    // The driver's storage of every level (decoded where the driver gets blocks decoded, and
    // a render target's sampled copy), and the bytes of the levels' copies kept here.
    uint64_t driverBytes() const;
    uint64_t copyBytes() const;

protected:
    BaseTexture(Device* device, bool cube, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                Format format, Pool pool);
    ~BaseTexture() override;
    void destroyGl() override;

    bool createGl();
    uint32_t levelWidth(uint32_t level) const;
    uint32_t levelHeight(uint32_t level) const;
    Result lockLevel(uint32_t face, uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags);
    Result unlockLevel(uint32_t face, uint32_t level);
    Result levelDesc(uint32_t level, SurfaceDesc* out) const;
    Surface* levelSurface(uint32_t face, uint32_t level);

private:
    friend class Device;
    friend class Surface;
    struct Level {
        std::vector<uint8_t> data;
        bool locked = false;
        bool readOnly = false;
        Rect dirty;
        Surface* surface = nullptr; // made on first request, owned by the texture
    };
    Level& level(uint32_t face, uint32_t level) { return faces_[face][level]; }
    // False when memory for a decoded copy cannot be had.
    bool upload(uint32_t face, uint32_t level);

    bool cube_;
    uint32_t width_, height_, levels_, usage_;
    Format format_;
    uint32_t name_ = 0;
    uint32_t sampleName_ = 0;
    bool sampleStale_ = false;
    bool nativeCompressed_ = false;
    std::vector<Level> faces_[6];
};

class Texture : public BaseTexture {
public:
    uint32_t width() const { return levelWidth(0); }
    uint32_t height() const { return levelHeight(0); }
    Result getLevelDesc(uint32_t level, SurfaceDesc* out) const { return levelDesc(level, out); }
    Result lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
        return lockLevel(0, level, out, rect, flags);
    }
    Result unlockRect(uint32_t level) { return unlockLevel(0, level); }
    // The surface of a level, with a reference for the caller; null for a level out of range.
    RefPtr<Surface> getSurfaceLevel(uint32_t level);

private:
    friend class Device;
    using BaseTexture::BaseTexture;
};

class CubeTexture : public BaseTexture {
public:
    uint32_t edgeLength() const { return levelWidth(0); }
    Result getLevelDesc(uint32_t level, SurfaceDesc* out) const { return levelDesc(level, out); }
    Result lockRect(CubeFace face, uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) {
        return lockLevel(uint32_t(face), level, out, rect, flags);
    }
    Result unlockRect(CubeFace face, uint32_t level) { return unlockLevel(uint32_t(face), level); }
    RefPtr<Surface> getCubeMapSurface(CubeFace face, uint32_t level);

private:
    friend class Device;
    using BaseTexture::BaseTexture;
};

// A surface: a level (or cube face level) of a texture, the back buffer, or a depth-stencil
// or render-target surface of its own.
class Surface : public Resource {
public:
    enum class Kind { TextureLevel, BackBuffer, DepthStencil, RenderTarget };

    Kind kind() const { return kind_; }
    Result getDesc(SurfaceDesc* out) const;
    uint32_t width() const;
    uint32_t height() const;
    Format format() const;
    // Texture levels lock through their texture; the back buffer and render targets (render
    // target texture levels too) read the pixels back, and write them again on unlock unless
    // the lock was read-only.
    Result lockRect(LockedRect* out, const Rect* rect, uint32_t flags);
    Result unlockRect();

private:
    friend class Device;
    friend class BaseTexture;
    Surface(Device* device, Kind kind);
    ~Surface() override;
    bool readsBack() const;
    void destroyGl() override;

    Kind kind_;
    BaseTexture* texture_ = nullptr; // TextureLevel: the owner (held while the surface is)
    uint32_t face_ = 0, level_ = 0;
    // BackBuffer and RenderTarget: a texture of the device's own; DepthStencil: a renderbuffer.
    uint32_t glName_ = 0;
    uint32_t width_ = 0, height_ = 0;
    Format format_ = Format::Unknown;
    std::vector<uint8_t> lockData_;
    bool locked_ = false, lockReadOnly_ = false;
};

} // namespace platform
