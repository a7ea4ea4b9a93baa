// The one global list of shader passes through which everything in 3D is drawn: every pass
// of every loaded material owns a numbered slot, and slots draw in order. This is the
// registration side: materials add their passes, identical passes of different materials
// merge into the later slot (the earlier material's following passes move behind it), and a
// material that goes takes its slots with it. Queueing render entries into the slots and
// drawing them belong to the platform's list and passes.
#pragma once

#include "engine/core/containers/block_allocator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class FilterStream;
class GraphicsDataItem;
class RenderEpilogue;
class RenderPrologue;
class ShaderPassDescriptor;
class SurfaceGeometry;
class SurfaceMaterial;

// One queued draw of a pass: geometry plus what is drawn before it. Entries come from the
// list's allocator and all go at once when the list has drawn its frame.
struct RenderEntry {
    RenderEntry* next = nullptr;
    SurfaceGeometry* geometry = nullptr;
    GraphicsDataItem* dataItem = nullptr;
    GraphicsDataItem* passParameters = nullptr;
    GraphicsDataItem* vertexAnimation = nullptr;
    GraphicsDataItem* pixelAnimation = nullptr;
    GraphicsDataItem* renderStateTweak = nullptr;
    // The pass it was queued through, whose material's items it may carry into another
    // material's slot.
    const ShaderPassDescriptor* queuedBy = nullptr;
};

class SurfaceShaderList;

class SurfaceShaderPass {
public:
    static constexpr std::int32_t NoNextPass = 0x7FFFFFFF;

    SurfaceShaderPass(std::int32_t shaderType, std::int32_t materialRow, std::int32_t slot);
    virtual ~SurfaceShaderPass() = default;
    SurfaceShaderPass(const SurfaceShaderPass&) = delete;
    SurfaceShaderPass& operator=(const SurfaceShaderPass&) = delete;

    // Called with the descriptor when a pass is made for one frame of an animated texture.
    virtual void framePassHook(ShaderPassDescriptor*) {}
    // Runs the attached filter streams, applies the descriptor and draws the entries in
    // queue order: per entry the pass parameters, the vertex and pixel animation items, the
    // render-state tweak, the data item and last the geometry's own surface data.
    virtual void draw();

    // The end of the merge chain from this pass: the pass that draws its entries.
    SurfaceShaderPass* mergeRoot();
    // A new entry for the geometry at the end of its merge root's list for this frame; the
    // root's descriptor's dependent materials are stamped. Null without a list.
    RenderEntry* allocateEntry(SurfaceGeometry* geometry);
    // allocateEntry with the other fields filled: the pass parameters are this pass's own.
    RenderEntry* addRenderEntry(SurfaceGeometry* geometry, GraphicsDataItem* dataItem,
                                GraphicsDataItem* vertexItem, GraphicsDataItem* pixelItem,
                                GraphicsDataItem* renderStateTweak);
    // Whether the list draws the pass this frame (it received entries or was stamped).
    bool drawsThisFrame() const;

    RenderPrologue* prologue = nullptr;
    ShaderPassDescriptor* descriptor = nullptr; // null for an empty pass
    RenderEpilogue* epilogue = nullptr;
    const std::unique_ptr<FilterStream>* filterStreams = nullptr; // the material's array
    std::int32_t filterStreamCount = 0;
    RenderEntry* head = nullptr;
    RenderEntry* tail = nullptr;
    std::int32_t listFrame = 0; // the entries are this frame's while it equals the list's
    SurfaceShaderPass* mergeTarget = nullptr;
    // Its material has a prologue, an epilogue or filter streams: its entries never move to
    // a later identical pass, whose slot would not run them.
    bool keepsToItself = false;
    std::int32_t slot;
    std::int32_t nextPass = NoNextPass; // the slot of the material's following pass
    std::int32_t shaderType;
    std::int32_t frameNumber = -1;
    std::int32_t passNumber = 0;
    std::int32_t materialRow;
    SurfaceShaderList* list = nullptr; // the list holding the slot

protected:
    // The platform applies the descriptor's states before the entries and finishes after.
    virtual void beginDescriptor() {}
    virtual void endDescriptor() {}
    // An entry whose data item asks for the other vertex shader variant than the previous
    // entry (every first entry) selects it: 0 or 1.
    virtual void selectVertexVariant(int variant) { (void)variant; }
};

class SurfaceShaderList {
public:
    static constexpr int Capacity = 4096;
    static constexpr int EntryChunkBytes = 4096;

    // Becomes the global list when there is none.
    SurfaceShaderList();
    virtual ~SurfaceShaderList();
    SurfaceShaderList(const SurfaceShaderList&) = delete;
    SurfaceShaderList& operator=(const SurfaceShaderList&) = delete;

    static SurfaceShaderList* global();

    // The new pass's slot; earlier identical passes merge into it. -1 when the list is full
    // (reported once): the pass is then never drawn.
    int addPass(ShaderPassDescriptor* descriptor, std::int32_t materialRow);
    // A slot without a descriptor, so that a material without passes still runs its prologue
    // and epilogue; -1 when full.
    int addEmptyPass(std::int32_t materialRow);
    void setPrologue(RenderPrologue* prologue, int slot);
    void setEpilogue(RenderEpilogue* epilogue, int slot);
    // Every pass goes; slots held by materials are stale until they register again.
    void clear();
    // Empties every slot that draws with the material's passes, prologue, epilogue or filter
    // streams, unhooks the merges into them, and drops this frame's entries queued through
    // its passes from the slots they merged into.
    // Entries queued through other materials' passes into those slots are drawn this frame
    // by the passes that queued them.
    void forgetMaterial(const SurfaceMaterial& material);
    // Drops this frame's entries of the geometry, which is going.
    void forgetGeometry(const SurfaceGeometry& geometry);
    // Every pass of the row's material (and, in turn, of its own dependent materials) that
    // has not been stamped this frame is drawn this frame, entries or not.
    void stampDependentMaterial(std::int32_t row);
    // Draws the frame's passes in slot order, then forgets the entries and starts the next
    // frame. A prologue without an epilogue, and an epilogue without a prologue, run every
    // frame; a pass with both runs them around its draw.
    void render();

    int count() const { return static_cast<int>(passes_.size()); }
    SurfaceShaderPass* pass(int slot) const {
        return slot >= 0 && slot < count() ? passes_[std::size_t(slot)].get() : nullptr;
    }
    BlockAllocator& entryAllocator() { return *entries_; }

    std::int32_t frame = 1;

protected:
    // The platform's constants for the frame, set before the first slot draws.
    virtual void beginRender() {}
    virtual void runPrologue(SurfaceShaderPass& pass);
    virtual void runEpilogue(SurfaceShaderPass& pass);
    // The platform's pass form.
    virtual std::unique_ptr<SurfaceShaderPass> createPass(std::int32_t shaderType, std::int32_t materialRow,
                                                          std::int32_t slot);

private:
    friend class SurfaceShaderPass;
    int appendPass(ShaderPassDescriptor* descriptor, std::int32_t shaderType, std::int32_t materialRow);
    // Appends the entry to the pass's list of this frame.
    void append(SurfaceShaderPass& pass, RenderEntry* entry);

    std::vector<std::unique_ptr<SurfaceShaderPass>> passes_;
    std::unique_ptr<BlockAllocator> entries_;
    // Entries queued since the last draw: a geometry that goes between frames has none.
    std::int32_t queuedEntries_ = 0;
    bool reportedFull_ = false;
};

} // namespace engine
