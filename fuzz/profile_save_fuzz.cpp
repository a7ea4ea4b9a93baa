// Feeds arbitrary bytes to a profile as its part of "Save.dat", to its header as
// "Header.dat", and to a rider customisation as a peer's participant record; a save that
// loads is written again and must load once more.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/network/qv_network_record.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* Catalogue = R"([Logos]
logo = Hornet
[Hornet]
sub = QV_S_250_250TXZUV2
sub = ATV_R_450F_250QZUV1
[Buggy]
numSkins = 2
[Jerseys]
jersey = Ardenne,1,3
[Helmets]
helmet = K2R,1
[Gear Sets]
sub = ZUV,1,2
[Challenges]
Challenge = Sprint
[Sprint]
Prize = "Buggy Skin 2"
)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    static engine::ParamFile file;
    static bool loaded = file.loadText(Catalogue) != 0;
    (void)loaded;
    game::QvSettings settings;
    game::QvAssetLibrary library(&settings);
    library.loadCatalogues(&file, &file, &file, &file);
    game::resetMixes(settings);
    game::resetOptions(settings);
    game::QvSeasons seasons;
    game::QvProfileLinks links;
    links.settings = &settings;
    links.library = &library;
    links.seasons = &seasons;
    game::QvProfile profile(false, links);
    profile.statistics.tracks.resize(2);
    std::string error;
    if (profile.load(data, size, &error)) {
        std::vector<std::uint8_t> again(64000);
        const std::size_t n = profile.save(again.data(), again.size());
        if (!n || !profile.load(again.data(), n)) std::abort();
    }
    profile.applyToPlayerSetup();
    profile.completion();
    game::QvProfileHeader header;
    header.readFile(data, size);
    header.read(data, size);
    game::QvRiderCustomization peer;
    peer.fromNetworkRecord(data, size, library);
    game::senderSlot(data, size, settings.participants);
    return 0;
}
