// Feeds arbitrary bytes to the bikes' and ATVs' model file reader for a bike and an ATV, then
// loads and releases their models (none exist: the components stay empty) in both modes.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_vehicle_models.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvVehicleModelLibrary library;
    for (int type = 0; type <= 1; ++type) {
        game::QvAssetEntry entry;
        std::strcpy(entry.name, type ? "ATV_Fuzz" : "QV_Fuzz");
        game::QvMotoSharedAsset asset;
        asset.setEntry(&entry);
        asset.vehicleType = type;
        asset.bikeClass = 2;
        game::QvVehicleCatalogueModels models;
        models.read(file, asset, library);
        for (bool supermoto : {false, true}) {
            game::supermotoMode() = supermoto;
            models.loadResources(true, asset, library);
            models.loadResources(false, asset, library);
        }
        game::supermotoMode() = false;
    }
    return 0;
}
