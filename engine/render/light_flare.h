// The lens flare of a light: a camera-facing quad at the light's position, found and
// drawn through the view search of the light's zone.
#pragma once

#include "engine/world/searchable_object.h"

#include <cstdint>
#include <string>

namespace engine {

class SearchNode;

class LightFlare : public SearchableGameObject {
public:
    explicit LightFlare(bool active = true) : SearchableGameObject(active) {}

    void setup(const Vec3& positionIn, std::uint32_t packedColour, float sizeIn, const char* material,
               int turningIn);
    void setColor(std::uint32_t packedColour) { colour = packedColour; }
    void setPosition(const Vec3& point);
    // Entered at its position with no extent.
    void insertIntoZone(SearchNode* node, SearchMethodBits methods);

    Vec3 position{0, 0, 0, 1};
    std::uint32_t colour = 0xFFFFFFFFu;
    float size = 1.0f;
    std::int32_t turning = 1;
    std::string materialName;
};

} // namespace engine
