// What a menu needs to show the game's vehicles turning on a stand: the tables and pass
// templates their models draw with (the material list of a track, which names every
// vehicle's materials), and a 3D component pointed at a vehicle's model and its folders.
#pragma once

#include <memory>
#include <string>

namespace engine {
class RenderStringTables;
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

struct QvVehicleKind;

// The folders a vehicle's model is read from, as a component's "GeometryContentDirectory"
// and "TextureContentDirectory" name them.
inline constexpr const char* StandGeometryFolder = "Geo";
inline constexpr const char* StandTextureFolder = "Veh\\Tex\\";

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

// Points the component at the vehicle's model with the vehicle folders and loads it (a
// model already shown stays).
void standVehicle(engine::UIStatic3DComponent& component, const QvVehicleKind& kind);

} // namespace game
