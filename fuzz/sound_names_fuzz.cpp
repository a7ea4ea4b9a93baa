// Fuzzes the sound name list and the sound list sections: the input is read as the name
// table and as a parameter file whose first sections are taken as sound lists, against one
// real sound; then the pending loads run, sharing and all.
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/audio/sound.h"
#include "engine/core/data/param_file.h"
#include "fuzz/audio_fuzz_support.h"

#include <cmath>

namespace {

std::vector<std::uint8_t> someSound() {
    engine::PcmSound pcm;
    pcm.sampleRate = 8000;
    for (int i = 0; i < 400; ++i)
        pcm.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(0.1 * i)));
    return engine::writeSoundFile(pcm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PCSoundInterface* sound = fuzz::soundInterface();
    if (!sound) return 0;
    static const std::vector<std::uint8_t> real = someSound();
    PakWriter writer;
    writer.add("data\\AppStart\\AudioStr.txt", fuzz::bytesOf(data, size));
    writer.add("data\\Aud\\a.wav", real);
    fuzz::FuzzFileSystem files(writer);
    fuzz::FuzzGroup group;
    sound->loadNameTable("AppStart\\AudioStr.txt");
    ParamFile file;
    if (file.load("AppStart\\AudioStr.txt")) {
        std::vector<Sound*> list;
        for (int i = 0; i < file.sectionCount() && i < 6; ++i) {
            char name[128];
            if (!file.sectionName(i, name, sizeof name)) continue;
            sound->loadSoundList(list, group.group, file, name, i % 2 ? SoundFlag3D : 0u, nullptr);
        }
        sound->loadPendingSounds();
        for (Sound* s : list)
            if (s) s->play(0);
    }
    return 0;
}
