#include "engine/core/data/data_file.h"

#include "engine/core/data/data_access.h"

namespace engine {

bool readDataFile(std::string_view name, std::vector<std::uint8_t>& out) {
    DataAccess* files = DataAccess::current();
    if (!files) return false;
    const int item = files->open(name, "rb");
    if (item < 0) return false;
    out.resize(files->size(item));
    const int got = out.empty() ? 0 : files->read(item, out.data(), static_cast<int>(out.size()));
    files->close(item);
    return got == static_cast<int>(out.size());
}

} // namespace engine
