#include "engine/core/material_property_manager.h"

#include <algorithm>

namespace engine {

void MaterialPropertyManager::set(const MaterialPropertyRecord& record) {
    std::copy(std::begin(record.firstGroup), std::end(record.firstGroup), firstGroup_.begin());
    std::copy(std::begin(record.secondGroup), std::end(record.secondGroup), secondGroup_.begin());
    std::copy(std::begin(record.layerBytes), std::end(record.layerBytes), layerBytes_.begin());
    std::copy(std::begin(record.weights), std::end(record.weights), weights_.begin());
}

void MaterialPropertyManager::getLayerBytes(std::uint8_t* a, std::uint8_t* b, std::uint8_t* c,
                                            std::uint8_t* d) const {
    std::uint8_t* const outs[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (outs[i]) *outs[i] = layerBytes_[i];
}

void MaterialPropertyManager::getFirstGroup(std::int32_t out[4]) const {
    std::copy(firstGroup_.begin(), firstGroup_.end(), out);
}

void MaterialPropertyManager::getSecondGroup(std::int32_t out[4]) const {
    std::copy(secondGroup_.begin(), secondGroup_.end(), out);
}

int MaterialPropertyManager::dominantLayer() const {
    int best = 0;
    float bestWeight = std::max(weights_[0], 0.0f);
    for (int i = 1; i < 4; ++i) {
        if (weights_[i] > bestWeight) {
            best = i;
            bestWeight = weights_[i];
        }
    }
    return best;
}

} // namespace engine
