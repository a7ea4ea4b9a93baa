// Shared fixtures of the vegetation tests: a ground of a given shape, a renderer that
// writes down what it is asked, a visibility tree over a square and plant files made by
// our writers.
#pragma once

#include "engine/scene/eco_system.h"
#include "engine/scene/eco_system_renderer.h"
#include "engine/scene/vegetation_file_writer.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/visibility_quad_tree.h"

#include <functional>
#include <string>
#include <vector>

namespace vegetation_test {

class Ground : public engine::TerrainSurface {
public:
    explicit Ground(std::function<float(float, float)> heightIn) : height(std::move(heightIn)) {}
    void getHeight(engine::Vec3& p, engine::Vec3* normal, std::int32_t, std::uint8_t* material) override {
        p.y = height(p.x, p.z);
        if (normal) *normal = engine::Vec3{0, 1, 0, 1};
        if (material) *material = 0;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& q) override {
        q.position.y = height(q.position.x, q.position.z);
    }
    engine::Vec3 boundsMinimum() const override { return engine::Vec3{0, 0, 0, 1}; }
    engine::Vec3 boundsMaximum() const override { return engine::Vec3{4096, 0, 4096, 1}; }

    std::function<float(float, float)> height;
};

// What the renderer was asked, in order.
struct RendererLog {
    std::vector<std::string> calls;
    std::vector<std::string> spriteTextures, shrubberyTextures;
    int packedTypes = -1;
    std::vector<const engine::Vegetation*> drawnModels;
    std::vector<engine::Quaternion> sways;
    std::vector<const engine::EcoDrawItem*> items;
    const engine::EcoDrawItem* tweak = nullptr;
    int made3DItems = 0;

    static RendererLog*& active() {
        static RendererLog* log = nullptr;
        return log;
    }
};

class RecordingRenderer : public engine::EcoSystemRenderer {
public:
    void packSpriteRectangles(const engine::VegetationType* const*, int count) override {
        log().packedTypes = count;
    }
    void createSpriteSurfaces(const std::string& t) override { log().spriteTextures.push_back(t); }
    void createShrubberySurface(const std::string& t) override { log().shrubberyTextures.push_back(t); }
    std::unique_ptr<engine::EcoDrawItem> new3DItem() override {
        ++log().made3DItems;
        return std::make_unique<engine::EcoDrawItem>();
    }
    void prepareSprites(const engine::EcoSystem&) override { log().calls.push_back("prepare"); }
    void drawSprites(const engine::EcoSystem&, const engine::Vegetation* const*, int count, int surface,
                     engine::EcoDrawItem* tweak) override {
        log().calls.push_back("sprites " + std::to_string(surface) + " " + std::to_string(count));
        if (surface == 1) log().tweak = tweak;
    }
    void drawModel(const engine::EcoSystem&, const engine::Vegetation& plant, engine::EcoDrawItem& item,
                   const engine::Quaternion* sway) override {
        if (log().drawnModels.empty()) log().calls.push_back("models");
        log().drawnModels.push_back(&plant);
        log().items.push_back(&item);
        log().sways.push_back(sway != nullptr ? *sway : engine::Quaternion{9, 9, 9, 9});
    }
    void drawShrubbery(const engine::EcoSystem&, engine::PlacedShrubbery* const*, int count) override {
        log().calls.push_back("cover " + std::to_string(count));
    }

private:
    static RendererLog& log() {
        static RendererLog none;
        return RendererLog::active() != nullptr ? *RendererLog::active() : none;
    }
};

// Installs the recording renderer for the eco systems made while it lives.
struct RecordedDrawing {
    RecordedDrawing() {
        RendererLog::active() = &log;
        previous = engine::setEcoSystemRendererMaker([]() -> std::unique_ptr<engine::EcoSystemRenderer> {
            return std::make_unique<RecordingRenderer>();
        });
    }
    ~RecordedDrawing() {
        engine::setEcoSystemRendererMaker(previous);
        RendererLog::active() = nullptr;
    }
    RendererLog log;
    engine::EcoSystemRendererMaker previous = nullptr;
};

// A visibility tree over [low, low + side] on x and z; one reference, the caller's.
inline engine::VisibilityQuadTree* squareTree(float side, float low = 0.0f) {
    auto* tree = new engine::VisibilityQuadTree;
    tree->setBounds(low, -1000, low, low + side, 1000, low + side, 96);
    return tree;
}

// A plant type with a sprite and no model, of a height and width that vary by half.
inline engine::VegetationTypeRecord bush(float height = 4.0f, float width = 2.0f) {
    return engine::plantType("", "plants.tga", height, width);
}

} // namespace vegetation_test
