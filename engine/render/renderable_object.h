// A drawable world model: a scene-graph node that owns the geometry of one ".dxg" file,
// split into detail levels, with one material per slot, a colour and an opacity. What one
// file holds is read once and shared by every renderable made from it.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/world/streaming_component.h"
#include "engine/world/velmiran_object.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Camera;
class DataAccess;
class RenderStringTables;
class RenderableObject;
class SurfaceGeometry;

// The data of one geometry file that all renderables made from it share.
class RenderableObjectSharedData : public BaseObject {
public:
    struct Level {
        std::int32_t geometryCount = 0;
        float threshold = 0.0f;
        std::vector<std::uint8_t> blockIndices; // one per geometry
    };

    RenderableObjectSharedData();
    ~RenderableObjectSharedData() override;

    std::int32_t lodCount = 0;
    float lodScale = 1.0f;
    std::vector<Level> lodTable;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::int32_t blockCount = 0;
    // The renderable that read the file; null once it is gone.
    RenderableObject* source = nullptr;
    // The file system whose item carries this data.
    DataAccess* files = nullptr;

    // Whether data is a live shared-data object (an item may carry another owner's data).
    static bool isLive(const void* data);
};

class RenderableObject : public VelmiranObject, public StreamingComponent {
public:
    enum : std::uint8_t {
        ModeLitBySearch = 0x01,
        ModeFromHeader = 0x04,
        ModeShadowReceiver = 0x08,
        ModeLoading = 0x10,
    };
    enum : std::uint8_t {
        DrawCachedLighting = 0x01,
        DrawLightingDirty = 0x02,
        DrawNodeTable = 0x08,
        DrawDetailForced = 0x10,
        DrawFromParameter = 0x20,
        DrawDistanceCulling = 0x40,
    };
    static constexpr std::uint8_t AutomaticLod = 255;

    explicit RenderableObject(bool active = true);
    ~RenderableObject() override;

    // Reads a geometry file from an open item: no path building, no sharing. Returns the
    // GameObject part, or null after releasing itself when the file is damaged.
    virtual GameObject* loadFromItem(int item, const char* name, int wrap, int mode);
    // Reads or shares the geometry file of the name under the geometry folder. mode 1 lit
    // through its search registration, 2 lit once into the light cache; wrap reads the
    // hierarchy into a new child node. Returns the GameObject part, or null after
    // releasing itself when the file cannot be opened or is damaged.
    virtual GameObject* load(const char* name, int wrap, int mode);
    virtual void onMaterialsRead(int item) { (void)item; }
    virtual void onSharedFrom(RenderableObject* source) { (void)source; }
    virtual int isVisible() { return 1; }

    // The drawing collection's visit: with the flag the object counts as seen, else its
    // bounds are refreshed and isVisible decides; a seen object selects its detail. 0 while
    // streamed out. Returns whether it is drawn this frame.
    int searchVisit(int flag) override;
    // As searchVisit without the flag; a hidden object is not drawn.
    int prepareGeometry() override;

    void forceDetailLevel(float percent);
    void releaseDetailLevel();
    // Returns the previous colour with the previous opacity as fourth value.
    std::array<float, 4> setColour(float r, float g, float b);
    // Returns the previous opacity.
    float setOpacity(float a);
    // 1 for mode 1, 2 for mode 2, else 0.
    int getLightingMode() const;
    // The data block of a geometry of a level, or null.
    const std::vector<std::uint8_t>* getGeometryBlock(int lod, int geometry) const;

    // The level drawn for a projected scale k (focal length in pixels over distance):
    // the forced one when set, else from the levels' thresholds.
    int chooseLevel(float k) const;
    // Picks the detail level and detail value from the distance to the camera; beyond the
    // level's distance fade an object that culls by distance is not drawn.
    void selectDetail(const Camera& camera);

    int lodCount() const;
    int geometryCount(int lod) const;
    SurfaceGeometry* geometry(int lod, int index) const;
    int materialCount() const { return static_cast<int>(materialNames_.size()); }
    // Every slot drawn with one material row is drawn with the other, its use moving along.
    // Returns the new row when a slot changed, else the old one.
    std::int32_t replaceMaterial(std::int32_t oldRow, std::int32_t newRow);
    // The material name of a slot as looked up (folder prefix included), or null.
    const char* materialName(int slot) const;
    RenderableObjectSharedData* sharedData() const { return sharedData_; }
    VelmiranObject* node(int index) const;
    const Matrix4* inverseBindMatrix(int index) const;

    std::uint8_t currentLod = 0;
    std::uint8_t multiNode = 0;
    std::uint8_t forcedLod = AutomaticLod;
    std::uint8_t renderFlags = 5;
    std::uint8_t modeFlags = 0;
    std::uint8_t drawFlags = 0;
    float cameraDistance = 0.0f;
    float detail = 0.0f;
    // Per material slot, the row in the material table (-1 until a table resolves it).
    std::vector<std::int32_t> materialIndices;
    std::array<float, 3> colour{1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;
    std::unique_ptr<std::array<Matrix4, 2>> lightCache;

private:
    GameObject* fail();
    bool readFile(DataAccess& files, int item, std::string& why);
    bool readMaterials(DataAccess& files, int item);
    bool readLevels(std::span<const std::uint8_t> rest, std::string& why);
    bool shareFrom(RenderableObject& source);
    void finishLoad();
    void computeInverseBindMatrices();
    void releaseGeometry();
    void releaseMaterialUses();

    RenderableObjectSharedData* sharedData_ = nullptr;
    // The tables the material uses were taken from; null when none were current.
    RenderStringTables* tables_ = nullptr;
    std::vector<VelmiranObject*> nodeTable_;
    std::vector<std::vector<SurfaceGeometry*>> lodGeometry_;
    std::vector<std::string> materialNames_;
    std::vector<Matrix4> inverseBindMatrices_;
};

// The folder prefixes that loaders set around their loads (empty: none).
std::string& geometryFolderPrefix();
std::string& materialFolderPrefix();
// The name under the folder, a backslash between them when the folder lacks one.
std::string folderJoined(const std::string& folder, const char* name);
// Two process-wide factors of every detail selection (both 1 at start).
void setDetailScales(float lodScale, float sizeScale);
// The largest geometry count of any level of any file read so far.
int largestLevelGeometryCount();
// Renderables prepared for drawing since the count was last reset (the game resets it
// each frame).
int& preparedObjectCount();

// The renderable the engine creates; the platform layer may install a maker of its own
// form. Returns the previous maker.
using RenderableObjectMaker = RenderableObject* (*)(bool active);
RenderableObjectMaker setRenderableObjectMaker(RenderableObjectMaker maker);
RenderableObject* createRenderableObject(bool active);

} // namespace engine
