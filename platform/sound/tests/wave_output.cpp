#include "wave_output.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform::test {
namespace {

std::uint32_t readU32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}
std::uint16_t readU16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
}

float peakAt(const WaveRecording& r, std::size_t i) {
    return std::max(std::fabs(r.left[i]), std::fabs(r.right[i]));
}

// The mixer reads its configuration once per process, so every test of this program
// writes to the file.
[[maybe_unused]] const bool configured = (WaveOutput::instance(), true);

} // namespace

WaveOutput& WaveOutput::instance() {
    static WaveOutput output;
    return output;
}

WaveOutput::WaveOutput() {
    char pattern[] = "/tmp/kestrun-sound-XXXXXX";
    folder_ = mkdtemp(pattern) ? pattern : ".";
    file_ = folder_ + "/mix.wav";
    const std::string config = folder_ + "/alsoft.conf";
    std::ofstream out(config);
    out << "[general]\n"
           "drivers = wave\n"
           "channels = stereo\n"
           "sample-type = float32\n"
           "frequency = 44100\n"
           "stereo-mode = speakers\n"
           "stereo-encoding = panpot\n"
           "hrtf = false\n"
           "output-limiter = false\n"
           "dither = false\n"
           "[wave]\n"
           "file = "
        << file_ << "\n";
    out.close();
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

WaveOutput::~WaveOutput() {
    std::remove(file_.c_str());
    std::remove((folder_ + "/alsoft.conf").c_str());
    std::remove(folder_.c_str());
}

bool WaveOutput::read(WaveRecording* recording) const {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<std::uint8_t> d{std::istreambuf_iterator<char>(in), {}};
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) || std::memcmp(d.data() + 8, "WAVE", 4))
        return false;
    std::uint16_t channels = 0, bits = 0;
    std::uint32_t rate = 0;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::uint32_t size = readU32(d, at + 4);
        const std::size_t body = at + 8;
        if (!std::memcmp(d.data() + at, "fmt ", 4) && body + 16 <= d.size()) {
            channels = readU16(d, body + 2);
            rate = readU32(d, body + 4);
            bits = readU16(d, body + 14);
        } else if (!std::memcmp(d.data() + at, "data", 4)) {
            // Float samples show what goes beyond full scale; 16-bit ones are read as well.
            if (channels != 2 || (bits != 16 && bits != 32)) return false;
            // The writer may be stopped before it patches the size in: take what is there.
            const std::size_t end = std::min<std::size_t>(d.size(), size ? body + size : d.size());
            recording->sampleRate = rate;
            recording->left.clear();
            recording->right.clear();
            const std::size_t frameBytes = bits / 4;
            for (std::size_t i = body; i + frameBytes <= end; i += frameBytes) {
                if (bits == 32) {
                    float left = 0.0f, right = 0.0f;
                    std::memcpy(&left, d.data() + i, 4);
                    std::memcpy(&right, d.data() + i + 4, 4);
                    recording->left.push_back(left);
                    recording->right.push_back(right);
                    continue;
                }
                recording->left.push_back(static_cast<std::int16_t>(readU16(d, i)) / 32768.0f);
                recording->right.push_back(static_cast<std::int16_t>(readU16(d, i + 2)) / 32768.0f);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

bool WaveRecording::activeSpan(float threshold, std::size_t* begin, std::size_t* end) const {
    std::size_t first = frames(), last = 0;
    for (std::size_t i = 0; i < frames(); ++i) {
        if (peakAt(*this, i) <= threshold) continue;
        first = std::min(first, i);
        last = i + 1;
    }
    if (first >= last) return false;
    *begin = first;
    *end = last;
    return true;
}

ChannelLevels rmsLevels(const WaveRecording& r, std::size_t begin, std::size_t end) {
    ChannelLevels levels;
    if (end <= begin) return levels;
    for (std::size_t i = begin; i < end; ++i) {
        levels.left += r.left[i] * r.left[i];
        levels.right += r.right[i] * r.right[i];
    }
    levels.left = std::sqrt(levels.left / static_cast<double>(end - begin));
    levels.right = std::sqrt(levels.right / static_cast<double>(end - begin));
    return levels;
}

double dominantFrequency(const WaveRecording& r, std::size_t begin, std::size_t end) {
    std::size_t first = 0, last = 0, crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        if (r.left[i - 1] < 0.0f && r.left[i] >= 0.0f) {
            if (!crossings) first = i;
            last = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    return static_cast<double>(crossings - 1) * r.sampleRate / static_cast<double>(last - first);
}

std::size_t longestQuietRun(const WaveRecording& r, std::size_t begin, std::size_t end, float threshold) {
    const std::size_t window = std::max<std::size_t>(1, r.sampleRate / 500);
    std::size_t longest = 0, run = 0;
    for (std::size_t at = begin; at + window <= end; at += window) {
        float peak = 0.0f;
        for (std::size_t i = at; i < at + window; ++i)
            peak = std::max(peak, peakAt(r, i));
        run = peak < threshold ? run + window : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

std::vector<std::pair<std::size_t, std::size_t>> soundSegments(const WaveRecording& r, float threshold,
                                                               std::size_t gapFrames) {
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    std::size_t quiet = 0;
    bool inside = false;
    for (std::size_t i = 0; i < r.frames(); ++i) {
        if (peakAt(r, i) > threshold) {
            if (!inside) segments.push_back({i, i + 1});
            segments.back().second = i + 1;
            inside = true;
            quiet = 0;
        } else if (inside && ++quiet >= gapFrames) {
            inside = false;
        }
    }
    return segments;
}

} // namespace platform::test
