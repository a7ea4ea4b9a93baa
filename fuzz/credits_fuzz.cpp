// Feeds arbitrary bytes to the credits reader, builds the page's text from what it read,
// writes it back and reads the writing again, which must give the same text.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_credits_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvCreditsFile credits;
    std::string error;
    if (!game::readCredits(file, credits, &error)) return 0;
    const std::string text = credits.text();
    if (text.find('~') != std::string::npos) std::abort();
    std::string written;
    if (!game::writeCredits(credits, written, &error)) return 0;
    engine::ParamFile again;
    again.loadText(written);
    game::QvCreditsFile back;
    if (!game::readCredits(again, back, &error) || back.text() != text) std::abort();
    return 0;
}
