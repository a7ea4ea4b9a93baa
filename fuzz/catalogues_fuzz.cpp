// Feeds arbitrary bytes to the asset library as each of its four catalogues and to the track
// list as Tracks.dat, then asks what the menus ask and writes the profile's bits.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvSettings settings;
    game::QvAssetLibrary library(&settings);
    library.loadCatalogues(&file, &file, &file, &file);
    library.loadCatalogues(&file, &file, &file, &file);
    game::QvTrackList tracks(true, &library);
    tracks.readTracks(file);
    for (int type = 0; type <= 9; ++type)
        for (int cls = -1; cls <= 4; ++cls) {
            library.firstUnlockedVehicle(type, cls);
            library.getVehicle(type, 0, cls);
            library.getProRiderKind(type, cls);
            if (game::QvAssetList* list = library.getVehicleList(type, cls)) {
                list->stepUnlocked(0, true);
                list->stepUnlocked(0, false);
            }
        }
    for (int i = 0; i < game::QvAssetLibrary::BuiltInCount; ++i)
        library.unlockReward(i);
    std::vector<std::uint8_t> bits(4096);
    engine::BitStream out(bits.data(), static_cast<std::uint32_t>(bits.size()));
    library.serialize(out);
    tracks.serialize(out);
    engine::BitStream in;
    in.openRead(bits.data(), out.finish());
    library.deserialize(in);
    tracks.deserialize(in);
    library.catalogueIdentity();
    library.releaseAssets(false);
    library.loadCatalogues(&file, &file, &file, &file);
    return 0;
}
