// The 3D models of the catalogue's motocross bikes and ATVs on the customisation and
// selection pages: each vehicle's model file names its materials, the material changes of
// its colour scheme, its UI model, its supermoto model and its sub-objects; the UI models and
// the sub-object models are shared between vehicles through the library's two arrays.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ParamFile;
class UIAnimated3DComponent;
class UIStatic3DComponent;
class VelmiranObject;
} // namespace engine

namespace game {

class QvAssetVehicle;

// The front-end pages' pose of an ATV's suspension on its UI model node (swing arm, wheels,
// A-arms, tie rods, hubs); none until the pages install theirs.
using AtvSuspensionPoser = void (*)(engine::VelmiranObject* node);
AtvSuspensionPoser setAtvSuspensionPoser(AtvSuspensionPoser poser);
// The process-wide supermoto-mode switch.
bool& supermotoMode();

// The library's shared models, each found by name, and its two default name materials.
class QvVehicleModelLibrary {
public:
    QvVehicleModelLibrary();
    ~QvVehicleModelLibrary();
    QvVehicleModelLibrary(const QvVehicleModelLibrary&) = delete;
    QvVehicleModelLibrary& operator=(const QvVehicleModelLibrary&) = delete;

    // The UI model read from "Veh\Anim\" and that motion-controller file, made (not yet
    // loaded) when new.
    engine::UIAnimated3DComponent* vehicleModel(std::string_view mcf);
    // The sub-object model of that "SLT" name, built from the selected section when new.
    engine::UIStatic3DComponent* subObjectModel(std::string_view slt, engine::ParamFile& section);
    engine::UIAnimated3DComponent* findVehicleModel(std::string_view mcf) const;
    engine::UIStatic3DComponent* findSubObjectModel(std::string_view slt) const;
    int vehicleModelCount() const { return int(vehicleModels_.size()); }
    int subObjectModelCount() const { return int(subObjectModels_.size()); }
    // Deletes the shared models.
    void release();

    // Material rows: the name material of the vehicles' own models, replaced in a loaded
    // UI model by the riders' (-1: none).
    std::int32_t vehicleNameMaterial = -1;
    std::int32_t riderNameMaterial = -1;
    // While a race world exists no model file is read.
    bool raceWorldExists = false;

private:
    std::vector<std::unique_ptr<engine::UIAnimated3DComponent>> vehicleModels_;
    std::vector<std::unique_ptr<engine::UIStatic3DComponent>> subObjectModels_;
};

// One bike's or ATV's models and materials.
struct QvVehicleCatalogueModels {
    static constexpr int MaxMaterials = 64;
    static constexpr int MaxSubObjects = 32;

    engine::UIAnimated3DComponent* uiModel = nullptr;
    engine::UIAnimated3DComponent* supermotoModel = nullptr;
    std::vector<engine::UIStatic3DComponent*> subObjects;
    // Material names ("Veh\Tex\<name>") and their rows in the material table (-1 when it has
    // none); the changed materials are those loadResources draws with.
    std::vector<std::string> baseMaterials, changedMaterials;
    std::vector<std::int32_t> baseMaterialIndices, changedMaterialIndices;
    int materialCount = 0;
    int subObjectCount = 0;
    int tireSlot = -1;
    std::string supermotoTire, normalTire;
    std::string plateNumberFontMaterial;

    // Reads "Veh\Anim\<vehicle name>.sub" (the model file); false when it is missing or a
    // race world exists.
    bool read(const QvAssetVehicle& vehicle, QvVehicleModelLibrary& library);
    // The same from a model file already open.
    bool read(engine::ParamFile& file, const QvAssetVehicle& vehicle, QvVehicleModelLibrary& library);
    // true: the tire slot set for the mode, the sub-objects and the vehicle's UI model (the
    // supermoto one in supermoto mode for a bike of a class other than 0) loaded; false:
    // their models released.
    void loadResources(bool on, const QvAssetVehicle& vehicle, const QvVehicleModelLibrary& library);
    // The model the pages show for the vehicle now.
    engine::UIAnimated3DComponent* shownModel(const QvAssetVehicle& vehicle) const;
};

// A model file as our tools write it.
struct QvVehicleModelSource {
    struct Change {
        std::string material, changed;
    };
    struct SubObject {
        std::string slt;
        engine::Vec3 position{0, 0, 0, 1};
    };
    std::vector<std::string> materials; // names under "Veh\Tex\"
    std::vector<Change> changes;
    std::string mcf;
    std::vector<SubObject> subObjects;
};
// The text of "Veh\Anim\<name>.sub"; false (out untouched) for a name or value no model
// file can hold.
bool writeVehicleModelFile(const QvVehicleModelSource& source, std::string& out);

} // namespace game
