// The mud a vehicle or rider has collected, shown through a material pass animator of the
// kind "MudAnimator": when a pass with it is drawn for an object, the animator finds the
// racer whose vehicle or rider owns the object and writes that one's mud colour into the
// pass's colour register, the mud fading out with the rider's distance from the camera. The
// race's clock drives it through the draws' game time; the race tells it who races.
#pragma once

#include "engine/render/shader_pass_animator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace game {

// What the animator reads of the race.
class QvMudSource {
public:
    using Colour = std::array<float, 4>; // red, green, blue, amount

    struct Racer {
        // The rider (none: no rider), its distance from the first camera, its model, its mud.
        bool hasRider = false;
        float riderDistance = 1.0f;
        const void* riderModel = nullptr;
        bool riderMud = false;
        Colour riderColour{};
        // The vehicle (none: no vehicle): a bike or ATV has a main and further models, any
        // other vehicle its one model (the main one).
        bool hasVehicle = false;
        std::int32_t vehicleType = 0;
        const void* mainModel = nullptr;
        std::vector<const void*> furtherModels;
        bool vehicleMud = false;
        Colour vehicleColour{};
    };

    virtual ~QvMudSource() = default;
    // The racers in the order of the player manager's list.
    virtual const std::vector<Racer>& racers() const = 0;
    // How far the camera sees mud: within 0.3 of it in full, at it and beyond none.
    virtual float fadeDistance() const = 0;

    // The race's source while one runs, else null.
    static QvMudSource* current();
    static void setCurrent(QvMudSource* source);
};

class QvMudAnimator : public engine::ShaderPassColorScaleAnimator {
public:
    static constexpr const char* KindName = "MudAnimator";
    // The share of the fade distance within which mud shows in full.
    static constexpr float NearShare = 0.3f;

    // The kind in the table of animator kinds; its row.
    static int registerKind(engine::ShaderPassAnimatorStringTable& kinds);

    // Writes the mud of the owner's racer into the register: 1 when one matched, 0 when the
    // object belongs to no racer (the register is left as it was) or there is no race.
    int apply(const void* owner, engine::ShaderPassAnimationSet& set, const QvMudSource* source);
    void update(std::int32_t now, const void* instanceKey, engine::ShaderPassAnimationSet& set,
                const engine::ShaderPassDescriptor& descriptor) override;
    std::unique_ptr<engine::ShaderPassAnimator> clone() const override;

    // The alpha of a colour's amount at a distance, for a fade distance.
    static float fadedAmount(float amount, float distance, float fadeDistance);
};

} // namespace game
