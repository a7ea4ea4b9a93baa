// The drawing side of the vegetation: the platform layer replaces the maker with one that
// turns the eco system's draw lists into sprite strips and placed models. The engine's own
// renderer draws nothing, so levels load and lists build without a device.
#pragma once

#include "engine/core/math/quaternion.h"

#include <memory>
#include <string>

namespace engine {

class EcoSystem;
class PlacedShrubbery;
class Vegetation;
class VegetationType;

// A per-draw record of the renderer's own (one per listed model, and the one that goes
// before the cross-fading sprites).
class EcoDrawItem {
public:
    virtual ~EcoDrawItem() = default;
};

class EcoSystemRenderer {
public:
    virtual ~EcoSystemRenderer() = default;

    // The sprite rectangles of the first 16 types (count of them given) for the drawing's
    // packed copy.
    virtual void packSpriteRectangles(const VegetationType* const* types, int count) {
        (void)types;
        (void)count;
    }
    // Each made once per eco system, from a texture name without extension: the two sprite
    // surfaces every vegetation type draws from, and the ground-cover surface.
    virtual void createSpriteSurfaces(const std::string& texture) { (void)texture; }
    virtual void createShrubberySurface(const std::string& texture) { (void)texture; }
    virtual std::unique_ptr<EcoDrawItem> new3DItem() { return std::make_unique<EcoDrawItem>(); }
    virtual std::unique_ptr<EcoDrawItem> newTweakItem() { return std::make_unique<EcoDrawItem>(); }

    // End of the prepare pass: the types' models' first materials and their current
    // textures, and the current textures of the surfaces.
    virtual void refreshHandles(const EcoSystem& eco) { (void)eco; }
    // Render pass, in this order and each only for a list that is not empty.
    virtual void prepareSprites(const EcoSystem& eco) { (void)eco; }
    // surface 0 with no tweak item: the sprite list; surface 1 with the tweak item: the
    // cross-fading sprites.
    virtual void drawSprites(const EcoSystem& eco, const Vegetation* const* list, int count, int surface,
                             EcoDrawItem* tweak) {
        (void)eco;
        (void)list;
        (void)count;
        (void)surface;
        (void)tweak;
    }
    // sway: the frame's wind rotation, or null for none.
    virtual void drawModel(const EcoSystem& eco, const Vegetation& instance, EcoDrawItem& item,
                           const Quaternion* sway) {
        (void)eco;
        (void)instance;
        (void)item;
        (void)sway;
    }
    virtual void drawShrubbery(const EcoSystem& eco, PlacedShrubbery* const* list, int count) {
        (void)eco;
        (void)list;
        (void)count;
    }
};

using EcoSystemRendererMaker = std::unique_ptr<EcoSystemRenderer> (*)();
// Returns the previous maker; null restores the engine's own.
EcoSystemRendererMaker setEcoSystemRendererMaker(EcoSystemRendererMaker maker);
std::unique_ptr<EcoSystemRenderer> createEcoSystemRenderer();

} // namespace engine
