// Writers of the world's sound files and sections, for the tests and the content build: the
// placed sounds of a level's audio file and of a toy file ("ToySound_<name>"), the key-frame
// sound configurations, response emitters, a stadium's crowd sections, "Aud\event.aud" and
// the activity sound file. False or empty, with the reason, for a text no parameter file can
// hold.
#pragma once

#include "engine/audio/audio_list_writer.h"
#include "engine/core/math/vec3.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The keys of one placed sound: an ambient sound, a world-node sound, a toy sound or a crowd
// sound. Keys left unset are not written (the reader's defaults hold).
struct PlacedSoundSource {
    // An ambient sound with several candidates writes "NumSounds" and
    // "SoundResourceFile%d"; one name is "SoundResourceFile".
    std::vector<std::string> soundFiles;
    std::optional<std::string> refName;
    std::optional<Vec3> position;
    std::optional<bool> looping, oneShot, resetWhenInaudible, force2D, stereo, isStream, startEnabled;
    std::optional<float> oneShotDistance, randomTriggerPercent, cycleTime;
    std::optional<float> minDistance, maxDistance, rolloffFactor;
    std::optional<int> priority;
    std::optional<std::string> attachToObject, motionName, configFile, attenuationCurve;
    std::optional<float> startTime;
    // Ambient sounds: write "NumSounds" even for one candidate.
    bool candidateList = false;
};

bool writePlacedSoundSection(ParamSectionSource& out, const PlacedSoundSource& sound,
                             std::string* error = nullptr);

// A key-frame sound configuration (read below the audio folder).
struct KeyFrameSoundSource {
    struct Sound {
        std::string file;
        bool looping = false;
        bool primary = false;
    };
    struct StartPoint {
        int soundId = -1; // from 1
        float startTime = 0.0f;
    };
    std::vector<Sound> sounds;
    std::vector<StartPoint> startPoints;
};

std::string writeKeyFrameSoundConfig(const KeyFrameSoundSource& config, std::string* error = nullptr);

// A response emitter's section "<prefix>ResponseEmitter".
struct ResponseEmitterSource {
    std::string prefix;
    bool positional = false;
    SoundListSection sounds;
    // One per sound, "" for none.
    std::vector<std::string> eventNames;
};

bool writeResponseEmitterSection(std::string& out, const ResponseEmitterSource& emitter,
                                 std::string* error = nullptr);

// A stadium's crowd: "CrowdSounds" with the counts every tier shares and the tiers' volumes,
// and each tier's sections "Tier%d_AmbientCrowdSound%d", "Tier%d_OhCrowdSound%d",
// "Tier%d_CheerCrowdSound%d". A tier with fewer sounds than the counts leaves those
// sections out.
struct CrowdTierSource {
    std::optional<int> ambientVolume, ambientVolumeRange;
    std::vector<PlacedSoundSource> ambients, ohs, cheers;
};
struct CrowdSoundsSource {
    std::vector<CrowdTierSource> tiers;
};

// The sections as the scene file's writer takes them; false for a text that cannot be held.
bool crowdSoundSections(std::vector<std::pair<std::string, ParamSectionSource>>& out,
                        const CrowdSoundsSource& crowd, std::string* error = nullptr);
std::string writeCrowdSounds(const CrowdSoundsSource& crowd, std::string* error = nullptr);

// "Aud\event.aud": the cannonball wreck's cannon and the world edge's rumble.
struct EventSoundSource {
    struct Sound {
        std::string name; // empty: none
        bool streaming = false, looping = false, stereo = false;
    };
    Sound cannon, rumble;
};

std::string writeEventSoundFile(const EventSoundSource& events, std::string* error = nullptr);

// The activity sound file: each sound by its section and key; empty names are left out.
struct ActivitySoundSource {
    std::string countdown, start;     // "321"
    std::string gateDrop, gateImpact; // "Gate"
    std::string timer, fireworks, raceWon, raceLost, waypoint, ghost, followTheLeader, highScore, stuntFail;
};

std::string writeActivitySoundFile(const ActivitySoundSource& sounds, std::string* error = nullptr);

} // namespace engine
