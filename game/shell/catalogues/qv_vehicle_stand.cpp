#include "game/shell/catalogues/qv_vehicle_stand.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/string_table.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/ui/ui_3d_component.h"
#include "game/shell/race_setup.h"
#include "game/shell/world/step_bundle.h"

#include <memory>
#include <vector>

#include <algorithm>
#include <cmath>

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
    for (const char* bundle : {"startup.res", "WorldShaders.res"})
        if (!data->mount(bundle)) {
            error = std::string("The game's data is incomplete: Common.pak is missing or damaged (") +
                    bundle + " is not in the data folder).";
            return false;
        }
    pc::loadShaderPassTemplates();
    return loadStandMaterials(*tables_, materialTrack, error);
}

bool loadStandMaterials(engine::RenderStringTables& tables, const std::string& materialTrack,
                        std::string& error) {
    engine::DataAccess* data = engine::DataAccess::current();
    if (!validTrackName(materialTrack) || !data) {
        error = "\"" + materialTrack + "\" is not a track the vehicles can be shown with.";
        return false;
    }
    engine::materialFolderPrefix() = "Tex\\";
    const std::string folder = "Env\\" + materialTrack + "\\" + materialTrack;
    const std::string script = "MST\\Env\\" + materialTrack + ".mst";
    // Its names join the table's, which may hold an interface's own already.
    engine::StringTable list(1, false, 256, 256, 10000, 5000);
    if (!data->mount(folder + "_mst.res") || list.load(script.c_str()) == 0) {
        error = "The track " + materialTrack + " is missing or damaged: its material list does not load.";
        return false;
    }
    for (int row = 0; row < list.rowCount(); ++row)
        tables.materials.add(list.name(row), nullptr);
    return true;
}

StandMaterialBundles::StandMaterialBundles() {
    for (const char* bundle :
         {"Veh\\Vehicle_mat.res", "Veh\\Vehicle_tex.res", "Rider\\Rider_mat.res", "Rider\\Rider_tex.res"})
        bundles_.push_back(std::make_unique<StepBundle>(bundle));
}

StandMaterialBundles::~StandMaterialBundles() = default;

void QvStandGraphics::loadReferenced(platform::Device* device) {
    if (!tables_) return;
    {
        const StandMaterialBundles bundles;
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
    fitOnStand(component);
}

void fitOnStand(engine::UI3DComponent& component) {
    engine::VelmiranObject* model = component.object();
    if (!model || !component.renderable) return;
    engine::Vec3 centre, extent;
    model->getHierarchyLocalBounds(&centre, &extent);
    const float radius = std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
    // Bounds that say nothing sensible leave the model where the layout put it.
    const float scale =
        std::isfinite(radius) && radius > 0 ? std::clamp(radius / StandModelRadius, 0.25f, 8.0f) : 1.0f;
    engine::Vec3 at = component.position;
    at.x *= scale;
    at.y *= scale;
    at.z *= scale;
    at.w = 1;
    component.renderable->position = at;
    component.updateObjectTransform(component.angle);
}

} // namespace game
