// A surface material: up to eight passes drawn in order, optionally framed by a prologue
// (draw into a render target) and an epilogue (filter it back) and preceded by full-screen
// filter streams. One material per row of the material table, read from the row's ".dxm";
// its passes take slots in the shader pass list when the table registers them.
#pragma once

#include "engine/core/base_object.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/object_ref.h"
#include "engine/render/shader_pass_descriptor.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ParamFile;
class SurfaceGeometry;
class SurfaceShaderList;

// Switches to a render target before its passes; the platform reads and draws it.
class RenderPrologue : public GraphicsDataItem {
public:
    virtual int read(ParamFile& file) = 0;
    // The prologue, then the item its user installed (drawn once the target is set).
    void run() {
        draw();
        if (dataItem) dataItem->draw();
    }
    // Whether its pass draws into a target and a depth buffer of its own that it clears first,
    // so that nothing drawn before it in the frame changes what it draws.
    virtual bool drawsAlone() const { return false; }
    GraphicsDataItem* dataItem = nullptr; // not owned
    std::int32_t cameraRow = -1;
    std::uint32_t targetWidth = 0;
    std::uint32_t targetHeight = 0;
};

// Filters the target back after its passes.
class RenderEpilogue : public GraphicsDataItem {
public:
    virtual int read(ParamFile& file) = 0;
};

class FilterAlgorithm {
public:
    virtual ~FilterAlgorithm() = default;
    virtual int execute() { return 1; }
    virtual int read(ParamFile& file) = 0;
    std::int32_t width = 256;
    std::int32_t height = 256;
    std::int32_t format = 0;
};

class FilterStream {
public:
    virtual ~FilterStream() = default;
    // Reads the selected stream section and makes its algorithm.
    virtual int read(ParamFile& file) = 0;
    std::unique_ptr<FilterAlgorithm> algorithm;
    std::int32_t firstPass = 1;
    std::string algorithmName;
    std::int32_t alwaysEnabled = 0;
};

class SurfaceMaterial : public BaseObject {
public:
    static constexpr int MaxPasses = 8;
    static constexpr int MaxFilterStreams = 10;
    enum : std::uint8_t { PerFramePasses = 0x01 };

    SurfaceMaterial();
    // Takes its passes out of the shader pass list, so that nothing draws them afterwards.
    ~SurfaceMaterial() override;

    // Reads the material of a row name; a name without a file becomes a one-pass material
    // drawing the texture of that name. Always 1. The material table stores it in its row.
    int load(const char* name);

    void addInstance(const void* key);
    int getTextureIndex(int pass, int stage) const;
    void callPassHooks();
    ShaderPassDescriptor* pass(int index) const {
        return index >= 0 && index < passCount ? passes[std::size_t(index)].get() : nullptr;
    }

    // Shader pass list registration.
    void registerShaderPasses(SurfaceShaderList& list);
    void releasePassSlots();
    int getPassSlot(int pass, const ShaderPassAnimationSet* set) const;
    // Queues the geometry into the global list's slot of every enabled pass whose detail
    // range holds the detail value (as a fraction scaled to 0..100, or in feet when the
    // current scene says so or there is none; at or above the cutoff every enabled pass),
    // running the instance's animators first unless the game is paused.
    void queueGeometry(SurfaceGeometry& geometry, GraphicsDataItem* dataItem, const void* instanceKey,
                       float detailValue);

    std::int32_t materialRow = -1;
    std::unique_ptr<RenderPrologue> prologue;
    std::int32_t prologueFirstPass = 1;
    std::int32_t prologueLastPass = 1;
    std::int32_t passCount = 0;
    std::array<ObjectRef<ShaderPassDescriptor>, MaxPasses> passes;
    std::array<std::int32_t, MaxPasses> passSlots;
    std::int32_t frameCount = 0;
    std::array<std::vector<std::int32_t>, MaxPasses> frameSlots;
    std::unique_ptr<RenderEpilogue> epilogue;
    std::array<std::unique_ptr<FilterStream>, MaxFilterStreams> filterStreams;
    std::int32_t filterStreamCount = 0;
    std::uint8_t materialFlags = 0;
    // Drawn before every entry's data item (the screen effects' colour overlay); not owned.
    GraphicsDataItem* renderStateTweak = nullptr;

protected:
    virtual std::unique_ptr<RenderPrologue> createPrologue() = 0;
    virtual std::unique_ptr<RenderEpilogue> createEpilogue() = 0;
    virtual std::unique_ptr<FilterStream> createFilterStream() = 0;
    virtual ShaderPassDescriptor* createPassDescriptor() = 0;

private:
    void readFile(ParamFile& file, const std::string& fileName);
};

// The platform installs the maker of its material form. Returns the previous maker.
using SurfaceMaterialMaker = SurfaceMaterial* (*)();
SurfaceMaterialMaker setSurfaceMaterialMaker(SurfaceMaterialMaker maker);
// Null while no platform has installed a maker.
SurfaceMaterial* createSurfaceMaterial();

} // namespace engine
