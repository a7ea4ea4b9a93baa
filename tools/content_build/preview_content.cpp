#include "tools/content_build/preview_content.h"

#include "game/shell/catalogues/qv_track_list.h"
#include "tools/content_build/loading_content.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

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

namespace {

bool validSetName(const std::string& set) {
    if (set.size() <= 4 || set.size() > 40 || set.compare(0, 4, "bkg_") != 0) return false;
    for (const char c : set)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

bool parseBackgroundList(const std::string& text, std::vector<BackgroundShot>& out, std::string* error) {
    out.clear();
    std::istringstream lines(text);
    std::string line;
    std::set<std::string> named;
    for (int number = 1; std::getline(lines, line); ++number) {
        const auto fail = [&](const std::string& reason) {
            if (error) *error = "backgrounds.txt:" + std::to_string(number) + ": " + reason;
            return false;
        };
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string kind, extra, camera;
        BackgroundShot shot;
        if (!(words >> kind)) continue;
        if (kind != "background" || !(words >> shot.set >> shot.track >> camera) || (words >> extra))
            return fail("a line is: background <set> <track> <camera>");
        if (!validSetName(shot.set))
            return fail("\"" + shot.set + "\" is not a background set's name (bkg_ and letters, digits, _)");
        std::string checked;
        if (!game::userTrackNameFromArchive(shot.track + ".pak", checked, nullptr) || checked != shot.track)
            return fail("\"" + shot.track + "\" is not a track's name");
        char* end = nullptr;
        const long n = std::strtol(camera.c_str(), &end, 10);
        if (end == camera.c_str() || *end != '\0' || n < 1 || n > 9999)
            return fail("the camera is a number from 1");
        shot.camera = int(n);
        if (!named.insert(shot.set).second) return fail("the set " + shot.set + " is named twice");
        out.push_back(std::move(shot));
    }
    return true;
}

bool addBackgroundSet(const std::string& set, int width, int height, const std::uint8_t* bgra, int pitch,
                      ContentArchive& out, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    if (!validSetName(set)) return fail("\"" + set + "\" is not a background set's name");
    if (!bgra || width != BackgroundWidth || height != BackgroundHeight || pitch < width * 4)
        return fail("the background " + set + " is not drawn at " + std::to_string(BackgroundWidth) + "x" +
                    std::to_string(BackgroundHeight));
    const int w = BackgroundWidth / BackgroundTilesAcross, h = BackgroundHeight / BackgroundTilesDown;
    ContentBundle bundle;
    bundle.name = "UI\\Res\\" + set + ".res";
    for (int tile = 0; tile < BackgroundTilesAcross * BackgroundTilesDown; ++tile) {
        const int x0 = (tile % BackgroundTilesAcross) * w, y0 = (tile / BackgroundTilesAcross) * h;
        std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* from =
                    bgra + std::size_t(y0 + y) * std::size_t(pitch) + std::size_t(x0 + x) * 4;
                std::uint8_t* to = &pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                for (int c = 0; c < 3; ++c)
                    to[c] = std::uint8_t(from[c] * BackgroundShade / 256);
                to[3] = 255;
            }
        bundle.files.push_back(
            {"UI\\Tex\\" + set + char('a' + tile) + ".tga", tgaImage(w, h, pixels), {"tga", "picture_sets"}});
    }
    out.bundles.push_back(std::move(bundle));
    return true;
}

} // namespace content
