// The shared reading rules of the animation library's files: magic and version, counted
// names, finite numbers, nothing left over; the first refusal names its reason.
#pragma once

#include "engine/anim/motion.h"
#include "engine/core/data/byte_reader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace engine {

struct AnimFileReader {
    AnimFileReader(std::span<const std::uint8_t> data, std::string* errorOut)
        : bytes(data), error(errorOut) {}

    bool fail(const char* reason) {
        if (error && error->empty()) *error = reason;
        return false;
    }
    bool header(const char* magic) {
        char tag[4];
        std::uint32_t version = 0;
        if (!bytes.readBytes(tag, 4) || std::memcmp(tag, magic, 4) != 0) return fail("not this kind of file");
        if (!bytes.readU32(version)) return fail("no version");
        if (version != AnimFileVersion) return fail("unsupported version");
        return true;
    }
    // Not empty, at most maxLength characters.
    bool name(std::string& out, std::size_t maxLength) {
        if (!bytes.readCounted(out, maxLength)) return fail("name too long or past the end");
        if (out.empty()) return fail("empty name");
        return true;
    }
    bool finite(float v) { return std::isfinite(v) ? true : fail("number that is not finite"); }
    bool atEnd() { return bytes.ok() && bytes.remaining() == 0 ? true : fail("bytes after the end"); }

    ByteReader bytes;
    std::string* error;
};

} // namespace engine
