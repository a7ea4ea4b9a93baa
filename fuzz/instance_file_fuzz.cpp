// Feeds arbitrary bytes to the instance file reader through the file system and walks the
// instances of a file it accepts.
#include "data_fuzz_support.h"
#include "engine/render/instance_master.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::PakWriter pak;
    pak.add("data\\trees.dgm", engine::fuzz::bytesOf(data, size));
    engine::fuzz::FuzzFileSystem files(pak);
    engine::InstanceMaster* master = engine::InstanceMaster::loadFile("trees");
    if (master == nullptr) {
        return 0;
    }
    const engine::InstanceData& instances = *master->instanceData;
    if (instances.count != static_cast<std::int32_t>(instances.instances.size())) {
        std::abort();
    }
    std::size_t held = 0;
    for (const auto& i : instances.instances) {
        held += i->bytes.size() + i->words.size() * 4;
    }
    // Nothing read can be more than the file held.
    if (held > size) {
        std::abort();
    }
    master->release();
    return 0;
}
