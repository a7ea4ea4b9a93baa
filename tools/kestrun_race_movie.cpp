// kestrun-race-movie: a movie of a race of computer drivers on one of our tracks as the game
// draws it, to a tune of our music synthesiser: the front end's attract and training movies.
//
//   kestrun-race-movie <game folder> <track> <music source> <tune> <out.bik>
//                      [--seconds N] [--vehicle NAME] [--activity NAME] [--seed N]
//
// The game folder holds the data folder the content build made; the race runs in fixed steps
// (the same race at every build) and each frame of the movie is a frame the game drew. Without
// a display, SDL_VIDEODRIVER=offscreen draws on the software renderer.
#include "engine/pc/render_device.h"
#include "game/shell/qv_game.h"
#include "platform/gfx/device.h"
#include "tools/content_build/movie_writer.h"
#include "tools/content_build/sound_recipe.h"
#include "tools/content_build/sound_synth.h"
#include "tools/content_build/tool_game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int FrameResolution640x480 = 0;
constexpr int Width = 640, Height = 480;
constexpr int FramesPerSecond = 20;
// The race's clock steps 60 times a second: three to each frame of the movie.
constexpr int StepsPerFrame = 3;
// The start's countdown is left out; then this long of the race.
constexpr int SkippedFrames = 4 * FramesPerSecond;
constexpr int DefaultSeconds = 20;
constexpr int MaxSeconds = 120;
constexpr std::uint32_t DefaultSeed = 11;
// The tune fades out over the movie's last seconds.
constexpr double FadeSeconds = 2.0;

constexpr const char* Tool = "kestrun-race-movie";

[[noreturn]] void fail(const std::string& reason) {
    content::failTool(Tool, reason);
}

// The tune of the music source by its name, repeated to the movie's length and faded out.
std::vector<std::int16_t> tune(const std::string& source, const std::string& name, int seconds, int& rate) {
    std::ifstream in(source, std::ios::binary);
    if (!in) fail("cannot read " + source);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<content::SoundRecipe> recipes;
    std::string error;
    if (!content::parseSoundSource(text.str(), recipes, &error)) fail(source + ": " + error);
    const auto found = std::find_if(recipes.begin(), recipes.end(),
                                    [&](const content::SoundRecipe& r) { return r.name == name; });
    if (found == recipes.end()) fail(source + " has no sound " + name);
    const engine::PcmSound pcm = content::synthesizeSound(*found);
    if (pcm.samples.empty() || pcm.channels != 1) fail("the tune " + name + " makes no mono sound");
    rate = int(pcm.sampleRate);
    const std::size_t total = std::size_t(seconds) * pcm.sampleRate;
    std::vector<std::int16_t> out(total);
    const std::size_t fade = std::size_t(FadeSeconds * pcm.sampleRate);
    for (std::size_t i = 0; i < total; ++i) {
        const double gain = i + fade < total ? 1.0 : double(total - i) / double(fade);
        out[i] = std::int16_t(double(pcm.samples[i % pcm.samples.size()]) * gain);
    }
    return out;
}

} // namespace

struct Options {
    int seconds = DefaultSeconds;
    std::string vehicle, activity;
    std::uint32_t seed = DefaultSeed;
};

// The options after the five arguments; a bad one ends the run.
Options readOptions(int argc, char** argv) {
    Options o;
    for (int i = 6; i < argc; i += 2) {
        const std::string name = argv[i];
        if (i + 1 >= argc) fail(name + " needs a value");
        const std::string value = argv[i + 1];
        auto number = [&](long low, long high) {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || n < low || n > high)
                fail(name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high));
            return n;
        };
        if (name == "--seconds")
            o.seconds = int(number(1, MaxSeconds));
        else if (name == "--seed")
            o.seed = std::uint32_t(number(0, 0x7FFFFFFF));
        else if (name == "--vehicle")
            o.vehicle = value;
        else if (name == "--activity")
            o.activity = value;
        else
            fail("\"" + name + "\" is not an option");
    }
    return o;
}

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: kestrun-race-movie <game folder> <track> <music source> <tune> <out.bik> "
                     "[--seconds N] [--vehicle NAME] [--activity NAME] [--seed N]\n");
        return 2;
    }
    const Options options = readOptions(argc, argv);
    const std::string track = argv[2];
    const std::filesystem::path out = std::filesystem::absolute(argv[5]);
    content::MovieLayout layout;
    layout.width = Width;
    layout.height = Height;
    layout.frameRate = FramesPerSecond;
    layout.frames = options.seconds * FramesPerSecond;
    layout.sound = tune(argv[3], argv[4], options.seconds, layout.sampleRate);
    layout.channels = 1;

    content::ToolGameStart start;
    start.tool = Tool;
    start.folder = argv[1];
    start.track = track;
    start.width = Width;
    start.height = Height;
    start.resolution = FrameResolution640x480;
    start.setUp = [&options](game::QvGame& qv, std::string& reason) {
        qv.race.computerDrivesPlayer = true;
        if (!options.vehicle.empty()) {
            if (!game::findVehicleKind(options.vehicle)) {
                reason = "there is no vehicle " + options.vehicle;
                return false;
            }
            qv.race.vehicle = options.vehicle;
        }
        qv.race.activity = options.activity;
        qv.timeLapse = StepsPerFrame;
        qv.seeded = true;
        qv.seed = options.seed;
        return true;
    };
    game::QvGame& qv = content::startToolGame(start);
    std::string error;

    // The race's frames as they are drawn, past the countdown, straight into the movie.
    content::MovieWriter movie;
    if (!movie.open(out.string(), layout, &error)) fail(error);
    int seen = 0, written = 0;
    std::string frameError;
    std::vector<std::uint8_t> picture(std::size_t(Width) * Height * 4);
    qv.raceFrameDrawn = [&](platform::Surface& surface) {
        if (seen++ < SkippedFrames || written >= layout.frames || !frameError.empty()) return;
        if (platform::Device* device = pc::renderDevice()) device->finish();
        if (surface.width() != std::uint32_t(Width) || surface.height() != std::uint32_t(Height)) {
            frameError =
                "the frame is " + std::to_string(surface.width()) + "x" + std::to_string(surface.height());
            return;
        }
        platform::LockedRect locked;
        if (!platform::succeeded(surface.lockRect(&locked, nullptr, platform::lock::ReadOnly))) {
            frameError = "the frame cannot be read";
            return;
        }
        for (int y = 0; y < Height; ++y)
            std::memcpy(picture.data() + std::size_t(y) * Width * 4,
                        static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch,
                        std::size_t(Width) * 4);
        surface.unlockRect();
        if (movie.addFrame(picture.data(), &frameError)) ++written;
    };
    // Enough turns for the load and the movie; a race that ends first leaves it short.
    for (int turn = 0; written < layout.frames && frameError.empty() && turn < 20000; ++turn)
        if (!qv.runFrame()) break;
    if (!frameError.empty()) fail(frameError);
    if (written < layout.frames)
        fail("the race on " + track + " gave " + std::to_string(written) + " frames of " +
             std::to_string(layout.frames));
    if (!movie.finish(&error)) fail(error);
    content::endTool(0);
}
