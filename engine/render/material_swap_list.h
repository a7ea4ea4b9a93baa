// Material swap lists: the base materials of a vehicle or rider model named in a parameter
// file's "Base Materials" section, and their replacements in its "Material Changes" section,
// for paint jobs and rider gear.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ParamFile;
class RenderableObject;

struct MaterialSwapList {
    static constexpr int GrowStep = 35;

    std::vector<std::string> names;
    std::vector<std::int32_t> rows;
    int count = 0;
    int capacity = 0; // grows by GrowStep
};

// Fills the list from the "Material" keys of "Base Materials", or from the given names;
// 0 when the section is missing or a name has no row (the list keeps what it read).
int loadBaseMaterials(ParamFile& file, MaterialSwapList& list, const char* const* givenNames, int givenCount);
// Replaces the renderable's uses of each base material by its change (the given names, or
// the keys of "Material Changes"); 0 when a new name has no row.
int applyMaterialChanges(const char* prefix, const char* suffix, RenderableObject& renderable,
                         ParamFile& file, MaterialSwapList& list, const char* const* givenNames);
void freeMaterialSwapList(MaterialSwapList& list);

} // namespace engine
