// All textures by lower-cased name: a row holds the texture once loaded, the OR of the load
// flags its users asked for and an optional file name to load instead, with a use count.
// Textures are loaded in bulk for the rows in use.
#pragma once

#include "engine/core/data/string_table.h"

#include <cstdint>

namespace engine {

class BaseTextureMap;

class TextureMapStringTable : public DynamicStringTable {
public:
    TextureMapStringTable();
    // Releases every texture and alternate name.
    ~TextureMapStringTable() override;

    using DynamicStringTable::add;
    // One more use; object is the load flags (a std::uintptr_t), OR-ed into the row's.
    void setUser(int row, void* object) override;
    void setUser(int row, std::uint32_t loadFlags) {
        setUser(row, reinterpret_cast<void*>(std::uintptr_t(loadFlags)));
    }
    // One use less; the texture goes with the last one.
    void releaseObject(int row);
    void setAlternateName(int row, const char* fileName);

    BaseTextureMap* texture(int row) const { return static_cast<BaseTextureMap*>(column(row, 0)); }
    std::uint32_t loadFlags(int row) const {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(column(row, 1)));
    }
    const char* alternateName(int row) const;

    // Rows in use without a texture get theirs.
    void loadReferencedTextures();
    // Rows in use: loads the missing ones and reloads those not kept on reload.
    void reloadTextures();
    // Drops the rows at the end that have neither a use nor a texture.
    void trimUnusedRows();
    void debugDump(int, int, int, int) {}

private:
    void loadRow(int row);
    void releaseTexture(int row);
};

} // namespace engine
