// Sounds from small text recipes: each sound a sum of layers (engine harmonics, shaped
// noise, tones, and for music a step sequencer of drums and voices), synthesised into
// 16-bit PCM. Nothing is recorded: the same recipe always gives the same samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// When a one-shot layer sounds: from `at` for `length` seconds (to the sound's end when 0),
// rising over `attack`, then dying away with the time constant `decay` (held when 0), and
// ending over `release`.
struct SoundEnvelope {
    float at = 0, length = 0, attack = 0, decay = 0, release = 0.005f;
};

// An engine's loop at one speed: the harmonics of its cycle under a spectral envelope of
// resonances, the firing harmonics strongest, with pulsed noise.
struct EngineLayer {
    float rpm = 0;
    int cylinders = 4;
    int strokes = 4;
    float amount = 1;
    std::vector<float> formants{400, 1200}; // Hz: the exhaust's and the body's resonances
    std::vector<float> widths{250};         // Hz, one for all or one each
    std::vector<float> gains{1};            // one for all or one each
    float body = 0.5f;                      // weight of the low end below the formants
    float uneven = 0.15f;                   // the orders between the firing harmonics
    float rough = 0.1f;                     // spread of each harmonic over its neighbours
    float noise = 0.1f;                     // pulsed noise over the same envelope
    float pulse = 0.6f;                     // how much the noise follows the firings
    float highcut = 6000;                   // Hz
    std::uint32_t seed = 1;
};

struct NoiseLayer {
    enum class Colour { White, Pink, Brown };
    float amount = 1;
    float low = 20, high = 0; // Hz; high 0: half the rate
    Colour colour = Colour::White;
    float wobbleRate = 0, wobbleDepth = 0; // slow swelling of the level
    float grainRate = 0, grainDecay = 0;   // grains a second, each dying away: crackle, claps
    SoundEnvelope envelope;
    std::uint32_t seed = 1;
};

struct ToneLayer {
    enum class Wave { Sine, Square, Saw, Triangle };
    float freq = 440, to = 0; // Hz; to 0: no sweep
    Wave wave = Wave::Sine;
    float amount = 1;
    float vibratoRate = 0, vibratoDepth = 0; // Hz, semitones
    SoundEnvelope envelope;
};

// Music: hits and notes on a grid of sixteen steps a bar, each pattern repeating over the piece.
struct DrumLayer {
    enum class Kind { Kick, Snare, Hat, OpenHat, Clap, Tom };
    Kind kind = Kind::Kick;
    std::string steps; // "x" a hit, "X" an accented one, "." none
    float amount = 1;
    float tune = 1;
    std::uint32_t seed = 1;
};

struct VoiceLayer {
    ToneLayer::Wave wave = ToneLayer::Wave::Saw;
    std::vector<int> notes; // per step: a MIDI note, -1 rest, -2 hold the one before
    float amount = 1;
    float attack = 0.005f, decay = 0.2f, sustain = 0.6f, release = 0.05f;
    float cutoff = 0; // Hz of the low-pass; 0 none
    float resonance = 0.2f;
    float detune = 0; // cents of a second oscillator; 0 none
    float vibratoRate = 0, vibratoDepth = 0;
};

struct SoundLayer {
    enum class Kind { Engine, Noise, Tone, Drum, Voice };
    Kind kind = Kind::Tone;
    EngineLayer engine;
    NoiseLayer noise;
    ToneLayer tone;
    DrumLayer drum;
    VoiceLayer voice;
};

struct SoundRecipe {
    std::string name; // below the audio folder, with backslashes: "Engines\buggy_2000"
    float length = 1; // seconds
    int rate = 22050;
    bool loop = false;
    bool stream = false;      // played through a stream (music), not loaded whole
    float peak = 0.8f;        // the loudest sample over full scale
    std::string title, genre; // music: how the player lists the song
    float tempo = 0;          // music: beats a minute
    int bars = 0;
    std::vector<SoundLayer> layers;
    int line = 0; // where the recipe starts in its source

    // The sound's sample count: the music's bars; a loop with spectral layers a power of two
    // (its spectrum then repeats exactly); otherwise its length; always even.
    std::size_t samples() const;
};

// Every "sound" of the source, in order. False, with "line <n>: <what>" in error, for a
// source that does not describe sounds.
bool parseSoundSource(std::string_view text, std::vector<SoundRecipe>& out, std::string* error);

// A note name ("C4", "F#3", "Bb2") as a MIDI note (C4 = 60); -1 for a name that is none.
int noteNumber(std::string_view name);

} // namespace content
