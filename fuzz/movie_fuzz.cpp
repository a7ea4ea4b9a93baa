// Fuzzes the movie opener: opens the input as a movie file, decodes and copies a few
// frames, and decodes some of its sound track.
#include "platform/movie/movie.h"
#include "platform/movie/movie_sound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One file for the whole run, rewritten for each input.
const std::string& inputPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/kestrun-movie-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        std::atexit([] { std::remove(inputPath().c_str()); });
        return std::string(pattern);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    if (auto movie = Movie::open(inputPath(), 0x80000, nullptr)) {
        std::vector<std::uint8_t> surface(std::size_t{movie->width()} * movie->height() * 4);
        for (int i = 0; i < 8; ++i) {
            movie->decodeFrame();
            movie->copyToBuffer(surface.data(), static_cast<std::int32_t>(movie->width() * 4),
                                movie->height(), 0, 0, MovieSurface32);
            movie->nextFrame();
        }
    }
    MovieResult result = MovieResult::Ok;
    if (auto sound = MovieSoundDecoder::open(inputPath(), SoundFormat{}, &result)) {
        std::vector<std::uint8_t> pcm(16384);
        for (int i = 0; i < 4 && sound->read(pcm.data(), pcm.size()) == pcm.size(); ++i) {
        }
    }
    return 0;
}
