#include "engine/render/texture_map_string_table.h"

#include "engine/render/texture_map.h"

#include <string>

namespace engine {

TextureMapStringTable::TextureMapStringTable() : DynamicStringTable(3, true, true, 2048, 0x20000, 512) {}

TextureMapStringTable::~TextureMapStringTable() {
    for (int row = 0; row < rowCount(); ++row) {
        releaseTexture(row);
        delete static_cast<std::string*>(column(row, 2));
        setColumn(row, 2, nullptr);
    }
}

void TextureMapStringTable::setUser(int row, void* object) {
    if (!validRow(row)) return;
    addUse(row);
    const auto flags =
        reinterpret_cast<std::uintptr_t>(object) | reinterpret_cast<std::uintptr_t>(column(row, 1));
    setColumn(row, 1, reinterpret_cast<void*>(flags));
}

void TextureMapStringTable::releaseTexture(int row) {
    if (BaseTextureMap* t = texture(row)) t->release();
    setColumn(row, 0, nullptr);
}

void TextureMapStringTable::releaseObject(int row) {
    if (!validRow(row) || useCount(row) <= 0) return;
    releaseUse(row);
    if (useCount(row) == 0) releaseTexture(row);
}

void TextureMapStringTable::setAlternateName(int row, const char* fileName) {
    if (!validRow(row)) return;
    delete static_cast<std::string*>(column(row, 2));
    setColumn(row, 2, fileName ? new std::string(fileName) : nullptr);
}

const char* TextureMapStringTable::alternateName(int row) const {
    const auto* name = static_cast<const std::string*>(column(row, 2));
    return name ? name->c_str() : nullptr;
}

void TextureMapStringTable::loadRow(int row) {
    const char* file = alternateName(row);
    setColumn(row, 0, loadTextureFile(file ? file : name(row), 0, loadFlags(row)));
}

void TextureMapStringTable::loadReferencedTextures() {
    for (int row = 0; row < rowCount(); ++row)
        if (useCount(row) > 0 && !texture(row)) loadRow(row);
}

void TextureMapStringTable::reloadTextures() {
    for (int row = 0; row < rowCount(); ++row) {
        if (useCount(row) <= 0) continue;
        BaseTextureMap* t = texture(row);
        if (t && (t->flags & TextureKeepOnReload)) continue;
        releaseTexture(row);
        loadRow(row);
    }
}

void TextureMapStringTable::trimUnusedRows() {
    int row = rowCount() - 1;
    for (; row >= 0 && useCount(row) <= 0 && !texture(row); --row) {
        setAlternateName(row, nullptr);
        removeLastRow();
    }
    if (hashed_) buildIndex();
}

} // namespace engine
