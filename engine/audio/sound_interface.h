// The one sound system object of the program. Every part of the program reaches sounds
// through it: it creates them, loads the table of sound names that lets static sounds share
// their data, owns the sound scape and knows the one music player. Its realisation on the
// platform's sound device is PCSoundInterface.
#pragma once

#include "engine/audio/sound_3d_params.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class AuralScape;
class Listener;
class Music;
class ParamFile;
class Sound;
class SoundGroup;
struct Vec3;

class SoundInterface {
public:
    // A sound list names at most this many sounds.
    static constexpr int MaxSoundListEntries = 1024;

    // Registers itself as the program's one sound interface.
    SoundInterface();
    // Releases the sound scape; the registration is cleared when it is still this one.
    virtual ~SoundInterface();
    SoundInterface(const SoundInterface&) = delete;
    SoundInterface& operator=(const SoundInterface&) = delete;

    // The one sound interface, or null.
    static SoundInterface* instance();

    virtual int getFreeHardware3DVoices() const = 0;
    // The stream bank names no sound of this platform: nothing to load.
    virtual int loadStreamBank(const char*) { return 1; }
    // Replaces the name table with the list file's names; the list's row count.
    virtual int loadNameTable(const char* path) = 0;
    // Every row's use count to 0 and its first sound forgotten.
    virtual void resetNameTable() = 0;
    // Loads every static sound whose load waits on its name's row, then clears the counts.
    virtual void loadPendingSounds() = 0;
    // The synchronised start of looping sounds has no effect on this platform.
    virtual int beginSoundSync(std::int32_t) { return 1; }
    virtual int addSoundSync(std::int32_t, std::int32_t) { return 1; }
    virtual int startSoundSync(std::int32_t) { return 1; }
    virtual int registerSyncedSound(void*, Sound*) { return 1; }

    // A listener record; null while the device is not open.
    virtual Listener* createListener() = 0;
    // The device's one listener: settings wait for commitListener. 0 while the device is not
    // open or when it refuses.
    virtual int setListenerOrientation(const Vec3& front, const Vec3& top) = 0;
    virtual int setListenerDistanceFactor(float metresPerUnit) = 0;
    virtual int setListenerDopplerFactor(float factor) = 0;
    virtual int setListenerRolloffFactor(float factor) = 0;
    // Commits the deferred listener settings and every sound's deferred 3D settings.
    virtual int commitListener() = 0;
    // One step of the stream pool: 0 when an open failed.
    virtual int processStreams() = 0;

    // A sound of the group loaded with the arguments (priority 1); null, the sound released,
    // when the load fails.
    Sound* createSound(SoundGroup* group, const char* name, std::uint32_t creationFlags,
                       std::uint32_t controls, Sound3DParams* params3D, std::int32_t reserved);
    // The sounds of a sound list section of an open parameter file, appended to the list (a
    // sound that cannot be created leaves a null entry); 0 when the section is missing.
    int loadSoundList(std::vector<Sound*>& list, SoundGroup* group, ParamFile& file, const char* section,
                      std::uint32_t creationFlags, Sound3DParams* params3D);

    bool initialised() const { return initialised_; }
    AuralScape* auralScape() const { return scape_; }

    Music* music() const { return music_; }
    // The music player's constructor and destructor.
    void registerMusic(Music* music) { music_ = music; }
    void unregisterMusic(Music* music) {
        if (music_ == music) music_ = nullptr;
    }

    // The folder in front of every sound's name ("Aud\" below the data folder).
    const std::string& audioFolder() const { return audioFolder_; }
    void setAudioFolder(std::string folder) { audioFolder_ = std::move(folder); }

protected:
    // A new sound of the realisation, owned by the group.
    virtual Sound* newSound(SoundGroup* group) = 0;
    // Unlinks and releases the sound scape.
    void releaseScape();

    bool initialised_ = false;
    AuralScape* scape_ = nullptr;

private:
    Music* music_ = nullptr;
    std::string audioFolder_ = "Aud\\";
};

} // namespace engine
