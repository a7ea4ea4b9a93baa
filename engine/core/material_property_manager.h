// The surface-material properties of the ground under an object: two groups of four
// values, four layer bytes and the layers' weights.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

struct MaterialPropertyRecord {
    std::int32_t firstGroup[4];
    std::int32_t secondGroup[4];
    std::uint8_t layerBytes[4];
    std::int32_t unused[3];
    float weights[4];
};

class MaterialPropertyManager {
public:
    virtual ~MaterialPropertyManager() = default;

    virtual void set(const MaterialPropertyRecord& record);
    // Writes the four layer bytes to the outputs that are not null.
    virtual void getLayerBytes(std::uint8_t* a, std::uint8_t* b, std::uint8_t* c, std::uint8_t* d) const;
    virtual std::uint8_t dominantByte() const { return layerBytes_[dominantLayer()]; }
    virtual void clearValue(std::int32_t* out) const { *out = 0; }
    virtual void getFirstGroup(std::int32_t out[4]) const;
    virtual void getSecondGroup(std::int32_t out[4]) const;

    // The layer of the largest weight; a negative first weight counts as 0 and ties go low.
    int dominantLayer() const;

private:
    std::array<std::int32_t, 4> firstGroup_{};
    std::array<std::int32_t, 4> secondGroup_{};
    std::array<std::uint8_t, 4> layerBytes_{};
    std::array<float, 4> weights_{};
};

} // namespace engine
