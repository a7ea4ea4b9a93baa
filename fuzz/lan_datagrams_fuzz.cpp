// Fuzzes the LAN discovery readers with the input as a datagram, and checks that what a reader
// accepts writes back to the same bytes' meaning: texts printable, a password flag of 0 or 1.
#include "net/lan/lan_datagrams.h"
#include "net/lan/lan_play.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::SearchRequest request;
    if (net::readSearchRequest(data, size, request)) {
        std::uint8_t out[net::SearchSize];
        net::writeSearchRequest(out, request);
    }
    net::GameDescription d;
    if (net::readGameDescription(data, size, d)) {
        if (d.hasPassword > 1 || d.numPlayers > d.maxPlayers || d.maxPlayers > 6) std::abort();
        for (const std::string* t : {&d.gameName, &d.hostName, &d.customTrackName})
            for (char c : *t)
                if (c < 0x20 || c > 0x7E) std::abort();
        std::uint8_t out[net::DescriptionSize];
        net::writeGameDescription(out, d);
        net::GameDescription again;
        if (!net::readGameDescription(out, sizeof out, again) || again.hostName != d.hostName ||
            again.stuntKeys != d.stuntKeys)
            std::abort();
    }
    std::array<std::uint8_t, net::StuntKeyBytes> keys{};
    net::stuntKeysFromHex(std::string(reinterpret_cast<const char*>(data), size), keys);
    return 0;
}
