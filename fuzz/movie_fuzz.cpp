// Fuzzes the movie opener: opens the input as a movie file, decodes and copies a few
// frames, and decodes some of its sound track.
#include "fuzz/fuzz_quiet.h"
#include "platform/movie/movie.h"
#include "platform/movie/movie_sound.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// One file for the whole run, rewritten for each input. Its name lives in a buffer that
// is never destroyed: the exit handler that removes the file runs after the statics go.
char inputName[] = "/tmp/kestrun-movie-fuzz-XXXXXX";

const char* inputPath() {
    static const bool made = [] {
        const int fd = mkstemp(inputName);
        if (fd < 0) return false;
        close(fd);
        std::atexit([] { std::remove(inputName); });
        return true;
    }();
    return made ? inputName : nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    engine::fuzz::quietTraces();
    const char* path = inputPath();
    if (!path) return 0;
    FILE* file = std::fopen(path, "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    if (auto movie = Movie::open(path, 0x80000, nullptr)) {
        std::vector<std::uint8_t> surface(std::size_t{movie->width()} * movie->height() * 4);
        for (int i = 0; i < 8; ++i) {
            movie->decodeFrame();
            movie->copyToBuffer(surface.data(), static_cast<std::int32_t>(movie->width() * 4),
                                movie->height(), 0, 0, MovieSurface32);
            movie->nextFrame();
        }
    }
    MovieResult result = MovieResult::Ok;
    if (auto sound = MovieSoundDecoder::open(path, SoundFormat{}, &result)) {
        std::vector<std::uint8_t> pcm(16384);
        for (int i = 0; i < 4 && sound->read(pcm.data(), pcm.size()) == pcm.size(); ++i) {
        }
    }
    return 0;
}
