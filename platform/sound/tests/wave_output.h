// Test support: sends the sound device's mix to OpenAL Soft's wave-file writer and reads
// the written file back for measuring level, balance, pitch and gaps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::test {

struct WaveRecording {
    std::uint32_t sampleRate = 0;
    std::vector<float> left; // -1..1
    std::vector<float> right;

    std::size_t frames() const { return left.size(); }
    // The frames from the first to the last one louder than `threshold` on either channel;
    // false when there are none.
    bool activeSpan(float threshold, std::size_t* begin, std::size_t* end) const;
};

struct ChannelLevels {
    double left = 0.0; // RMS
    double right = 0.0;
};

class WaveOutput {
public:
    // Must be called before anything opens the sound device in this process: the mixer
    // reads its configuration once.
    static WaveOutput& instance();
    ~WaveOutput();

    // The file the device writes while it is open (complete once the device is released).
    bool read(WaveRecording* recording) const;

private:
    WaveOutput();
    std::string folder_;
    std::string file_;
};

ChannelLevels rmsLevels(const WaveRecording& recording, std::size_t begin, std::size_t end);
// Frequency from rising zero crossings of the left channel over [begin, end).
double dominantFrequency(const WaveRecording& recording, std::size_t begin, std::size_t end);
// The longest run of frames in [begin, end) whose 2 ms envelope stays below `threshold`.
std::size_t longestQuietRun(const WaveRecording& recording, std::size_t begin, std::size_t end,
                            float threshold);
// Stretches of sound separated by at least `gapFrames` of quiet.
std::vector<std::pair<std::size_t, std::size_t>> soundSegments(const WaveRecording& recording,
                                                               float threshold, std::size_t gapFrames);

} // namespace platform::test
