// Feeds arbitrary bytes to the points store as "UI\Store.dat", then asks the catalogue what
// it would show and writes it back.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/param_file.h"
#include "game/ui/pages/qv_pages_points_store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    engine::ParamFile file;
    file.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    game::QvStoreCatalogue catalogue;
    std::string error;
    catalogue.read(file, &error);
    for (int c = -1; c <= int(catalogue.categories.size()); ++c)
        for (int s = -1; s <= game::QvStoreCatalogue::MaxSubCategories; ++s)
            catalogue.bundleName(c, s);
    std::string text;
    catalogue.write(text);
    return 0;
}
