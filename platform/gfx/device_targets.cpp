// The device's targets: render targets and depth surfaces, their framebuffers, clears and copies.
#include "platform/gfx/device.h"

#include "platform/gfx/device_state.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/pixel_format.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace platform {

using namespace device_state;

// ---------------------------------------------------------------------------------------------
// Targets

Result Device::beginScene() {
    Guard guard(*this);
    return Result::Ok;
}

Result Device::endScene() {
    Guard guard(*this);
    glFlush();
    ++counts_.flushes;
    return Result::Ok;
}

uint32_t Device::framebufferFor(const Surface* colour, const Surface* depth) {
    const auto key = std::make_pair(colour, depth);
    if (auto it = framebuffers_.find(key); it != framebuffers_.end()) return it->second;
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    ++counts_.framebuffersMade;
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    if (colour) {
        if (colour->kind_ == Surface::Kind::TextureLevel) {
            const BaseTexture* t = colour->texture_;
            const GLenum target =
                t->isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + colour->face_ : GL_TEXTURE_2D;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, t->glName(),
                                   GLint(colour->level_));
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->glName_, 0);
        }
    } else {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth->glName_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        trace(TraceLevel::Warning, "Gfx", "render target incomplete (0x%x)", status);
    framebuffers_[key] = fb;
    dirty_ |= kTarget;
    return fb;
}

void Device::markDrawnInto(const Surface* surface) {
    if (!surface || surface->kind_ != Surface::Kind::TextureLevel) return;
    BaseTexture* t = surface->texture_;
    if (!t || !t->sampleName_ || t->sampleStale_) return;
    t->sampleStale_ = true;
    staleSamples_.push_back(t);
}

void Device::refreshSampleCopies() {
    const BaseTexture* target = renderTarget_ && renderTarget_->kind_ == Surface::Kind::TextureLevel
                                    ? renderTarget_->texture_
                                    : nullptr;
    // The current target may still be drawn into: it stays out of date until it is left.
    auto kept = staleSamples_.begin();
    for (BaseTexture* t : staleSamples_) {
        if (t == target) {
            *kept++ = t;
            continue;
        }
        glCopyImageSubData(t->name_, GL_TEXTURE_2D, 0, 0, 0, 0, t->sampleName_, GL_TEXTURE_2D, 0, 0, 0, 0,
                           GLsizei(t->width_), GLsizei(t->height_), 1);
        t->sampleStale_ = false;
        ++counts_.sampleCopies;
    }
    staleSamples_.erase(kept, staleSamples_.end());
}

void Device::applyTarget() {
    ++counts_.targetChanges;
    markDrawnInto(renderTarget_);
    // Textures drawn into before a target of another kind (the back buffer after the
    // shadows) are copied while the driver has little else queued: the first draw that
    // samples one would otherwise wait for all that is queued by then.
    if (!staleSamples_.empty() && !(renderTarget_ && renderTarget_->kind_ == Surface::Kind::TextureLevel &&
                                    renderTarget_->texture_->sampleName_))
        refreshSampleCopies();
    const uint32_t framebuffer = framebufferFor(renderTarget_, depthStencil_);
    if (framebuffer != targetFramebuffer_) ++counts_.framebufferChanges;
    targetFramebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(GLint(viewport_.x), GLint(viewport_.y), GLsizei(viewport_.width), GLsizei(viewport_.height));
    glDepthRange(viewport_.minZ, viewport_.maxZ);
    glScissor(scissor_.left, scissor_.top, scissor_.right - scissor_.left, scissor_.bottom - scissor_.top);
    ++versions_[kTransformGroup]; // the viewport is part of the transform uniforms
    ++versions_[kPointGroup];
}

Result Device::clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil) {
    Guard guard(*this);
    if (!renderTarget_ && !(flags & (clear::ZBuffer | clear::Stencil))) return Result::InvalidCall;
    if ((flags & (clear::ZBuffer | clear::Stencil)) && !depthStencil_) return Result::InvalidCall;
    if (dirty_ & kTarget) {
        applyTarget();
        dirty_ &= ~kTarget;
    }
    GLbitfield mask = 0;
    if (flags & clear::Target) {
        float c[4];
        colourFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & clear::ZBuffer) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & clear::Stencil) {
        glClearStencil(GLint(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the viewport, cut further by the rectangles when given and, as the
    // scissor test limits every write, by the scissor rectangle while that test is on.
    glEnable(GL_SCISSOR_TEST);
    int32_t vx0 = int32_t(viewport_.x), vy0 = int32_t(viewport_.y);
    int32_t vx1 = vx0 + int32_t(viewport_.width), vy1 = vy0 + int32_t(viewport_.height);
    if (renderStates_[rs::ScissorTestEnable]) {
        vx0 = std::max(vx0, scissor_.left);
        vy0 = std::max(vy0, scissor_.top);
        vx1 = std::min(vx1, scissor_.right);
        vy1 = std::min(vy1, scissor_.bottom);
    }
    auto clearRect = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x0 >= x1 || y0 >= y1) return;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClear(mask);
        ++counts_.clears;
        counts_.clearedPixels += uint64_t(x1 - x0) * uint64_t(y1 - y0);
    };
    if (rectCount && rects) {
        for (uint32_t i = 0; i < rectCount; ++i)
            clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    } else {
        clearRect(vx0, vy0, vx1, vy1);
    }
    glScissor(scissor_.left, scissor_.top, scissor_.right - scissor_.left, scissor_.bottom - scissor_.top);
    dirty_ |= kDepth | kStencil | kRaster;
    return Result::Ok;
}

Result Device::setViewport(const Viewport& vp) {
    Guard guard(*this);
    // The same viewport again has nothing to apply: presets set theirs before every draw.
    const Viewport& v = viewport_;
    if (vp.x == v.x && vp.y == v.y && vp.width == v.width && vp.height == v.height && vp.minZ == v.minZ &&
        vp.maxZ == v.maxZ)
        return Result::Ok;
    viewport_ = vp;
    dirty_ |= kTarget;
    return Result::Ok;
}

Viewport Device::getViewport() {
    Guard guard(*this);
    return viewport_;
}

Result Device::setScissorRect(const Rect& rect) {
    Guard guard(*this);
    scissor_ = rect;
    dirty_ |= kTarget;
    return Result::Ok;
}

Result Device::setRenderTarget(uint32_t index, Surface* surface) {
    Guard guard(*this);
    if (index != 0 || (surface && surface->kind_ == Surface::Kind::DepthStencil) || !surface)
        return Result::InvalidCall;
    if (surface->kind_ == Surface::Kind::TextureLevel && !(surface->texture_->usage() & usage::RenderTarget))
        return Result::InvalidCall;
    surface->addRef();
    if (renderTarget_) renderTarget_->release();
    renderTarget_ = surface;
    viewport_ = {0, 0, surface->width_, surface->height_, 0.0f, 1.0f};
    scissor_ = {0, 0, int32_t(surface->width_), int32_t(surface->height_)};
    dirty_ |= kTarget;
    return Result::Ok;
}

RefPtr<Surface> Device::getRenderTarget(uint32_t index) {
    Guard guard(*this);
    return index == 0 ? RefPtr<Surface>::share(renderTarget_) : nullptr;
}

Result Device::setDepthStencilSurface(Surface* surface) {
    Guard guard(*this);
    if (surface && surface->kind_ != Surface::Kind::DepthStencil) return Result::InvalidCall;
    if (surface) surface->addRef();
    if (depthStencil_) depthStencil_->release();
    depthStencil_ = surface;
    dirty_ |= kTarget;
    return Result::Ok;
}

RefPtr<Surface> Device::getDepthStencilSurface() {
    Guard guard(*this);
    return RefPtr<Surface>::share(depthStencil_);
}

RefPtr<Surface> Device::getBackBuffer() {
    Guard guard(*this);
    return RefPtr<Surface>::share(backBuffer_);
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                           TextureFilterType filter) {
    Guard guard(*this);
    if (!source || !dest || source->kind_ == Surface::Kind::DepthStencil ||
        dest->kind_ == Surface::Kind::DepthStencil)
        return Result::InvalidCall;
    const Rect s = sourceRect ? *sourceRect : Rect{0, 0, int32_t(source->width_), int32_t(source->height_)};
    const Rect d = destRect ? *destRect : Rect{0, 0, int32_t(dest->width_), int32_t(dest->height_)};
    auto inside = [](const Rect& r, const Surface* sf) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= int32_t(sf->width_) && r.bottom <= int32_t(sf->height_);
    };
    if (!inside(s, source) || !inside(d, dest)) return Result::InvalidCall;
    const GLuint from = framebufferFor(source, nullptr);
    const GLuint to = framebufferFor(dest, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter == TextureFilterType::Linear ? GL_LINEAR : GL_NEAREST);
    markDrawnInto(dest);
    ++counts_.blits;
    counts_.blitPixels += uint64_t(d.right - d.left) * uint64_t(d.bottom - d.top);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dirty_ |= kTarget | kRaster;
    return Result::Ok;
}

} // namespace platform
