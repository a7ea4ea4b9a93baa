// The sky: a box of six faces of 4 x 4 panels drawn around the camera, each panel its own
// texture or its own small geometry. A DrawableCube loads the frames of a cube file and its
// sequence file, finds the panels the camera can see each frame and keeps what the drawing
// sets for them; a SkyCube is the scene's sky, loaded from "Skies\" and kept at the camera.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/object_ref.h"
#include "engine/render/sky_cube_file.h"
#include "engine/world/searchable_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SearchCamera;
class TextureMap;

// One frame of a cube file.
class Cube : public BaseObject {
public:
    struct Face {
        std::uint32_t sizeCodes = 0;
        std::uint16_t mask = 0;
        std::array<ObjectRef<TextureMap>, sky_cube_file::PanelsPerFace> textures;
        std::array<ObjectRef<SurfaceGeometry>, sky_cube_file::PanelsPerFace> geometries;
        std::array<std::uint32_t, sky_cube_file::PanelsPerFace> words{};
        std::array<std::int16_t, sky_cube_file::PanelsPerFace> shorts{};
        std::array<std::int32_t, sky_cube_file::PanelsPerFace> spare{};
        // The panels the camera can see this frame.
        std::uint16_t visibleMask = 0;
    };

    // The record's tables and vectors; the panels come with loadPanels.
    static Cube* read(const SkyCubeRecord& record, float heightOffset);
    // Makes the panels' textures (through the platform's texture maker) or takes their
    // geometries. Returns the number of texture panels the device refused.
    int loadPanels(const SkyCubeRecord& record);
    // Null keeps a vector; the position's y is raised by the height offset.
    void setPosition(const Vec3* positionIn, const Vec3* secondIn, const Vec3* thirdIn);
    bool geometryPanels() const { return sky_cube_file::isGeometryCode(formatCode); }

    Vec3 position{0, 0, 0, 1};
    Vec3 second{0, 0, 0, 1};
    Vec3 third{0, 0, 0, 1};
    float heightOffset = 0.0f;
    std::uint32_t formatCode = 0;
    std::uint16_t flags = 0;
    std::int16_t reserved = -1;
    std::array<Face, sky_cube_file::Faces> faces;
    std::uint32_t panelDataOffset = 0;
};

class DrawableCube;

// Draws the visible panels when the render queue reaches the cube's entry; the drawing
// side installs the form that draws, without one nothing is drawn.
class DrawableCubeDataItem : public GraphicsDataItem {
public:
    explicit DrawableCubeDataItem(DrawableCube& cubeIn) : cube(cubeIn) {}
    void draw() override {}
    DrawableCube& cube;
};
using DrawableCubeDataItemMaker = DrawableCubeDataItem* (*)(DrawableCube& cube);
// Returns the previous maker.
DrawableCubeDataItemMaker setDrawableCubeDataItemMaker(DrawableCubeDataItemMaker maker);

class DrawableCube : public SearchableGameObject {
public:
    struct Sequence {
        float startFrame = 0, endFrame = 0;
        std::int32_t frameSpan = 0;
        float framesPerSecond = 0, idleTime = 0;
        std::int32_t randomStartChance = 100;
        float idleTimer = 0, rollTimer = 1, framePosition = 0;
        std::uint8_t flags = 0; // bit 0 playing
    };
    // One vertex of the "CubeDraw" layout.
    struct PanelVertex {
        float x = 0, y = 0, z = 0;
        std::uint32_t colour = 0xFFFFFFFFu;
        float u = 0, v = 0;
    };
    static_assert(sizeof(PanelVertex) == 24);
    // Half the box's side, in feet.
    static constexpr float Extent = 128.0f;

    explicit DrawableCube(bool active = true);
    ~DrawableCube() override;

    // Reads the cube file (a name as "<sky>.dx.cub") and its sequence file. Returns the
    // GameObject part, or null after releasing itself when the file is missing or damaged.
    GameObject* load(const char* fileName, float heightOffset);
    // The view the next visibility pass looks from; null sees no panel.
    void setRenderCamera(const SearchCamera* camera) { camera_ = camera; }
    const SearchCamera* renderCamera() const { return camera_ != nullptr ? camera_ : targetCamera_.get(); }

    // Plays the sequences.
    int tick(float seconds) override;
    // Finds the panels the camera can see (from the render target's camera when no view
    // was given).
    int prepareGeometry() override;
    // Queues the cube's geometry with its material; the data item draws the panels.
    int render3D() override;

    // Whether the drawing draws the panel this frame: present and seen.
    bool panelDrawn(int face, int panel) const;
    // The box's translation to the camera: the position with the height offset taken off.
    Vec3 drawTranslation() const;
    // The constant register -72 of a texture cube: the transposed product of that
    // translation and the view-projection.
    void textureTransform(Matrix4& out) const;
    // The matrix that lays a geometry panel onto its face, and register -72 for it.
    void panelWorldMatrix(int face, int panel, Matrix4& out) const;
    void panelTransform(int face, int panel, Matrix4& out) const;

    Cube* currentCube = nullptr;
    std::vector<ObjectRef<Cube>> frames;
    std::int32_t currentSequence = 0;
    std::vector<Sequence> sequences;
    std::array<std::array<SkyPanelMapping, sky_cube_file::PanelsPerFace>, sky_cube_file::Faces> mapping{};
    // The offset of the file's last palette block, -1 without one; the drawing reads the
    // colour mapper there while it makes paletted panels.
    std::int64_t paletteOffset = -1;
    std::string fileName;
    std::string materialName;
    std::int32_t materialIndex = -1;
    PanelVertex panelVertices[sky_cube_file::Faces][sky_cube_file::PanelsPerFace][4];
    Vec3 gridPoints[sky_cube_file::Faces][25];
    // Queued each frame; its data item draws the panels.
    ObjectRef<SurfaceGeometry> geometry;

    // The grid point (row, column) of a face and its inward normal.
    static Vec3 facePoint(int face, int row, int column);
    static Vec3 faceNormal(int face);

protected:
    // The view's camera, or the render target's when none was given.
    const SearchCamera* viewCamera();

    const SearchCamera* camera_ = nullptr;
    std::unique_ptr<SearchCamera> targetCamera_;

private:
    void buildPanelVertices();
    void setTextureCoordinates(const Cube& cube);
    void readSequences();
};

class SkyCube : public DrawableCube {
public:
    explicit SkyCube(bool active = true) : DrawableCube(active) {}

    // Loads "Skies\<name>" (the name as "<sky>.dx.cub"); an empty name is refused.
    GameObject* load(const char* name, float heightOffset);
    // Keeps the box at the camera, then finds the visible panels.
    int prepareGeometry() override;
};

} // namespace engine
