#include "game/shell/catalogues/qv_vehicle_models.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/param_file_writer.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/catalogues/qv_assets.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace game {

namespace {

constexpr const char* VehicleFolder = "Veh\\";
constexpr const char* ModelFolder = "Veh\\Anim\\";
constexpr const char* TextureFolder = "Veh\\Tex\\";
constexpr int Bike = 0, Atv = 1;

AtvSuspensionPoser gPoser = nullptr;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return lower(text).find(lower(part)) != std::string::npos;
}

bool startsWith(std::string_view text, std::string_view part) {
    return lower(text).rfind(lower(part), 0) == 0;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The file name without folders and extension.
std::string stemOf(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/");
    std::string_view s = slash == std::string_view::npos ? name : name.substr(slash + 1);
    const std::size_t dot = s.find_last_of('.');
    return std::string(dot == std::string_view::npos ? s : s.substr(0, dot));
}

std::int32_t materialRow(const std::string& name) {
    engine::RenderStringTables* tables = engine::RenderStringTables::current();
    return tables ? tables->materials.find(name.c_str()) : -1;
}

bool supermotoFor(const QvAssetVehicle& v) {
    return supermotoMode() && v.bikeClass != 0;
}

// A model name of the file, short enough for the component and naming no other folder.
bool usableModelName(const std::string& name) {
    return !name.empty() && name.size() <= engine::UI3DObject::FolderCapacity &&
           name.find("..") == std::string::npos && name.find('/') == std::string::npos &&
           name.find(':') == std::string::npos;
}

} // namespace

AtvSuspensionPoser setAtvSuspensionPoser(AtvSuspensionPoser poser) {
    const AtvSuspensionPoser previous = gPoser;
    gPoser = poser;
    return previous;
}

bool& supermotoMode() {
    static bool on = false;
    return on;
}

// The shared models.

QvVehicleModelLibrary::QvVehicleModelLibrary() = default;
QvVehicleModelLibrary::~QvVehicleModelLibrary() {
    release();
}

void QvVehicleModelLibrary::release() {
    vehicleModels_.clear();
    subObjectModels_.clear();
}

engine::UIAnimated3DComponent* QvVehicleModelLibrary::findVehicleModel(std::string_view mcf) const {
    for (const auto& m : vehicleModels_)
        if (sameName(m->name(), mcf)) return m.get();
    return nullptr;
}

engine::UIStatic3DComponent* QvVehicleModelLibrary::findSubObjectModel(std::string_view slt) const {
    for (const auto& m : subObjectModels_)
        if (sameName(m->name(), slt)) return m.get();
    return nullptr;
}

engine::UIAnimated3DComponent* QvVehicleModelLibrary::vehicleModel(std::string_view mcf) {
    if (engine::UIAnimated3DComponent* found = findVehicleModel(mcf)) return found;
    auto model = std::make_unique<engine::UIAnimated3DComponent>();
    // The rider's ATV shows the menus' own version of its model.
    const std::string file = contains(mcf, "ATV_R") ? std::string("ATV_R_ui") : std::string(mcf);
    model->init(mcf, file, nullptr, nullptr, nullptr, 1, 1);
    model->setTextureDirectory(TextureFolder);
    model->setGeometryDirectory(ModelFolder);
    model->setAnimationDirectory(ModelFolder);
    vehicleModels_.push_back(std::move(model));
    return vehicleModels_.back().get();
}

engine::UIStatic3DComponent* QvVehicleModelLibrary::subObjectModel(std::string_view slt,
                                                                   engine::ParamFile& section) {
    if (engine::UIStatic3DComponent* found = findSubObjectModel(slt)) return found;
    auto model = std::make_unique<engine::UIStatic3DComponent>();
    const engine::Vec3 zero{0, 0, 0, 1}, forward{0, 0, 1, 0}, upward{0, 1, 0, 0};
    engine::Vec3 position, look, up;
    section.readVector("Position", &zero, &position);
    section.readVector("Look", &forward, &look);
    section.readVector("Up", &upward, &up);
    model->init(slt, slt, &position, &look, &up, 1, 1);
    model->setTextureDirectory(TextureFolder);
    model->setGeometryDirectory(ModelFolder);
    subObjectModels_.push_back(std::move(model));
    return subObjectModels_.back().get();
}

// One vehicle's models.

bool QvVehicleCatalogueModels::read(const QvAssetVehicle& vehicle, QvVehicleModelLibrary& library) {
    if (library.raceWorldExists || (vehicle.vehicleType != Bike && vehicle.vehicleType != Atv)) return false;
    const std::string name = vehicle.getName();
    if (!usableModelName(name) || name.find('\\') != std::string::npos) return false;
    engine::ParamFile file;
    const std::string path = std::string(VehicleFolder) + "Anim\\" + name + ".sub";
    if (!file.load(path)) {
        platform::trace(platform::TraceLevel::Warning, "Assets", "%s: no model file %s", name.c_str(),
                        path.c_str());
        return false;
    }
    return read(file, vehicle, library);
}

bool QvVehicleCatalogueModels::read(engine::ParamFile& file, const QvAssetVehicle& vehicle,
                                    QvVehicleModelLibrary& library) {
    if (library.raceWorldExists) return false;
    const bool atv = vehicle.vehicleType == Atv;
    *this = QvVehicleCatalogueModels{};

    std::vector<std::string> values = engine::readRepeatedValues(file, "Base Materials", "Material", 259);
    if (int(values.size()) > MaxMaterials) {
        platform::trace(platform::TraceLevel::Warning, "Assets", "%s lists %zu materials; %d kept",
                        vehicle.getName(), values.size(), MaxMaterials);
        values.resize(MaxMaterials);
    }
    materialCount = int(values.size());
    for (int i = 0; i < materialCount; ++i) {
        const std::string& value = values[std::size_t(i)];
        const std::string base = TextureFolder + value;
        baseMaterials.push_back(base);
        if (contains(value, "Tire")) {
            tireSlot = i;
            supermotoTire = std::string(TextureFolder) + (atv ? "ATV_Tire_SuperMoto" : "Bike_Tire_SuperMoto");
            normalTire = base;
        }
        std::string changed = base;
        if (file.selectSection("Material Changes") && engine::hasUIKey(file, value))
            changed = TextureFolder + engine::readUIText(file, value, "", 259);
        changedMaterials.push_back(changed);
    }
    for (const std::string& m : baseMaterials)
        baseMaterialIndices.push_back(materialRow(m));
    for (const std::string& m : changedMaterials)
        changedMaterialIndices.push_back(materialRow(m));

    if (file.selectSection("Objects")) {
        const std::string mcf = engine::readUIText(file, "MCF", "", 259);
        if (usableModelName(mcf)) uiModel = library.vehicleModel(mcf);
        const std::string supermoto = atv ? "ATV_SM.mcf" : vehicle.bikeClass != 0 ? "QV_SM.mcf" : mcf;
        if (usableModelName(supermoto)) supermotoModel = library.vehicleModel(supermoto);
        int count = readParamInt(file, "NumberOfSubObjects", 0);
        if (count < 0 || count > MaxSubObjects) {
            platform::trace(platform::TraceLevel::Warning, "Assets", "%s: %d sub-objects; %d kept",
                            vehicle.getName(), count, std::clamp(count, 0, MaxSubObjects));
            count = std::clamp(count, 0, MaxSubObjects);
        }
        for (int n = 1; n <= count; ++n) {
            const std::string section = "SubObject" + std::to_string(n);
            if (!file.selectSection(section)) continue;
            const std::string slt = engine::readUIText(file, "SLT", "", 259);
            if (!usableModelName(slt)) continue;
            subObjects.push_back(library.subObjectModel(slt, file));
        }
    }
    subObjectCount = int(subObjects.size());
    return true;
}

engine::UIAnimated3DComponent* QvVehicleCatalogueModels::shownModel(const QvAssetVehicle& vehicle) const {
    return supermotoFor(vehicle) && supermotoModel ? supermotoModel : uiModel;
}

void QvVehicleCatalogueModels::loadResources(bool on, const QvAssetVehicle& vehicle,
                                             const QvVehicleModelLibrary& library) {
    if (!on) {
        for (engine::UIStatic3DComponent* s : subObjects)
            s->unloadModel();
        for (engine::UIAnimated3DComponent* m : {uiModel, supermotoModel})
            if (m) m->unloadModel();
        return;
    }
    if (tireSlot >= 0 && tireSlot < int(changedMaterials.size())) {
        changedMaterials[std::size_t(tireSlot)] = supermotoFor(vehicle) ? supermotoTire : normalTire;
        changedMaterialIndices[std::size_t(tireSlot)] = materialRow(changedMaterials[std::size_t(tireSlot)]);
    }
    for (engine::UIStatic3DComponent* s : subObjects)
        s->setModel(nullptr);
    engine::UIAnimated3DComponent* model = shownModel(vehicle);
    if (!model) return;
    model->setModel(nullptr);
    engine::VelmiranObject* root = model->object();
    if (!root) return;
    // The vehicle's name plate shows the rider's name material.
    if (auto* renderable = dynamic_cast<engine::RenderableObject*>(root))
        if (library.vehicleNameMaterial >= 0 && library.riderNameMaterial >= 0)
            renderable->replaceMaterial(library.vehicleNameMaterial, library.riderNameMaterial);
    const std::string stem = stemOf(model->modelName);
    if (gPoser && (startsWith(stem, "atv_") || startsWith(stem, "atvs_") ||
                   contains(model->modelName, "250q_atv_chasis")))
        if (engine::VelmiranObject* node = root->findByName(stem.c_str())) gPoser(node);
}

bool writeVehicleModelFile(const QvVehicleModelSource& source, std::string& out) {
    std::string text, value;
    const auto usable = [&](const std::string& v) { return !v.empty() && engine::paramTextValue(v, value); };
    if (int(source.materials.size()) > QvVehicleCatalogueModels::MaxMaterials ||
        int(source.subObjects.size()) > QvVehicleCatalogueModels::MaxSubObjects ||
        !usableModelName(source.mcf))
        return false;
    engine::ParamSectionSource base, changes, objects;
    for (const std::string& m : source.materials) {
        if (!usable(m)) return false;
        base.set("Material", value);
    }
    for (const auto& c : source.changes) {
        // A key is a bare name: no blanks, brackets or "=".
        if (c.material.empty() || c.material.find_first_of(" \t[]=;\"") != std::string::npos ||
            !usable(c.changed))
            return false;
        changes.set(c.material, value);
    }
    objects.set("MCF", source.mcf);
    objects.set("NumberOfSubObjects", int(source.subObjects.size()));
    engine::writeParamSection(text, "Base Materials", base);
    engine::writeParamSection(text, "Material Changes", changes);
    engine::writeParamSection(text, "Objects", objects);
    std::vector<engine::ParamSectionSource> subs;
    for (const auto& o : source.subObjects) {
        if (!usableModelName(o.slt) || !usable(o.slt)) return false;
        engine::ParamSectionSource sub;
        sub.set("SLT", value);
        sub.set("Position", o.position);
        subs.push_back(std::move(sub));
    }
    engine::writeNumberedParamSections(text, "SubObject", subs);
    out = std::move(text);
    return true;
}

} // namespace game
