#include "engine/render/light_emitter.h"

#include "engine/render/light_flare.h"
#include "engine/render/light_manager.h"

#include "engine/core/math/trig_tables.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::uint32_t packColourBytes(float red, float green, float blue, float alpha) {
    const auto byte = [](float v) {
        // Truncated toward zero and cut to 8 bits, as the packed colours of files are.
        const float t = std::isfinite(v) ? std::trunc(v) : 0.0f;
        const auto i = static_cast<std::int64_t>(t < -1e9f ? -1e9f : (t > 1e9f ? 1e9f : t));
        return static_cast<std::uint32_t>(i) & 0xFFu;
    };
    return byte(alpha) << 24 | byte(red) << 16 | byte(green) << 8 | byte(blue);
}

LightEmitter::LightEmitter(bool active) : SearchableGameObject(active) {
    kind = SearchKindLight;
}

LightEmitter::~LightEmitter() {
    if (LightManager* manager = LightManager::current()) {
        manager->removeLight(this);
    }
}

void LightEmitter::setup(std::int32_t typeIn, float red, float green, float blue, float alpha,
                         const Vec3* positionIn, const Vec3* directionIn, const Vec3* attenuationIn,
                         float rangeIn) {
    type = typeIn;
    if (positionIn != nullptr) {
        setPosition(*positionIn);
    }
    if (directionIn != nullptr) {
        setDirection(*directionIn);
    }
    if (attenuationIn != nullptr) {
        attenuation = *attenuationIn;
        if (rangeIn == 0.0f) {
            const float c = attenuation.x, l = attenuation.y, q = attenuation.z;
            if (q == 0.0f) {
                rangeIn = l != 0.0f ? (10.0f - c) / l : 0.0f;
            } else {
                rangeIn = (std::sqrt(std::fmax(0.0f, l * l - 4.0f * q * (c - 10.0f))) - l) / (2.0f * q);
            }
        }
    } else {
        attenuation = Vec3{1, 0, 0, 0};
    }
    setRange(rangeIn);
    setColor(red / 255.0f, green / 255.0f, blue / 255.0f, alpha);
}

void LightEmitter::setColor(float red, float green, float blue, float alpha) {
    colour[0] = red;
    colour[1] = green;
    colour[2] = blue;
    colour[3] = 1.0f;
    if (flare != nullptr) {
        flare->setColor(packColourBytes(red * 255.0f, green * 255.0f, blue * 255.0f, alpha));
    }
}

void LightEmitter::setRange(float rangeIn) {
    if (!(rangeIn > 0.0f) || rangeIn > 3.4028235e38f || !std::isfinite(rangeIn)) {
        rangeIn = 3.4028235e38f;
    }
    if (rangeIn == range) {
        return;
    }
    range = rangeIn;
    rangeSquared = rangeIn * rangeIn;
}

void LightEmitter::setPosition(const Vec3& point) {
    if (point.x == position.x && point.y == position.y && point.z == position.z && point.w == position.w) {
        return;
    }
    position = point;
    if (registration() != nullptr) {
        const Vec3 none{0, 0, 0, 1};
        moveInSearch(&position, &none, range);
    }
    if (flare != nullptr) {
        flare->setPosition(point);
    }
}

void LightEmitter::setDirection(const Vec3& vector) {
    if (vector.x == direction.x && vector.y == direction.y && vector.z == direction.z &&
        vector.w == direction.w) {
        return;
    }
    direction = vector;
    normalize3(direction, vector);
}

void LightEmitter::setConeAngles(float innerDegrees, float outerDegrees) {
    innerCone = innerDegrees * 0.01745329f;
    outerCone = outerDegrees * 0.01745329f;
}

void LightEmitter::setName(const char* text) {
    if (name_.empty() && text != nullptr) {
        name_ = text;
    }
}

void LightEmitter::attachFlare(LightFlare* flareIn) {
    if (flare != nullptr || flareIn == nullptr) {
        return;
    }
    flare = flareIn;
    addChild(flareIn, 0);
}

void LightEmitter::setFlasher(std::uint32_t pattern, float period, float filter) {
    if (!flasher_) {
        flasher_ = std::make_unique<Flasher>();
    }
    flasher_->pattern = pattern;
    flasher_->period = period;
    flasher_->filter = filter;
    flasher_->phase = 0.0f;
    flasher_->flashColour = packColor();
}

void LightEmitter::insertIntoZone(SearchNode* node, SearchMethodBits methods) {
    if (node == nullptr) {
        return;
    }
    Vec3 centre = position, half;
    if (type == TypeSpot) {
        const float h = range / 2.0f;
        centre =
            Vec3{position.x + direction.x * h, position.y + direction.y * h, position.z + direction.z * h, 1};
        half = Vec3{h, h, h, 1};
    } else {
        half = Vec3{range, range, range, 1};
    }
    addToSearch(node, methods, &centre, &half, range, false, false, name());
    zoneNode = node;
}

int LightEmitter::tick(float seconds) {
    Flasher* f = flasher_.get();
    // A period that is not positive would never leave the phase loop: no flashing then.
    if (f != nullptr && f->pattern != 0xFFFFFFFFu && f->period > 0.0f) {
        f->phase += seconds;
        if (f->phase > f->period) {
            // As many whole periods off as leave the phase in (0, period].
            f->phase = std::fmod(f->phase, f->period);
            if (f->phase <= 0.0f) {
                f->phase = f->period;
            }
        }
        const int step = std::min(static_cast<int>(f->phase / f->period * 33.0f), 32);
        const std::uint32_t target = (f->pattern >> (step % 32) & 1u) != 0 ? f->flashColour : 0u;
        const std::uint32_t current = packColor();
        float bytes[4];
        for (int i = 0; i < 4; ++i) {
            const int shift = 24 - 8 * i; // alpha, red, green, blue
            const float t = static_cast<float>(target >> shift & 0xFFu);
            const float c = static_cast<float>(current >> shift & 0xFFu);
            bytes[i] = (1.0f - f->filter) * t + f->filter * c;
        }
        setColor(bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f, bytes[0]);
    }
    return SearchableGameObject::tick(seconds);
}

float lightAttenuationScore(const LightEmitter& light, float distance, const Vec3& objectPosition) {
    const Vec3& a = light.attenuation;
    float score = a.x + a.y * distance + a.z * distance * distance;
    if (light.type != LightEmitter::TypeSpot) {
        return score;
    }
    Vec3 toLight;
    sub3(toLight, light.position, objectPosition);
    normalize3(toLight, toLight);
    const float c = -dot3(toLight, light.direction);
    const float cosOuter = coarseCos(light.outerCone * 0.5f);
    const float cosInner = coarseCos(light.innerCone * 0.5f);
    if (c < cosOuter) {
        return score * 5.0f;
    }
    if (c > cosInner || cosInner <= cosOuter) {
        return score;
    }
    const float t = (cosInner - c) / (cosInner - cosOuter);
    return score * (5.0f * t + (1.0f - t));
}

std::uint32_t LightEmitter::packColor() const {
    return packColourBytes(colour[0] * 255.0f, colour[1] * 255.0f, colour[2] * 255.0f, colour[3] * 255.0f);
}

} // namespace engine
