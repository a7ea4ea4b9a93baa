// The device's resources: their tracking, and the creation of textures, buffers, surfaces and shaders.
#include "platform/gfx/device.h"

#include "platform/gfx/device_state.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program_cache.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <new>

namespace platform {

using namespace device_state;

// ---------------------------------------------------------------------------------------------
// Resources

Resource::Resource(Device* device, Pool pool) : device_(device), pool_(pool) {
    if (device_) device_->track(this);
}

Resource::~Resource() = default;

uint32_t Resource::release() {
    const uint32_t left = --refs_;
    if (left == 0) {
        if (Device* d = device_) {
            Device::Guard guard(*d);
            destroyGl();
            d->untrack(this);
        }
        delete this;
    }
    return left;
}

void Device::track(Resource* r) {
    resources_.insert(r);
}
void Device::untrack(Resource* r) {
    resources_.erase(r);
}

void Device::textureDestroyed(BaseTexture* t) {
    for (uint32_t i = 0; i < kStageCount; ++i)
        if (textures_[i] == t) textures_[i] = nullptr;
    staleSamples_.erase(std::remove(staleSamples_.begin(), staleSamples_.end(), t), staleSamples_.end());
    boundTextures_.fill(~0u);
}

void Device::surfaceDestroyed(Surface* s) {
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        if (it->first.first == s || it->first.second == s) {
            glDeleteFramebuffers(1, &it->second);
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
    dirty_ |= kTarget;
}

// ---------------------------------------------------------------------------------------------
// Resource creation

// The resource's storage and GL objects; false (traced) when memory for them cannot be had,
// and the caller's reference then frees what was made.
template <class T> bool Device::createdGl(T& resource) {
    try {
        if (resource.createGl()) return true;
    } catch (const std::bad_alloc&) {
    }
    trace(TraceLevel::Warning, "Gfx", "out of memory for a new resource");
    return false;
}

RefPtr<Texture> Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t use,
                                      Format format, Pool pool) {
    Guard guard(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || !isTextureFormat(format) ||
        format == Format::P8 || ((use & usage::RenderTarget) && isCompressedFormat(format)))
        return nullptr;
    auto t = RefPtr<Texture>::adopt(new Texture(this, false, width, height, levels, use, format, pool));
    if (!createdGl(*t)) return nullptr;
    return t;
}

RefPtr<CubeTexture> Device::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t use, Format format,
                                              Pool pool) {
    Guard guard(*this);
    if (edge == 0 || edge > 8192 || !isTextureFormat(format) || format == Format::P8 ||
        ((use & usage::RenderTarget) && isCompressedFormat(format)))
        return nullptr;
    auto t = RefPtr<CubeTexture>::adopt(new CubeTexture(this, true, edge, edge, levels, use, format, pool));
    if (!createdGl(*t)) return nullptr;
    return t;
}

RefPtr<VertexBuffer> Device::createVertexBuffer(uint32_t bytes, uint32_t use, uint32_t fvf, Pool pool) {
    Guard guard(*this);
    if (bytes == 0) return nullptr;
    auto b = RefPtr<VertexBuffer>::adopt(new VertexBuffer(this, bytes, use, fvf, pool));
    if (!createdGl(*b)) return nullptr;
    return b;
}

RefPtr<IndexBuffer> Device::createIndexBuffer(uint32_t bytes, uint32_t use, Format format, Pool pool) {
    Guard guard(*this);
    if (bytes == 0 || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    auto b = RefPtr<IndexBuffer>::adopt(new IndexBuffer(this, bytes, use, format, pool));
    if (!createdGl(*b)) return nullptr;
    return b;
}

RefPtr<Surface> Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format) {
    Guard guard(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return nullptr;
    if (format != Format::D24S8 && format != Format::D24X8 && format != Format::D16 && format != Format::D32)
        return nullptr;
    auto s = RefPtr<Surface>::adopt(new Surface(this, Surface::Kind::DepthStencil));
    s->width_ = width;
    s->height_ = height;
    s->format_ = format;
    glGenRenderbuffers(1, &s->glName_);
    glBindRenderbuffer(GL_RENDERBUFFER, s->glName_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return s;
}

RefPtr<Surface> Device::createRenderTarget(uint32_t width, uint32_t height, Format format) {
    Guard guard(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return nullptr;
    if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8 && format != Format::R5G6B5) return nullptr;
    auto s = RefPtr<Surface>::adopt(new Surface(this, Surface::Kind::RenderTarget));
    s->width_ = width;
    s->height_ = height;
    s->format_ = format;
    glGenTextures(1, &s->glName_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s->glName_);
    boundTextures_[0] = ~0u;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, format == Format::R5G6B5 ? GL_RGB565 : GL_RGBA8, GLsizei(width),
                 GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return s;
}

RefPtr<VertexDeclaration> Device::createVertexDeclaration(const VertexElement* elements, uint32_t count) {
    Guard guard(*this);
    if (!elements || count == 0) return nullptr;
    std::vector<VertexElement> list;
    for (uint32_t i = 0; i < count && elements[i].type != DeclType::Unused; ++i) {
        if (elements[i].stream >= kMaxStreams || declTypeSize(elements[i].type) == 0) return nullptr;
        list.push_back(elements[i]);
    }
    if (list.empty()) return nullptr;
    return RefPtr<VertexDeclaration>::adopt(new VertexDeclaration(this, std::move(list)));
}

RefPtr<Query> Device::createQuery(QueryType type) {
    Guard guard(*this);
    if (type != QueryType::Occlusion) return nullptr;
    auto* q = new Query(this, type);
    if (!q->createGl()) {
        q->release();
        return nullptr;
    }
    return RefPtr<Query>::adopt(q);
}

RefPtr<VertexShader> Device::createVertexShader(std::string_view glsl) {
    Guard guard(*this);
    std::string source(glsl);
    if (!ProgramCache::checkVertexSource(source)) return nullptr;
    return RefPtr<VertexShader>::adopt(new VertexShader(this, std::move(source), nextShaderId_++));
}

} // namespace platform
