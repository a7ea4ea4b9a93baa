// All materials by lower-cased name: a row holds its material once loaded, the pass
// template its users chose and a use count. The table loads the materials in use, reloads
// them and registers their passes in the shader pass list.
#pragma once

#include "engine/core/data/string_table.h"

#include <cstdint>
#include <set>
#include <string>

namespace engine {

class SurfaceMaterial;
struct ShaderPassParams;

class MaterialStringTable : public DynamicStringTable {
public:
    MaterialStringTable();
    // Releases every material.
    ~MaterialStringTable() override;

    // The row of a name. A missing name with fallBack 1 raises missingMaterialRaised, is
    // reported once, and gives the first row with a loaded material (-1 when none has one);
    // with fallBack 0, -1.
    int findMaterial(const char* name, int fallBack);
    // One more use; object is the ShaderPassParams the row's passes read their defaults from.
    void setUser(int row, void* object) override;
    ShaderPassParams* getTemplate(int row) const { return static_cast<ShaderPassParams*>(column(row, 1)); }
    SurfaceMaterial* material(int row) const { return static_cast<SurfaceMaterial*>(column(row, 0)); }

    // Makes and loads the material of a row in use that has none. A row already loading
    // (materials that depend on each other) is left to the load under way.
    void loadMaterial(int row);
    void loadReferencedMaterials();
    // Clears the global shader pass list and registers every loaded material again in row order.
    void rebuildShaderPasses();
    // Clears the global list; every row with a material gets a new one from its file.
    void reloadMaterials();
    // Every loaded material registers again, in a cleared list as rebuildShaderPasses does.
    void registerAllShaderPasses();
    // Releases the materials of the rows not kept, then empties the table.
    void clear() override;
    // One use less; the material goes with the last one.
    void releaseObject(int row);
    // Every row's material goes, kept rows' too; the rows stay.
    void releaseAllMaterials();

    // Set while a row's material reads its file.
    bool isLoading(int row) const { return loading_.count(row) != 0; }

    std::uint8_t generation = 0;
    bool missingMaterialRaised = false;

private:
    void releaseMaterial(int row);
    void loadRowMaterial(int row);

    std::set<int> loading_;
    std::set<std::string> reportedMissing_;
};

} // namespace engine
