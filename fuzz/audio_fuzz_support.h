// Shared set-up of the audio fuzz targets: one sound interface for the whole run, on
// OpenAL Soft's null output, and a group to make each input's sounds in.
#pragma once

#include "engine/audio/aural_scape.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "fuzz/data_fuzz_support.h"

#include <cmath>
#include <cstdlib>

namespace engine::fuzz {

// Null when no device opens; the run then only fuzzes what needs none.
inline PCSoundInterface* soundInterface() {
    static PCSoundInterface* sound = [] {
        scratchFolder();
        setenv("ALSOFT_DRIVERS", "null", 1);
        auto* s = new PCSoundInterface(nullptr);
        if (s->init(4, 44100, 1, 16, 0) != 0) {
            delete s;
            return static_cast<PCSoundInterface*>(nullptr);
        }
        return s;
    }();
    return sound;
}

// A short real sound file, for the names an input gives to find.
inline const std::vector<std::uint8_t>& someSoundFile() {
    static const std::vector<std::uint8_t> file = [] {
        PcmSound pcm;
        pcm.sampleRate = 8000;
        for (int i = 0; i < 400; ++i)
            pcm.samples.push_back(static_cast<std::int16_t>(8000 * std::sin(0.1 * i)));
        return writeSoundFile(pcm);
    }();
    return file;
}

// A listener at the origin facing +z, positioned, for as long as the value lives.
struct FuzzListener {
    Vec3 ear{0, 0, 0, 1}, front{0, 0, 1, 0}, up{0, 1, 0, 0};
    AuralScape& scape;
    explicit FuzzListener(AuralScape& s) : scape(s) {
        if (ListenerZone* zone = scape.addListenerZone(1.0f, 1.0f)) {
            zone->setSources(&ear, &front, &up);
            zone->update(0.0f, true);
        }
    }
    ~FuzzListener() {
        scape.releaseEmitters();
        scape.destroyListenerZones();
    }
};

// The input's sounds go with their group at the end of the input.
struct FuzzGroup {
    PCSoundGroup* group = new PCSoundGroup(true);
    ~FuzzGroup() {
        group->release();
        if (PCSoundInterface* sound = soundInterface()) {
            sound->processStreams();
            sound->resetNameTable();
        }
    }
};

} // namespace engine::fuzz
