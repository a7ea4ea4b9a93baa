#include "engine/core/data/data_file.h"

#include "engine/core/data/data_access.h"

namespace engine {

bool readDataFile(std::string_view name, std::vector<std::uint8_t>& out) {
    DataAccess* files = DataAccess::current();
    if (!files) return false;
    const int item = files->open(name, "rb");
    if (item < 0) return false;
    out = readItemBytes(*files, item);
    const bool whole = out.size() == files->size(item);
    files->close(item);
    return whole;
}

} // namespace engine
