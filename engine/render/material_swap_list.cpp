#include "engine/render/material_swap_list.h"

#include "engine/core/data/param_file.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"

#include <cstdio>

namespace engine {

namespace {

constexpr int MaxMaterialName = 260;

// Appends a base material and finds its row; the row, or -1 without tables.
int appendBase(MaterialSwapList& list, const char* name) {
    if (list.count == list.capacity) {
        list.capacity += MaterialSwapList::GrowStep;
        list.names.reserve(std::size_t(list.capacity));
        list.rows.reserve(std::size_t(list.capacity));
    }
    RenderStringTables* tables = RenderStringTables::current();
    const std::string full = materialFolderPrefix() + name;
    const int row = tables ? tables->materials.findMaterial(full.c_str(), 1) : -1;
    list.names.emplace_back(name);
    list.rows.push_back(row);
    ++list.count;
    return row;
}

} // namespace

int loadBaseMaterials(ParamFile& file, MaterialSwapList& list, const char* const* givenNames,
                      int givenCount) {
    freeMaterialSwapList(list);
    if (givenNames) {
        for (int i = 0; i < givenCount; ++i)
            if (appendBase(list, givenNames[i] ? givenNames[i] : "") < 0) return 0;
        return 1;
    }
    if (!file.selectSection("Base Materials")) return 0;
    ParamSection& section = file.section();
    section.setRestart(false);
    char value[MaxMaterialName + 1];
    int result = 1;
    while (section.readString("Material", "", value, sizeof value)) {
        if (appendBase(list, value) < 0) {
            result = 0;
            break;
        }
    }
    section.setRestart(true);
    return result;
}

int applyMaterialChanges(const char* prefix, const char* suffix, RenderableObject& renderable,
                         ParamFile& file, MaterialSwapList& list, const char* const* givenNames) {
    RenderStringTables* tables = RenderStringTables::current();
    if (!tables) return 0;
    if (!givenNames) file.selectSection("Material Changes");
    for (int i = 0; i < list.count; ++i) {
        char value[MaxMaterialName + 1] = {};
        if (givenNames)
            std::snprintf(value, sizeof value, "%s", givenNames[i] ? givenNames[i] : "");
        else
            file.readString(list.names[std::size_t(i)], "", value, sizeof value);
        if (!value[0]) continue;
        const std::string name =
            materialFolderPrefix() + (prefix ? prefix : "") + value + (suffix ? suffix : "");
        const int row = tables->materials.findMaterial(name.c_str(), 1);
        if (row < 0) return 0;
        if (row != list.rows[std::size_t(i)]) renderable.replaceMaterial(list.rows[std::size_t(i)], row);
    }
    return 1;
}

void freeMaterialSwapList(MaterialSwapList& list) {
    list.names.clear();
    list.rows.clear();
    list.count = 0;
    list.capacity = 0;
}

} // namespace engine
