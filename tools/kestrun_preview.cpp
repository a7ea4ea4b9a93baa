// kestrun-preview: the pictures of a track's preview, drawn by the game's own renderer from the
// track's replay cameras, as the archive the track selection's preview reads.
//
//   kestrun-preview <game folder> <track> <out.pak> [<backgrounds list>]
//
// The game folder holds the data folder the content build made; the track is loaded from it
// as a race shows it, without racers or interface, and drawn once from each chosen camera
// (standing where the camera stands, looking where its still shot looks); with the list of the
// menus' backgrounds (content/ui/backgrounds.txt), the sets it names of this track are drawn
// into the same archive, each the whole frame from its camera. Without a display,
// SDL_VIDEODRIVER=offscreen draws on the software renderer.
#include "engine/core/data/param_file.h"
#include "engine/pc/render_device.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/race/game/replay_camera_file.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/track_view.h"
#include "platform/gfx/device.h"
#include "tools/content_build/content_build.h"
#include "tools/content_build/preview_content.h"
#include "tools/content_build/tool_game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The frame is drawn at twice the picture's size and halved, which smooths its edges.
constexpr int FrameResolution640x480 = 0;
// The still shot's view, narrowed from the widest the camera allows.
constexpr float MaxPreviewFov = 60.0f;
constexpr int SettleFrames = 4;
constexpr float LookDownShare = 0.5f;

constexpr const char* Tool = "kestrun-preview";

int fail(const std::string& reason) {
    content::failTool(Tool, reason);
}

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
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: kestrun-preview <game folder> <track> <out.pak> [<backgrounds list>]\n");
        return 2;
    }
    const std::string backgroundList =
        argc == 5 ? std::filesystem::absolute(argv[4]).string() : std::string();
    const std::string track = argv[2];
    const std::filesystem::path out = std::filesystem::absolute(argv[3]);
    content::ToolGameStart start;
    start.tool = Tool;
    start.folder = argv[1];
    start.track = track;
    start.width = 2 * content::PreviewWidth;
    start.height = 2 * content::PreviewHeight;
    start.resolution = FrameResolution640x480;
    game::QvGame& qv = content::startToolGame(start);
    std::string error;
    for (int turn = 0; !qv.trackView() && turn < 300; ++turn)
        if (!qv.runFrame()) break;
    game::TrackView* view = qv.trackView();
    platform::Device* device = pc::renderDevice();
    pc::XboxRenderTarget* target = qv.renderTarget();
    if (!view || !device || !target || !target->backBuffer || !view->viewCamera())
        return fail("the track " + track + " does not load");

    engine::ReplayCameraFile cameras;
    if (!readCameras(track, cameras, error)) return fail(error);
    pc::XboxCamera* camera = view->viewCamera();
    // The frame seen from a camera, on the back buffer while held.
    struct Frame {
        platform::Surface* surface = nullptr;
        platform::LockedRect locked;
        int width = 0, height = 0;
        const std::uint8_t* bits() const { return static_cast<const std::uint8_t*>(locked.bits); }
        ~Frame() {
            if (surface) surface->unlockRect();
        }
    };
    const auto drawFrom = [&](const engine::TVCameraPoint& p, Frame& frame) {
        const float fov = std::min(p.maxFov, MaxPreviewFov);
        const engine::Vec3 up{0, 1, 0, 0};
        // The still shot looks down at the track beside it; the pictures look half as steeply,
        // to show what stands around the track too.
        engine::Vec3 look{p.look.x, p.look.y * LookDownShare, p.look.z, 0};
        // A shot with no direction looks along the world's z.
        if (!(look.x * look.x + look.y * look.y + look.z * look.z > 1e-6f)) look = {0, 0, 1, 0};
        camera->setPose(&p.position, &look, &up, nullptr, &fov);
        // The ground near the camera streams in over the frames after it moves there.
        for (int n = 0; n < SettleFrames; ++n) {
            view->drawFrame(qv.root());
            device->finish();
        }
        platform::Surface* surface = target->backBuffer.get();
        if (!platform::succeeded(surface->lockRect(&frame.locked, nullptr, platform::lock::ReadOnly)))
            fail("the frame cannot be read");
        frame.surface = surface;
        frame.width = int(surface->width());
        frame.height = int(surface->height());
    };

    std::vector<std::vector<std::uint8_t>> pictures;
    for (const int n : content::previewCameras(int(cameras.cameras.size()))) {
        Frame frame;
        drawFrom(cameras.cameras[std::size_t(n)].point, frame);
        std::vector<std::uint8_t> picture;
        if (frame.width == 2 * content::PreviewWidth && frame.height == 2 * content::PreviewHeight)
            picture = content::halvedPicture(frame.width, frame.height, frame.bits(), frame.locked.pitch);
        if (picture.empty())
            return fail("the frame is " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                        ", not " + std::to_string(2 * content::PreviewWidth) + "x" +
                        std::to_string(2 * content::PreviewHeight));
        pictures.push_back(std::move(picture));
    }
    content::ContentArchive archive;
    if (!content::previewArchive(track, pictures, archive, &error)) return fail(error);

    // The menus' backgrounds the list draws from this track.
    if (!backgroundList.empty()) {
        std::ifstream file(backgroundList, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<content::BackgroundShot> shots;
        if (!file.good() && !file.eof()) return fail("cannot read " + backgroundList);
        if (!content::parseBackgroundList(text, shots, &error)) return fail(error);
        for (const content::BackgroundShot& shot : shots) {
            if (shot.track != track) continue;
            if (shot.camera > int(cameras.cameras.size()))
                return fail(shot.set + ": " + track + " has " + std::to_string(cameras.cameras.size()) +
                            " replay cameras, not " + std::to_string(shot.camera));
            Frame frame;
            drawFrom(cameras.cameras[std::size_t(shot.camera - 1)].point, frame);
            if (!content::addBackgroundSet(shot.set, frame.width, frame.height, frame.bits(),
                                           frame.locked.pitch, archive, &error))
                return fail(error);
        }
    }

    std::vector<std::uint8_t> bytes;
    if (!content::archiveImage(archive, bytes, &error)) return fail(error);
    // Written beside and moved into place: a build stopped half way leaves no half archive.
    const std::filesystem::path part = out.string() + ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) return fail("cannot write " + part.string());
    }
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec) return fail("cannot write " + out.string());
    content::endTool(0);
}
