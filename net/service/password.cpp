#include "net/service/password.h"

#include "net/online/wire.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace service {

namespace {

constexpr std::size_t SaltBytes = 16, HashBytes = 32;

std::string hex(const unsigned char* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

bool unhex(const std::string& s, std::vector<unsigned char>& out) {
    if (s.size() % 2) return false;
    out.clear();
    auto v = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back(static_cast<unsigned char>(a * 16 + b));
    }
    return true;
}

bool scrypt(const std::string& password, const unsigned char* salt, std::size_t saltLen, const ScryptCost& c,
            unsigned char* out) {
    const std::uint64_t n = std::uint64_t{1} << c.log2N;
    const std::uint64_t maxMem = 128 * n * static_cast<std::uint64_t>(c.r) * 2 + (1 << 20);
    return EVP_PBE_scrypt(password.data(), password.size(), salt, saltLen, n, static_cast<std::uint64_t>(c.r),
                          static_cast<std::uint64_t>(c.p), maxMem, out, HashBytes) == 1;
}

bool validCost(const ScryptCost& c) {
    return c.log2N >= 10 && c.log2N <= 20 && c.r >= 1 && c.r <= 32 && c.p >= 1 && c.p <= 4;
}

} // namespace

std::string hashPassword(const std::string& password, const ScryptCost& cost) {
    if (!validCost(cost)) return {};
    unsigned char salt[SaltBytes], out[HashBytes];
    if (RAND_bytes(salt, sizeof salt) != 1 || !scrypt(password, salt, sizeof salt, cost, out)) return {};
    return "scrypt$" + std::to_string(cost.log2N) + "$" + std::to_string(cost.r) + "$" +
           std::to_string(cost.p) + "$" + hex(salt, sizeof salt) + "$" + hex(out, sizeof out);
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto d = stored.find('$', start);
        parts.push_back(stored.substr(start, d == std::string::npos ? std::string::npos : d - start));
        if (d == std::string::npos || parts.size() > 6) break;
        start = d + 1;
    }
    if (parts.size() != 6 || parts[0] != "scrypt") return false;
    auto n = online::parseInt(parts[1], 10, 20), r = online::parseInt(parts[2], 1, 32),
         p = online::parseInt(parts[3], 1, 4);
    std::vector<unsigned char> salt, want;
    if (!n || !r || !p || !unhex(parts[4], salt) || salt.empty() || !unhex(parts[5], want) ||
        want.size() != HashBytes)
        return false;
    const ScryptCost c{static_cast<int>(*n), static_cast<int>(*r), static_cast<int>(*p)};
    unsigned char got[HashBytes];
    if (!scrypt(password, salt.data(), salt.size(), c, got)) return false;
    return CRYPTO_memcmp(got, want.data(), HashBytes) == 0;
}

std::string randomToken() {
    unsigned char b[32];
    if (RAND_bytes(b, sizeof b) != 1) return {};
    return hex(b, sizeof b);
}

std::string sha256Hex(const std::string& text) {
    unsigned char d[32];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), d, &n, EVP_sha256(), nullptr);
    return hex(d, n);
}

} // namespace service
