// A light of the scene: ambient, directional, point or spot, with its colour, placement,
// attenuation and range, an optional lens flare and an optional flasher pattern. Lights
// are search entries of their own kind, so that view searches pass them by and light
// searches find them.
#pragma once

#include "engine/world/searchable_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class LightFlare;
class SearchNode;

class LightEmitter : public SearchableGameObject {
public:
    enum : std::int32_t {
        TypeNone = 0,
        TypePoint = 1,
        TypeDirectional = 2,
        TypeSpot = 3,
        TypeAmbient = 4,
    };
    struct Flasher {
        std::uint32_t pattern = 0xFFFFFFFFu; // all bits: no flashing
        std::uint32_t flashColour = 0;
        float period = 1.0f;
        float phase = 0.0f;
        float filter = 1.0f;
    };

    explicit LightEmitter(bool active = true);
    // Leaves the light manager's lists.
    ~LightEmitter() override;

    // Colour channels 0..255; position, direction and attenuation may be missing. A range
    // of 0 with an attenuation is derived from it (where the denominator reaches 10).
    void setup(std::int32_t type, float red, float green, float blue, float alpha, const Vec3* position,
               const Vec3* direction, const Vec3* attenuationIn, float rangeIn);
    // Colour 0..1, alpha 0..255 (only an attached flare takes it).
    void setColor(float red, float green, float blue, float alpha);
    void setRange(float rangeIn);
    void setPosition(const Vec3& point);
    void setDirection(const Vec3& vector);
    void setConeAngles(float innerDegrees, float outerDegrees);
    // Only the first name sticks.
    void setName(const char* text);
    const char* name() const { return name_.empty() ? nullptr : name_.c_str(); }
    // Only the first flare sticks; it becomes a child that no pass visits.
    void attachFlare(LightFlare* flareIn);
    void setFlasher(std::uint32_t pattern, float period, float filter);
    const Flasher* flasher() const { return flasher_.get(); }
    // A spotlight's box covers its cone's reach, any other light's box its range.
    void insertIntoZone(SearchNode* node, SearchMethodBits methods);
    std::uint32_t packColor() const;
    // Runs the flasher, then the base tick. A period of zero or below flashes nothing.
    int tick(float seconds) override;

    float colour[4] = {1, 1, 1, 1};
    Vec3 position{0, 0, 0, 1};
    Vec3 direction{1, 0, 0, 0};
    Vec3 attenuation{1, 0, 0, 0};
    std::int32_t type = TypeNone;
    float innerCone = 0.7853982f;
    float outerCone = 1.5707964f;
    float range = 3.4028235e38f;
    float rangeSquared = 3.4028235e38f;
    LightFlare* flare = nullptr;
    SearchNode* zoneNode = nullptr;

private:
    std::unique_ptr<Flasher> flasher_;
    std::string name_;
};

// A colour packed as A8R8G8B8 from channels 0..255, each truncated to 8 bits.
std::uint32_t packColourBytes(float red, float green, float blue, float alpha);

// The light's attenuation denominator at the distance (smaller is brighter); a spotlight's
// is up to 5 times larger toward and beyond the edge of its cone.
float lightAttenuationScore(const LightEmitter& light, float distance, const Vec3& objectPosition);

} // namespace engine
