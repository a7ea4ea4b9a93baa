#include "tools/content_build/common_content.h"

#include "engine/pc/material_file_writer.h"
#include "engine/physics/collision_material_writer.h"
#include "tools/content_build/camera_content.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/name_number_content.h"
#include "tools/content_build/race_content.h"
#include "tools/content_build/shadow_content.h"
#include "tools/content_build/shell_content.h"
#include "tools/content_build/source_values.h"
#include "tools/content_build/texture_recipe.h"
#include "tools/content_build/vehicle_content.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace content {
namespace {

namespace fs = std::filesystem;
using engine::SourceLine;

// The figure the drivers are drawn with, which their ragdolls pose.
constexpr const char* DriverFigure = "Driver";
// Where the race looks for the vehicles' and the riders' bundles.
constexpr const char* VehicleFolder = "Veh\\";
constexpr const char* RiderFolder = "Rider\\";

bool failIn(const fs::path& file, const std::string& reason, std::string* error) {
    if (error) *error = file.filename().string() + ": " + reason;
    return false;
}

struct MaterialSource {
    std::string texture;
    std::string vertex = "modellit.xvu", pixel = "default.xpu";
    int cull = -1;      // the template's
    bool blend = false; // alpha blended, without depth writes
    bool fog = true;    // in the scene's fog
    bool depth = true;  // writes depth
};

bool readMaterials(const std::string& text, std::map<std::string, MaterialSource>& out, std::string* error) {
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words[0] != "material" || words.size() < 2)
            return engine::sourceError(line, "a line is \"material <name>\" and its options", error);
        MaterialSource m;
        StatementOptions o;
        int cull = 0, blend = 0;
        if (!o.read(line, words, 2, {"texture", "vertex", "pixel", "cull", "blend", "fog", "depth"}, error) ||
            !o.require("texture", error) || !o.choice("cull", {"none", "cw", "ccw"}, cull, error) ||
            !o.choice("blend", {"none", "alpha"}, blend, error) || !o.yesNo("fog", m.fog, error) ||
            !o.yesNo("depth", m.depth, error))
            return false;
        o.text("texture", m.texture);
        o.text("vertex", m.vertex);
        o.text("pixel", m.pixel);
        if (o.has("cull")) m.cull = cull + 1; // D3DCULL_NONE 1, _CW 2, _CCW 3
        m.blend = blend == 1;
        if (!out.emplace(words[1], m).second)
            return engine::sourceError(line, "material " + words[1] + " comes twice", error);
    }
    return true;
}

pc::MaterialFileDesc materialFile(const MaterialSource& m) {
    pc::MaterialPassDesc pass;
    pass.vertexShaderName = m.vertex;
    pass.pixelShaderName = m.pixel;
    pass.textureMaps = {{m.texture, 1, 0}};
    // Linear filtering between texels and mip levels (the device's "none" would leave the
    // texture unsampled).
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter, engine::SamplerMipFilter})
        pass.samplers[0][std::size_t(k)] = 2;
    const auto set = [&pass](const char* key, std::uint32_t v) {
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    if (m.cull > 0) set("CULLMODE", std::uint32_t(m.cull));
    if (!m.fog) set("FOGENABLE", 0);
    if (!m.depth) set("ZWRITEENABLE", 0);
    if (m.blend) {
        set("ALPHABLENDENABLE", 1);
        set("SRCBLEND", 5);  // D3DBLEND_SRCALPHA
        set("DESTBLEND", 6); // D3DBLEND_INVSRCALPHA
        set("ZWRITEENABLE", 0);
    }
    pc::MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

bool readTemplates(const std::string& text, std::vector<ContentFile>& out, std::string* error) {
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words[0] != "template" || words.size() < 2)
            return engine::sourceError(line, "a line is \"template <name>\" and its options", error);
        StatementOptions o;
        engine::ShaderPassParams params;
        int type = 0;
        if (!o.read(line, words, 2, {"vertex", "pixel", "type"}, error) || !o.require("vertex", error) ||
            !o.require("pixel", error) || !o.choice("type", {"3D", "2D"}, type, error))
            return false;
        o.text("vertex", params.vertexShaderName);
        o.text("pixel", params.pixelShaderName);
        params.shaderType = type;
        pc::MaterialFileDesc file;
        file.defaultShaderParams = params;
        out.push_back(
            textFile("AppStart\\" + words[1] + ".dxm", pc::writeMaterialFile(file), {"dxm", "param_file"}));
    }
    return true;
}

bool readPixelShaders(const std::string& text, std::set<std::string>& names, std::string* error) {
    std::vector<std::string> words;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words.size() != 2 || words[0] != "pixel" || fs::path(words[1]).extension() != ".xpu")
            return engine::sourceError(line, "a line is \"pixel <name>.xpu\"", error);
        names.insert(words[1]);
    }
    return true;
}

} // namespace

std::vector<fs::path> filesOf(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == extension) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

bool readSourceFile(const fs::path& path, std::string& out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        if (error) *error = path.string() + " cannot be read";
        return false;
    }
    out = text.str();
    return true;
}

bool readModelFolder(const fs::path& folder, std::map<std::string, ModelSource>& out, std::string* error) {
    for (const fs::path& file : filesOf(folder, ".model")) {
        std::string text, reason;
        if (!readSourceFile(file, text, error)) return false;
        ModelSource model;
        model.name = file.stem().string();
        if (!parseModelSource(text, model, &reason)) return failIn(file, reason, error);
        if (!out.emplace(model.name, std::move(model)).second)
            return failIn(file, "another model has its name", error);
    }
    return true;
}

bool readModels(const fs::path& common, std::map<std::string, ModelSource>& out, std::string* error) {
    return readModelFolder(common / "models", out, error);
}

bool vehicleMaterials(const fs::path& common, std::vector<std::string>& opaque,
                      std::vector<std::string>& blended, std::string* error) {
    opaque.clear();
    blended.clear();
    std::map<std::string, ModelSource> vehicles;
    if (!readModelFolder(common / "vehicles", vehicles, error)) return false;
    std::string text, reason;
    const fs::path materialList = common / "materials.txt";
    std::map<std::string, MaterialSource> materials;
    if (!readSourceFile(materialList, text, error) || !readMaterials(text, materials, &reason))
        return failIn(materialList, reason, error);
    std::set<std::string> names;
    for (const auto& [name, model] : vehicles)
        names.insert(model.materials.begin(), model.materials.end());
    for (const std::string& name : names) {
        const auto m = materials.find(name);
        if (m == materials.end()) return failIn(materialList, "there is no material " + name, error);
        (m->second.blend ? blended : opaque).push_back("Tex\\" + name);
    }
    // The racers' plates the race puts in the place of the blank one.
    return plateMaterials(common, opaque, error);
}

bool buildCommon(const fs::path& common, ContentArchive& out, std::string* error) {
    std::string text, reason;
    out = ContentArchive{"Common.pak", {}, {}};

    // Shaders: the vertex programs as written, each pixel shader as four zero bytes.
    ContentBundle shaders{"WorldShaders.res", {}};
    std::set<std::string> vertexNames, pixelNames;
    for (const fs::path& file : filesOf(common / "shaders", ".xvu")) {
        if (!readSourceFile(file, text, error)) return false;
        vertexNames.insert(file.filename().string());
        shaders.files.push_back(textFile("Shaders\\" + file.filename().string(), text, {"shaders"}));
    }
    const fs::path pixelList = common / "shaders" / "pixel_shaders.txt";
    if (!readSourceFile(pixelList, text, error) || !readPixelShaders(text, pixelNames, &reason))
        return failIn(pixelList, reason, error);
    for (const std::string& name : pixelNames)
        shaders.files.push_back({"Shaders\\" + name, std::vector<std::uint8_t>(4, 0), {"shaders"}});

    ContentBundle startup{"startup.res", {}};
    const fs::path templates = common / "templates.txt";
    if (!readSourceFile(templates, text, error) || !readTemplates(text, startup.files, &reason))
        return failIn(templates, reason, error);

    std::map<std::string, TextureRecipe> textures;
    for (const fs::path& file : filesOf(common / "textures", ".tex")) {
        if (!readSourceFile(file, text, error)) return false;
        TextureRecipe recipe;
        recipe.name = file.stem().string();
        if (!parseTextureRecipe(text, recipe, &reason)) return failIn(file, reason, error);
        textures.emplace(recipe.name, std::move(recipe));
    }

    const fs::path materialList = common / "materials.txt";
    std::map<std::string, MaterialSource> materials;
    if (!readSourceFile(materialList, text, error) || !readMaterials(text, materials, &reason))
        return failIn(materialList, reason, error);
    // The static models the tracks place and the vehicles' models, the physics' bodies with
    // their rays and planes.
    std::map<std::string, ModelSource> models, vehicles;
    if (!readModels(common, models, error) || !readModelFolder(common / "vehicles", vehicles, error))
        return false;

    // The race reads the vehicles' own materials and textures, and then their drivers', each
    // group inside its own bundle; what the static models share with them stays loose.
    enum Group { Loose, Vehicle, Rider };
    std::map<std::string, Group> materialGroup;
    for (const auto& [name, model] : models)
        for (const std::string& m : model.materials)
            materialGroup[m] = Loose;
    for (const auto& [name, model] : vehicles)
        for (const std::string& m : model.materials)
            if (!materialGroup.count(m) || (materialGroup[m] == Rider && name != DriverFigure))
                materialGroup[m] = name == DriverFigure ? Rider : Vehicle;
    const auto groupOf = [&materialGroup](const std::string& material) {
        const auto g = materialGroup.find(material);
        return g == materialGroup.end() ? Loose : g->second;
    };
    std::map<std::string, Group> textureGroup;
    for (const auto& [name, m] : materials) {
        const Group g = groupOf(name);
        const auto t = textureGroup.find(m.texture);
        // A texture of both a vehicle's and a driver's material goes with the vehicles, read first.
        const bool both = t != textureGroup.end() && t->second != g && t->second != Loose && g != Loose;
        textureGroup[m.texture] = t == textureGroup.end() || t->second == g ? g : both ? Vehicle : Loose;
    }
    ContentBundle vehicleMaterialBundle{std::string(VehicleFolder) + "Vehicle_mat.res", {}};
    ContentBundle vehicleTextureBundle{std::string(VehicleFolder) + "Vehicle_tex.res", {}};
    ContentBundle riderMaterialBundle{std::string(RiderFolder) + "Rider_mat.res", {}};
    ContentBundle riderTextureBundle{std::string(RiderFolder) + "Rider_tex.res", {}};
    // The drivers' figure and ragdoll, which the race reads in its riders' step.
    ContentBundle riderPoolBundle{std::string(RiderFolder) + "RiderPool.res", {}};
    const auto place = [&](Group g, bool texture, ContentFile file) {
        if (g == Loose)
            out.loose.push_back(std::move(file));
        else
            (g == Vehicle ? (texture ? vehicleTextureBundle : vehicleMaterialBundle)
                          : (texture ? riderTextureBundle : riderMaterialBundle))
                .files.push_back(std::move(file));
    };
    for (const auto& [name, recipe] : textures) {
        const auto g = textureGroup.find(name);
        place(g == textureGroup.end() ? Loose : g->second, true,
              {"Tex\\" + name + ".dxt", engine::writeTextureImage(recipeTexture(recipe)), {"dxt"}});
    }
    for (const auto& [name, m] : materials) {
        if (!textures.count(m.texture))
            return failIn(materialList, name + ": no texture " + m.texture, error);
        if (!vertexNames.count(m.vertex))
            return failIn(materialList, name + ": no vertex shader " + m.vertex, error);
        if (!pixelNames.count(m.pixel))
            return failIn(materialList, name + ": no pixel shader " + m.pixel, error);
        place(
            groupOf(name), false,
            textFile("Tex\\" + name + ".dxm", pc::writeMaterialFile(materialFile(m)), {"dxm", "param_file"}));
    }
    std::set<std::string> vehicleNames;
    for (auto& [name, model] : vehicles)
        if (!vehicleNames.insert(name).second || !models.emplace(name, std::move(model)).second)
            return failIn(common / "vehicles" / (name + ".model"), "a static model has its name", error);
    for (const auto& [name, model] : models) {
        const fs::path source =
            common / (vehicleNames.count(name) ? "vehicles" : "models") / (name + ".model");
        for (const std::string& m : model.materials)
            if (!materials.count(m)) return failIn(source, "no material " + m, error);
        const ModelMesh mesh = buildModelMesh(model);
        (name == DriverFigure ? riderPoolBundle.files : out.loose)
            .push_back({"Geo\\" + name + ".dxg",
                        engine::writeGeometryFile(modelGeometry(
                            model, mesh,
                            vehicleNames.count(name) ? vehicleFarLevels(model) : std::vector<FarLevel>{})),
                        {"geometry_file"}});
        std::vector<std::uint8_t> collision = modelCollision(model, mesh);
        if (model.collisionMaterial >= 0 && collision.empty())
            return failIn(source, "its collision mesh cannot be written", error);
        if (!collision.empty())
            out.loose.push_back({"Col\\" + name + ".col", std::move(collision), {"collision_file"}});
        if (!model.bodyBoxes.empty()) {
            std::vector<std::uint8_t> rays = modelBodyRays(model), planes = modelBodyPlanes(model);
            if (rays.empty() || planes.empty()) return failIn(source, "its body cannot be written", error);
            // In the vehicles' collision folder, where the vehicles look while they load.
            out.loose.push_back({"Veh\\Col\\" + name + "m.col", std::move(rays), {"collision_file"}});
            out.loose.push_back({"Veh\\Col\\" + name + "f.col", std::move(planes), {"collision_file"}});
        }
    }

    const fs::path collisionMaterials = common / "collision_materials.txt";
    engine::CollisionMaterialFileSource table;
    if (!readSourceFile(collisionMaterials, text, error) ||
        !engine::parseCollisionMaterialSource(text, table, &reason))
        return failIn(collisionMaterials, reason, error);
    const std::string cmt = engine::writeCollisionMaterialFile(table, &reason);
    if (cmt.empty()) return failIn(collisionMaterials, reason, error);
    out.loose.push_back(textFile("Col\\template.cmt", cmt, {"collision_materials", "param_file"}));

    if (!buildVehicleFiles(common, out.loose, error)) return false;
    // The drivers' ragdolls pose the driver's figure.
    const auto figure = models.find(DriverFigure);
    if (figure == models.end())
        return failIn(common / "vehicles", std::string("no ") + DriverFigure + ".model", error);
    if (!buildRiderFiles(common, figure->second, riderPoolBundle.files, error)) return false;

    out.bundles = {std::move(startup), std::move(shaders)};
    for (ContentBundle* group : {&vehicleMaterialBundle, &vehicleTextureBundle, &riderPoolBundle,
                                 &riderMaterialBundle, &riderTextureBundle})
        if (!group->files.empty()) out.bundles.push_back(std::move(*group));
    return buildShadows(common, vertexNames, pixelNames, out, error) && buildCameras(common, out, error) &&
           buildRaceCommon(common, out, error) && buildShellCommon(common, out, error) &&
           buildNameNumbers(common, out, error);
}

pc::MaterialFileDesc texturedMaterial(const std::string& texture) {
    MaterialSource m;
    m.texture = texture;
    return materialFile(m);
}

} // namespace content
