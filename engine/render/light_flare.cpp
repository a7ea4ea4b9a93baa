#include "engine/render/light_flare.h"

namespace engine {

void LightFlare::setup(const Vec3& positionIn, std::uint32_t packedColour, float sizeIn, const char* material,
                       int turningIn) {
    size = sizeIn;
    position = positionIn;
    turning = turningIn;
    colour = packedColour;
    materialName = material != nullptr ? material : "";
}

void LightFlare::setPosition(const Vec3& point) {
    position = point;
    if (registration() != nullptr) {
        const Vec3 none{0, 0, 0, 1};
        moveInSearch(&position, &none, 0.0f);
    }
}

void LightFlare::insertIntoZone(SearchNode* node, SearchMethodBits methods) {
    const Vec3 none{0, 0, 0, 1};
    addToSearch(node, methods, &position, &none, 0.0f, false, false, nullptr);
}

} // namespace engine
