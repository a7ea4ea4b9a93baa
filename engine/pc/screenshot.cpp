#include "engine/pc/screenshot.h"

#include "engine/core/data/tga_image.h"
#include "platform/gfx/texture.h"
#include "platform/os/path_resolver.h"
#include "platform/os/trace.h"

#include <cstdio>

namespace pc {

namespace {

// Numbered names are looked for from the first; a folder holds at most this many.
constexpr int MaxNumbered = 100000000;

std::string nextFreeName() {
    // Looked up as the TGA writer resolves the path it writes.
    const std::string& folder = screenshotFolder();
    const bool absolute = !folder.empty() && folder.front() == '/';
    const platform::PathResolver resolver(absolute ? "/" : ".");
    for (int n = 0; n < MaxNumbered; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%08d.TGA", n);
        const std::string path = folder + name;
        if (!resolver.resolve(absolute ? std::string_view(path).substr(1) : std::string_view(path)))
            return path;
    }
    return {};
}

} // namespace

std::string& screenshotFolder() {
    static std::string folder;
    return folder;
}

std::string saveScreenshot(platform::Surface* surface, const char* fileName, int) {
    if (!surface) return {};
    const std::string path = fileName && *fileName ? std::string(fileName) : nextFreeName();
    platform::LockedRect locked;
    if (path.empty() || !platform::succeeded(surface->lockRect(&locked, nullptr, platform::lock::ReadOnly))) {
        platform::trace(platform::TraceLevel::Warning, "Video", "no screenshot: the surface cannot be read");
        return {};
    }
    engine::TgaHeader header;
    header.width = std::uint16_t(surface->width());
    header.height = std::uint16_t(surface->height());
    header.depth = 24;
    // The surface's rows are blue, green, red and alpha bytes, top first.
    const int written =
        engine::tgaWrite(header, locked.bits, path, locked.pitch, 0, engine::TgaTopFirst, true);
    surface->unlockRect();
    if (!written) {
        platform::trace(platform::TraceLevel::Warning, "Video", "screenshot %s cannot be written",
                        path.c_str());
        return {};
    }
    return path;
}

} // namespace pc
