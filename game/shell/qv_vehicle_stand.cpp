#include "game/shell/qv_vehicle_stand.h"

#include "engine/core/data/data_access.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/ui/ui_3d_component.h"
#include "game/shell/race_setup.h"
#include "game/shell/step_bundle.h"

#include <memory>
#include <vector>

namespace game {

namespace {

bool validTrackName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

} // namespace

QvStandGraphics::QvStandGraphics() = default;
QvStandGraphics::~QvStandGraphics() = default;

bool QvStandGraphics::load(const std::string& materialTrack, std::string& error) {
    if (!validTrackName(materialTrack)) {
        error = "\"" + materialTrack + "\" is not a track name (letters, digits, '_' and '-' only).";
        return false;
    }
    engine::DataAccess* data = engine::DataAccess::current();
    if (!data) {
        error = "The game has no data to show the vehicles from.";
        return false;
    }
    pcTables_ = std::make_unique<pc::PcRenderTables>();
    tables_ = std::make_unique<engine::RenderStringTables>();
    passes_ = std::make_unique<pc::XboxSurfaceShaderList>();
    engine::materialFolderPrefix() = "Tex\\";
    for (const char* bundle : {"startup.res", "WorldShaders.res"})
        if (!data->mount(bundle)) {
            error = std::string("The game's data is incomplete: Common.pak is missing or damaged (") +
                    bundle + " is not in the data folder).";
            return false;
        }
    pc::loadShaderPassTemplates();
    const std::string folder = "Env\\" + materialTrack + "\\" + materialTrack;
    const std::string script = "MST\\Env\\" + materialTrack + ".mst";
    if (!data->mount(folder + "_mst.res") || tables_->materials.load(script.c_str()) == 0) {
        error = "The track " + materialTrack + " is missing or damaged: its material list does not load.";
        return false;
    }
    return true;
}

void QvStandGraphics::loadReferenced(platform::Device* device) {
    if (!tables_) return;
    // The vehicles' and their drivers' materials and textures lie in bundles of their own,
    // mounted for the read.
    {
        std::vector<std::unique_ptr<StepBundle>> groups;
        for (const char* bundle :
             {"Veh\\Vehicle_mat.res", "Veh\\Vehicle_tex.res", "Rider\\Rider_mat.res", "Rider\\Rider_tex.res"})
            groups.push_back(std::make_unique<StepBundle>(bundle));
        tables_->materials.loadReferencedMaterials();
        tables_->textures.loadReferencedTextures();
    }
    pcTables_->vertexShaders.loadReferencedShaders(device);
    pcTables_->pixelShaders.loadReferencedShaders();
    tables_->materials.rebuildShaderPasses();
}

void standVehicle(engine::UIStatic3DComponent& component, const QvVehicleKind& kind) {
    component.allocate = 1;
    component.setGeometryDirectory(StandGeometryFolder);
    component.setTextureDirectory(StandTextureFolder);
    component.setModel(kind.model);
}

} // namespace game
