#include "tools/content_build/sound_synth.h"

#include "tools/content_build/noise_field.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Ln2 = 0.69314718055994530942;

using Random = SeededRandom;

// One turn of a sine, sampled finely enough to read between two entries.
class SineTable {
public:
    static const SineTable& get() {
        static const SineTable table;
        return table;
    }
    // sin(2 pi cycles)
    double at(double cycles) const {
        double f = cycles - std::floor(cycles);
        f *= Size;
        const auto i = static_cast<std::size_t>(f);
        const double t = f - static_cast<double>(i);
        return values_[i] + (values_[i + 1] - values_[i]) * t;
    }

private:
    static constexpr std::size_t Size = 8192;
    SineTable() : values_(Size + 1) {
        for (std::size_t i = 0; i <= Size; ++i) {
            float s, c;
            exactSinCos(2 * Pi * static_cast<double>(i) / Size, s, c);
            values_[i] = s;
        }
    }
    std::vector<double> values_;
};

double sine(double cycles) {
    return SineTable::get().at(cycles);
}

double noteFrequency(int note) {
    return 440.0 * exactExp((note - 69) / 12.0 * Ln2);
}

// The envelope's level at each sample: 0 outside it, rising over its attack, dying away by a
// factor each sample, and falling to nothing over its release.
std::vector<double> envelopeCurve(const SoundEnvelope& e, std::size_t samples, int rate) {
    std::vector<double> out(samples, 0.0);
    const double total = static_cast<double>(samples) / rate;
    const double start = e.at,
                 end = e.length > 0 ? std::min(total, static_cast<double>(e.at + e.length)) : total;
    const double fall = e.decay > 0 ? exactExp(-1.0 / (e.decay * rate)) : 1.0;
    double level = 1;
    for (std::size_t n = static_cast<std::size_t>(start * rate); n < samples; ++n) {
        const double t = static_cast<double>(n) / rate;
        if (t < start) continue;
        if (t >= end) break;
        const double into = t - start;
        double v = e.attack > 0 && into < e.attack ? into / e.attack : 1.0;
        if (into > e.attack) {
            v *= level;
            level *= fall;
        }
        const double left = end - t;
        if (e.release > 0 && left < e.release) v *= left / e.release;
        out[n] = v;
    }
    return out;
}

bool envelopeIsFlat(const SoundEnvelope& e) {
    return e.at == 0 && e.length == 0 && e.attack == 0 && e.decay == 0;
}

std::size_t powerOfTwoAtLeast(std::size_t n) {
    std::size_t p = 1;
    while (p < n)
        p *= 2;
    return p;
}

// The samples of a spectrum given on bins 1 .. size/2 - 1, as a real signal of size samples.
std::vector<double> fromSpectrum(std::vector<double> re, std::vector<double> im) {
    const std::size_t n = re.size();
    // Conjugate symmetry: the mirror half makes the signal real.
    for (std::size_t b = 1; b < n / 2; ++b) {
        re[n - b] = re[b];
        im[n - b] = -im[b];
    }
    re[0] = im[0] = 0;
    re[n / 2] = im[n / 2] = 0;
    fourierTransform(re, im, true);
    return re;
}

void scaleToRms(std::vector<double>& x, double rms) {
    double sum = 0;
    for (double v : x)
        sum += v * v;
    if (sum <= 0) return;
    const double k = rms / std::sqrt(sum / static_cast<double>(x.size()));
    for (double& v : x)
        v *= k;
}

void addPhasor(std::vector<double>& re, std::vector<double>& im, std::size_t bin, double amplitude,
               Random& r) {
    if (bin == 0 || bin >= re.size() / 2) return;
    const double turn = r.uniform();
    re[bin] += amplitude * sine(turn + 0.25);
    im[bin] += amplitude * sine(turn);
}

std::size_t cycleBins(const EngineLayer& e, std::size_t size, int rate) {
    const double cycle = e.rpm / 60.0 / (e.strokes / 2.0);
    return std::max<std::size_t>(1, static_cast<std::size_t>(cycle * static_cast<double>(size) / rate + 0.5));
}

std::vector<double> engineLayer(const EngineLayer& e, std::size_t samples, int rate) {
    const std::size_t size = powerOfTwoAtLeast(samples);
    const std::size_t k0 = cycleBins(e, size, rate);
    const double binHz = static_cast<double>(rate) / static_cast<double>(size);
    const double firing = static_cast<double>(k0 * static_cast<std::size_t>(e.cylinders)) * binHz;
    const auto envelope = [&](double f) {
        const double low = f / firing;
        double v = e.body / (1 + low * low);
        for (std::size_t i = 0; i < e.formants.size(); ++i) {
            const double w = e.widths[e.widths.size() == 1 ? 0 : i], g = e.gains[e.gains.size() == 1 ? 0 : i];
            const double d = (f - e.formants[i]) / w;
            v += g / (1 + d * d);
        }
        return v;
    };
    Random r(e.seed);
    std::vector<double> hre(size, 0.0), him(size, 0.0), nre(size, 0.0), nim(size, 0.0);
    for (std::size_t m = 1; m * k0 < size / 2 && static_cast<double>(m * k0) * binHz <= e.highcut; ++m) {
        const double f = static_cast<double>(m * k0) * binHz;
        const double a = envelope(f) * (m % static_cast<std::size_t>(e.cylinders) == 0 ? 1.0 : e.uneven);
        addPhasor(hre, him, m * k0, a, r);
        // The harmonic wanders a little from one cycle to the next: some of it on its
        // neighbours, which the loop still repeats exactly.
        for (std::size_t d = 1; d <= 3; ++d) {
            const double spread = a * e.rough * r.uniform() / static_cast<double>(d);
            addPhasor(hre, him, m * k0 + d, spread, r);
            if (m * k0 > d) addPhasor(hre, him, m * k0 - d, spread, r);
        }
    }
    for (std::size_t b = 1; b < size / 2; ++b) {
        const double f = static_cast<double>(b) * binHz;
        if (f < 30 || f > e.highcut) continue;
        addPhasor(nre, nim, b, envelope(f) * (0.5 + r.uniform()), r);
    }
    std::vector<double> harmonics = fromSpectrum(std::move(hre), std::move(him));
    std::vector<double> noise = fromSpectrum(std::move(nre), std::move(nim));
    scaleToRms(harmonics, 0.25);
    scaleToRms(noise, 0.25 * e.noise);
    // The noise breathes with the firings: k0 x cylinders turns of the pulse fit the loop.
    const std::size_t pulseTurns = k0 * static_cast<std::size_t>(e.cylinders);
    std::vector<double> out(samples);
    for (std::size_t n = 0; n < samples; ++n) {
        const double c =
            0.5 + 0.5 * sine(static_cast<double>((n * pulseTurns) % size) / static_cast<double>(size) + 0.25);
        out[n] = (harmonics[n] + noise[n] * (1 - e.pulse + e.pulse * 2 * c * c)) * e.amount;
    }
    return out;
}

// The level's slow swell: three sines whose turns fit the buffer.
std::vector<double> wobble(float rate, float depth, std::size_t size, int sampleRate, Random& r) {
    std::vector<double> out(size, 1.0);
    if (rate <= 0 || depth <= 0) return out;
    const double ratios[3] = {1.0, 1.618, 2.414};
    std::size_t turns[3];
    double phases[3];
    for (int i = 0; i < 3; ++i) {
        turns[i] = std::max<std::size_t>(
            1, static_cast<std::size_t>(rate * ratios[i] * static_cast<double>(size) / sampleRate + 0.5));
        phases[i] = r.uniform();
    }
    for (std::size_t n = 0; n < size; ++n) {
        double s = 0;
        for (int i = 0; i < 3; ++i)
            s += sine(static_cast<double>((n * turns[i]) % size) / static_cast<double>(size) + phases[i]);
        out[n] = std::max(0.0, 1.0 + depth * s / 3);
    }
    return out;
}

std::vector<double> noiseLayer(const NoiseLayer& l, std::size_t samples, int rate) {
    const std::size_t size = powerOfTwoAtLeast(samples);
    const double binHz = static_cast<double>(rate) / static_cast<double>(size);
    const double high = l.high > 0 ? l.high : rate / 2.0;
    const double low = std::max(1.0, static_cast<double>(l.low));
    Random r(l.seed);
    std::vector<double> re(size, 0.0), im(size, 0.0);
    for (std::size_t b = 1; b < size / 2; ++b) {
        const double f = static_cast<double>(b) * binHz;
        double a = l.colour == NoiseLayer::Colour::White  ? 1.0
                   : l.colour == NoiseLayer::Colour::Pink ? 1.0 / std::sqrt(f)
                                                          : 1.0 / f;
        // Fourth-order edges at the band's two ends.
        const double below = low / f, above = f / high;
        a /= (1 + below * below * below * below) * (1 + above * above * above * above);
        addPhasor(re, im, b, a * (0.5 + r.uniform()), r);
    }
    std::vector<double> x = fromSpectrum(std::move(re), std::move(im));
    scaleToRms(x, 0.25 * l.amount);
    std::vector<double> swell = wobble(l.wobbleRate, l.wobbleDepth, size, rate, r);
    if (l.grainRate > 0) {
        // Grains at random times, each a sudden rise dying away, wrapping round the end so a
        // loop crackles on across its seam; between them a little of the plain noise.
        std::vector<double> grains(samples, 0.08);
        const auto count = static_cast<std::size_t>(l.grainRate * static_cast<double>(samples) / rate + 0.5);
        const double fall = exactExp(-1.0 / (l.grainDecay * rate));
        const auto reach = static_cast<std::size_t>(l.grainDecay * rate * 7) + 1;
        for (std::size_t g = 0; g < count; ++g) {
            const auto at = static_cast<std::size_t>(r.uniform() * static_cast<double>(samples));
            double level = 0.5 + r.uniform();
            for (std::size_t k = 0; k < reach && k < samples; ++k) {
                grains[(at + k) % samples] += level;
                level *= fall;
            }
        }
        for (std::size_t n = 0; n < samples; ++n)
            swell[n] *= grains[n];
    }
    std::vector<double> out(samples);
    const bool flat = envelopeIsFlat(l.envelope);
    const std::vector<double> level = flat ? std::vector<double>() : envelopeCurve(l.envelope, samples, rate);
    for (std::size_t n = 0; n < samples; ++n)
        out[n] = x[n] * swell[n] * (flat ? 1.0 : level[n]);
    return out;
}

// The band-limited step of a sawtooth or square at a discontinuity (t its place in the
// cycle, dt the cycle's share a sample takes).
double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double oscillator(ToneLayer::Wave wave, double phase, double dt) {
    const double f = phase - std::floor(phase);
    switch (wave) {
    case ToneLayer::Wave::Sine:
        return sine(f);
    case ToneLayer::Wave::Saw:
        return 2 * f - 1 - blep(f, dt);
    case ToneLayer::Wave::Square: {
        const double g = f + 0.5 - std::floor(f + 0.5);
        return (f < 0.5 ? 1.0 : -1.0) + blep(f, dt) - blep(g, dt);
    }
    case ToneLayer::Wave::Triangle:
        return 1 - 4 * std::fabs(f - 0.5);
    }
    return 0;
}

std::vector<double> toneLayer(const ToneLayer& l, std::size_t samples, int rate, bool loop) {
    std::vector<double> out(samples, 0.0);
    const double total = static_cast<double>(samples) / rate;
    const bool flat = envelopeIsFlat(l.envelope);
    const std::vector<double> level = flat ? std::vector<double>() : envelopeCurve(l.envelope, samples, rate);
    double f = l.freq;
    const double span = l.envelope.length > 0 ? l.envelope.length : total - l.envelope.at;
    double sweep = 1;
    if (l.to > 0 && span > 0) sweep = exactExp(exactLog(l.to / l.freq) / (span * rate));
    double vibratoRate = l.vibratoRate;
    if (loop && l.to <= 0) {
        // Whole turns over the loop, so that it repeats without a seam.
        f = std::max(1.0, std::floor(f * total + 0.5)) / total;
        if (vibratoRate > 0) vibratoRate = std::max(1.0, std::floor(vibratoRate * total + 0.5)) / total;
    }
    double phase = 0;
    const std::size_t first = std::min(samples, static_cast<std::size_t>(l.envelope.at * rate));
    const std::size_t end =
        l.envelope.length > 0
            ? std::min(samples, static_cast<std::size_t>((l.envelope.at + l.envelope.length) * rate) + 1)
            : samples;
    for (std::size_t n = first; n < end; ++n) {
        const double e = flat ? 1.0 : level[n];
        double now = f;
        if (vibratoRate > 0)
            now *= 1 + l.vibratoDepth * (Ln2 / 12) * sine(vibratoRate * static_cast<double>(n) / rate);
        const double dt = now / rate;
        out[n] = oscillator(l.wave, phase, dt) * e * 0.5 * l.amount;
        phase += dt;
        if (phase > 1e6) phase -= std::floor(phase);
        f *= sweep;
    }
    return out;
}

// A two-pole state-variable filter's low-pass output.
class LowPass {
public:
    LowPass(double cutoff, double resonance, int rate) {
        const double fc = std::min(cutoff, rate / 6.0);
        f_ = 2 * sine(fc / rate / 2);
        q_ = 2 * (1 - resonance) + 0.05;
    }
    double operator()(double in) {
        low_ += f_ * band_;
        const double high = in - low_ - q_ * band_;
        band_ += f_ * high;
        return low_;
    }

private:
    double f_ = 0, q_ = 1, low_ = 0, band_ = 0;
};

// A one-pole high-pass.
class HighPass {
public:
    HighPass(double cutoff, int rate) : a_(1.0 / (1.0 + 2 * Pi * cutoff / rate)) {}
    double operator()(double in) {
        const double out = a_ * (last_ + in - lastIn_);
        lastIn_ = in;
        last_ = out;
        return out;
    }

private:
    double a_, last_ = 0, lastIn_ = 0;
};

// Adds a one-shot into a loop's buffer from a sample on, wrapping round its end.
void addWrapped(std::vector<double>& buffer, std::size_t start, const std::vector<double>& hit) {
    const std::size_t n = buffer.size();
    for (std::size_t i = 0; i < hit.size(); ++i)
        buffer[(start + i) % n] += hit[i];
}

// exp(-t / tau) sample by sample.
class Decay {
public:
    Decay(double tau, int rate) : factor_(exactExp(-1.0 / (tau * rate))) {}
    double next() {
        const double v = value_;
        value_ *= factor_;
        return v;
    }

private:
    double factor_, value_ = 1;
};

std::vector<double> drumHit(const DrumLayer& d, double accent, int rate, Random& r) {
    using Kind = DrumLayer::Kind;
    const double length = d.kind == Kind::Kick      ? 0.45
                          : d.kind == Kind::OpenHat ? 0.35
                          : d.kind == Kind::Tom     ? 0.5
                                                    : 0.25;
    std::vector<double> out(static_cast<std::size_t>(length * rate));
    const double cut = d.kind == Kind::Snare ? 1500 : d.kind == Kind::Clap ? 900 : 7000;
    HighPass bright(cut, rate), brighter(cut, rate);
    Decay sweep(d.kind == Kind::Kick ? 0.035 : 0.08, rate);
    Decay body(d.kind == Kind::Kick ? 0.16 : d.kind == Kind::Tom ? 0.18 : 0.045, rate);
    Decay hiss(d.kind == Kind::Snare     ? 0.09
               : d.kind == Kind::Hat     ? 0.025
               : d.kind == Kind::OpenHat ? 0.15
                                         : 0.08,
               rate);
    Decay clap(0.004, rate);
    double phase = 0;
    const double gain = accent * d.amount * 0.5;
    const std::size_t clapGap = static_cast<std::size_t>(0.01 * rate);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        const double white = r.signedUniform();
        const double s = sweep.next(), b = body.next(), h = hiss.next();
        // The clap's three quick bursts, each starting its decay again.
        if (n % clapGap == 0) clap = Decay(0.004, rate);
        const double c = clap.next();
        double v = 0;
        switch (d.kind) {
        case Kind::Kick:
            v = sine(phase) * b + (t < 0.003 ? white * 0.3 * (1 - t / 0.003) : 0);
            phase += (45 + 110 * s) * d.tune / rate;
            break;
        case Kind::Tom:
            v = sine(phase) * b;
            phase += (95 + 70 * s) * d.tune / rate;
            break;
        case Kind::Snare:
            v = 0.5 * sine(phase) * b + 0.9 * brighter(bright(white)) * h;
            phase += 185 * d.tune / rate;
            break;
        case Kind::Hat:
        case Kind::OpenHat:
            v = 0.6 * brighter(bright(white)) * h;
            break;
        case Kind::Clap:
            v = brighter(bright(white)) * ((t < 0.03 ? c : 0) + 0.6 * h);
            break;
        }
        // No click where it is cut off.
        const double left = static_cast<double>(out.size() - n) / rate;
        out[n] = v * gain * (left < 0.01 ? left / 0.01 : 1.0);
    }
    return out;
}

std::vector<double> voiceNote(const VoiceLayer& v, int note, double held, int rate) {
    const double f = noteFrequency(note);
    const double length = held + v.release;
    std::vector<double> out(static_cast<std::size_t>(length * rate) + 1);
    LowPass filter(v.cutoff > 0 ? v.cutoff : rate / 6.0, v.cutoff > 0 ? v.resonance : 0, rate);
    const double detune = v.detune > 0 ? exactExp(v.detune / 1200 * Ln2) : 1;
    double a = 0, b = 0.37;
    Decay fade(v.decay > 0 ? v.decay : 1.0, rate);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / rate;
        double level;
        if (t < v.attack)
            level = t / v.attack;
        else if (v.decay > 0)
            level = v.sustain + (1 - v.sustain) * fade.next();
        else
            level = v.sustain;
        if (t > held) {
            const double gone = (t - held) / std::max(v.release, 1e-3f);
            level *= std::max(0.0, 1 - gone);
        }
        double now = f;
        if (v.vibratoRate > 0) now *= 1 + v.vibratoDepth * (Ln2 / 12) * sine(v.vibratoRate * t);
        double s = oscillator(v.wave, a, now / rate);
        a += now / rate;
        if (v.detune > 0) {
            s = 0.5 * (s + oscillator(v.wave, b, now * detune / rate));
            b += now * detune / rate;
        }
        const double filtered = v.cutoff > 0 ? filter(s) : s;
        out[n] = filtered * level * 0.4 * v.amount;
    }
    return out;
}

std::vector<double> musicLayer(const SoundRecipe& recipe, const SoundLayer& layer, std::size_t samples) {
    std::vector<double> out(samples, 0.0);
    const std::size_t steps = static_cast<std::size_t>(recipe.bars) * 16;
    const auto stepStart = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<double>(i) * static_cast<double>(samples) / steps + 0.5);
    };
    const double stepSeconds = static_cast<double>(samples) / recipe.rate / static_cast<double>(steps);
    if (layer.kind == SoundLayer::Kind::Drum) {
        const DrumLayer& d = layer.drum;
        Random r(d.seed + static_cast<std::uint32_t>(d.kind) * 7919u);
        for (std::size_t i = 0; i < steps; ++i) {
            const char c = d.steps[i % d.steps.size()];
            if (c == '.') continue;
            addWrapped(out, stepStart(i), drumHit(d, c == 'X' ? 1.0 : 0.7, recipe.rate, r));
        }
        return out;
    }
    const VoiceLayer& v = layer.voice;
    for (std::size_t i = 0; i < steps; ++i) {
        const int note = v.notes[i % v.notes.size()];
        if (note < 0) continue;
        std::size_t held = 1;
        while (held < steps && v.notes[(i + held) % v.notes.size()] == -2)
            ++held;
        addWrapped(out, stepStart(i),
                   voiceNote(v, note, static_cast<double>(held) * stepSeconds, recipe.rate));
    }
    return out;
}

// The largest error of a decoder starting afresh over the first samples of a loop started at
// start, the samples scaled as they will be stored.
double startError(const std::vector<double>& mix, std::size_t start, double scale, int rate) {
    constexpr std::size_t Span = 64;
    engine::PcmSound probe;
    probe.sampleRate = static_cast<std::uint32_t>(rate);
    for (std::size_t k = 0; k < Span; ++k)
        probe.samples.push_back(static_cast<std::int16_t>(
            std::clamp(std::floor(mix[(start + k) % mix.size()] * scale + 0.5), -32768.0, 32767.0)));
    engine::PcmSound decoded;
    const std::vector<std::uint8_t> file = engine::writeSoundFile(probe);
    if (file.empty() || !engine::decodeSoundFile(file.data(), file.size(), decoded) ||
        decoded.samples.size() < Span)
        return 1e30;
    double worst = 0;
    for (std::size_t k = 0; k < Span; ++k)
        worst = std::max(worst, std::fabs(double(decoded.samples[k]) - probe.samples[k]));
    return worst;
}

// Turns a loop to start where a decoder starting afresh (from nothing, in small steps) follows
// it best: of the places near nothing, changing slowly, in a quiet stretch, the one whose
// first samples it decodes closest.
void rotateToBestStart(std::vector<double>& mix, int rate) {
    const std::size_t samples = mix.size();
    constexpr std::size_t Window = 32, Candidates = 24;
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::fabs(v));
    if (peak <= 0) return;
    std::vector<std::pair<double, std::size_t>> costs;
    costs.reserve(samples);
    double sum = 0;
    for (std::size_t k = 0; k < Window; ++k)
        sum += std::fabs(mix[k % samples]);
    for (std::size_t s = 0; s < samples; ++s) {
        if (s > 0) sum += std::fabs(mix[(s + Window - 1) % samples]) - std::fabs(mix[s - 1]);
        costs.emplace_back(
            4 * std::fabs(mix[s]) + 2 * std::fabs(mix[(s + 1) % samples] - mix[s]) + sum / Window, s);
    }
    // The cheapest few hundred, in order, hold the candidates.
    const std::size_t keep = std::min<std::size_t>(costs.size(), 1024);
    std::partial_sort(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(keep), costs.end());
    costs.resize(keep);
    std::vector<std::size_t> picked;
    for (const auto& [cost, s] : costs) {
        bool near = false;
        for (std::size_t p : picked)
            near = near || (s > p ? s - p : p - s) < Window;
        if (!near) picked.push_back(s);
        if (picked.size() == Candidates) break;
    }
    // The peak is scaled to full scale at most: the error measured at that scale is no
    // smaller than the one stored.
    const double scale = 32767.0 / peak;
    std::size_t best = picked.front();
    double bestError = startError(mix, best, scale, rate);
    for (std::size_t i = 1; i < picked.size(); ++i) {
        const double e = startError(mix, picked[i], scale, rate);
        if (e < bestError) {
            bestError = e;
            best = picked[i];
        }
    }
    std::rotate(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(best), mix.end());
}

} // namespace

double exactExp(double x) {
    if (x < -700) return 0;
    if (x > 700) x = 700;
    // e^x = 2^k e^r with |r| at most ln 2 / 2, e^r from its series.
    const double k = std::floor(x / Ln2 + 0.5);
    const double r = x - k * Ln2;
    double term = 1, sum = 1;
    for (int i = 1; i < 24; ++i) {
        term *= r / i;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double exactLog(double x) {
    if (!(x > 0)) return -1e300;
    int e = 0;
    const double m = std::frexp(x, &e); // x = m 2^e, m in [0.5, 1)
    // ln m = 2 atanh((m - 1) / (m + 1)).
    const double z = (m - 1) / (m + 1), z2 = z * z;
    double term = z, sum = 0;
    for (int i = 1; i < 60; i += 2) {
        sum += term / i;
        term *= z2;
    }
    return 2 * sum + e * Ln2;
}

void fourierTransform(std::vector<double>& re, std::vector<double>& im, bool inverse) {
    const std::size_t n = re.size();
    if (n < 2) return;
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    // The turns of the largest stage; a smaller stage takes every so many of them.
    std::vector<double> wr(n / 2), wi(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        float s, c;
        exactSinCos(2 * Pi * static_cast<double>(k) / static_cast<double>(n), s, c);
        wr[k] = c;
        wi[k] = inverse ? s : -s;
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::size_t half = length / 2, stride = n / length;
        for (std::size_t i = 0; i < n; i += length)
            for (std::size_t k = 0; k < half; ++k) {
                const std::size_t a = i + k, b = a + half;
                const double cr = wr[k * stride], ci = wi[k * stride];
                const double tr = re[b] * cr - im[b] * ci, ti = re[b] * ci + im[b] * cr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
    }
}

float loopEngineRpm(const EngineLayer& engine, std::size_t samples, int rate) {
    const std::size_t size = powerOfTwoAtLeast(samples);
    const double cycle =
        static_cast<double>(cycleBins(engine, size, rate)) * rate / static_cast<double>(size);
    return static_cast<float>(cycle * 60.0 * (engine.strokes / 2.0));
}

engine::PcmSound synthesizeSound(const SoundRecipe& recipe) {
    const std::size_t samples = recipe.samples();
    std::vector<double> mix(samples, 0.0);
    for (const SoundLayer& layer : recipe.layers) {
        std::vector<double> part;
        switch (layer.kind) {
        case SoundLayer::Kind::Engine:
            part = engineLayer(layer.engine, samples, recipe.rate);
            break;
        case SoundLayer::Kind::Noise:
            part = noiseLayer(layer.noise, samples, recipe.rate);
            break;
        case SoundLayer::Kind::Tone:
            part = toneLayer(layer.tone, samples, recipe.rate, recipe.loop);
            break;
        case SoundLayer::Kind::Drum:
        case SoundLayer::Kind::Voice:
            part = musicLayer(recipe, layer, samples);
            break;
        }
        for (std::size_t n = 0; n < samples; ++n)
            mix[n] += part[n];
    }
    if (recipe.loop && recipe.tempo <= 0) {
        rotateToBestStart(mix, recipe.rate);
    } else if (!recipe.loop) {
        // A one-shot fades in and out over a few samples.
        const std::size_t fade =
            std::min<std::size_t>(samples / 2, static_cast<std::size_t>(recipe.rate / 500));
        for (std::size_t k = 0; k < fade; ++k) {
            const double g = static_cast<double>(k) / static_cast<double>(fade);
            mix[k] *= g;
            mix[samples - 1 - k] *= g;
        }
    }
    double peak = 0;
    for (double v : mix)
        peak = std::max(peak, std::fabs(v));
    const double scale = peak > 0 ? recipe.peak * 32767.0 / peak : 0.0;
    engine::PcmSound out;
    out.channels = 1;
    out.sampleRate = static_cast<std::uint32_t>(recipe.rate);
    out.samples.resize(samples);
    for (std::size_t n = 0; n < samples; ++n) {
        const double v = std::floor(mix[n] * scale + 0.5);
        out.samples[n] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
    return out;
}

} // namespace content
