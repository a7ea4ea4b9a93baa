// Feeds arbitrary text to the reader of the online settings: what it takes must write back to
// text that reads as the same settings.
#include "fuzz/fuzz_quiet.h"

#include "net/online/online_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    const std::string text(reinterpret_cast<const char*>(data), size);
    online::OnlineSettings s;
    std::string error;
    if (!online::readOnlineSettings(text, s, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    online::OnlineSettings back;
    if (!online::readOnlineSettings(online::writeOnlineSettings(s), back, error) || !(back == s))
        std::abort();
    return 0;
}
