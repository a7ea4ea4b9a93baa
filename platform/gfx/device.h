// The graphics device: the Direct3D 9 state model (render, texture-stage and sampler
// states by number, fixed-function transforms, one light model, fog, the texture-stage
// combiner) drawn with OpenGL 3.3 core through SDL2. The back buffer is a texture of the
// device's own, shown on present through the gamma ramp.
//
// Calls may come from several threads: each call holds the device, and the GL context
// moves to the calling thread. A thread drawing several calls as one unit holds a
// Device::ScopedLock around them.
#pragma once

#include "platform/gfx/buffer.h"
#include "platform/gfx/device_types.h"
#include "platform/gfx/query.h"
#include "platform/gfx/texture.h"
#include "platform/os/driver_leaks.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct SDL_Window;

namespace platform {

class ProgramCache;
struct Program;

// Where a picture shows on a window of w x h pixels (rows from the top): the largest
// centred rectangle of the picture's own shape; the rest of the window is bars.
struct PictureArea {
    int x, y, width, height;
};
PictureArea pictureArea(int w, int h, uint32_t pictureWidth, uint32_t pictureHeight);

// What the device has sent to the driver since it was made: a frame's figures are the
// difference between two readings.
struct DeviceCounts {
    uint64_t draws = 0, primitives = 0;
    // The vertices the draws read (an indexed draw's range of them) and the indices sent.
    uint64_t vertices = 0, indices = 0;
    uint64_t clears = 0, clearedPixels = 0;
    uint64_t programChanges = 0, programsBuilt = 0;
    uint64_t targetChanges = 0, blits = 0, blitPixels = 0;
    // Target changes that bound another colour and depth pair: each makes a software
    // renderer finish the scene drawn so far.
    uint64_t framebufferChanges = 0;
    // Framebuffers made: one for each colour and depth pair while both surfaces live.
    uint64_t framebuffersMade = 0;
    uint64_t textureUploads = 0, textureUploadBytes = 0;
    uint64_t bufferUploads = 0, bufferUploadBytes = 0;
    uint64_t flushes = 0;
    uint64_t swaps = 0;
    // Groups of a program's uniforms sent (transforms, lights, fog, registers...) and their
    // bytes, and the draws that had to describe their vertices to GL anew.
    uint64_t uniformUploads = 0, uniformBytes = 0;
    uint64_t vertexSetups = 0;
    // Render-target textures copied into the texture that draws sample (software renderers).
    uint64_t sampleCopies = 0;
};
DeviceCounts operator-(const DeviceCounts& a, const DeviceCounts& b);

// What the device's live resources hold: the driver's storage (as the formats size it; a
// software renderer's own copies are in the process) and the copies kept in system memory.
struct DeviceMemory {
    uint64_t textures = 0, textureBytes = 0, textureCopyBytes = 0;
    uint64_t buffers = 0, bufferBytes = 0, bufferCopyBytes = 0;
};

class Device {
public:
    // Makes an OpenGL 3.3 core context on an SDL window created with SDL_WINDOW_OPENGL.
    // Null when the window or the context cannot be had.
    static std::unique_ptr<Device> create(SDL_Window* window, const PresentParameters& params);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    class ScopedLock {
    public:
        explicit ScopedLock(Device& device);
        ~ScopedLock();
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

    private:
        Device& device_;
    };

    // Lets the GL context go from this thread. A thread that stops using the device for a
    // while (the main thread handing the screen to the loading icon) calls it, so that the
    // other thread need not wait for this one's next call to take the context.
    void releaseContext();

    // Lifetime and presentation.
    Result testCooperativeLevel();
    // Rebuilds the back buffer and depth buffer for new parameters and sets every state back
    // to its default. Resources live on.
    Result reset(const PresentParameters& params);
    // keepBackBuffer false: the caller draws the whole back buffer anew before the next
    // present, so the picture becomes the front without a copy and the back buffer is left
    // holding an older picture.
    Result present(bool keepBackBuffer = true);
    // Shows the last presented picture again, through the current gamma ramp (fades).
    Result presentAgain();
    // Waits until the driver has carried out every command sent so far (a measured frame
    // ends with its picture made, not only queued).
    void finish();
    // 0: no vertical sync; n: one picture per n refreshes. False when the driver refuses.
    bool setSwapInterval(int interval);
    // The last presented picture as the window shows it (gamma applied), rows top first,
    // bytes blue, green, red, alpha.
    bool readPresented(std::vector<uint8_t>& bgra);
    void setGammaRamp(const GammaRamp& ramp);
    GammaRamp gammaRamp();
    PresentParameters presentParameters();
    const std::string& rendererName() const { return renderer_; }
    bool isSoftwareRenderer() const { return softwareRenderer_; }
    // The most a sampler's MAXANISOTROPY is given: 1 on a software renderer.
    float maxAnisotropy() const { return maxAnisotropy_; }
    // Whether compressed textures go to the driver as blocks; a software renderer gets them
    // decoded, which it samples several times faster.
    bool compressedTexturesNative() const { return nativeS3tc_; }
    // Whether a render-target texture is sampled from a copy of what was drawn into it.
    bool samplesRenderTargetCopies() const { return sampleCopies_; }
    uint64_t presentCount();
    DeviceCounts counts();
    DeviceMemory memory();

    // Scene and targets.
    Result beginScene();
    Result endScene();
    Result clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                 uint32_t stencil);
    Result setViewport(const Viewport& viewport);
    Viewport getViewport();
    Result setScissorRect(const Rect& rect);
    // Setting target 0 also sets the viewport to the whole target.
    Result setRenderTarget(uint32_t index, Surface* surface);
    RefPtr<Surface> getRenderTarget(uint32_t index);
    Result setDepthStencilSurface(Surface* surface);
    RefPtr<Surface> getDepthStencilSurface();
    RefPtr<Surface> getBackBuffer();
    // Copies a rectangle of one colour surface into another, scaling with the filter.
    Result stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                       TextureFilterType filter);

    // Resources; each comes with one reference for the caller, or null on failure.
    RefPtr<Texture> createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                  Format format, Pool pool);
    RefPtr<CubeTexture> createCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format,
                                          Pool pool);
    RefPtr<VertexBuffer> createVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool);
    RefPtr<IndexBuffer> createIndexBuffer(uint32_t bytes, uint32_t usage, Format format, Pool pool);
    RefPtr<Surface> createDepthStencilSurface(uint32_t width, uint32_t height, Format format);
    RefPtr<Surface> createRenderTarget(uint32_t width, uint32_t height, Format format);
    RefPtr<VertexDeclaration> createVertexDeclaration(const VertexElement* elements, uint32_t count);
    // Null (with the compiler's log traced) when the program does not compile.
    RefPtr<VertexShader> createVertexShader(std::string_view glsl);
    // Null for a type the device does not make.
    RefPtr<Query> createQuery(QueryType type);

    // States.
    Result setRenderState(uint32_t state, uint32_t value);
    uint32_t getRenderState(uint32_t state);
    Result setTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    uint32_t getTextureStageState(uint32_t stage, uint32_t type);
    Result setSamplerState(uint32_t sampler, uint32_t type, uint32_t value);
    uint32_t getSamplerState(uint32_t sampler, uint32_t type);
    Result setTexture(uint32_t stage, BaseTexture* texture);
    // The texture bound to a stage (no reference for the caller), or null.
    BaseTexture* getTexture(uint32_t stage);
    Result setTransform(TransformState state, const Matrix& matrix);
    Matrix getTransform(TransformState state);
    Result setLight(uint32_t index, const Light& light);
    Result lightEnable(uint32_t index, bool enable);
    Result setMaterial(const Material& material);
    Result setVertexShader(VertexShader* shader);
    Result setVertexShaderConstantF(uint32_t first, const float* values, uint32_t count);
    Result setVertexDeclaration(VertexDeclaration* declaration);
    Result setFVF(uint32_t fvf);
    Result setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    Result setIndices(IndexBuffer* buffer);

    // Draws.
    Result drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    Result drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount);
    Result drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                           uint32_t stride);
    Result drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                  uint32_t primitiveCount, const void* indices, Format indexFormat,
                                  const void* vertices, uint32_t stride);

    static constexpr uint32_t kMaxLights = 8;
    static constexpr uint32_t kMaxStreams = 4;

private:
    friend class Resource;
    friend class BaseTexture;
    friend class Surface;
    friend class GpuBuffer;
    friend class VertexShader;
    friend class Query;

    // Holds the device for one call and makes the context current on this thread. What the
    // GL driver allocates meanwhile is its own, kept for the process, and not leak-checked.
    class Guard {
    public:
        explicit Guard(Device& device) : device_(device) { device_.enter(); }
        ~Guard() { device_.leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        const DriverAllocations driverCalls_;
        Device& device_;
    };

    Device(SDL_Window* window, void* context);
    bool init(const PresentParameters& params);
    void enter();
    void leave();
    void track(Resource* resource);
    void untrack(Resource* resource);
    void textureDestroyed(BaseTexture* texture);
    void surfaceDestroyed(Surface* surface);

    bool createBackBuffer();
    bool backBufferFits(const PresentParameters& params) const;
    template <class T> bool createdGl(T& resource);
    // Drops every bound texture, stream, index buffer, declaration, shader and target.
    void releaseBindings();
    void destroyBackBuffer();
    void setDefaultStates();
    Result drawCommon(PrimitiveType type, uint32_t primitiveCount, uint32_t& vertexCount);
    bool streamsHold(int64_t first, uint32_t count) const;
    // A draw sent; `userBytes` of vertices and indices went with it from the caller's memory.
    void countDraw(uint32_t primitives, uint32_t vertices, uint32_t indices, uint64_t userBytes);
    bool userStrideHolds(uint32_t stride) const;
    bool prepareDraw(const uint8_t* userVertices, uint32_t userStride, int32_t baseVertex);
    uint8_t directionalLightCount() const;
    void lightsChanged();
    void applyTarget();
    // A render-target texture drawn into: its sampled copy is out of date.
    void markDrawnInto(const Surface* surface);
    // Brings every out-of-date sampled copy up to date, but the current target's.
    void refreshSampleCopies();
    void applyRasterState();
    void applySamplers();
    void applyUniforms(Program& program);
    Program* selectProgram();
    uint32_t framebufferFor(const Surface* colour, const Surface* depth);
    void showFront();
    void copyBackBufferToFront();
    void handBackBufferToFront();
    void markAllDirty();

    SDL_Window* window_;
    void* context_;
    std::string renderer_;
    bool softwareRenderer_ = false;
    bool nativeS3tc_ = false;
    bool sampleCopies_ = false;
    std::vector<BaseTexture*> staleSamples_; // drawn into since their sampled copy was made
    float maxAnisotropy_ = 1.0f;
    uint32_t maxSurfaceSize_ = 1; // the largest edge of a texture and a depth buffer
    PresentParameters params_;
    bool lost_ = false;
    uint64_t presents_ = 0;

    // Threads.
    std::mutex mutex_;
    std::condition_variable cv_;
    bool busy_ = false;
    std::thread::id busyThread_, contextThread_, homeThread_;
    uint32_t depth_ = 0, waiters_ = 0;
    bool releaseRequested_ = false;
    uint64_t lastGuestEntry_ = 0;

    std::unordered_set<Resource*> resources_;
    Query* countingQuery_ = nullptr; // the occlusion query between its begin and end

    // Render targets.
    Surface* backBuffer_ = nullptr;
    Surface* autoDepth_ = nullptr;
    Surface* renderTarget_ = nullptr;
    Surface* depthStencil_ = nullptr;
    std::map<std::pair<const Surface*, const Surface*>, uint32_t> framebuffers_;
    uint32_t targetFramebuffer_ = ~0u; // the one the last target change bound
    uint32_t readFramebuffer_ = 0, drawFramebuffer_ = 0;
    Viewport viewport_;
    Rect scissor_;

    // States.
    std::array<uint32_t, kRenderStateCount> renderStates_{};
    std::array<std::array<uint32_t, kTextureStageStateCount>, kStageCount> stageStates_{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kStageCount> samplerStates_{};
    std::array<BaseTexture*, kStageCount> textures_{};
    std::array<Matrix, 8> textureTransforms_{};
    Matrix world_, view_, projection_;
    std::array<Light, kMaxLights> lights_{};
    std::array<bool, kMaxLights> lightEnabled_{};
    // The enabled directional lights the selected program was built for.
    uint8_t programLightCount_ = 0;
    Material material_;
    GammaRamp gamma_;
    float vertexConstants_[kVertexConstantCount][4] = {};
    // The registers changed since the constant version a program last took them at: a program
    // still at that version takes only these (a software renderer copies every uniform sent).
    uint32_t constantsSince_ = 0;
    uint32_t constantsDirtyLow_ = kVertexConstantCount, constantsDirtyHigh_ = 0;
    VertexShader* vertexShader_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
    std::unordered_map<uint32_t, VertexDeclaration*> fvfDeclarations_;
    struct Stream {
        VertexBuffer* buffer = nullptr;
        uint32_t offset = 0, stride = 0;
    };
    std::array<Stream, kMaxStreams> streams_{};
    IndexBuffer* indices_ = nullptr;

    // Dirty flags and what was last sent to GL.
    uint32_t dirty_ = ~0u;
    uint32_t samplerDirty_ = ~0u;
    std::array<uint32_t, 8> versions_{};
    uint32_t boundElements_ = 0;
    uint32_t program_ = 0;
    Program* activeProgram_ = nullptr;
    uint32_t vertexArray_ = 0;
    uint32_t streamBuffer_ = 0, streamIndexBuffer_ = 0;
    std::array<uint32_t, kStageCount> samplers_{};
    std::array<uint32_t, kStageCount> boundTextures_{};
    uint32_t enabledAttributes_ = 0;
    std::unique_ptr<ProgramCache> programs_;
    uint32_t presentProgram_ = 0, gammaTexture_ = 0, presentArray_ = 0;
    // Copies the back buffer to the front surface, texel for texel.
    uint32_t copyProgram_ = 0;
    Surface* front_ = nullptr; // the last presented picture
    uint32_t nextShaderId_ = 1;
    DeviceCounts counts_;
    uint32_t batchPrimitives_ = 0, batchDraws_ = 0; // sent since the last flush
};

} // namespace platform
