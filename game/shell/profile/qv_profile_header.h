// A profile's header: what the save lists show of it, kept in "Header.dat". The profile
// carries one; the save flows list the headers they find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace game {

// "Header.dat": 108 bytes, little-endian.
struct QvProfileHeader {
    static constexpr int FileSize = 108;
    static constexpr int SavedSize = 40;

    char name[8] = "Default";
    float overall = 0.0f;
    float nationalMx = 0.0f, supercrossMx = 0.0f, nationalAtv = 0.0f, supercrossAtv = 0.0f;
    float challenges = 0.0f;
    std::int32_t lastVehicleType = 9;
    float catalogue = 0.0f;
    std::int32_t damaged = 0;
    char folder[64] = {};

    QvProfileHeader& setDefaults();
    // The first 40 bytes (name to catalogue completion); 0 when out holds fewer.
    int write(std::uint8_t* out, std::size_t size) const;
    // The same back; 0 (nothing changed) for fewer than 40 bytes, a completion that is no
    // percent or a vehicle type outside 0..9. The name is always terminated; the damaged flag
    // and the folder keep their values.
    int read(const std::uint8_t* in, std::size_t size);
    void copyFrom(const QvProfileHeader* other);
    // The whole 108-byte file.
    void writeFile(std::uint8_t (&out)[FileSize]) const;
    bool readFile(const std::uint8_t* in, std::size_t size);
};

// The fields are the file's first 108 bytes in order, with no padding between them.
static_assert(sizeof(QvProfileHeader) == QvProfileHeader::FileSize);
static_assert(std::is_standard_layout_v<QvProfileHeader>);

} // namespace game
