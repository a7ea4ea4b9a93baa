#include "engine/core/data/bundle_writer.h"

#include "engine/core/data/pak_writer.h"

#include <algorithm>
#include <zlib.h>

namespace engine {
namespace {

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void setU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = std::uint8_t(v >> (8 * i));
}

} // namespace

bool BundleWriter::add(std::string_view name, std::vector<std::uint8_t> bytes) {
    if (name.empty() || name.size() > 255) return false;
    entries_.push_back({std::string(name), std::move(bytes)});
    return true;
}

std::vector<std::uint8_t> BundleWriter::build(const BundleOptions& o) const {
    const bool v3 = o.version == 3;
    const bool blocked = v3 && o.blocked;
    const bool table = blocked && o.blockTable;
    const bool extra = blocked && o.extraByte;

    std::vector<std::uint8_t> logical;
    std::vector<std::uint32_t> offsets;
    for (const Entry& e : entries_) {
        offsets.push_back(std::uint32_t(logical.size()));
        logical.insert(logical.end(), e.bytes.begin(), e.bytes.end());
    }

    std::vector<std::uint8_t> data;
    std::vector<std::uint16_t> storedSizes;
    if (blocked) {
        const std::size_t blocks = (logical.size() + BundleBlockSize - 1) / BundleBlockSize;
        logical.resize(blocks * BundleBlockSize, 0);
        std::vector<std::uint8_t> packed(compressBound(BundleBlockSize));
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::uint8_t* block = logical.data() + b * BundleBlockSize;
            uLongf packedSize = uLongf(packed.size());
            if (table && o.compress &&
                compress2(packed.data(), &packedSize, block, BundleBlockSize, Z_BEST_COMPRESSION) == Z_OK &&
                packedSize < BundleBlockSize) {
                data.insert(data.end(), packed.begin(), packed.begin() + packedSize);
                storedSizes.push_back(std::uint16_t(packedSize));
            } else {
                data.insert(data.end(), block, block + BundleBlockSize);
                storedSizes.push_back(std::uint16_t(BundleBlockSize));
            }
            if (extra) data.push_back(0xA5);
        }
    } else {
        data = logical;
    }

    std::vector<std::uint8_t> out;
    putU32(out, v3 ? 3 : 2);
    const std::size_t headerSizeAt = out.size();
    putU32(out, 0);
    const std::size_t headerStart = out.size();
    if (v3) {
        std::uint32_t flags = 0;
        if (table) flags |= BundleHasBlockTable;
        if (blocked) flags |= BundleBlocked;
        if (extra) flags |= BundleBlockExtraByte;
        putU32(out, flags);
        putU32(out, 0);
        if (table) {
            putU32(out, std::uint32_t(storedSizes.size() * 2));
            for (std::uint16_t s : storedSizes) {
                out.push_back(std::uint8_t(s));
                out.push_back(std::uint8_t(s >> 8));
            }
        }
    }
    out.insert(out.end(), o.callerHeader.begin(), o.callerHeader.end());
    setU32(out, headerSizeAt, std::uint32_t(out.size() - headerStart));

    std::uint32_t directoryBytes = 0;
    for (const Entry& e : entries_)
        directoryBytes += 12 + std::uint32_t(e.name.size());
    putU32(out, std::uint32_t(entries_.size()));
    putU32(out, directoryBytes);
    const std::uint32_t dataStart = std::uint32_t(out.size()) + directoryBytes;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        putU32(out, std::uint32_t(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        putU32(out, v3 ? offsets[i] : dataStart + offsets[i]);
        putU32(out, std::uint32_t(e.bytes.size()));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool BundleWriter::write(const std::string& hostFile, const BundleOptions& options) const {
    return writeHostFile(hostFile, build(options));
}

} // namespace engine
