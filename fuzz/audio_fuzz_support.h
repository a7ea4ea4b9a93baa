// Shared set-up of the audio fuzz targets: one sound interface for the whole run, on
// OpenAL Soft's null output, and a group to make each input's sounds in.
#pragma once

#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "fuzz/data_fuzz_support.h"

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
