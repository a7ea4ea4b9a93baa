// Feeds arbitrary bytes to the glyph font reader, then looks glyphs up.
#include "fuzz/fuzz_quiet.h"

#include "engine/ui/flash/swf_font.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    ui::SWFFontList fonts;
    std::string error;
    if (fonts.read({data, size}, &error))
        for (int c = 0; c < 256; ++c)
            (void)fonts.getGlyph("sans", static_cast<std::uint8_t>(c));
    return 0;
}
