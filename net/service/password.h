// Passwords are kept only as salted scrypt hashes, in the text form
// "scrypt$<log2 N>$<r>$<p>$<salt hex>$<hash hex>"; session tokens are random and kept only as
// their SHA-256.
#pragma once

#include <string>

namespace service {

struct ScryptCost {
    int log2N = 15, r = 8, p = 1;
};

// "" when the system's random source or scrypt fails.
std::string hashPassword(const std::string& password, const ScryptCost& cost);
// False for a wrong password and for a stored text that is not a hash of the form above
// (or whose cost is out of range).
bool verifyPassword(const std::string& password, const std::string& stored);
// 32 random bytes as 64 hex digits; "" when the random source fails.
std::string randomToken();
std::string sha256Hex(const std::string& text);

} // namespace service
