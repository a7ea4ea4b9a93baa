// The PC drawing of sky cubes: a texture cube's visible panels as fans of the "CubeDraw"
// layout with the cube's translation and the camera's view-projection in register -72; a
// geometry cube's panels each through their own geometry laid onto the face.
#pragma once

#include "engine/render/sky_cube.h"

namespace pc {

class XboxDrawableCubeDataItem : public engine::DrawableCubeDataItem {
public:
    using DrawableCubeDataItem::DrawableCubeDataItem;
    void draw() override;

    // Panels drawn by the last draw.
    int panelsDrawn = 0;

private:
    void drawTexturePanels();
    void drawGeometryPanels();
};

// The row of the "CubeDraw" vertex format: position, colour and one coordinate pair.
int cubeVertexFormat();

} // namespace pc
