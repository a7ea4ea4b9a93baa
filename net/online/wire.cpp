#include "net/online/wire.h"

#include <charconv>

namespace online {

const std::string* findField(const Fields& fields, std::string_view key) {
    for (const auto& [k, v] : fields)
        if (k == key) return &v;
    return nullptr;
}

const std::string* Message::find(std::string_view key) const {
    return findField(fields, key);
}

std::string Message::get(std::string_view key) const {
    const std::string* v = find(key);
    return v ? *v : std::string();
}

void Message::set(std::string key, std::string value) {
    for (auto& [k, v] : fields)
        if (k == key) {
            v = std::move(value);
            return;
        }
    fields.emplace_back(std::move(key), std::move(value));
}

namespace {

bool validKey(std::string_view key) {
    if (key.empty() || key.size() > MaxKeyBytes) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

void put16(std::vector<std::uint8_t>& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

bool putFields(std::vector<std::uint8_t>& out, const Fields& fields) {
    if (fields.size() > MaxFields) return false;
    put16(out, fields.size());
    for (const auto& [k, v] : fields) {
        if (!validKey(k) || v.size() > MaxValueBytes) return false;
        for (const auto& [k2, v2] : fields) {
            if (&k2 == &k) break;
            if (k2 == k) return false;
        }
        out.push_back(static_cast<std::uint8_t>(k.size()));
        out.insert(out.end(), k.begin(), k.end());
        put16(out, v.size());
        out.insert(out.end(), v.begin(), v.end());
    }
    return true;
}

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    bool take(std::size_t n, const std::uint8_t*& at) {
        if (n > left) return false;
        at = p;
        p += n;
        left -= n;
        return true;
    }
    bool u8(std::size_t& v) {
        const std::uint8_t* at;
        if (!take(1, at)) return false;
        v = at[0];
        return true;
    }
    bool u16(std::size_t& v) {
        const std::uint8_t* at;
        if (!take(2, at)) return false;
        v = static_cast<std::size_t>(at[0]) | static_cast<std::size_t>(at[1]) << 8;
        return true;
    }
    bool fields(Fields& out) {
        std::size_t count;
        if (!u16(count) || count > MaxFields) return false;
        out.clear();
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t kl, vl;
            const std::uint8_t *k, *v;
            if (!u8(kl) || !take(kl, k)) return false;
            std::string key(reinterpret_cast<const char*>(k), kl);
            if (!validKey(key) || findField(out, key)) return false;
            if (!u16(vl) || vl > MaxValueBytes || !take(vl, v)) return false;
            out.emplace_back(std::move(key), std::string(reinterpret_cast<const char*>(v), vl));
        }
        return true;
    }
};

} // namespace

std::vector<std::uint8_t> encodeBody(const Message& m) {
    std::vector<std::uint8_t> out;
    put16(out, m.code);
    if (!putFields(out, m.fields) || m.rows.size() > MaxRows) return {};
    put16(out, m.rows.size());
    for (const Fields& row : m.rows)
        if (!putFields(out, row)) return {};
    if (out.size() > MaxFrameBytes) return {};
    return out;
}

std::vector<std::uint8_t> encodeFrame(const Message& m) {
    std::vector<std::uint8_t> body = encodeBody(m);
    if (body.empty()) return {};
    std::vector<std::uint8_t> out;
    out.reserve(body.size() + FrameHeaderBytes);
    const std::size_t n = body.size();
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((n >> (8 * i)) & 0xFF));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool decodeBody(const std::uint8_t* data, std::size_t size, Message& out) {
    if (size > MaxFrameBytes) return false;
    Reader r{data, size};
    std::size_t code, rows;
    Message m;
    if (!r.u16(code) || !r.fields(m.fields) || !r.u16(rows) || rows > MaxRows) return false;
    m.code = static_cast<std::uint16_t>(code);
    m.rows.resize(rows);
    for (Fields& row : m.rows)
        if (!r.fields(row)) return false;
    if (r.left != 0) return false;
    out = std::move(m);
    return true;
}

std::optional<std::size_t> frameBodyLength(const std::uint8_t* data, std::size_t size, bool& tooLarge) {
    tooLarge = false;
    if (size < FrameHeaderBytes) return std::nullopt;
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::size_t>(data[i]) << (8 * i);
    if (n > MaxFrameBytes) {
        tooLarge = true;
        return 0;
    }
    return n;
}

std::optional<std::int64_t> parseInt(std::string_view text, std::int64_t min, std::int64_t max) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

} // namespace online
