#include "engine/render/surface_material.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/game.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/surface_shader_list.h"
#include "engine/render/texture_map.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace engine {

namespace {

SurfaceMaterialMaker gMaterialMaker = nullptr;

} // namespace

SurfaceMaterialMaker setSurfaceMaterialMaker(SurfaceMaterialMaker maker) {
    SurfaceMaterialMaker previous = gMaterialMaker;
    gMaterialMaker = maker;
    return previous;
}

SurfaceMaterial* createSurfaceMaterial() {
    return gMaterialMaker ? gMaterialMaker() : nullptr;
}

SurfaceMaterial::SurfaceMaterial() {
    passSlots.fill(-1);
}

SurfaceMaterial::~SurfaceMaterial() {
    if (SurfaceShaderList* list = SurfaceShaderList::global()) list->forgetMaterial(*this);
}

int SurfaceMaterial::load(const char* name) {
    RenderStringTables* tables = RenderStringTables::current();
    if (!name || !tables) return 1;
    const std::string lower = lowerAscii(std::string(name).substr(0, StringTable::MaxName));
    materialRow = tables->materials.findMaterial(lower.c_str(), 1);
    std::string fileName = lower;
    setFileExtension(fileName, ".dxm");
    ParamFile file;
    if (file.load(fileName)) {
        readFile(file, fileName);
    } else {
        // No file: the texture of the same name, drawn with the row's template.
        std::string textureName = lower;
        if (const std::size_t dot = textureName.rfind('.'); dot != std::string::npos) textureName.resize(dot);
        ShaderPassDescriptor* d = createPassDescriptor();
        d->materialRow = materialRow;
        d->loadFromTexture(textureName.c_str());
        passes[0] = ObjectRef<ShaderPassDescriptor>::adopt(d);
        passCount = 1;
    }
    return 1;
}

void SurfaceMaterial::readFile(ParamFile& file, const std::string& fileName) {
    if (file.selectSection("Prologue")) {
        prologueFirstPass = readParamInt(file, "ShaderPassStart", 1);
        prologueLastPass = readParamInt(file, "ShaderPassEnd", 1);
        prologue = createPrologue();
        prologue->read(file);
    }
    if (file.selectSection("FilterStream")) {
        filterStreamCount = 1;
        const int always = readParamInt(file, "AlwaysEnabled", 0);
        const int first = readParamInt(file, "ShaderPassStart", 1);
        filterStreams[0] = createFilterStream();
        filterStreams[0]->firstPass = first;
        filterStreams[0]->alwaysEnabled = always;
        filterStreams[0]->read(file);
    }
    if (file.selectSection("FilterSection")) {
        int count = readParamInt(file, "TotalFilterStreams", 0);
        if (count > MaxFilterStreams || count < 0) {
            platform::trace(platform::TraceLevel::Warning, "Material", "%s: %d filter streams, %d read",
                            fileName.c_str(), count, MaxFilterStreams);
            count = std::clamp(count, 0, MaxFilterStreams);
        }
        filterStreamCount = count;
        const int always = readParamInt(file, "AlwaysEnabled", 0);
        for (int i = 1; i <= count; ++i) {
            file.selectSection("FilterStream_" + std::to_string(i));
            auto stream = createFilterStream();
            stream->firstPass = readParamInt(file, "ShaderPassStart", 1);
            stream->alwaysEnabled = always;
            stream->read(file);
            filterStreams[std::size_t(i - 1)] = std::move(stream);
        }
    }
    file.selectSection("General");
    int count = readParamInt(file, "TotalShaderPasses", 0);
    if (count > MaxPasses || count < 0) {
        platform::trace(platform::TraceLevel::Warning, "Material", "%s: %d shader passes, %d read",
                        fileName.c_str(), count, MaxPasses);
        count = std::clamp(count, 0, MaxPasses);
    }
    const std::size_t slash = fileName.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    for (int p = 0; p < count; ++p) {
        ShaderPassDescriptor* d = createPassDescriptor();
        passes[std::size_t(p)] = ObjectRef<ShaderPassDescriptor>::adopt(d);
        passCount = p + 1;
        d->read(folder, file, materialRow, p, count);
    }
    if (file.selectSection("Epilogue")) {
        epilogue = createEpilogue();
        epilogue->read(file);
    }
}

void SurfaceMaterial::addInstance(const void* key) {
    for (int i = 0; i < passCount; ++i)
        if (passes[std::size_t(i)]->animation) passes[std::size_t(i)]->addInstance(key);
}

int SurfaceMaterial::getTextureIndex(int index, int stage) const {
    const ShaderPassDescriptor* d = pass(index);
    return d ? d->getTextureIndex(stage) : -1;
}

void SurfaceMaterial::callPassHooks() {
    for (int i = 0; i < passCount; ++i)
        passes[std::size_t(i)]->passHook();
}

void SurfaceMaterial::releasePassSlots() {
    passSlots.fill(-1);
    for (auto& slots : frameSlots)
        slots.clear();
}

void SurfaceMaterial::registerShaderPasses(SurfaceShaderList& list) {
    const bool keepsPassesToItself = prologue || epilogue || filterStreamCount > 0;
    const auto singleSlot = [this](int i) { return passSlots[std::size_t(i)] >= 0; };
    for (int i = 0; i < passCount; ++i) {
        ShaderPassDescriptor* d = passes[std::size_t(i)].get();
        const ShaderPassAnimationSet* set = d->animation.get();
        if (set && set->needsInstanceCopies && set->texture[0]) {
            materialFlags |= PerFramePasses;
            // One slot per frame of an animated stage-0 texture; any other texture gets none.
            const int frames = d->textureFrameCount(0);
            if (frames > 0) {
                frameCount = frames;
                frameSlots[std::size_t(i)].assign(std::size_t(frames), -1);
                for (int j = 0; j < frames; ++j) {
                    const int slot = list.addPass(d, materialRow);
                    frameSlots[std::size_t(i)][std::size_t(j)] = slot;
                    if (SurfaceShaderPass* p = list.pass(slot)) {
                        p->framePassHook(d);
                        p->frameNumber = j;
                    }
                }
            }
            continue;
        }
        const int slot = list.addPass(d, materialRow);
        passSlots[std::size_t(i)] = slot;
        if (slot < 0) continue;
        SurfaceShaderPass* added = list.pass(slot);
        added->keepsToItself = keepsPassesToItself;
        if (keepsPassesToItself)
            for (int k = 0; k < list.count(); ++k)
                if (k != slot && list.pass(k)->mergeTarget == added) list.pass(k)->mergeTarget = nullptr;
        if (i > 0 && singleSlot(i - 1)) list.pass(passSlots[std::size_t(i - 1)])->nextPass = slot;
        added->passNumber = i;
        if (filterStreamCount > 0 && filterStreams[0] && filterStreams[0]->firstPass == i + 1) {
            added->filterStreams = filterStreams.data();
            added->filterStreamCount = filterStreamCount;
        }
    }
    if (passCount == 0) {
        passSlots[0] = list.addEmptyPass(materialRow);
        if (prologue) list.setPrologue(prologue.get(), passSlots[0]);
        if (epilogue) list.setEpilogue(epilogue.get(), passSlots[0]);
        return;
    }
    const auto frame = [&](int slot) {
        if (prologue) list.setPrologue(prologue.get(), slot);
        if (epilogue) list.setEpilogue(epilogue.get(), slot);
    };
    for (int i = std::max(prologueFirstPass, 1) - 1; i < std::min(prologueLastPass, passCount); ++i)
        if (singleSlot(i)) frame(passSlots[std::size_t(i)]);
    if (prologueFirstPass > 1 && prologue && singleSlot(0)) frame(passSlots[0]);
}

int SurfaceMaterial::getPassSlot(int index, const ShaderPassAnimationSet* set) const {
    if (index < 0 || index >= passCount) return -1;
    const std::vector<std::int32_t>& frames = frameSlots[std::size_t(index)];
    if ((materialFlags & PerFramePasses) && !frames.empty() && set && set->texture[0]) {
        // A frame past the texture's last draws the last one.
        const int frame = std::clamp(int(set->texture[0]->currentFrame), 0, int(frames.size()) - 1);
        return frames[std::size_t(frame)];
    }
    return passSlots[std::size_t(index)];
}

void SurfaceMaterial::queueGeometry(SurfaceGeometry& geometry, GraphicsDataItem* dataItem,
                                    const void* instanceKey, float detailValue) {
    SurfaceShaderList* list = SurfaceShaderList::global();
    if (!list) return;
    const RenderScene* scene = RenderScene::current();
    const bool feet = !scene || scene->materialLodUseFeet();
    const float cutoff = feet ? 100000.0f : 100.0f;
    const float value = feet ? detailValue : detailValue * 100.0f;
    const Game* game = Game::instance();
    const bool paused = game && game->enginePaused();
    const std::int32_t now = game ? std::int32_t(game->stepClock()) : 0;
    for (int i = 0; i < passCount; ++i) {
        ShaderPassDescriptor* d = passes[std::size_t(i)].get();
        if (!d->enabled()) continue;
        if (value < cutoff && (value < d->detailMinimum || value > d->detailMaximum)) continue;
        ShaderPassAnimationSet* set = d->getInstanceAnimation(instanceKey);
        GraphicsDataItem* vertexItem = nullptr;
        GraphicsDataItem* pixelItem = nullptr;
        if (set) {
            if (!paused || set->animatesWhilePaused) d->runInstanceAnimators(now, instanceKey, *set);
            vertexItem = set->vertex.get();
            pixelItem = set->pixel.get();
        }
        if (SurfaceShaderPass* p = list->pass(getPassSlot(i, set)))
            p->addRenderEntry(&geometry, dataItem, vertexItem, pixelItem, renderStateTweak);
    }
}

} // namespace engine
