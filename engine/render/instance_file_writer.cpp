#include "engine/render/instance_file_writer.h"

#include "engine/core/data/byte_writer.h"

namespace engine {

std::vector<std::uint8_t> writeInstanceFile(const std::vector<InstanceSource>& instances) {
    ByteWriter out;
    out.u32(0);
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(instances.size()));
    for (const InstanceSource& i : instances) {
        out.u32(static_cast<std::uint32_t>(i.bytes.size()));
        out.raw(i.bytes);
        out.u32(static_cast<std::uint32_t>(i.words.size() * 4));
        for (std::uint32_t w : i.words)
            out.u32(w);
    }
    return out.bytes;
}

bool writeInstanceFile(const std::string& path, const std::vector<InstanceSource>& instances) {
    return writeBytesToFile(path, writeInstanceFile(instances));
}

} // namespace engine
