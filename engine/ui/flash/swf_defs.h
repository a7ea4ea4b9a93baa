// The Flash player's shared small types: colours, the compact 2D transform, the colour
// transform, and the bounded reader every movie and font body is read through.
#pragma once

#include "engine/core/data/byte_reader.h"
#include "engine/core/math/matrix4.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class DataAccess;
class IconGeometryDataItem;
} // namespace engine

namespace ui {

class SWFTagManager;

struct SWFRgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const SWFRgba&) const = default;
};

// Translation in twips, the rest as a 2x2 linear part; a point (x, y) maps to
// (x sx + y r1 + tx / 20, x r0 + y sy + ty / 20) pixels.
struct SWFMatrix {
    std::int16_t tx = 0, ty = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotateSkew0 = 0.0f, rotateSkew1 = 0.0f;

    engine::Matrix4 toMatrix4() const;
    // Translation truncated toward zero to whole twips, clamped to 16 bits.
    void fromMatrix4(const engine::Matrix4& m);
    // This, then parent (row vectors); identity parent when null.
    engine::Matrix4 concatWithMatrix4(const engine::Matrix4* parent) const;
    engine::Matrix4 concatToMatrix4(const SWFMatrix* other) const;
    // This becomes this followed by other.
    void append(const SWFMatrix& other);
    bool operator==(const SWFMatrix&) const = default;
};

struct SWFColorTransform {
    std::uint8_t addR = 0, addG = 0, addB = 0, addA = 255;
    std::uint8_t mulR = 0, mulG = 0, mulB = 0, mulA = 255;
    std::uint8_t hasMultiply = 0, hasAdd = 0;

    // Multiplies combine by /256, adds by a clamped sum.
    void concat(const SWFColorTransform& other);
    SWFRgba apply(SWFRgba colour) const;
    bool operator==(const SWFColorTransform&) const = default;
};

// The bytes of one movie or font file with the first error met. Every read fails once
// the data runs out or a check fails; the message says what and where.
class SWFReader {
public:
    explicit SWFReader(std::span<const std::uint8_t> bytes) : in(bytes) {}

    bool ok() const { return in.ok() && error_.empty(); }
    const std::string& error() const { return error_; }
    // Records the first error; always false.
    bool fail(const char* what);

    bool u8(std::uint8_t& v);
    bool u16(std::uint16_t& v);
    bool s16(std::int16_t& v);
    bool u32(std::uint32_t& v);
    bool s32(std::int32_t& v);
    bool f32(float& v);
    bool rgba(SWFRgba& c);
    bool matrix(SWFMatrix& m);
    bool colorTransform(SWFColorTransform& cx);
    // A count of at least minItemBytes per item that the rest of the file can hold.
    bool count(std::uint32_t& n, std::size_t minItemBytes, const char* what);
    // n bytes that must end with their zero byte; the text keeps them without it.
    bool terminated(std::uint32_t n, std::string& out, const char* what);
    bool shortText(std::string& out, const char* what);
    bool longText(std::string& out, const char* what);
    bool bytes(std::uint32_t n, std::string& out);
    bool skip(std::uint64_t n);

    std::size_t position() const { return in.position(); }
    std::size_t remaining() const { return in.remaining(); }

    // What the body reads need besides bytes: the tag pools, the movie's one vertex
    // buffer with its size, and the position of the tag being read.
    SWFTagManager* manager = nullptr;
    engine::IconGeometryDataItem* geometry = nullptr;
    std::uint32_t vertexCount = 0;

private:
    bool checkRead(bool got);

    engine::ByteReader in;
    std::string error_;
};

// The whole of a file of the data folder, read through the file system; false with error
// set when it cannot be opened or read.
bool readDataFile(engine::DataAccess& files, std::string_view name, std::vector<std::uint8_t>& out,
                  std::string* error);
// The whole of a file of the host's, for the tools.
bool readHostBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string* error);

} // namespace ui
