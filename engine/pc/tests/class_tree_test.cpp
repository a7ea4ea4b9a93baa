// The classes of the drawing, input and world as their descriptions name them: forms that
// add nothing are the same classes, and the ones that hold a difference derive in order.
#include "engine/core/data/name_mask_table.h"
#include "engine/pc/joystick_device.h"
#include "engine/pc/xbox_joystick_device.h"
#include "engine/pc/xbox_renderable_object.h"
#include "engine/pc/xbox_sun_flare.h"
#include "engine/pc/xbox_terrain.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/instance_master.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_map_manager.h"
#include "engine/scene/terrain_rendering.h"
#include "engine/scene/terrain_shadow.h"
#include "engine/scene/toy_object.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace pc {
namespace {

TEST(ClassTree, TheDescribedClassesStandInTheirPlaces) {
    static_assert(std::is_base_of_v<InputDevice, XboxInputDevice>);
    static_assert(std::is_base_of_v<XboxInputDevice, JoystickDevice>);
    static_assert(std::is_base_of_v<JoystickDevice, XboxJoystickDevice>);
    static_assert(std::is_base_of_v<XboxTextureMap, CubeTextureMap>);
    static_assert(std::is_base_of_v<CubeTextureMap, XboxCubeTextureMap>);
    static_assert(std::is_abstract_v<CubeTextureMap>);
    static_assert(std::is_base_of_v<engine::LODTerrainShadowItem, XboxLODTerrainShadowItem>);
    static_assert(std::is_base_of_v<engine::GraphicsDataItem, XboxTerrainShadowTweakItem>);
    static_assert(std::is_base_of_v<engine::SurfaceGeometryData, engine::MorphSurfaceGeometryData>);
    static_assert(std::is_base_of_v<engine::GameObject, engine::TextureMapManager>);
    static_assert(std::is_base_of_v<engine::BaseObject, engine::ManagedTextureGroup>);
    static_assert(std::is_same_v<XboxRenderableObjectSharedData, engine::RenderableObjectSharedData>);
    static_assert(std::is_same_v<engine::XboxInstanceMaster, engine::InstanceMaster>);
    static_assert(std::is_same_v<engine::XboxInstanceData, engine::InstanceData>);
    static_assert(std::is_same_v<engine::XboxSurfaceGeometryInstance, engine::SurfaceGeometryInstance>);
    static_assert(std::is_same_v<engine::TerrainBaseDataItem, engine::TerrainPassItem>);
    static_assert(std::is_same_v<engine::TerrainAdditionalDataItem, engine::TerrainPassItem>);
    static_assert(std::is_same_v<engine::TerrainFinalDataItem, engine::TerrainPassItem>);
    static_assert(std::is_same_v<engine::SpriteTweak, engine::SunFlare::Sprite>);
    static_assert(std::is_same_v<engine::RetrieveTweak, engine::SunFlareDrawItem>);
    static_assert(std::is_same_v<XboxSpriteQueueTweak, XboxSunFlareDrawItem>);
    static_assert(std::is_same_v<XboxRetrieveDataItem, XboxSunFlareDrawItem>);
    // One process-wide table of toy kinds.
    EXPECT_EQ(&engine::toyKindTable(), &engine::toyKindTable());
    EXPECT_EQ(engine::toyKindTable().getMask("Toy"), engine::toyKindTable().getMask("toy"));
}

} // namespace
} // namespace pc
