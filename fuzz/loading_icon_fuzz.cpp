// Feeds arbitrary bytes to the loading icon as its "icon_info.ini" text and as a whole
// ".lsi" package mounted through the file system, then runs its animations for a while.
#include "data_fuzz_support.h"
#include "engine/core/data/param_file.h"
#include "engine/render/loading_icon.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class FuzzIcon : public engine::LoadingIcon {
public:
    void drawSprite(const engine::LoadingIconAnimation&, const engine::LoadingIconFrame& frame, float, float,
                    float, float, std::uint32_t) override {
        sum += frame.width;
    }
    std::uint32_t now() const override { return clock; }

    void run() {
        for (int i = 0; i < 64; ++i) {
            clock += TickMilliseconds;
            for (auto& a : animations) {
                advanceAnimation(a, clock);
                drawAnimation(a);
            }
        }
        setAnimationPosition("a", 1, 2);
        setAnimationOpacity("a", 3);
    }

    std::uint32_t clock = 0;
    std::int64_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        engine::ParamFile file;
        file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
        FuzzIcon icon;
        if (icon.readInfo(file)) icon.run();
    }
    engine::PakWriter pak;
    pak.add("data\\UI\\fuzz.lsi", engine::fuzz::bytesOf(data, size));
    engine::fuzz::FuzzFileSystem files(pak);
    FuzzIcon icon;
    if (icon.load("fuzz")) icon.run();
    return 0;
}
