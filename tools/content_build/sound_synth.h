// The synthesis behind the sound recipes: every layer mixed into one buffer, scaled to the
// recipe's peak and stored as 16-bit mono PCM. Only basic arithmetic and our own tables go
// into the samples, so every machine makes the same bits. A loop repeats exactly: its
// spectral layers are made over its whole length, its notes wrap round its end, and it
// starts where it is quietest, where a decoder starting afresh follows it best.
#pragma once

#include "engine/audio/pc/sound_file_writer.h"
#include "tools/content_build/sound_recipe.h"

#include <cstdint>
#include <vector>

namespace content {

engine::PcmSound synthesizeSound(const SoundRecipe& recipe);

// e to the x and the natural logarithm from basic arithmetic alone.
double exactExp(double x);
double exactLog(double x);

// An in-place complex FFT of a power-of-two size (inverse without the 1/n scale).
void fourierTransform(std::vector<double>& re, std::vector<double>& im, bool inverse);

// The engine speed a loop really sounds at: its cycle rounded to whole repeats of the loop.
float loopEngineRpm(const EngineLayer& engine, std::size_t samples, int rate);

} // namespace content
