// kestrun-sound: converts between 16-bit PCM WAV files and the game's sound files.
//
//   kestrun-sound encode <in.wav> <out.wav>
//        a sound file (4-bit IMA ADPCM, one or two channels) from a 16-bit PCM WAV file
//   kestrun-sound decode <in.wav> <out.wav>
//        the 16-bit PCM WAV file a sound file decodes to, as the game plays it
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/core/data/pak_writer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-sound encode <in.wav> <out.wav>\n"
                         "       kestrun-sound decode <in.wav> <out.wav>\n");
    return 2;
}

int failed(const char* input, const std::string& error) {
    std::fprintf(stderr, "kestrun-sound: %s: %s\n", input, error.c_str());
    return 1;
}

int convert(bool encode, const char* input, const char* output) {
    std::vector<std::uint8_t> bytes;
    if (!readHostFile(input, bytes)) return failed(input, "cannot be read");
    PcmSound pcm;
    std::string error;
    std::vector<std::uint8_t> written;
    if (encode) {
        if (!readPcmWave(bytes.data(), bytes.size(), pcm, &error)) return failed(input, error);
        written = writeSoundFile(pcm, &error);
        if (written.empty()) return failed(input, error);
    } else {
        if (!decodeSoundFile(bytes.data(), bytes.size(), pcm, &error)) return failed(input, error);
        written = writePcmWave(pcm);
    }
    if (!writeHostFile(output, written)) return failed(output, "cannot be written");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string command = argv[1];
    if (command == "encode") return convert(true, argv[2], argv[3]);
    if (command == "decode") return convert(false, argv[2], argv[3]);
    return usage();
}
