#include "engine/ui/flash/swf_defs.h"

#include "engine/core/data/data_access.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace ui {

namespace {

std::int16_t twipsOf(float pixels) {
    const double twips = std::trunc(static_cast<double>(pixels) * 20.0);
    if (!(twips == twips)) return 0; // NaN
    return static_cast<std::int16_t>(std::clamp(twips, -32768.0, 32767.0));
}

} // namespace

engine::Matrix4 SWFMatrix::toMatrix4() const {
    engine::Matrix4 m = engine::IdentityMatrix4;
    m.m[0][0] = scaleX;
    m.m[0][1] = rotateSkew0;
    m.m[1][0] = rotateSkew1;
    m.m[1][1] = scaleY;
    m.m[3][0] = static_cast<float>(tx) * 0.05f;
    m.m[3][1] = static_cast<float>(ty) * 0.05f;
    return m;
}

void SWFMatrix::fromMatrix4(const engine::Matrix4& m) {
    tx = twipsOf(m.m[3][0]);
    ty = twipsOf(m.m[3][1]);
    scaleX = m.m[0][0];
    rotateSkew0 = m.m[0][1];
    rotateSkew1 = m.m[1][0];
    scaleY = m.m[1][1];
}

engine::Matrix4 SWFMatrix::concatWithMatrix4(const engine::Matrix4* parent) const {
    engine::Matrix4 out = toMatrix4();
    if (parent) engine::multiplyMatrix(out, out, *parent);
    return out;
}

engine::Matrix4 SWFMatrix::concatToMatrix4(const SWFMatrix* other) const {
    if (!other) return toMatrix4();
    const engine::Matrix4 o = other->toMatrix4();
    return concatWithMatrix4(&o);
}

void SWFMatrix::append(const SWFMatrix& other) {
    fromMatrix4(concatToMatrix4(&other));
}

void SWFColorTransform::concat(const SWFColorTransform& other) {
    if (other.hasMultiply) {
        if (hasMultiply) {
            mulR = static_cast<std::uint8_t>((mulR * other.mulR) >> 8);
            mulG = static_cast<std::uint8_t>((mulG * other.mulG) >> 8);
            mulB = static_cast<std::uint8_t>((mulB * other.mulB) >> 8);
            mulA = static_cast<std::uint8_t>((mulA * other.mulA) >> 8);
        } else {
            mulR = other.mulR, mulG = other.mulG, mulB = other.mulB, mulA = other.mulA;
            hasMultiply = 1;
        }
    }
    if (other.hasAdd) {
        if (!hasAdd) {
            addR = other.addR, addG = other.addG, addB = other.addB, addA = other.addA;
            hasAdd = 1;
        } else {
            const auto sum = [](int a, int b) { return static_cast<std::uint8_t>(std::min(a + b, 255)); };
            addR = sum(addR, other.addR);
            addG = sum(addG, other.addG);
            addB = sum(addB, other.addB);
            addA = sum(addA, other.addA);
        }
    }
}

SWFRgba SWFColorTransform::apply(SWFRgba c) const {
    if (hasMultiply) {
        c.r = static_cast<std::uint8_t>(c.r * mulR / 255);
        c.g = static_cast<std::uint8_t>(c.g * mulG / 255);
        c.b = static_cast<std::uint8_t>(c.b * mulB / 255);
        c.a = static_cast<std::uint8_t>(c.a * mulA / 255);
    }
    if (hasAdd) {
        const auto add = [](int v, int a) { return static_cast<std::uint8_t>(std::min(v + a, 255)); };
        c.r = add(c.r, addR);
        c.g = add(c.g, addG);
        c.b = add(c.b, addB);
        c.a = add(c.a, addA);
    }
    return c;
}

bool SWFReader::fail(const char* what) {
    if (error_.empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "%s (at byte %zu)", what, in.position());
        error_ = text;
    }
    return false;
}

bool SWFReader::checkRead(bool got) {
    return got && error_.empty() ? true : fail("file ends inside a field");
}

bool SWFReader::u8(std::uint8_t& v) {
    return checkRead(in.readU8(v));
}
bool SWFReader::u16(std::uint16_t& v) {
    return checkRead(in.readU16(v));
}
bool SWFReader::s16(std::int16_t& v) {
    return checkRead(in.readS16(v));
}
bool SWFReader::u32(std::uint32_t& v) {
    return checkRead(in.readU32(v));
}
bool SWFReader::s32(std::int32_t& v) {
    return checkRead(in.readS32(v));
}
bool SWFReader::f32(float& v) {
    return checkRead(in.readF32(v));
}

bool SWFReader::rgba(SWFRgba& c) {
    std::uint8_t raw[4];
    if (!checkRead(in.readBytes(raw, 4))) return false;
    c = {raw[0], raw[1], raw[2], raw[3]};
    return true;
}

bool SWFReader::matrix(SWFMatrix& m) {
    SWFMatrix read;
    if (!s16(read.tx) || !s16(read.ty) || !f32(read.scaleX) || !f32(read.scaleY) || !f32(read.rotateSkew0) ||
        !f32(read.rotateSkew1))
        return false;
    m = read;
    return true;
}

bool SWFReader::colorTransform(SWFColorTransform& cx) {
    SWFColorTransform read;
    SWFRgba c;
    if (!u8(read.hasMultiply)) return false;
    if (read.hasMultiply) {
        if (!rgba(c)) return false;
        read.hasMultiply = 1;
        read.mulR = c.r, read.mulG = c.g, read.mulB = c.b, read.mulA = c.a;
    }
    if (!u8(read.hasAdd)) return false;
    if (read.hasAdd) {
        if (!rgba(c)) return false;
        read.hasAdd = 1;
        read.addR = c.r, read.addG = c.g, read.addB = c.b, read.addA = c.a;
    }
    cx = read;
    return true;
}

bool SWFReader::count(std::uint32_t& n, std::size_t minItemBytes, const char* what) {
    if (!u32(n)) return false;
    if (!in.canRead(n, minItemBytes == 0 ? 1 : minItemBytes) && n != 0) return fail(what);
    return true;
}

bool SWFReader::bytes(std::uint32_t n, std::string& out) {
    if (n > in.remaining()) return fail("file ends inside a text");
    out.resize(n);
    return checkRead(in.readBytes(out.data(), n));
}

bool SWFReader::skip(std::uint64_t n) {
    if (n > in.remaining()) return fail("file ends inside a block");
    return checkRead(in.skip(static_cast<std::size_t>(n)));
}

bool SWFReader::terminated(std::uint32_t n, std::string& out, const char* what) {
    if (n == 0) {
        out.clear();
        return true;
    }
    if (!bytes(n, out)) return false;
    if (out.back() != '\0') return fail(what);
    out.pop_back();
    // A zero inside the text would cut it short where it is used as zero-terminated.
    out.resize(std::char_traits<char>::length(out.c_str()));
    return true;
}

bool SWFReader::shortText(std::string& out, const char* what) {
    std::uint8_t n = 0;
    return u8(n) && terminated(n, out, what);
}

bool SWFReader::longText(std::string& out, const char* what) {
    std::uint32_t n = 0;
    return u32(n) && terminated(n, out, what);
}

bool readDataFile(engine::DataAccess& files, std::string_view name, std::vector<std::uint8_t>& out,
                  std::string* error) {
    out.clear();
    const int item = files.open(name, "rb");
    if (item < 0) {
        if (error) *error = "cannot open " + std::string(name);
        return false;
    }
    out.resize(files.size(item));
    const bool read = out.empty() || files.read(item, out.data(), static_cast<int>(out.size())) ==
                                         static_cast<int>(out.size());
    files.close(item);
    if (!read) {
        out.clear();
        if (error) *error = "cannot read " + std::string(name);
    }
    return read;
}

bool readHostBytes(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace ui
