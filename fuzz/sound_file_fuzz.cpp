// Fuzzes the sound file readers: the header and the decoder, the WAV reader of the sound
// tool, a static sound loaded into a device buffer, and a stream opened and refilled half by
// half (looping, so that the refills wrap to the data's start).
#include "engine/audio/pc/pc_sound.h"
#include "engine/audio/pc/pc_stream.h"
#include "engine/audio/pc/sound_file.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "fuzz/audio_fuzz_support.h"

#include <mutex>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    SoundFileHeader header;
    readSoundFileHeader(data, size, header, nullptr);
    PcmSound pcm;
    decodeSoundFile(data, size, pcm);
    readPcmWave(data, size, pcm);

    PCSoundInterface* sound = fuzz::soundInterface();
    if (!sound) return 0;
    PakWriter writer;
    writer.add("data\\Aud\\input.wav", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem files(writer);
    fuzz::FuzzGroup group;
    if (Sound* s = sound->createSound(group.group, "input.wav", SoundFlagStatic, 5, nullptr, 0)) {
        s->play(0);
        s->setFrequency(12345);
        s->stop(true);
    }
    auto* stream = static_cast<PCSound*>(
        sound->createSound(group.group, "input.wav", SoundFlagStreaming | SoundFlagLooping, 1, nullptr, 0));
    if (stream) {
        sound->streamPool()->queueSound(stream);
        sound->processStreams();
        if (PCStream* slot = stream->stream()) {
            std::lock_guard guard(slot->lock());
            for (int i = 0; i < 4; ++i)
                slot->refill(i % 2 ? slot->halfBytes() : 0, slot->halfBytes());
        }
    }
    return 0;
}
