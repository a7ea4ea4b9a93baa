#include "tools/content_build/sound_recipe.h"

#include "tools/content_build/source_values.h"

#include <cmath>

namespace content {
namespace {

using engine::SourceLine;

bool validName(std::string_view name) {
    if (name.empty() || name.size() > 120 || name.front() == '/' || name.back() == '/') return false;
    std::size_t partLength = 0;
    for (char c : name) {
        if (c == '/') {
            if (partLength == 0) return false;
            partLength = 0;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
        ++partLength;
    }
    return true;
}

bool readEnvelope(const StatementOptions& o, SoundEnvelope& e, std::string* error) {
    return o.numberIn("at", 0, 600, e.at, error) && o.numberIn("length", 0, 600, e.length, error) &&
           o.numberIn("attack", 0, 60, e.attack, error) && o.numberIn("decay", 0, 60, e.decay, error) &&
           o.numberIn("release", 0, 60, e.release, error);
}

bool readPair(const StatementOptions& o, const char* name, float& a, float& b, std::string* error) {
    float v[2] = {a, b};
    if (!o.numbers(name, 2, v, error)) return false;
    a = v[0];
    b = v[1];
    return true;
}

bool readSeed(const StatementOptions& o, std::uint32_t& seed, std::string* error) {
    int s = static_cast<int>(seed);
    if (!o.integer("seed", 1, 1000000, s, error)) return false;
    seed = static_cast<std::uint32_t>(s);
    return true;
}

bool readWave(const StatementOptions& o, ToneLayer::Wave& wave, std::string* error) {
    int w = static_cast<int>(wave);
    if (!o.choice("wave", {"sine", "square", "saw", "triangle"}, w, error)) return false;
    wave = static_cast<ToneLayer::Wave>(w);
    return true;
}

bool positiveList(const SourceLine& line, const std::vector<float>& values, const char* what,
                  std::string* error) {
    for (float v : values)
        if (!(v > 0)) return engine::sourceError(line, std::string(what) + " are above 0", error);
    return true;
}

bool readEngine(const SourceLine& line, const StatementOptions& o, EngineLayer& e, std::string* error) {
    if (!o.require("rpm", error) || !o.numberIn("rpm", 60, 30000, e.rpm, error) ||
        !o.integer("cylinders", 1, 16, e.cylinders, error) || !o.integer("strokes", 2, 4, e.strokes, error) ||
        !o.numberIn("amount", 0, 10, e.amount, error) || !o.numberList("formants", e.formants, error) ||
        !o.numberList("widths", e.widths, error) || !o.numberList("gains", e.gains, error) ||
        !o.numberIn("body", 0, 10, e.body, error) || !o.numberIn("uneven", 0, 10, e.uneven, error) ||
        !o.numberIn("rough", 0, 1, e.rough, error) || !o.numberIn("noise", 0, 10, e.noise, error) ||
        !o.numberIn("pulse", 0, 1, e.pulse, error) || !o.numberIn("highcut", 100, 20000, e.highcut, error) ||
        !readSeed(o, e.seed, error))
        return false;
    if (e.strokes == 3) return engine::sourceError(line, "an engine has 2 or 4 strokes", error);
    if (!positiveList(line, e.formants, "formants", error) || !positiveList(line, e.widths, "widths", error))
        return false;
    if ((e.widths.size() != 1 && e.widths.size() != e.formants.size()) ||
        (e.gains.size() != 1 && e.gains.size() != e.formants.size()))
        return engine::sourceError(line, "widths and gains are one for all formants or one each", error);
    return true;
}

bool readNoise(const StatementOptions& o, NoiseLayer& n, std::string* error) {
    int colour = 0;
    if (!o.numberIn("amount", 0, 10, n.amount, error) || !o.numberIn("low", 0, 100000, n.low, error) ||
        !o.numberIn("high", 0, 100000, n.high, error) ||
        !o.choice("colour", {"white", "pink", "brown"}, colour, error) ||
        !readPair(o, "wobble", n.wobbleRate, n.wobbleDepth, error) ||
        !readPair(o, "grain", n.grainRate, n.grainDecay, error) || !readEnvelope(o, n.envelope, error) ||
        !readSeed(o, n.seed, error))
        return false;
    n.colour = static_cast<NoiseLayer::Colour>(colour);
    return true;
}

bool readTone(const StatementOptions& o, ToneLayer& t, std::string* error) {
    return o.require("freq", error) && o.numberIn("freq", 1, 20000, t.freq, error) &&
           o.numberIn("to", 0, 20000, t.to, error) && readWave(o, t.wave, error) &&
           o.numberIn("amount", 0, 10, t.amount, error) &&
           readPair(o, "vibrato", t.vibratoRate, t.vibratoDepth, error) && readEnvelope(o, t.envelope, error);
}

bool readDrum(const SourceLine& line, const std::vector<std::string>& words, const StatementOptions& o,
              DrumLayer& d, std::string* error) {
    static const char* const kinds[] = {"kick", "snare", "hat", "openhat", "clap", "tom"};
    int kind = -1;
    for (int k = 0; k < 6; ++k)
        if (words[1] == kinds[k]) kind = k;
    if (kind < 0)
        return engine::sourceError(line, "a drum is one of kick, snare, hat, openhat, clap, tom", error);
    d.kind = static_cast<DrumLayer::Kind>(kind);
    if (!o.require("steps", error) || !o.text("steps", d.steps) ||
        !o.numberIn("amount", 0, 10, d.amount, error) || !o.numberIn("tune", 0.25f, 4, d.tune, error) ||
        !readSeed(o, d.seed, error))
        return false;
    if (d.steps.find_first_not_of("xX.") != std::string::npos || d.steps.empty())
        return engine::sourceError(line, "steps are \"x\", \"X\" and \".\"", error);
    return true;
}

bool readVoice(const SourceLine& line, const StatementOptions& o, VoiceLayer& v, std::string* error) {
    std::string notes;
    if (!o.require("notes", error) || !readWave(o, v.wave, error) ||
        !o.numberIn("amount", 0, 10, v.amount, error) || !o.numberIn("attack", 0, 10, v.attack, error) ||
        !o.numberIn("decay", 0, 10, v.decay, error) || !o.numberIn("sustain", 0, 1, v.sustain, error) ||
        !o.numberIn("release", 0, 10, v.release, error) || !o.numberIn("cutoff", 0, 20000, v.cutoff, error) ||
        !o.numberIn("resonance", 0, 0.95f, v.resonance, error) ||
        !o.numberIn("detune", 0, 100, v.detune, error) ||
        !readPair(o, "vibrato", v.vibratoRate, v.vibratoDepth, error))
        return false;
    o.text("notes", notes);
    v.notes.clear();
    std::size_t at = 0;
    while (at < notes.size()) {
        const std::size_t end = std::min(notes.find(' ', at), notes.size());
        const std::string_view word = std::string_view(notes).substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        if (word == ".") {
            v.notes.push_back(-1);
        } else if (word == "-") {
            v.notes.push_back(-2);
        } else {
            const int n = noteNumber(word);
            if (n < 0) return engine::sourceError(line, "\"" + std::string(word) + "\" is not a note", error);
            v.notes.push_back(n);
        }
    }
    if (v.notes.empty()) return engine::sourceError(line, "a voice has notes", error);
    return true;
}

bool hasSpectralLayer(const SoundRecipe& r) {
    for (const SoundLayer& l : r.layers)
        if (l.kind == SoundLayer::Kind::Engine || l.kind == SoundLayer::Kind::Noise) return true;
    return false;
}

} // namespace

int noteNumber(std::string_view name) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int n = base[name[0] - 'A'];
    std::size_t at = 1;
    if (name[at] == '#') {
        ++n;
        ++at;
    } else if (name[at] == 'b') {
        --n;
        ++at;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return -1;
    return n + 12 * (name[at] - '0' + 1);
}

std::size_t SoundRecipe::samples() const {
    double count = tempo > 0 ? bars * 4.0 * 60.0 / tempo * rate : static_cast<double>(length) * rate;
    std::size_t n = static_cast<std::size_t>(count + 0.5);
    if (loop && tempo <= 0 && hasSpectralLayer(*this)) {
        // The nearest power of two.
        std::size_t p = 1024;
        while (p * 3 < n * 2)
            p *= 2;
        return p;
    }
    return std::max<std::size_t>(2, n + (n & 1));
}

bool parseSoundSource(std::string_view text, std::vector<SoundRecipe>& out, std::string* error) {
    out.clear();
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        const std::string& what = words[0];
        StatementOptions o;
        if (what == "sound") {
            if (words.size() < 2 || !validName(words[1]))
                return engine::sourceError(
                    line, "\"sound\" takes a name of letters, digits, '_' and '-' in folders split by '/'",
                    error);
            SoundRecipe r;
            r.line = line.number;
            r.name = words[1];
            for (char& c : r.name)
                if (c == '/') c = '\\';
            for (const SoundRecipe& other : out)
                if (other.name == r.name)
                    return engine::sourceError(line, "sound " + words[1] + " comes twice", error);
            if (!o.read(line, words, 2, {"length", "rate", "loop", "stream", "peak", "title", "genre"},
                        error) ||
                !o.numberIn("length", 0.01f, 120, r.length, error) ||
                !o.integer("rate", 8000, 48000, r.rate, error) || !o.yesNo("loop", r.loop, error) ||
                !o.yesNo("stream", r.stream, error) || !o.numberIn("peak", 0.01f, 1, r.peak, error))
                return false;
            o.text("title", r.title);
            o.text("genre", r.genre);
            out.push_back(r);
            continue;
        }
        if (out.empty()) return engine::sourceError(line, "the source starts with \"sound\"", error);
        SoundRecipe& r = out.back();
        if (what == "music") {
            float bars = 0;
            if (!o.read(line, words, 1, {"tempo", "bars"}, error) || !o.require("tempo", error) ||
                !o.require("bars", error) || !o.numberIn("tempo", 30, 300, r.tempo, error) ||
                !o.numberIn("bars", 1, 64, bars, error))
                return false;
            if (bars != std::floor(bars)) return engine::sourceError(line, "bars are whole", error);
            r.bars = static_cast<int>(bars);
            continue;
        }
        SoundLayer layer;
        bool ok = false;
        if (what == "engine") {
            layer.kind = SoundLayer::Kind::Engine;
            ok = o.read(line, words, 1,
                        {"rpm", "cylinders", "strokes", "amount", "formants", "widths", "gains", "body",
                         "uneven", "rough", "noise", "pulse", "highcut", "seed"},
                        error) &&
                 readEngine(line, o, layer.engine, error);
        } else if (what == "noise") {
            layer.kind = SoundLayer::Kind::Noise;
            ok = o.read(line, words, 1,
                        {"amount", "low", "high", "colour", "wobble", "grain", "at", "length", "attack",
                         "decay", "release", "seed"},
                        error) &&
                 readNoise(o, layer.noise, error);
            if (ok && layer.noise.high > 0 && layer.noise.high <= layer.noise.low)
                return engine::sourceError(line, "the noise's band is empty", error);
            if (ok && layer.noise.grainRate > 0 && !(layer.noise.grainDecay > 0))
                return engine::sourceError(line, "grains die away: \"grain\" is a rate and a decay above 0",
                                           error);
        } else if (what == "tone") {
            layer.kind = SoundLayer::Kind::Tone;
            ok = o.read(line, words, 1,
                        {"freq", "to", "wave", "amount", "vibrato", "at", "length", "attack", "decay",
                         "release"},
                        error) &&
                 readTone(o, layer.tone, error);
        } else if (what == "drum") {
            layer.kind = SoundLayer::Kind::Drum;
            if (words.size() < 2) return engine::sourceError(line, "\"drum\" takes its kind", error);
            ok = o.read(line, words, 2, {"steps", "amount", "tune", "seed"}, error) &&
                 readDrum(line, words, o, layer.drum, error);
        } else if (what == "voice") {
            layer.kind = SoundLayer::Kind::Voice;
            ok = o.read(line, words, 1,
                        {"wave", "notes", "amount", "attack", "decay", "sustain", "release", "cutoff",
                         "resonance", "detune", "vibrato"},
                        error) &&
                 readVoice(line, o, layer.voice, error);
        } else {
            return engine::sourceError(line, "unknown statement \"" + what + "\"", error);
        }
        if (!ok) return false;
        if ((layer.kind == SoundLayer::Kind::Drum || layer.kind == SoundLayer::Kind::Voice) && r.tempo <= 0)
            return engine::sourceError(line, "drums and voices follow a \"music\" line", error);
        r.layers.push_back(layer);
    }
    for (const SoundRecipe& r : out)
        if (r.layers.empty()) {
            if (error) *error = "line " + std::to_string(r.line) + ": sound " + r.name + " has no layers";
            return false;
        }
    if (out.empty()) {
        if (error) *error = "the source has no \"sound\"";
        return false;
    }
    return true;
}

} // namespace content
