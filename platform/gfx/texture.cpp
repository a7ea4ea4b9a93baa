#include "platform/gfx/texture.h"

#include "platform/gfx/device.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

struct GlFormat {
    GLenum internal, format, type;
    GLint swizzle[4];
};

bool glFormatFor(Format f, GlFormat& out) {
    const GLint rgba[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    const GLint rgb1[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
    auto set = [&](GLenum i, GLenum fm, GLenum t, const GLint* sw) {
        out.internal = i;
        out.format = fm;
        out.type = t;
        std::copy(sw, sw + 4, out.swizzle);
        return true;
    };
    switch (f) {
    case Format::A8R8G8B8:
        return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba);
    case Format::X8R8G8B8:
        return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgb1);
    case Format::A8B8G8R8:
        return set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    case Format::R5G6B5:
        return set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, rgb1);
    case Format::A1R5G5B5:
        return set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgba);
    case Format::X1R5G5B5:
        return set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, rgb1);
    case Format::A4R4G4B4:
        return set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgba);
    case Format::X4R4G4B4:
        return set(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, rgb1);
    case Format::A8: {
        const GLint a[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, a);
    }
    case Format::L8: {
        const GLint l[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
        return set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, l);
    }
    case Format::A8L8: {
        const GLint la[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        return set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, la);
    }
    case Format::Dxt1:
    case Format::Dxt2:
    case Format::Dxt3:
    case Format::Dxt4:
    case Format::Dxt5:
        return set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, rgba);
    default:
        return false;
    }
}

GLenum compressedInternal(Format f) {
    switch (f) {
    case Format::Dxt1:
        return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case Format::Dxt2:
    case Format::Dxt3:
        return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    default:
        return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    }
}

uint32_t fullChain(uint32_t w, uint32_t h) {
    uint32_t levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

} // namespace

bool glTextureFormatSupported(Format f) {
    GlFormat g;
    return glFormatFor(f, g);
}

BaseTexture::BaseTexture(Device* device, bool cube, uint32_t width, uint32_t height, uint32_t levels,
                         uint32_t usageFlags, Format format, Pool pool)
    : Resource(device, pool), cube_(cube), width_(width), height_(height),
      levels_(levels == 0 ? fullChain(width, height) : std::min(levels, fullChain(width, height))),
      usage_(usageFlags), format_(format) {}

BaseTexture::~BaseTexture() = default;

uint32_t BaseTexture::levelWidth(uint32_t level) const {
    return std::max(1u, width_ >> level);
}
uint32_t BaseTexture::levelHeight(uint32_t level) const {
    return std::max(1u, height_ >> level);
}

uint64_t BaseTexture::driverBytes() const {
    uint64_t bytes = 0;
    const bool decoded = isCompressedFormat(format_) && !nativeCompressed_;
    for (uint32_t l = 0; l < levels_; ++l)
        bytes += decoded ? uint64_t(levelWidth(l)) * levelHeight(l) * 4
                         : levelBytes(format_, levelWidth(l), levelHeight(l));
    bytes *= cube_ ? 6 : 1;
    if (sampleName_) bytes += levelBytes(format_, width_, height_);
    return bytes;
}

uint64_t BaseTexture::copyBytes() const {
    uint64_t bytes = 0;
    for (const std::vector<Level>& face : faces_)
        for (const Level& l : face)
            bytes += l.data.capacity();
    return bytes;
}

bool BaseTexture::createGl() {
    GlFormat g;
    if (!glFormatFor(format_, g)) return false;
    nativeCompressed_ = isCompressedFormat(format_) && device_->nativeS3tc_;
    const GLenum target = cube_ ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    clearGlErrors();
    glGenTextures(1, &name_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, name_);
    device_->boundTextures_[0] = ~0u;
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(levels_ - 1));
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, g.swizzle);
    const bool shadow = !(usage_ & usage::RenderTarget);
    const uint32_t faces = cube_ ? 6 : 1;
    for (uint32_t f = 0; f < faces; ++f) {
        faces_[f].resize(levels_);
        const GLenum faceTarget = cube_ ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : GL_TEXTURE_2D;
        for (uint32_t l = 0; l < levels_; ++l) {
            const uint32_t w = levelWidth(l), h = levelHeight(l);
            if (shadow) faces_[f][l].data.assign(levelBytes(format_, w, h), 0);
            if (nativeCompressed_)
                glCompressedTexImage2D(faceTarget, GLint(l), compressedInternal(format_), GLsizei(w),
                                       GLsizei(h), 0, GLsizei(faces_[f][l].data.size()),
                                       faces_[f][l].data.data());
            else
                glTexImage2D(faceTarget, GLint(l), GLint(g.internal), GLsizei(w), GLsizei(h), 0, g.format,
                             g.type, nullptr);
        }
    }
    // A software renderer waits for every picture it has queued before a draw may sample a
    // texture that any of them still draws into; a copy, made once the texture's drawing is
    // done, is sampled without that wait.
    if (!shadow && !cube_ && levels_ == 1 && device_->sampleCopies_) {
        glGenTextures(1, &sampleName_);
        glBindTexture(GL_TEXTURE_2D, sampleName_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, g.swizzle);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(g.internal), GLsizei(width_), GLsizei(height_), 0, g.format,
                     g.type, nullptr);
    }
    return noGlErrors();
}

void BaseTexture::destroyGl() {
    device_->textureDestroyed(this);
    if (name_) glDeleteTextures(1, &name_);
    if (sampleName_) glDeleteTextures(1, &sampleName_);
    name_ = sampleName_ = 0;
    sampleStale_ = false;
}

Result BaseTexture::levelDesc(uint32_t level, SurfaceDesc* out) const {
    if (!out || level >= levels_) return Result::InvalidCall;
    *out = {format_, usage_, pool(), levelWidth(level), levelHeight(level)};
    return Result::Ok;
}

Result BaseTexture::lockLevel(uint32_t face, uint32_t lv, LockedRect* out, const Rect* rect, uint32_t flags) {
    if (!out || lv >= levels_ || face >= (cube_ ? 6u : 1u) || (usage_ & usage::RenderTarget))
        return Result::InvalidCall;
    Level& l = level(face, lv);
    if (l.locked) return Result::InvalidCall;
    const uint32_t w = levelWidth(lv), h = levelHeight(lv);
    Rect r{0, 0, int32_t(w), int32_t(h)};
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->right > int32_t(w) || rect->bottom > int32_t(h) ||
            rect->left >= rect->right || rect->top >= rect->bottom)
            return Result::InvalidCall;
        r = *rect;
    }
    const uint32_t pitch = formatPitch(format_, w);
    size_t offset;
    if (isCompressedFormat(format_))
        offset = size_t(r.top / 4) * pitch + size_t(r.left / 4) * formatBytes(format_);
    else
        offset = size_t(r.top) * pitch + size_t(r.left) * formatBytes(format_);
    l.locked = true;
    l.readOnly = (flags & lock::ReadOnly) != 0;
    l.dirty = r;
    out->pitch = int32_t(pitch);
    out->bits = l.data.data() + offset;
    return Result::Ok;
}

Result BaseTexture::unlockLevel(uint32_t face, uint32_t lv) {
    if (lv >= levels_ || face >= (cube_ ? 6u : 1u)) return Result::InvalidCall;
    Level& l = level(face, lv);
    if (!l.locked) return Result::InvalidCall;
    l.locked = false;
    if (!l.readOnly && device_) {
        Device::Guard guard(*device_);
        if (!upload(face, lv)) return Result::OutOfMemory;
    }
    return Result::Ok;
}

bool BaseTexture::upload(uint32_t face, uint32_t lv) {
    const Level& l = level(face, lv);
    const uint32_t w = levelWidth(lv), h = levelHeight(lv);
    const GLenum target = cube_ ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const GLenum faceTarget = cube_ ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, name_);
    device_->boundTextures_[0] = ~0u;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ++device_->counts_.textureUploads;
    device_->counts_.textureUploadBytes += l.data.size();
    if (nativeCompressed_) {
        glCompressedTexSubImage2D(faceTarget, GLint(lv), 0, 0, GLsizei(w), GLsizei(h),
                                  compressedInternal(format_), GLsizei(l.data.size()), l.data.data());
    } else if (isCompressedFormat(format_)) {
        std::vector<uint8_t> pixels;
        try {
            pixels.resize(size_t(w) * h * 4);
        } catch (const std::bad_alloc&) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            return false;
        }
        decodeCompressed(format_, l.data.data(), w, h, pixels.data());
        glTexSubImage2D(faceTarget, GLint(lv), 0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE,
                        pixels.data());
    } else {
        GlFormat g;
        glFormatFor(format_, g);
        glTexSubImage2D(faceTarget, GLint(lv), 0, 0, GLsizei(w), GLsizei(h), g.format, g.type, l.data.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return true;
}

Surface* BaseTexture::levelSurface(uint32_t face, uint32_t lv) {
    if (lv >= levels_ || face >= (cube_ ? 6u : 1u)) return nullptr;
    Level& l = level(face, lv);
    if (l.surface) {
        l.surface->addRef();
        return l.surface;
    }
    auto* s = new Surface(device_, Surface::Kind::TextureLevel);
    s->texture_ = this;
    s->face_ = face;
    s->level_ = lv;
    s->width_ = levelWidth(lv);
    s->height_ = levelHeight(lv);
    s->format_ = format_;
    addRef();
    l.surface = s;
    return s;
}

RefPtr<Surface> Texture::getSurfaceLevel(uint32_t lv) {
    return RefPtr<Surface>::adopt(levelSurface(0, lv));
}

RefPtr<Surface> CubeTexture::getCubeMapSurface(CubeFace face, uint32_t lv) {
    return RefPtr<Surface>::adopt(levelSurface(uint32_t(face), lv));
}

Surface::Surface(Device* device, Kind kind)
    : Resource(device, kind == Kind::TextureLevel ? Pool::Managed : Pool::Default), kind_(kind) {}

Surface::~Surface() {
    if (texture_) {
        texture_->level(face_, level_).surface = nullptr;
        texture_->release();
    }
}

void Surface::destroyGl() {
    device_->surfaceDestroyed(this);
    if (kind_ == Kind::DepthStencil && glName_)
        glDeleteRenderbuffers(1, &glName_);
    else if (kind_ != Kind::TextureLevel && glName_)
        glDeleteTextures(1, &glName_);
    glName_ = 0;
}

uint32_t Surface::width() const {
    return width_;
}
uint32_t Surface::height() const {
    return height_;
}
Format Surface::format() const {
    return format_;
}

Result Surface::getDesc(SurfaceDesc* out) const {
    if (!out) return Result::InvalidCall;
    uint32_t use = kind_ == Kind::DepthStencil ? usage::DepthStencil : usage::RenderTarget;
    if (texture_) use = texture_->usage();
    *out = {format_, use, pool(), width_, height_};
    return Result::Ok;
}

// Levels of render-target textures have no system-memory copy: like the back buffer they
// are read back from the GL texture.
bool Surface::readsBack() const {
    return kind_ != Kind::TextureLevel || (texture_->usage() & usage::RenderTarget);
}

Result Surface::lockRect(LockedRect* out, const Rect* rect, uint32_t flags) {
    if (!readsBack()) return texture_->lockLevel(face_, level_, out, rect, flags);
    if (!out || kind_ == Kind::DepthStencil || locked_ || !device_) return Result::InvalidCall;
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right > int32_t(width_) ||
                 rect->bottom > int32_t(height_) || rect->left >= rect->right || rect->top >= rect->bottom))
        return Result::InvalidCall;
    Device::Guard guard(*device_);
    GlFormat g;
    if (!glFormatFor(format_, g)) return Result::InvalidCall;
    const uint32_t bpp = formatBytes(format_);
    try {
        lockData_.assign(size_t(width_) * height_ * bpp, 0);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    // The surface's rows are stored top first, as GL reads them.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->framebufferFor(this, nullptr));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width_), GLsizei(height_), g.format, g.type, lockData_.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    device_->dirty_ |= ~0u;
    locked_ = true;
    lockReadOnly_ = (flags & lock::ReadOnly) != 0;
    const size_t offset = rect ? size_t(rect->top) * width_ * bpp + size_t(rect->left) * bpp : 0;
    out->pitch = int32_t(width_ * bpp);
    out->bits = lockData_.data() + offset;
    return Result::Ok;
}

Result Surface::unlockRect() {
    if (!readsBack()) return texture_->unlockLevel(face_, level_);
    if (!locked_) return Result::InvalidCall;
    locked_ = false;
    if (!lockReadOnly_ && device_) {
        Device::Guard guard(*device_);
        GlFormat g;
        glFormatFor(format_, g);
        const bool cube = texture_ && texture_->isCube();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture_ ? texture_->glName() : glName_);
        device_->boundTextures_[0] = ~0u;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ++device_->counts_.textureUploads;
        device_->counts_.textureUploadBytes += lockData_.size();
        glTexSubImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face_ : GL_TEXTURE_2D, GLint(level_), 0, 0,
                        GLsizei(width_), GLsizei(height_), g.format, g.type, lockData_.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        device_->markDrawnInto(this);
    }
    lockData_.clear();
    lockData_.shrink_to_fit();
    return Result::Ok;
}

} // namespace platform
