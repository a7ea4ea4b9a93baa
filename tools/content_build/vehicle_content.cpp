#include "tools/content_build/vehicle_content.h"

#include "engine/core/data/param_file.h"
#include "game/vehicles/car_physics_file.h"
#include "tools/content_build/common_content.h"

#include <algorithm>

namespace content {

namespace fs = std::filesystem;

bool carPhysicsFile(const std::string& source, std::string& out, std::string* error) {
    engine::ParamFile file;
    file.loadText(source);
    engine::Vec3 centre{0, 0, 0, 1};
    if (file.selectSection("Mass Properties")) file.readVector("CofG", &centre, &centre);
    game::CarPhysicsParameters params;
    std::string reason;
    if (game::readCarPhysics(file, params, centre, nullptr, &reason) != game::CarPhysicsResult::Loaded) {
        if (error) *error = reason;
        return false;
    }
    // The keys the car writes come from its parameters; what is left goes through as it stands.
    engine::ParamFile carKeys;
    carKeys.loadText(game::writeCarPhysicsFile(params));
    game::OtherParamSections others;
    for (int s = 0; s < file.sectionCount(); ++s) {
        char name[1024];
        file.sectionName(s, name, sizeof name);
        for (int k = 0; k < file.keyCount(s); ++k) {
            std::string key, value, text;
            file.keyAt(s, k, key, value);
            if (carKeys.selectSection(name) && carKeys.countKey(key) > 0) continue;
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
    out = game::writeCarPhysicsFile(params, others);
    return true;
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
        if (!carPhysicsFile(text, written, &reason)) {
            if (error) *error = "vehicles/" + path.filename().string() + ": " + reason;
            return false;
        }
        out.push_back(textFile("Veh\\" + path.filename().string(), written, {"car_physics", "param_file"}));
    }
    return true;
}

} // namespace content
