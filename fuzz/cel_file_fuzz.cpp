// Fuzzes the ".cel" glyph file reader and what a font does with the glyphs it kept:
// measuring, fitting, shortening and wrapping text with kerning and side offsets.
#include "engine/ui/screen_text_font.h"
#include "fuzz/fuzz_quiet.h"

#include <cstdint>
#include <string>

namespace {

struct CountLines : engine::TextLineSink {
    int lines = 0;
    int onLine(std::string_view) override { return ++lines < 256; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    fuzz::quietTraces();
    ScreenTextFont font("fuzz");
    font.loadImage({data, size});
    std::string text = "Kestrun AVATAR\nyew wave  1947\n\n\xff\x80 end";
    for (const float width : {-1.0f, 0.0f, 17.5f, 400.0f, 1e30f}) {
        font.getTextWidth(text.c_str());
        font.getLineHeight(text.c_str());
        fitTextToWidth(text, width, font);
        std::string shortened = text;
        truncateTextWithEllipsis(shortened, width, font);
        CountLines sink;
        wrapText(text, width, 6, font, sink);
        wrapText(text, width, 0, font, sink);
    }
    float a, h, g, l, r, t, b;
    for (int code = 0; code < 256; code += 17)
        font.getGlyphPairInfo(code, 255 - code, &a, &h, &g, &l, &r, &t, &b);
    return 0;
}
