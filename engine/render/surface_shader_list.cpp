#include "engine/render/surface_shader_list.h"

#include "engine/core/frame_parts.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_descriptor.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/surface_material.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {
SurfaceShaderList* gGlobalList = nullptr;
} // namespace

SurfaceShaderPass::SurfaceShaderPass(std::int32_t type, std::int32_t row, std::int32_t ownSlot)
    : slot(ownSlot), shaderType(type), materialRow(row) {}

SurfaceShaderPass* SurfaceShaderPass::mergeRoot() {
    SurfaceShaderPass* p = this;
    // Merges only ever point at later slots, so the chain ends.
    while (p->mergeTarget)
        p = p->mergeTarget;
    return p;
}

RenderEntry* SurfaceShaderPass::allocateEntry(SurfaceGeometry* geometry) {
    SurfaceShaderPass* root = mergeRoot();
    SurfaceShaderList* owner = root->list;
    if (!owner) return nullptr;
    void* block = owner->entryAllocator().alloc();
    if (!block) return nullptr;
    auto* entry = new (block) RenderEntry{};
    entry->geometry = geometry;
    entry->queuedBy = descriptor;
    owner->append(*root, entry);
    ++owner->queuedEntries_;
    if (root->descriptor)
        for (std::int32_t row : root->descriptor->dependentMaterials)
            if (row >= 0) owner->stampDependentMaterial(row);
    return entry;
}

RenderEntry* SurfaceShaderPass::addRenderEntry(SurfaceGeometry* geometry, GraphicsDataItem* dataItem,
                                               GraphicsDataItem* vertexItem, GraphicsDataItem* pixelItem,
                                               GraphicsDataItem* renderStateTweak) {
    RenderEntry* entry = allocateEntry(geometry);
    if (!entry) return nullptr;
    entry->dataItem = dataItem;
    entry->passParameters = descriptor ? descriptor->passParameters() : nullptr;
    entry->vertexAnimation = vertexItem;
    entry->pixelAnimation = pixelItem;
    entry->renderStateTweak = renderStateTweak;
    return entry;
}

bool SurfaceShaderPass::drawsThisFrame() const {
    return list && listFrame == list->frame;
}

void SurfaceShaderPass::draw() {
    for (int i = 0; i < filterStreamCount && filterStreams; ++i)
        if (const FilterStream* stream = filterStreams[i].get(); stream && stream->algorithm)
            stream->algorithm->execute();
    beginDescriptor();
    int variant = -1;
    for (RenderEntry* e = head; e && drawsThisFrame(); e = e->next) {
        const int wanted =
            e->dataItem && (e->dataItem->itemFlags & GraphicsDataItem::SecondVertexVariant) ? 1 : 0;
        if (wanted != variant) selectVertexVariant(wanted);
        variant = wanted;
        for (GraphicsDataItem* item :
             {e->passParameters, e->vertexAnimation, e->pixelAnimation, e->renderStateTweak, e->dataItem})
            if (item) item->draw();
        if (e->geometry && e->geometry->surfaceData) e->geometry->surfaceData->draw();
    }
    endDescriptor();
}

SurfaceShaderList::SurfaceShaderList()
    : entries_(std::make_unique<BlockAllocator>(std::int32_t(sizeof(RenderEntry)), EntryChunkBytes)) {
    if (!gGlobalList) gGlobalList = this;
}

SurfaceShaderList::~SurfaceShaderList() {
    if (gGlobalList == this) gGlobalList = nullptr;
}

SurfaceShaderList* SurfaceShaderList::global() {
    return gGlobalList;
}

std::unique_ptr<SurfaceShaderPass> SurfaceShaderList::createPass(std::int32_t shaderType, std::int32_t row,
                                                                 std::int32_t slot) {
    return std::make_unique<SurfaceShaderPass>(shaderType, row, slot);
}

int SurfaceShaderList::appendPass(ShaderPassDescriptor* descriptor, std::int32_t shaderType,
                                  std::int32_t row) {
    if (count() >= Capacity) {
        if (!reportedFull_)
            platform::trace(platform::TraceLevel::Error, "Material",
                            "the shader pass list is full (%d slots): further passes are not drawn",
                            Capacity);
        reportedFull_ = true;
        return -1;
    }
    const int slot = count();
    passes_.push_back(createPass(shaderType, row, slot));
    passes_.back()->descriptor = descriptor;
    passes_.back()->list = this;
    return slot;
}

int SurfaceShaderList::addPass(ShaderPassDescriptor* descriptor, std::int32_t row) {
    if (!descriptor) return -1;
    const int s = appendPass(descriptor, descriptor->shaderType, row);
    if (s < 0) return -1;
    SurfaceShaderPass* added = passes_[std::size_t(s)].get();
    for (int k = 0; k < s; ++k) {
        SurfaceShaderPass& earlier = *passes_[std::size_t(k)];
        if (!earlier.descriptor || earlier.keepsToItself || !descriptor->isSameAs(*earlier.descriptor))
            continue;
        earlier.mergeTarget = added;
        if (earlier.nextPass == SurfaceShaderPass::NoNextPass || earlier.nextPass > s) continue;
        // The earlier material's following passes (all but its last) move behind, so that
        // its passes still draw in their order.
        for (int t = earlier.nextPass; pass(t) && pass(t)->nextPass != SurfaceShaderPass::NoNextPass;
             t = pass(t)->nextPass) {
            SurfaceShaderPass* end = pass(t)->mergeRoot();
            const int n = appendPass(end->descriptor, descriptor->shaderType, row);
            if (n < 0) break;
            end->mergeTarget = passes_[std::size_t(n)].get();
        }
    }
    return s;
}

void SurfaceShaderList::append(SurfaceShaderPass& p, RenderEntry* entry) {
    entry->next = nullptr;
    if (p.listFrame == frame && p.tail) {
        p.tail->next = entry;
    } else {
        // The first entry of the frame (or of a pass stamped earlier in it).
        p.listFrame = frame;
        p.head = entry;
    }
    p.tail = entry;
}

int SurfaceShaderList::addEmptyPass(std::int32_t row) {
    return appendPass(nullptr, 0, row);
}

void SurfaceShaderList::setPrologue(RenderPrologue* prologue, int slot) {
    if (SurfaceShaderPass* p = pass(slot)) p->prologue = prologue;
}

void SurfaceShaderList::setEpilogue(RenderEpilogue* epilogue, int slot) {
    if (SurfaceShaderPass* p = pass(slot)) p->epilogue = epilogue;
}

void SurfaceShaderList::clear() {
    entries_->reset();
    queuedEntries_ = 0;
    passes_.clear();
    reportedFull_ = false;
}

void SurfaceShaderList::forgetMaterial(const SurfaceMaterial& material) {
    const auto drawsWith = [&material](const SurfaceShaderPass& p) {
        for (int i = 0; i < material.passCount; ++i)
            if (p.descriptor && p.descriptor == material.passes[std::size_t(i)].get()) return true;
        return (p.prologue && p.prologue == material.prologue.get()) ||
               (p.epilogue && p.epilogue == material.epilogue.get()) ||
               (p.filterStreams && p.filterStreams == material.filterStreams.data());
    };
    std::vector<const SurfaceShaderPass*> emptied;
    // This frame's entries of the slots emptied: those of other materials merged into them
    // are drawn by their own passes.
    std::vector<RenderEntry*> orphans;
    for (auto& p : passes_) {
        if (!drawsWith(*p)) continue;
        if (p->drawsThisFrame())
            for (RenderEntry* e = p->head; e; e = e->next)
                orphans.push_back(e);
        p->descriptor = nullptr;
        p->prologue = nullptr;
        p->epilogue = nullptr;
        p->filterStreams = nullptr;
        p->filterStreamCount = 0;
        p->mergeTarget = nullptr;
        p->head = p->tail = nullptr;
        p->listFrame = 0;
        p->nextPass = SurfaceShaderPass::NoNextPass;
        p->materialRow = -1;
        emptied.push_back(p.get());
    }
    if (emptied.empty()) return;
    const auto queuedByMaterial = [&material](const RenderEntry& e) {
        for (int i = 0; i < material.passCount; ++i)
            if (e.queuedBy && e.queuedBy == material.passes[std::size_t(i)].get()) return true;
        return false;
    };
    for (auto& p : passes_) {
        // Passes that handed their entries to an emptied slot draw them themselves again.
        if (p->mergeTarget && std::find(emptied.begin(), emptied.end(), p->mergeTarget) != emptied.end())
            p->mergeTarget = nullptr;
        // Entries merged into another material's slot carry the pass parameters and
        // animation items that go with this material.
        if (!p->drawsThisFrame()) continue;
        RenderEntry* kept = nullptr;
        for (RenderEntry** link = &p->head; *link;) {
            if (queuedByMaterial(**link)) {
                *link = (*link)->next;
            } else {
                kept = *link;
                link = &(*link)->next;
            }
        }
        p->tail = kept;
    }
    for (RenderEntry* e : orphans) {
        if (!e->queuedBy || queuedByMaterial(*e)) continue;
        const auto queuer = std::find_if(passes_.begin(), passes_.end(),
                                         [e](const auto& p) { return p->descriptor == e->queuedBy; });
        if (queuer != passes_.end()) append(*(*queuer)->mergeRoot(), e);
    }
}

void SurfaceShaderList::forgetGeometry(const SurfaceGeometry& geometry) {
    if (queuedEntries_ == 0) return;
    for (auto& p : passes_) {
        if (!p->drawsThisFrame()) continue;
        RenderEntry* kept = nullptr;
        for (RenderEntry** link = &p->head; *link;) {
            if ((*link)->geometry == &geometry) {
                *link = (*link)->next;
            } else {
                kept = *link;
                link = &(*link)->next;
            }
        }
        p->tail = kept;
    }
}

void SurfaceShaderList::stampDependentMaterial(std::int32_t row) {
    RenderStringTables* tables = RenderStringTables::current();
    const SurfaceMaterial* material = tables ? tables->materials.material(row) : nullptr;
    if (!material) return;
    for (int i = 0; i < material->passCount; ++i) {
        SurfaceShaderPass* p = pass(material->passSlots[std::size_t(i)]);
        // A pass stamped already this frame stops the walk: materials may depend on each other.
        if (!p || p->listFrame == frame) continue;
        p->listFrame = frame;
        p->head = p->tail = nullptr;
        if (p->descriptor)
            for (std::int32_t dependent : p->descriptor->dependentMaterials)
                if (dependent >= 0) stampDependentMaterial(dependent);
    }
}

void SurfaceShaderList::runPrologue(SurfaceShaderPass& p) {
    p.prologue->run();
}

void SurfaceShaderList::runEpilogue(SurfaceShaderPass& p) {
    p.epilogue->draw();
}

void SurfaceShaderList::render() {
    beginRender();
    FramePartListener* listener = framePartListener();
    // Each slot by its material's name, for a benchmark's table of the frame's parts.
    const auto begin = [listener](const SurfaceShaderPass& p) {
        if (!listener) return;
        const RenderStringTables* tables = RenderStringTables::current();
        const char* name = tables ? tables->materials.name(p.materialRow) : nullptr;
        listener->begin(name ? name : "(unnamed pass)");
    };
    // A pass that draws alone into a target of its own (a racer's shadow) goes first: the
    // passes that sample its target come later, and a software renderer that has the rest of
    // the frame queued before it would have to draw all of that before they may read it.
    const auto alone = [](const SurfaceShaderPass& p) {
        return p.prologue && p.epilogue && p.prologue->drawsAlone();
    };
    for (auto& slot : passes_) {
        SurfaceShaderPass& p = *slot;
        if (p.listFrame != frame || !alone(p)) continue;
        begin(p);
        runPrologue(p);
        p.draw();
        runEpilogue(p);
        if (listener) listener->end();
    }
    for (auto& slot : passes_) {
        SurfaceShaderPass& p = *slot;
        if (alone(p)) continue;
        begin(p);
        if (p.prologue && !p.epilogue) runPrologue(p);
        if (p.listFrame == frame) {
            if (p.prologue && p.epilogue) {
                runPrologue(p);
                p.draw();
                runEpilogue(p);
            } else {
                p.draw();
            }
        }
        if (p.epilogue && !p.prologue) runEpilogue(p);
        if (listener) listener->end();
    }
    entries_->reset();
    queuedEntries_ = 0;
    ++frame;
}

} // namespace engine
