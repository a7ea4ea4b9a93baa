#include "tools/content_build/vehicle_content.h"

#include "engine/core/data/param_file.h"
#include "engine/physics/particle_system.h"
#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/car_physics_file.h"
#include "tools/content_build/common_content.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace content {

namespace fs = std::filesystem;

namespace {

// The keys of the source that the text a reader wrote does not hold, by section in the
// source's order: what the vehicle base and other readers read goes through as it stands.
bool otherKeys(engine::ParamFile& source, const std::string& written, game::OtherParamSections& others,
               std::string* error) {
    engine::ParamFile known;
    known.loadText(written);
    for (int s = 0; s < source.sectionCount(); ++s) {
        char name[1024];
        source.sectionName(s, name, sizeof name);
        for (int k = 0; k < source.keyCount(s); ++k) {
            std::string key, value, text;
            source.keyAt(s, k, key, value);
            if (known.selectSection(name) && known.countKey(key) > 0) continue;
            if (!engine::paramTextValue(value, text)) {
                if (error) *error = std::string("[") + name + "] " + key + " cannot be written";
                return false;
            }
            const auto at =
                std::find_if(others.begin(), others.end(), [&](const auto& o) { return o.first == name; });
            (at == others.end() ? others.emplace_back(name, engine::ParamSectionSource{}).second : at->second)
                .keys.emplace_back(key, text);
        }
    }
    return true;
}

// Reads the source with read, writes it again with write and the source's other keys.
template <class Params, class Read, class Write>
bool normalised(const std::string& source, Params& params, Read read, Write write, std::string& out,
                std::string* error) {
    engine::ParamFile file;
    file.loadText(source);
    std::string reason;
    if (!read(file, params, &reason)) {
        if (error) *error = reason;
        return false;
    }
    game::OtherParamSections others;
    if (!otherKeys(file, write(params, game::OtherParamSections{}), others, error)) return false;
    out = write(params, others);
    return true;
}

} // namespace

bool carPhysicsFile(const std::string& source, std::string& out, std::string* error) {
    engine::Vec3 centre{0, 0, 0, 1};
    {
        engine::ParamFile file;
        file.loadText(source);
        if (file.selectSection("Mass Properties")) file.readVector("CofG", &centre, &centre);
    }
    game::CarPhysicsParameters params;
    const auto read = [&centre](engine::ParamFile& file, game::CarPhysicsParameters& p, std::string* reason) {
        return game::readCarPhysics(file, p, centre, nullptr, reason) == game::CarPhysicsResult::Loaded;
    };
    return normalised(source, params, read, game::writeCarPhysicsFile, out, error);
}

bool aircraftPhysicsFile(const std::string& fileName, const std::string& source, std::string& out,
                         std::string* error) {
    if (fileName == "biplane.phy") {
        game::BiplanePhysicsParameters params;
        return normalised(source, params, game::readBiplanePhysics, game::writeBiplanePhysicsFile, out,
                          error);
    }
    if (fileName == "chopper.phy") {
        game::HelicopterPhysicsParameters params;
        return normalised(source, params, game::readHelicopterPhysics, game::writeHelicopterPhysicsFile, out,
                          error);
    }
    game::WreckBladeParameters params;
    return normalised(source, params, game::readWreckBladePhysics, game::writeWreckBladePhysicsFile, out,
                      error);
}

bool isAircraftPhysicsFile(const std::string& fileName) {
    return fileName == "biplane.phy" || fileName == "chopper.phy" || fileName == "WreckBlade.phy";
}

bool buildVehicleFiles(const fs::path& common, std::vector<ContentFile>& out, std::string* error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(common / "vehicles", ec))
        if (e.is_regular_file() && e.path().extension() == ".phy") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::string text, written, reason;
        if (!readSourceFile(path, text, error)) return false;
        const std::string name = path.filename().string();
        const bool aircraft = isAircraftPhysicsFile(name);
        if (!(aircraft ? aircraftPhysicsFile(name, text, written, &reason)
                       : carPhysicsFile(text, written, &reason))) {
            if (error) *error = "vehicles/" + path.filename().string() + ": " + reason;
            return false;
        }
        const char* format = name == "biplane.phy" ? "biplane_physics"
                             : aircraft            ? "helicopter_physics"
                                                   : "car_physics";
        out.push_back(textFile("Veh\\" + name, written, {format, "param_file"}));
    }
    return true;
}

namespace {

bool riderProblem(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

std::int32_t readCount(engine::ParamFile& file, const char* key, std::int32_t fallback) {
    std::uint32_t value = static_cast<std::uint32_t>(fallback);
    file.readUInt(key, value, &value);
    return static_cast<std::int32_t>(value);
}

} // namespace

bool checkRiderPhysics(const std::string& source, const ModelSource& figure, std::string* error) {
    engine::ParamFile file;
    file.loadText(source);
    if (!file.selectSection("Physics")) return riderProblem(error, "no [Physics] section");
    const std::int32_t iterations = readCount(file, "NumberOfIterations", 1);
    const std::int32_t parts = readCount(file, "NumberOfParts", 0);
    const std::int32_t forces = readCount(file, "NumberOfForces", 0);
    const std::int32_t constraints = readCount(file, "NumberOfConstraints", 0);
    float rate = 55.0f;
    file.readFloat("SimulationRate", rate, &rate);
    if (const char* problem = engine::ParticleSystem::steppingProblem(iterations, rate))
        return riderProblem(error, std::string("[Physics] ") + problem);
    // The reader's own limit is far above any figure's joints.
    if (parts < 1 || parts > 255 || forces < 0 || forces > 4096 || constraints < 0 || constraints > 4096)
        return riderProblem(error, "[Physics] the part, force or constraint count is out of range");
    char section[32], text[64];
    for (std::int32_t i = 1; i <= parts; ++i) {
        std::snprintf(section, sizeof section, "Part%d", i);
        if (!file.selectSection(section)) return riderProblem(error, std::string("no [") + section + "]");
        file.readString("Type", "", text, sizeof text);
        if (strcasecmp(text, "RigidBody") != 0)
            return riderProblem(error, std::string("[") + section + "] is not a \"RigidBody\"");
        file.readString("Name", "", text, sizeof text);
        if (figure.findNode(text) < 0)
            return riderProblem(error,
                                std::string("[") + section + "] " + text + " is no node of " + figure.name);
    }
    const auto partKey = [&](const char* key, const std::string& where) {
        const std::int32_t n = readCount(file, key, 1);
        if (n >= 1 && n <= parts) return true;
        if (error) *error = "[" + where + "] " + key + " " + std::to_string(n) + " names no part";
        return false;
    };
    for (std::int32_t j = 1; j <= forces; ++j) {
        std::snprintf(section, sizeof section, "Force%d", j);
        file.selectSection(section);
        file.readString("Type", "", text, sizeof text);
        if (strcasecmp(text, "Collision") != 0)
            return riderProblem(error, std::string("[") + section + "] is no force the game makes");
        if (!partKey("Part", section)) return false;
    }
    for (std::int32_t k = 1; k <= constraints; ++k) {
        std::snprintf(section, sizeof section, "Constraint%d", k);
        file.selectSection(section);
        file.readString("Type", "", text, sizeof text);
        if (strcasecmp(text, "PinToPart") == 0) {
            if (!partKey("Part1", section) || !partKey("Part2", section)) return false;
        } else if (strcasecmp(text, "PinToVector") == 0 || strcasecmp(text, "Collision") == 0) {
            if (!partKey("Part", section)) return false;
        } else if (strcasecmp(text, "Terrain") != 0) {
            return riderProblem(error, std::string("[") + section + "] is no constraint the game makes");
        }
    }
    return true;
}

bool buildRiderFiles(const fs::path& common, const ModelSource& figure, std::vector<ContentFile>& out,
                     std::string* error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(common / "riders", ec))
        if (e.is_regular_file() && e.path().extension() == ".phy") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::string text, reason;
        if (!readSourceFile(path, text, error)) return false;
        if (!checkRiderPhysics(text, figure, &reason)) {
            if (error) *error = "riders/" + path.filename().string() + ": " + reason;
            return false;
        }
        out.push_back(textFile(path.filename().string(), text, {"physics_character", "param_file"}));
    }
    return true;
}

} // namespace content
