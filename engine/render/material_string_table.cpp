#include "engine/render/material_string_table.h"

#include "engine/core/data/host_path.h"
#include "engine/render/surface_material.h"
#include "engine/render/surface_shader_list.h"
#include "platform/os/trace.h"

namespace engine {

MaterialStringTable::MaterialStringTable() : DynamicStringTable(2, true, false, 16, 0, 0) {}

MaterialStringTable::~MaterialStringTable() {
    releaseAllMaterials();
}

int MaterialStringTable::findMaterial(const char* materialName, int fallBack) {
    const int row = find(materialName);
    if (row >= 0 || !fallBack) return row;
    missingMaterialRaised = true;
    int fallbackRow = -1;
    for (int r = 0; fallbackRow < 0 && r < rowCount(); ++r)
        if (material(r)) fallbackRow = r;
    if (reportedMissing_.insert(lowerAscii(materialName ? materialName : "")).second)
        platform::trace(platform::TraceLevel::Warning, "Material",
                        "material \"%s\" is not in the table; %s%s", materialName ? materialName : "",
                        fallbackRow >= 0 ? "drawing " : "nothing to draw",
                        fallbackRow >= 0 ? name(fallbackRow) : "");
    return fallbackRow;
}

void MaterialStringTable::setUser(int row, void* object) {
    if (!validRow(row)) return;
    addUse(row);
    setColumn(row, 1, object);
}

void MaterialStringTable::releaseMaterial(int row) {
    SurfaceMaterial* m = material(row);
    setColumn(row, 0, nullptr);
    if (m) m->release();
}

void MaterialStringTable::loadRowMaterial(int row) {
    SurfaceMaterial* m = createSurfaceMaterial();
    if (!m) return;
    loading_.insert(row);
    m->load(name(row));
    loading_.erase(row);
    if (material(row))
        m->release();
    else
        setColumn(row, 0, m);
}

void MaterialStringTable::loadMaterial(int row) {
    if (validRow(row) && useCount(row) > 0 && !material(row) && !isLoading(row)) loadRowMaterial(row);
}

void MaterialStringTable::loadReferencedMaterials() {
    for (int row = 0; row < rowCount(); ++row)
        loadMaterial(row);
}

void MaterialStringTable::rebuildShaderPasses() {
    SurfaceShaderList* list = SurfaceShaderList::global();
    if (!list) {
        platform::trace(platform::TraceLevel::Error, "Material",
                        "no shader pass list to register the passes in");
        return;
    }
    list->clear();
    for (int row = 0; row < rowCount(); ++row)
        if (SurfaceMaterial* m = material(row)) m->releasePassSlots();
    for (int row = 0; row < rowCount(); ++row)
        if (SurfaceMaterial* m = material(row)) m->registerShaderPasses(*list);
    ++generation;
}

void MaterialStringTable::reloadMaterials() {
    if (SurfaceShaderList* list = SurfaceShaderList::global()) list->clear();
    for (int row = 0; row < rowCount(); ++row) {
        if (!material(row)) continue;
        releaseMaterial(row);
        loadRowMaterial(row);
    }
}

void MaterialStringTable::registerAllShaderPasses() {
    // Registering on top of the old slots would leave them behind at every language change.
    rebuildShaderPasses();
}

void MaterialStringTable::clear() {
    for (int row = 0; row < rowCount(); ++row)
        if (!isRetained(name(row))) releaseMaterial(row);
    DynamicStringTable::clear();
}

void MaterialStringTable::releaseObject(int row) {
    if (!validRow(row) || useCount(row) <= 0) return;
    releaseUse(row);
    if (useCount(row) == 0) releaseMaterial(row);
}

void MaterialStringTable::releaseAllMaterials() {
    for (int row = 0; row < rowCount(); ++row)
        releaseMaterial(row);
    // Kept rows set aside by an earlier clear hold theirs too.
    for (RetainedRow& kept : retained_) {
        if (!kept.columns.empty() && kept.columns[0])
            static_cast<SurfaceMaterial*>(kept.columns[0])->release();
        if (!kept.columns.empty()) kept.columns[0] = nullptr;
    }
}

} // namespace engine
