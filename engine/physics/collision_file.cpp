#include "engine/physics/collision_file.h"

#include "engine/physics/collision_material_table.h"

#include <cctype>

namespace engine {

int readCollisionHeader(CollisionFileReader& file, std::uint32_t* outVersion) {
    std::uint32_t magic = 0, version = 0;
    std::uint8_t tag[4] = {};
    const bool read = file.readU32(magic) && file.readBytes(tag, 4) && file.readU32(version);
    if (outVersion != nullptr) {
        *outVersion = version;
    }
    if (!read || magic != CollisionFileMagic) {
        return 0;
    }
    if (std::tolower(tag[0]) != 'c' || std::tolower(tag[1]) != 'o' || std::tolower(tag[2]) != 'l' ||
        tag[3] != 0) {
        return 0;
    }
    return version >= 1 && version <= CollisionFileMaxVersion ? 1 : 0;
}

int readCollisionKind(CollisionFileReader& file, std::uint32_t* outKind) {
    std::uint32_t kind = 0;
    if (!file.readU32(kind)) {
        return 0;
    }
    if (outKind != nullptr) {
        *outKind = kind;
    }
    return 1;
}

void decodeMaterialWord(std::uint32_t word, std::uint8_t* outIndex, std::int8_t* outClass) {
    if (outIndex != nullptr) {
        *outIndex = static_cast<std::uint8_t>(word & 0xFF);
    }
    if (outClass != nullptr) {
        *outClass = static_cast<std::int8_t>(static_cast<std::int32_t>(word) >> 24);
    }
    // The level's materials decide which tags the material table loads.
    if (CollisionMaterialTable* table = currentCollisionMaterialTable()) {
        table->markMaterialUsed(static_cast<int>(word & 0xFF));
    }
}

} // namespace engine
