#include "tools/content_build/preview_content.h"

#include "game/shell/catalogues/qv_track_list.h"
#include "tools/content_build/loading_content.h"

#include <cstdio>

namespace content {

std::vector<int> previewCameras(int count) {
    std::vector<int> out;
    if (count <= 0) return out;
    for (int i = 0; i < PreviewPictures; ++i)
        out.push_back(count >= PreviewPictures ? int(std::int64_t(i) * count / PreviewPictures) : i % count);
    return out;
}

std::vector<std::uint8_t> halvedPicture(int width, int height, const std::uint8_t* bgra, int pitch) {
    if (!bgra || width < 2 || height < 2 || pitch < width * 4) return {};
    const int w = width / 2, h = height / 2;
    std::vector<std::uint8_t> out(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a = bgra + std::size_t(2 * y) * std::size_t(pitch) + std::size_t(8 * x);
            const std::uint8_t* b = a + pitch;
            std::uint8_t* o = &out[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                o[c] = std::uint8_t((a[c] + a[c + 4] + b[c] + b[c + 4] + 2) / 4);
            o[3] = 255;
        }
    return out;
}

bool previewArchive(const std::string& track, const std::vector<std::vector<std::uint8_t>>& pictures,
                    ContentArchive& out, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    std::string checked;
    if (!game::userTrackNameFromArchive(track + ".pak", checked, nullptr) || checked != track)
        return fail("\"" + track + "\" is not a track's name");
    if (int(pictures.size()) != PreviewPictures)
        return fail("a preview has " + std::to_string(PreviewPictures) + " pictures");
    out = ContentArchive{};
    out.name = "Preview_" + track + ".pak";
    ContentBundle bundle;
    bundle.name = "UI\\Res\\prev_" + track + ".res";
    for (int i = 0; i < PreviewPictures; ++i) {
        const std::vector<std::uint8_t>& p = pictures[std::size_t(i)];
        if (p.size() != std::size_t(PreviewWidth) * PreviewHeight * 4)
            return fail("preview picture " + std::to_string(i + 1) + " of " + track + " is not " +
                        std::to_string(PreviewWidth) + "x" + std::to_string(PreviewHeight));
        char name[128];
        std::snprintf(name, sizeof name, "UI\\Tex\\%s_preview_0%d.tga", track.c_str(), i + 1);
        bundle.files.push_back({name, tgaImage(PreviewWidth, PreviewHeight, p), {"tga", "picture_sets"}});
    }
    out.bundles.push_back(std::move(bundle));
    return true;
}

} // namespace content
