// The device's present: the gamma ramp, the picture shown in the window, and reading it back.
#include "platform/gfx/device.h"

#include "platform/gfx/device_state.h"
#include "platform/gfx/gl.h"
#include "platform/os/display_connection.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

namespace platform {

using namespace device_state;

void Device::setGammaRamp(const GammaRamp& ramp) {
    Guard guard(*this);
    gamma_ = ramp;
    std::array<uint16_t, 256 * 3> texels;
    for (int i = 0; i < 256; ++i) {
        texels[i * 3] = ramp.red[i];
        texels[i * 3 + 1] = ramp.green[i];
        texels[i * 3 + 2] = ramp.blue[i];
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gammaTexture_);
    boundTextures_[0] = ~0u;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

GammaRamp Device::gammaRamp() {
    Guard guard(*this);
    return gamma_;
}

// The largest centred rectangle of the picture's shape on a window of w x h.
PictureArea pictureArea(int w, int h, uint32_t pictureWidth, uint32_t pictureHeight) {
    PictureArea area{0, 0, w, h};
    if (w <= 0 || h <= 0 || !pictureWidth || !pictureHeight) return area;
    const int64_t wide = int64_t(w) * pictureHeight, high = int64_t(h) * pictureWidth;
    if (wide > high) {
        area.width = int((int64_t(h) * pictureWidth + pictureHeight / 2) / pictureHeight);
        area.x = (w - area.width) / 2;
    } else if (wide < high) {
        area.height = int((int64_t(w) * pictureHeight + pictureWidth / 2) / pictureWidth);
        area.y = (h - area.height) / 2;
    }
    return area;
}

// Draws the last presented picture to the window through the gamma ramp and swaps. A
// window of another shape than the picture shows it whole between black bars.
void Device::showFront() {
    // Nothing is drawn on or shown in a window that another client destroyed: the driver
    // asks the server about a drawable that is gone, gets no answer it can use, and may
    // crash on it. The picture stays in the front surface.
    if (windowDestroyedElsewhere()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        markAllDirty();
        return;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const PictureArea area = pictureArea(w, h, front_->width_, front_->height_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (area.width != w || area.height != h) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // GL counts the window's rows from its bottom.
    glViewport(area.x, h - area.y - area.height, area.width, area.height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(presentProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, front_->glName_);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gammaTexture_);
    glBindSampler(1, 0);
    glBindVertexArray(presentArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(vertexArray_);
    glBindSampler(0, samplers_[0]);
    glBindSampler(1, samplers_[1]);
    SDL_GL_SwapWindow(window_);
    ++counts_.swaps;
    markAllDirty();
}

Result Device::present(bool keepBackBuffer) {
    Guard guard(*this);
    if (lost_) return Result::DeviceLost;
    if (!keepBackBuffer && backBuffer_->format_ != Format::R5G6B5) {
        handBackBufferToFront();
    } else {
        copyBackBufferToFront();
    }
    showFront();
    ++presents_;
    return Result::Ok;
}

// The back buffer's texture and the front's change places: both are RGBA8 of the same size,
// and the framebuffers drawing into either take the other's texture.
void Device::handBackBufferToFront() {
    std::swap(backBuffer_->glName_, front_->glName_);
    for (const auto& [key, framebuffer] : framebuffers_) {
        const Surface* colour = key.first;
        if (colour != backBuffer_ && colour != front_) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->glName_, 0);
    }
    dirty_ |= kTarget;
}

void Device::copyBackBufferToFront() {
    // Looked up first: making a framebuffer binds it to both targets.
    // Drawn, not blitted: a software renderer blits on this thread, after waiting for the
    // frame's drawing to finish, where a draw is its own threads' work and waits for nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferFor(front_, nullptr));
    const GLint w = GLint(backBuffer_->width_), h = GLint(backBuffer_->height_);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(copyProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backBuffer_->glName_);
    glBindSampler(0, 0);
    glBindVertexArray(presentArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(vertexArray_);
    glBindSampler(0, samplers_[0]);
    ++counts_.blits;
    counts_.blitPixels += uint64_t(w) * uint64_t(h);
}

bool Device::setSwapInterval(int interval) {
    Guard guard(*this);
    if (SDL_GL_SetSwapInterval(interval) != 0) return false;
    params_.presentationInterval = uint32_t(interval);
    return true;
}

Result Device::presentAgain() {
    Guard guard(*this);
    if (lost_) return Result::DeviceLost;
    showFront();
    return Result::Ok;
}

void Device::finish() {
    Guard guard(*this);
    glFinish();
}

bool Device::readPresented(std::vector<uint8_t>& bgra) {
    Guard guard(*this);
    const uint32_t w = front_->width_, h = front_->height_;
    try {
        bgra.assign(size_t(w) * h * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    clearGlErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferFor(front_, nullptr));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dirty_ |= kTarget;
    // The same lookup as the window's pass.
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = uint8_t(gamma_.blue[bgra[i]] >> 8);
        bgra[i + 1] = uint8_t(gamma_.green[bgra[i + 1]] >> 8);
        bgra[i + 2] = uint8_t(gamma_.red[bgra[i + 2]] >> 8);
        bgra[i + 3] = 255;
    }
    return noGlErrors();
}

} // namespace platform
