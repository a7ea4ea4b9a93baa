#include "tools/content_build/vehicle_content.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/car_physics_file.h"
#include "tools/content_build/common_content.h"

#include <algorithm>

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

} // namespace content
