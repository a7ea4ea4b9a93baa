#include "engine/pc/ui_cursor.h"

#include "engine/core/data/data_access.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/texture_map.h"
#include "platform/os/trace.h"

#include <png.h>

namespace pc {

using namespace platform;

CursorPosition& cursorPosition() {
    static CursorPosition position;
    return position;
}

bool decodePng(const std::uint8_t* bytes, std::size_t size, std::uint32_t& width, std::uint32_t& height,
               std::vector<std::uint8_t>& bgra, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!bytes || !size || !png_image_begin_read_from_memory(&png, bytes, size)) {
        if (error) *error = bytes && size ? png.message : "empty file";
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;
    // Larger than any cursor or interface picture: refused before the pixels are read.
    if (png.width == 0 || png.height == 0 || png.width > 4096 || png.height > 4096) {
        if (error) *error = "picture size out of range";
        png_image_free(&png);
        return false;
    }
    bgra.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, bgra.data(), 0, nullptr)) {
        if (error) *error = png.message;
        png_image_free(&png);
        return false;
    }
    width = png.width;
    height = png.height;
    return true;
}

UICursor::UICursor() {
    updateQuad();
}

UICursor::~UICursor() {
    for (engine::BaseTextureMap*& image : images) {
        if (image) image->release();
        image = nullptr;
    }
}

std::int32_t UICursor::setState(std::int32_t state, bool force) {
    if (!force && cursorState != Up) return 0;
    stateForced = force ? 1 : 0;
    previousState = cursorState;
    cursorState = state;
    return previousState;
}

void UICursor::updateQuad() {
    const float x = cursorPosition().x, y = cursorPosition().y;
    quad[0].x = x;
    quad[0].y = y + height;
    quad[1].x = x;
    quad[1].y = y;
    quad[2].x = x + width;
    quad[2].y = y + height;
    quad[3].x = x + width;
    quad[3].y = y;
}

bool UICursor::loadImages() {
    engine::DataAccess* fs = engine::DataAccess::current();
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        if (images[i]) images[i]->release();
        images[i] = nullptr;
        // The names are the program folder's: the file system's are below "Data\".
        const int item = fs ? fs->open(ImageNames[i] + 5) : -1;
        std::vector<std::uint8_t> bytes;
        if (item >= 0) {
            bytes = engine::readItemBytes(*fs, item);
            fs->close(item);
        }
        std::uint32_t w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        std::string error = "missing";
        engine::TextureMap* texture = nullptr;
        if (item >= 0 && decodePng(bytes.data(), bytes.size(), w, h, pixels, &error)) {
            texture = engine::createTextureMap(false);
            texture->name = ImageNames[i];
            if (!texture->createFromPixels(pixels.data(), w, h, w * 4, engine::Source8888, 0)) {
                texture->release();
                texture = nullptr;
                error = "the device refused it";
            }
        }
        if (!texture) {
            trace(TraceLevel::Warning, "Cursor", "%s: %s", ImageNames[i], error.c_str());
            all = false;
            continue;
        }
        images[i] = texture;
        if (i == Up) {
            width = float(w);
            height = float(h);
        }
    }
    updateQuad();
    return all;
}

void UICursor::draw() {
    const int state = cursorState >= Up && cursorState <= Down ? cursorState : Up;
    auto* image = dynamic_cast<XboxTextureMap*>(images[state]);
    if (!image) return;
    updateQuad();
    // The strip's upper left and lower right corners.
    const float screen[4] = {quad[1].x, quad[1].y, quad[2].x, quad[2].y};
    const float uv[4] = {0, 0, 1, 1};
    drawPixelRect(screen, image, uv, false, true, 0xFFFFFFFF);
}

} // namespace pc
