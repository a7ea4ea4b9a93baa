#include "engine/render/render_string_tables.h"

namespace engine {

namespace {
RenderStringTables* gCurrent = nullptr;
} // namespace

RenderStringTables::RenderStringTables()
    : dynamicObjects(2, true, true, 16, 4096, 1024), cameraNames(2, true, false, 16, 0, 0),
      animatorNames(2, true, true, 50, 4096, 1024), textureSharing(2, true, true, 16, 4096, 1024),
      vertexSharing(2, true, true, 16, 4096, 1024), pixelSharing(2, true, true, 16, 4096, 1024),
      previous_(gCurrent) {
    gCurrent = this;
}

RenderStringTables::~RenderStringTables() {
    // The materials go first, while the tables their passes name still stand.
    materials.releaseAllMaterials();
    if (gCurrent == this) gCurrent = previous_;
}

RenderStringTables* RenderStringTables::current() {
    return gCurrent;
}

DynamicStringTable& RenderStringTables::sharing(int table) {
    return table == TextureSharing ? textureSharing : table == VertexSharing ? vertexSharing : pixelSharing;
}

} // namespace engine
