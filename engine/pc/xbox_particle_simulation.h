// The GPU particle simulation: emitters write each particle once as a record; batches of
// records that share a state are packed into a ring of pages of ten, and every frame each
// live page is evaluated in closed form (start + velocity x t + half gravity x t squared)
// by the vertex program "DXVParticlePhysics.xvu" into point sprites. Point sprites cannot
// address a part of the atlas, so each frame in use is copied into a small texture of its
// own, kept in a cache of 48.
#pragma once

#include "engine/render/graphics_data_item.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_simulation.h"
#include "platform/gfx/buffer.h"
#include "platform/gfx/texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

class XboxParticleSimulation;
class XboxSurfaceGeometry;

// Velocities and growth are stored in 16 bits at this scale (feet a second).
inline constexpr float ParticleVelocityScale = 364.0778f;

// One particle of a page as the vertex program reads it.
struct ParticlePageVertex {
    float start[3] = {};
    // Simulation milliseconds.
    float birth = 0.0f;
    // velocity x, y, z and growth, each x ParticleVelocityScale.
    std::int16_t motion[4] = {};
    float twiceSize = 0.0f;
    // Milliseconds; 0 marks an empty slot.
    float life = 0.0f;
    // Half the gravity.
    float gravityY = 0.0f;
    std::uint8_t alphaMinimum = 0, alphaMaximum = 0, unused[2] = {};
    std::uint32_t colour = 0;
};
static_assert(sizeof(ParticlePageVertex) == 44);

// A page evaluated: the world position, the colour and the point size in pixels.
struct ParticlePointSprite {
    float x = 0, y = 0, z = 0;
    std::uint32_t diffuse = 0;
    float size = 0;
};

struct ParticlePageRecord {
    // Simulation milliseconds; the page is drawn while the time is before it.
    float expiry = -1000000.0f;
    float gravity[3] = {};
    float alphaMinimum = 0, alphaMaximum = 1;
    std::int32_t slot = -1;
    std::uint32_t colour = 0;
};

struct ParticleBatchRecord {
    bool processed = false;
    float gravity[3] = {};
    float alphaMinimum = 0, alphaMaximum = 1;
    std::int32_t slot = 0;
    std::int32_t first = 0, last = -1;
    std::uint32_t colour = 0;
};

// The 16-bit form of a velocity or growth, saturated at the ends of the range.
std::int16_t quantiseParticleMotion(float value);
// A page vertex evaluated at now (milliseconds) with the camera's pixel scale and the size
// factor k'' of the video mode: what the vertex program computes.
ParticlePointSprite evaluatePageVertex(const ParticlePageVertex& v, float now, float pixelScale,
                                       float sizeFactor);

// The simulation's draw, installed in its material holder.
class XboxParticleSimDataItem : public engine::GraphicsDataItem {
public:
    explicit XboxParticleSimDataItem(XboxParticleSimulation* simulation) : simulation(simulation) {}
    void draw() override;

    XboxParticleSimulation* simulation;
};

class XboxParticleSimulation : public engine::ParticleSimulation {
public:
    static constexpr int ParticlesPerPage = 10;
    static constexpr int CacheSlots = 48;
    static constexpr int LargeSlots = 16;
    static constexpr const char* VertexShaderName = "DXVParticlePhysics.xvu";
    static constexpr const char* PixelShaderName = "DXPSprite.xpu";

    XboxParticleSimulation();
    ~XboxParticleSimulation() override;

    // The shaders, the frame cache, the material (materialName + "_gpu", else
    // "particles_gpu") and the pages. 0, leaving the simulation disabled for good, when
    // neither material exists.
    int init(const char* materialName, int pageCount, int capacity);

    int tick(float seconds) override;
    bool isEnabled() const override { return enabled_; }
    void enable() override;
    void expireAll() override;
    // "Part\<name>_gpu.prt", else "Part\<name>.prt"; 0 when neither exists.
    int loadParticleFile(const char* name) override;
    const engine::ParticleAtlas& atlas() const override { return atlas_; }

    int capacity() const override { return int(records_.size()); }
    int recordsInUse() const override { return recordsInUse_; }
    int pendingRecords() const override { return recordsInUse_ - openBatch_; }
    engine::ParticleSimulationRecord* addRecords(int n) override;
    void setColour(float r, float g, float b, float a) override;
    void setAlphaRange(float minimum, float maximum) override;
    void setGravity(const engine::Vec3& gravity) override;
    void closeBatch(int n) override;

    // The cache slot that holds a frame, taking the next slot of its size class when none
    // does.
    int cacheSlot(int frame);
    // Packs the unprocessed batches into pages; without write only the page records move.
    void flush(bool write);
    // Every cache slot holding a frame is drawn again (after a device reset).
    void markAllDirty();
    // The video card's word that the device was reset: the simulation that drew its frame
    // textures marks them all dirty.
    static void deviceWasReset();
    // Flushes, brings the frame textures up to date and queues the draw.
    void render();
    // The data item's draw: every live page as point sprites.
    void draw();

    float time() const { return time_; }
    void setTime(float milliseconds) { time_ = milliseconds; }
    int pageCount() const { return int(pages_.size()); }
    int currentPage() const { return currentPage_; }
    const ParticlePageRecord& page(int i) const { return pages_[std::size_t(i)]; }
    const ParticlePageVertex& pageVertex(int page, int i) const {
        return pageVertices_[std::size_t(page * ParticlesPerPage + i)];
    }
    int batchCount() const { return int(batches_.size()); }
    int cacheFrame(int slot) const { return cacheFrames_[std::size_t(slot)]; }
    bool cacheDirty(int slot) const { return cacheDirty_[std::size_t(slot)]; }
    platform::Texture* cacheTexture(int slot) const { return cacheTextures_[std::size_t(slot)].get(); }
    int sizeClass(int frame) const;
    // The size factor of point sprites and the fill factor of this simulation.
    static float sizeFactor();
    float fillFactor() const { return fill_; }
    int drawnParticles() const { return drawnParticles_; }
    int drawnPages() const { return drawnPages_; }
    XboxSurfaceGeometry* materialHolder() const { return holder_; }

    // Set by the manager when the draw is queued.
    float cameraPixelScale = 0.0f;

private:
    bool loadMaterial(const char* materialName);
    void updateFrameTextures();
    void nextPage();
    void packBatch(ParticleBatchRecord& batch, bool write);

    std::vector<engine::ParticleSimulationRecord> records_;
    int recordsInUse_ = 0;
    int openBatch_ = 0;
    std::vector<ParticlePageRecord> pages_;
    std::vector<ParticlePageVertex> pageVertices_;
    std::vector<ParticleBatchRecord> batches_;
    int currentPage_ = 0;
    int pageFill_ = 0;
    float time_ = 0.0f;
    float gravity_[3] = {0.0f, -9.8f, 0.0f};
    float alphaMinimum_ = 0.0f, alphaMaximum_ = 1.0f;
    std::uint32_t colour_ = 0;
    // The state of the batch being packed.
    float packGravity_[3] = {};
    float packAlphaMinimum_ = 0.0f, packAlphaMaximum_ = 1.0f;
    std::uint32_t packColour_ = 0;
    int packSlot_ = 0;
    bool enabled_ = false;
    bool usable_ = false;
    int drawnParticles_ = 0, drawnPages_ = 0;
    float fill_ = 1.0f;

    std::array<platform::RefPtr<platform::Texture>, CacheSlots> cacheTextures_;
    std::array<int, CacheSlots> cacheFrames_{};
    std::array<bool, CacheSlots> cacheDirty_{};
    int nextSmallSlot_ = LargeSlots;
    int nextLargeSlot_ = 0;
    bool framesMeasured_ = false;
    bool registeredForResets_ = false;

    int vertexShaderRow_ = -1;
    int pixelShaderRow_ = -1;
    platform::RefPtr<platform::VertexDeclaration> declaration_;
    XboxSurfaceGeometry* holder_ = nullptr;
    std::unique_ptr<XboxParticleSimDataItem> dataItem_;
    engine::ParticleAtlas atlas_;
    std::vector<std::uint8_t> sizeClasses_;
    std::vector<ParticlePageVertex> drawScratch_;
};

} // namespace pc
