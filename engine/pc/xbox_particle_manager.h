// The PC particle manager: each view's depth sort of the live particles into buckets, the
// quad-template lighting from the camera, six vertices a particle in an alpha-blended and
// an additive stream, their transformation to screen vertices on the CPU (with the fade of
// particles that cover much of the screen) and the two draws. It owns the GPU simulation.
#pragma once

#include "engine/render/graphics_data_item.h"
#include "engine/render/particle_manager.h"
#include "platform/gfx/buffer.h"
#include "platform/gfx/resource.h"

#include <cstdint>
#include <vector>

namespace engine {
class Camera;
class SurfaceShaderPass;
} // namespace engine

namespace pc {

class XboxParticleManager;
class XboxSurfaceGeometry;

// A particle corner before the transformation.
struct ParticleSourceVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    // 0 to 3: left top, left bottom, right bottom, right top.
    float corner = 0;
    float size = 0;
    float alpha = 0;
};
static_assert(sizeof(ParticleSourceVertex) == 32);

// A pre-transformed vertex with diffuse, specular and one texture coordinate set.
struct ParticleScreenVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ParticleScreenVertex) == 32);

// What the transformation reads of the camera and the target for one draw.
struct ParticleScreenParams {
    // Row-vector view x projection.
    float viewProjection[4][4] = {};
    // Half extents of a size-1 particle at depth 1 in pixels: 1.2 x the pixel scale (y also
    // times the video mode's vertical factor).
    float scaleX = 0, scaleY = 0;
    // 1 / (1.44 x P x F): the screen footprint at which a particle has faded out.
    float fade = 0;
    float width = 0, height = 0;
    // Corner colours 0 to 3 (the template's colours x 1.5 / 255) and their offsets.
    float cornerColour[4][3] = {};
};

// The camera's values as the draw takes them; F the fill factor.
ParticleScreenParams particleScreenParams(const engine::Camera& camera,
                                          const std::uint32_t templateColours[4], float targetWidth,
                                          float targetHeight, float fillFactor);
ParticleScreenVertex transformParticleVertex(const ParticleSourceVertex& in,
                                             const ParticleScreenParams& params);
// The packing of a colour component: 255 from 1 up, 0 from 0 down, else rounded.
std::uint32_t particleColourByte(float c);

// The particle pass's draw, installed in the material holder.
class XboxParticleDataItem : public engine::GraphicsDataItem {
public:
    explicit XboxParticleDataItem(XboxParticleManager* manager) : manager(manager) {}
    ~XboxParticleDataItem() override { manager = nullptr; }
    void draw() override;

    XboxParticleManager* manager;
};

class XboxParticleManager : public engine::ParticleManager {
public:
    explicit XboxParticleManager(bool active = true);
    ~XboxParticleManager() override;

    XboxParticleManager* init(const char* particleFile, const char* materialName, int capacity, int useGpu,
                              int gpuPages, int gpuCapacity) override;
    // Clears the drawn-this-frame flag, then the base step.
    int tick(float seconds) override;
    // The depth sort and the template lighting, once a view.
    int prepareGeometry() override;
    // Queues the simulation's draw and the particle pass's entry.
    int render3D() override;
    // Builds both streams back to front from the sorted buckets.
    void buildVertices();
    // The particle pass's draw: the vertices transformed into the buffers, then the additive
    // stream and the alpha stream. Before the first particles ever drawn it draws both
    // streams' states once without a pixel, so that the driver builds their programs in the
    // first frame, which a loading track draws unseen, instead of when the first dust rises.
    void drawParticles();
    // Whether that first draw of the states is still to come.
    bool warmDrawPending() const { return !warmed_; }

    // The process's fill factor: smaller when frames are slow, fading big particles sooner.
    static float& fillFactor();
    // The next fill factor from a frame time in seconds.
    static float adaptFillFactor(float fill, float frameSeconds);

    int queuedCount() const { return queued_; }
    int alphaCount() const { return alphaCount_; }
    int additiveCount() const { return additiveCount_; }
    int additiveCapacity() const { return additiveCapacity_; }
    const std::vector<ParticleSourceVertex>& alphaVertices() const { return alphaVertices_; }
    const std::vector<ParticleSourceVertex>& additiveVertices() const { return additiveVertices_; }
    // The screen vertices of the last draw, alpha stream first.
    const std::vector<ParticleScreenVertex>& screenVertices() const { return screen_; }
    XboxSurfaceGeometry* materialHolder() const { return holder_; }

protected:
    engine::ParticleSimulation* createSimulation(const char* materialName, int pageCount,
                                                 int capacity) override;
    void loadMaterial(const char* name) override;
    bool particleTextureSize(float& width, float& height) override;

private:
    void lightTemplate(const engine::Camera& camera);
    float particleAlpha(const engine::Particle& p, float base, const engine::Vec3& camera) const;
    void addQuad(const engine::Particle& p, float alpha, std::vector<ParticleSourceVertex>& stream,
                 int index);
    engine::SurfaceShaderPass* particlePass() const;
    bool ensureBuffers();

    void drawStates(bool withParticles);

    XboxSurfaceGeometry* holder_ = nullptr;
    XboxParticleDataItem* dataItem_ = nullptr;
    bool warmed_ = false;
    std::vector<ParticleSourceVertex> alphaVertices_, additiveVertices_;
    std::vector<ParticleScreenVertex> screen_;
    platform::RefPtr<platform::VertexBuffer> alphaBuffer_, additiveBuffer_;
    int additiveCapacity_ = 0;
    int additiveCount_ = 0, alphaCount_ = 0;
    int queued_ = 0;
    int lowestBucket_ = 0, highestBucket_ = 0;
};

} // namespace pc
