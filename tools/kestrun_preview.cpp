// kestrun-preview: the pictures of a track's preview, drawn by the game's own renderer from the
// track's replay cameras, as the archive the track selection's preview reads.
//
//   kestrun-preview <game folder> <track> <out.pak>
//
// The game folder holds the data folder the content build made; the track is loaded from it
// as a race shows it, without racers or interface, and drawn once from each chosen camera
// (standing where the camera stands, looking where its still shot looks). Without a display,
// SDL_VIDEODRIVER=offscreen draws on the software renderer.
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/param_file.h"
#include "engine/pc/render_device.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/race/game/replay_camera_file.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/track_view.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"
#include "tools/content_build/content_build.h"
#include "tools/content_build/preview_content.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The frame is drawn at twice the picture's size and halved, which smooths its edges.
constexpr int FrameResolution640x480 = 0;
// The still shot's view, narrowed from the widest the camera allows.
constexpr float MaxPreviewFov = 60.0f;
constexpr int SettleFrames = 4;
constexpr float LookDownShare = 0.5f;

// Ends at once: a game half started leaves the driver's threads, which outlive static
// destructors, running.
[[noreturn]] void end(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

int fail(const std::string& reason) {
    std::fprintf(stderr, "kestrun-preview: %s\n", reason.c_str());
    end(1);
}

// The game, started on the track past the menus; kept to the end of the process, since the
// driver's threads outlive static destructors.
struct PreviewGame {
    std::unique_ptr<engine::PakFileSystem> paks;
    std::unique_ptr<game::QvGame> game;
};

bool readCameras(const std::string& track, engine::ReplayCameraFile& out, std::string& error) {
    engine::ParamFile file;
    // The activities name the file; every stock track has it under this one name.
    const std::string path = "Env\\" + track + "\\Replay.cam";
    if (!file.load(path)) {
        error = "the track " + track + " has no replay cameras (" + path + ")";
        return false;
    }
    std::string reason;
    if (!engine::readReplayCameraFile(file, out, &reason) || out.cameras.empty()) {
        error = "the replay cameras of " + track + " are refused: " + (reason.empty() ? "none" : reason);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: kestrun-preview <game folder> <track> <out.pak>\n");
        return 2;
    }
    const std::string track = argv[2];
    const std::filesystem::path out = std::filesystem::absolute(argv[3]);
    platform::setTraceSink([](platform::TraceLevel level, std::string_view area, std::string_view text) {
        if (level == platform::TraceLevel::Error)
            std::fprintf(stderr, "%.*s: %.*s\n", int(area.size()), area.data(), int(text.size()),
                         text.data());
    });
    std::error_code ec;
    std::filesystem::current_path(argv[1], ec);
    if (ec) return fail(std::string("there is no game folder ") + argv[1]);

    auto* g = new PreviewGame;
    g->paks = std::make_unique<engine::PakFileSystem>();
    if (!g->paks->scanFolder("data")) return fail("the game folder holds no data folder");
    g->game = std::make_unique<game::QvGame>();
    game::QvGame& qv = *g->game;
    qv.race.track = track;
    qv.raceFromCommandLine = true;
    if (!qv.preInit() || !qv.initControls(nullptr)) return fail("the game does not start");
    platform::WindowDesc desc;
    desc.title = "kestrun-preview";
    desc.width = 2 * content::PreviewWidth;
    desc.height = 2 * content::PreviewHeight;
    desc.fullScreen = false;
    platform::Window* window = platform::createGameWindow(desc);
    if (!window) return fail("no window (without a display, set SDL_VIDEODRIVER=offscreen)");
    qv.window = window;
    std::string error;
    if (!qv.init(error, window, FrameResolution640x480)) return fail("the game does not start: " + error);
    for (int turn = 0; !qv.trackView() && turn < 300; ++turn)
        if (!qv.runFrame()) break;
    game::TrackView* view = qv.trackView();
    platform::Device* device = pc::renderDevice();
    pc::XboxRenderTarget* target = qv.renderTarget();
    if (!view || !device || !target || !target->backBuffer || !view->viewCamera())
        return fail("the track " + track + " does not load");

    engine::ReplayCameraFile cameras;
    if (!readCameras(track, cameras, error)) return fail(error);
    std::vector<std::vector<std::uint8_t>> pictures;
    pc::XboxCamera* camera = view->viewCamera();
    for (const int n : content::previewCameras(int(cameras.cameras.size()))) {
        const engine::TVCameraPoint& p = cameras.cameras[std::size_t(n)].point;
        const float fov = std::min(p.maxFov, MaxPreviewFov);
        const engine::Vec3 up{0, 1, 0, 0};
        // The still shot looks down at the track beside it; the preview looks half as steeply,
        // to show what stands around the track too.
        const engine::Vec3 look{p.look.x, p.look.y * LookDownShare, p.look.z, 0};
        camera->setPose(&p.position, &look, &up, nullptr, &fov);
        // The ground near the camera streams in over the frames after it moves there.
        for (int frame = 0; frame < SettleFrames; ++frame) {
            view->drawFrame(qv.root());
            device->finish();
        }
        platform::Surface* surface = target->backBuffer.get();
        platform::LockedRect locked;
        if (!platform::succeeded(surface->lockRect(&locked, nullptr, platform::lock::ReadOnly)))
            return fail("the frame cannot be read");
        const int width = int(surface->width()), height = int(surface->height());
        std::vector<std::uint8_t> picture;
        if (width == 2 * content::PreviewWidth && height == 2 * content::PreviewHeight)
            picture = content::halvedPicture(width, height, static_cast<const std::uint8_t*>(locked.bits),
                                             locked.pitch);
        surface->unlockRect();
        if (picture.empty())
            return fail("the frame is " + std::to_string(width) + "x" + std::to_string(height) + ", not " +
                        std::to_string(2 * content::PreviewWidth) + "x" +
                        std::to_string(2 * content::PreviewHeight));
        pictures.push_back(std::move(picture));
    }

    content::ContentArchive archive;
    std::vector<std::uint8_t> bytes;
    if (!content::previewArchive(track, pictures, archive, &error) ||
        !content::archiveImage(archive, bytes, &error))
        return fail(error);
    // Written beside and moved into place: a build stopped half way leaves no half archive.
    const std::filesystem::path part = out.string() + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) return fail("cannot write " + part.string());
    }
    std::filesystem::rename(part, out, ec);
    if (ec) return fail("cannot write " + out.string());
    end(0);
}
