// What a menu needs to show the game's vehicles turning on a stand: the tables and pass
// templates their models draw with (the material list of a track, which names every
// vehicle's materials), and a 3D component pointed at a vehicle's model and its folders.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class RenderStringTables;
class UI3DComponent;
class UIStatic3DComponent;
} // namespace engine
namespace platform {
class Device;
}
namespace pc {
class PcRenderTables;
class XboxSurfaceShaderList;
} // namespace pc

namespace game {

class StepBundle;
struct QvVehicleKind;

// The folders a vehicle's model is read from, as a component's "GeometryContentDirectory"
// and "TextureContentDirectory" name them.
inline constexpr const char* StandGeometryFolder = "Geo";
inline constexpr const char* StandTextureFolder = "Veh\\Tex\\";
// The track whose material list the menus' stands draw the vehicles with.
inline constexpr const char* StandMaterialTrack = "Valley";

// Mounts the material list of the track (a name of letters, digits, '_' and '-') and adds its
// names to the tables' materials; false with a message for the player when it does not load.
bool loadStandMaterials(engine::RenderStringTables& tables, const std::string& materialTrack,
                        std::string& error);

// The vehicles' and their drivers' materials and textures lie in bundles of their own: these
// are mounted while it lives, for reading the stand's materials.
class StandMaterialBundles {
public:
    StandMaterialBundles();
    ~StandMaterialBundles();
    StandMaterialBundles(const StandMaterialBundles&) = delete;
    StandMaterialBundles& operator=(const StandMaterialBundles&) = delete;

private:
    std::vector<std::unique_ptr<StepBundle>> bundles_;
};

class QvStandGraphics {
public:
    QvStandGraphics();
    ~QvStandGraphics();
    QvStandGraphics(const QvStandGraphics&) = delete;
    QvStandGraphics& operator=(const QvStandGraphics&) = delete;

    // Mounts the pass templates, the shaders and the material list of the track (a name of
    // letters, digits, '_' and '-'); false with a message for the player when the data is
    // incomplete.
    bool load(const std::string& materialTrack, std::string& error);
    // Readies what the models loaded since asked for: materials, textures and shaders.
    void loadReferenced(platform::Device* device);

private:
    std::unique_ptr<pc::PcRenderTables> pcTables_;
    std::unique_ptr<engine::RenderStringTables> tables_;
    std::unique_ptr<pc::XboxSurfaceShaderList> passes_;
};

// The size of model a stand's position is laid out for: the half diagonal of its bounds (a
// buggy's).
inline constexpr float StandModelRadius = 7.2f;

// Points the component at the vehicle's model with the vehicle folders and loads it (a
// model already shown stays), then fits it on the stand.
void standVehicle(engine::UIStatic3DComponent& component, const QvVehicleKind& kind);
// Moves the component's model along the line from the camera to the component's position, so
// that a model of any size looks as large as one of StandModelRadius there: a helicopter no
// larger than a buggy, in the same place.
void fitOnStand(engine::UI3DComponent& component);

} // namespace game
