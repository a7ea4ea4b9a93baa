// Feeds arbitrary bytes as an exported recording (a ghost save) to recorders of three
// channel sets, double-buffered and not; what one takes must play to its end, export and
// import again.
#include "fuzz/fuzz_quiet.h"

#include "engine/race/vcr.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr std::uint32_t Ring = 16384;

struct Channels {
    float f[4] = {};
    std::int32_t i = 0;
    std::uint8_t b = 0;
    std::uint8_t packet[1024] = {};
    std::uint32_t length = 0;
};

void addChannels(engine::VCR& vcr, Channels& c, int set) {
    switch (set) {
    case 0: // the packet recorder's
        vcr.addBlobChannel(c.packet, nullptr, &c.length, sizeof c.packet, 1);
        break;
    case 1: // a float, an integer and a byte
        vcr.addFloatChannel(10.0f, &c.f[0], nullptr, 1, 0, 0, 1);
        vcr.addIntChannel(1.0f, &c.i, nullptr, 2, 0, 0, 1);
        vcr.addByteChannel(&c.b, nullptr, 1);
        break;
    default: // a vector, a short blob and a byte
        for (float& f : c.f)
            vcr.addFloatChannel(100.0f, &f, nullptr, 0, 0, 0, 1);
        vcr.addBlobChannel(c.packet, nullptr, &c.length, 16, 1);
        vcr.addByteChannel(&c.b, nullptr, 1);
        break;
    }
}

class Counter : public engine::VCRPlaybackListener {
public:
    void onPlaybackEnded(engine::VCR*) override { ++ended; }
    void onFrameApplied(engine::VCR*) override { ++frames; }
    int ended = 0;
    int frames = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    if (size > 1 + Ring) return 0;
    for (int set = 0; set < 3; ++set) {
        for (bool doubleBuffered : {false, true}) {
            Channels channels;
            engine::VCR vcr;
            vcr.setup(8, doubleBuffered ? 2 * Ring : Ring, doubleBuffered);
            addChannels(vcr, channels, set);
            if (!vcr.importRecording(data, static_cast<std::uint32_t>(size))) continue;
            // The import may have gone to the record ring only: finishing makes it playable.
            if (vcr.playStart() < 0) vcr.finishRecording();
            Counter counter;
            vcr.startPlayback(&counter, false);
            if (!vcr.isPlaying()) __builtin_trap();
            // Frame times may be any finite values: a clock past them all plays every frame.
            vcr.tick(std::numeric_limits<float>::infinity());
            if (!vcr.endReached() || channels.length > sizeof channels.packet) __builtin_trap();

            std::vector<std::uint8_t> again(1 + vcr.ringSize());
            if (vcr.exportRecording(again.data(), static_cast<std::uint32_t>(again.size()), false) !=
                again.size())
                __builtin_trap();
            engine::VCR copy;
            Channels copied;
            copy.setup(8, doubleBuffered ? 2 * Ring : Ring, doubleBuffered);
            addChannels(copy, copied, set);
            if (!copy.importRecording(again.data(), static_cast<std::uint32_t>(again.size())))
                __builtin_trap();
            // Recording on after an import stays inside the ring.
            for (int n = 0; n < 40; ++n)
                copy.recordNow(0.01f, n % 7 == 0);
        }
    }
    return 0;
}
