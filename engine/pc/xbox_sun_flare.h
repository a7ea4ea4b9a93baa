// The PC drawing of the sun flare. At the retrieve material's place in the render queue,
// after the scene, the sample rectangle is drawn at the far plane inside an occlusion
// query: the samples that pass are where the depth buffer still holds open sky. Their
// share becomes the alpha of a 2 x 2 visibility texture that the sprite's second stage
// multiplies into the sprite's alpha.
#pragma once

#include "engine/render/sun_flare.h"
#include "platform/gfx/query.h"
#include "platform/gfx/texture.h"

namespace pc {

class XboxSunFlareDrawItem : public engine::SunFlareDrawItem {
public:
    using SunFlareDrawItem::SunFlareDrawItem;
    void draw() override;

private:
    void measure();
    void drawSprite();

    platform::RefPtr<platform::Query> query_;
    platform::RefPtr<platform::Texture> visibility_;
};

// The one draw item measures (retrieve set; the retrieve geometry's data item) or draws the
// sprite (the sprite's queue tweak).
using XboxRetrieveDataItem = XboxSunFlareDrawItem;
using XboxSpriteQueueTweak = XboxSunFlareDrawItem;

} // namespace pc
