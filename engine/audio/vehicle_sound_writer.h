// Writers of the emitter sections of vehicle sound files, for the tests and the content
// build: the car engine's loops and shift sound, the motocross engine's layers, the
// rider's falls and impacts, and the body's wreck and the suspension's touchdown sounds.
// Each appends its sections to a file's text; false, with the reason, for a name or prefix
// no parameter file can hold.
#pragma once

#include "engine/audio/audio_list_writer.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CarEngineLoopSource {
    std::string fileName;
    struct Key {
        int rpm = 0;
        int volume = 0; // 0..100
        int rate = 0;   // added to the sample rate base
    };
    std::vector<Key> keys;
};

// Sections "<prefix>", "<prefix>ShiftSound" and "<prefix>Loop%d".
struct CarEngineSoundSource {
    std::string prefix = "Engine";
    std::optional<float> minDistance, maxDistance;
    float throttleThreshold = 0.9f;
    float offThrottleVolume = 1.0f;
    float onThrottleRampTime = 0.0f, offThrottleRampTime = 0.0f;
    float dopplerFactor = 1.0f, rolloffFactor = 1.0f;
    int minRPM = 0, maxRPM = 0;
    int sampleRateBase = 44100;
    std::string shiftSound; // empty: none
    std::vector<CarEngineLoopSource> loops;
};

// Section "Params" and the eight lists "Idle" ... "Clutch".
struct MotocrossEngineSoundSource {
    std::optional<float> minDistance, maxDistance;
    float dopplerFactor = 1.0f;
    float lowTorqueSpeedMph = 15.0f;
    float airborneTimeToDecel = 1.0f;
    float overlapTime = 0.3f;
    float revMidpoint = 0.0f;
    int pitchVariance = 0;
    float positionalDeadZone = 0.0f;
    SoundListSection idle, lowAccel, highAccel, decel, power, sputter, panic, clutch;
};

// Section "Params" and the lists "Fall" and "Impact": a rider's sound file of its own.
struct MotocrossRiderSoundSource {
    float minDistance = 0.0f, maxDistance = 1.0f;
    float minImpulse = 0.0f;
    SoundListSection falls, impacts;
};

// Section "<prefix>Wreck".
struct VehicleBodySoundSource {
    std::string prefix;
    float minDistance = 0.0f, maxDistance = 1.0f;
    float minImpulse = 0.0f, maxImpulse = 1.0f;
    SoundListSection wrecks;
};

// Sections "<prefix>TireParams", "<prefix>TireTouchdown" and "<prefix>Suspension".
struct VehicleSuspensionSoundSource {
    std::string prefix;
    float minDistance = 0.0f, maxDistance = 1.0f;
    struct Touchdown {
        float minLevelVelocityMph = 0.0f, maxLevelVelocityMph = 0.0f;
        int minLevel = 0, maxLevel = 0;
        SoundListSection sounds;
    };
    struct Suspension {
        float minLevelVelocity = 0.0f, maxLevelVelocity = 0.0f;
        int minLevel = 0, maxLevel = 0;
        SoundListSection sounds;
        // One per sound, ascending.
        std::vector<float> tierStarts;
    };
    std::optional<Touchdown> touchdown;
    std::optional<Suspension> suspension;
};

// Section "<section>" of the other engines' sound file: one loop whose pitch follows the
// engine's load, the span either side of its own rate in Hz.
struct PitchBendEngineSoundSource {
    std::string section;
    std::string engineLoop;
    int pitchVariance = 0;
    float minDistance = 100.0f, maxDistance = 300.0f;
    float dopplerFactor = 1.0f, rolloffFactor = 1.0f;
};

bool writeCarEngineSoundSections(std::string& out, const CarEngineSoundSource& engine,
                                 std::string* error = nullptr);
bool writePitchBendEngineSoundSection(std::string& out, const PitchBendEngineSoundSource& engine,
                                      std::string* error = nullptr);
bool writeMotocrossEngineSoundSections(std::string& out, const MotocrossEngineSoundSource& engine,
                                       std::string* error = nullptr);
bool writeMotocrossRiderSoundSections(std::string& out, const MotocrossRiderSoundSource& rider,
                                      std::string* error = nullptr);
bool writeVehicleBodySoundSections(std::string& out, const VehicleBodySoundSource& body,
                                   std::string* error = nullptr);
bool writeVehicleSuspensionSoundSections(std::string& out, const VehicleSuspensionSoundSource& suspension,
                                         std::string* error = nullptr);

// A vehicle's whole sound file: whichever emitters it has, in this order.
struct VehicleSoundFileSource {
    std::optional<CarEngineSoundSource> carEngine;
    std::optional<MotocrossEngineSoundSource> motocrossEngine;
    std::optional<VehicleBodySoundSource> body;
    std::optional<VehicleSuspensionSoundSource> suspension;
};

// Empty, with the reason, when a part cannot be written.
std::string writeVehicleSoundFile(const VehicleSoundFileSource& file, std::string* error = nullptr);

// A section name no parameter file can hold: brackets, quotes, line breaks or zero bytes.
bool validSectionName(const std::string& name);

} // namespace engine
