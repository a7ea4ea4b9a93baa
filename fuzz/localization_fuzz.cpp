// Fuzzes the localization key and text files: the input's first byte splits it into a
// key file and a text file; composite texts are rebuilt and run-time texts written.
#include "fuzz/data_fuzz_support.h"

#include "engine/core/data/localization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    if (size == 0) return 0;
    const std::size_t split = std::min<std::size_t>(std::size_t(data[0]) * 4, size - 1);
    PakWriter writer;
    writer.add("data\\Loc\\Set.loc", fuzz::bytesOf(data + 1, split));
    writer.add("data\\Loc\\L_Set_ENG.bin", fuzz::bytesOf(data + 1 + split, size - 1 - split));
    fuzz::FuzzFileSystem fs(writer);
    Localization loc;
    if (!loc.loadKeys("Set")) return 0;
    loc.loadTexts(0);
    for (int i = 0; i < loc.entryCount() && i < 32; ++i) {
        loc.text(i);
        loc.setText(i, "a run-time text longer than most");
        loc.rebuildText(i);
    }
    loc.getText("STR_MISSING");
    return 0;
}
