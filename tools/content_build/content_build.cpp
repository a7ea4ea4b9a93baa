#include "tools/content_build/content_build.h"

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/noise_field.h"
#include "tools/content_build/race_content.h"
#include "tools/content_build/sound_content.h"
#include "tools/content_build/sound_lists.h"
#include "tools/content_build/track_builder.h"
#include "tools/content_build/ui_content.h"

#include <algorithm>

namespace content {
namespace {

namespace fs = std::filesystem;

// A stadium's crowd from its folder's "crowd.list", as its scene's sections.
bool trackCrowd(const fs::path& root, const fs::path& folder, const std::string& unit,
                std::vector<std::pair<std::string, engine::ParamSectionSource>>& out, std::string* error) {
    const fs::path file = folder / "crowd.list";
    if (!fs::exists(file)) return true;
    std::string text, reason;
    std::vector<SoundRecipe> recipes;
    if (!readSourceFile(file, text, error) || !readSoundRecipes(root / "sounds", recipes, error))
        return false;
    SoundListsSource lists;
    if (!readSoundLists(text, listedSounds(recipes), lists, &reason) ||
        !engine::crowdSoundSections(out, lists.crowd, &reason)) {
        if (error) *error = unit + "/crowd.list: " + reason;
        return false;
    }
    return true;
}

bool buildTrackUnit(const fs::path& root, const std::string& unit, ContentArchive& out, std::string* error,
                    const std::string& envFolder = "Env\\", const std::string& rename = {}) {
    const fs::path folder = root / "tracks" / unit;
    std::string text, reason;
    if (!readSourceFile(folder / "track.txt", text, error)) return false;
    TrackSource track;
    if (!parseTrackSource(text, track, &reason)) {
        if (error) *error = unit + "/track.txt: " + reason;
        return false;
    }
    if (track.name != unit) {
        if (error) *error = unit + "/track.txt: the track is named " + track.name + ", not after its folder";
        return false;
    }
    track.envFolder = envFolder;
    if (!rename.empty()) track.name = rename;
    std::map<std::string, TextureRecipe> recipes;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".tex") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (!readSourceFile(file, text, error)) return false;
        TextureRecipe recipe;
        recipe.name = file.stem().string();
        if (!parseTextureRecipe(text, recipe, &reason)) {
            if (error) *error = unit + "/" + file.filename().string() + ": " + reason;
            return false;
        }
        recipes.emplace(recipe.name, std::move(recipe));
    }
    std::map<std::string, ModelSource> models;
    VehicleMaterials vehicles;
    if (!readModels(root / "common", models, error) ||
        !vehicleMaterials(root / "common", vehicles.opaque, vehicles.blended, error))
        return false;
    std::vector<std::pair<std::string, engine::ParamSectionSource>> sceneSections;
    if (!trackCrowd(root, folder, unit, sceneSections, error)) return false;
    if (!buildTrack(track, recipes, models, out, &reason, vehicles, sceneSections)) {
        if (error) *error = unit + ": " + reason;
        return false;
    }
    if (!buildTrackActivities(folder, track, out, &reason, unit)) {
        if (error) *error = unit + "/" + reason;
        return false;
    }
    return true;
}

bool byName(const ContentFile& a, const ContentFile& b) {
    return engine::comparePakNames(a.name, b.name) < 0;
}

} // namespace

std::vector<std::string> contentUnits(const fs::path& root) {
    std::vector<std::string> units{"Common"};
    if (fs::is_directory(root / "sounds")) units.push_back("Sound");
    if (fs::is_directory(root / "ui")) units.push_back("FrontEnd");
    std::vector<std::string> tracks;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(root / "tracks", ec))
        if (e.is_directory() && fs::exists(e.path() / "track.txt"))
            tracks.push_back(e.path().filename().string());
    std::sort(tracks.begin(), tracks.end());
    units.insert(units.end(), tracks.begin(), tracks.end());
    return units;
}

bool buildUnit(const fs::path& root, const std::string& unit, ContentArchive& out, std::string* error) {
    // Whatever ran before, the noise starts from the same tables.
    prepareNoise();
    if (unit == "Common") return buildCommon(root / "common", out, error);
    if (unit == "Sound" && fs::is_directory(root / "sounds")) return buildSounds(root / "sounds", out, error);
    if (unit == "FrontEnd" && fs::is_directory(root / "ui")) return buildFrontEnd(root / "ui", out, error);
    const std::vector<std::string> units = contentUnits(root);
    if (std::find(units.begin(), units.end(), unit) == units.end()) {
        if (error) *error = "there is no unit " + unit;
        return false;
    }
    return buildTrackUnit(root, unit, out, error);
}

bool buildUserTrack(const fs::path& root, const std::string& unit, const std::string& name,
                    ContentArchive& out, std::string* error) {
    prepareNoise();
    const std::vector<std::string> units = contentUnits(root);
    if (unit == "Common" || unit == "Sound" || std::find(units.begin(), units.end(), unit) == units.end()) {
        if (error) *error = "there is no track " + unit;
        return false;
    }
    std::string track;
    if (!game::userTrackNameFromArchive(name + ".pak", track, error) || track != name) {
        if (error && error->empty()) *error = name + " cannot be a user track's name";
        return false;
    }
    return buildTrackUnit(root, unit, out, error, "UserTracks\\", name);
}

bool buildAll(const fs::path& root, std::vector<ContentArchive>& out, std::string* error) {
    out.clear();
    for (const std::string& unit : contentUnits(root)) {
        ContentArchive archive;
        if (!buildUnit(root, unit, archive, error)) return false;
        out.push_back(std::move(archive));
    }
    return true;
}

bool bundleImage(const ContentBundle& bundle, std::vector<std::uint8_t>& out, std::string* error) {
    std::vector<ContentFile> files = bundle.files;
    std::stable_sort(files.begin(), files.end(), byName);
    engine::BundleWriter writer;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The bundle would hold both, and only the later could be read.
        if ((i > 0 && engine::comparePakNames(files[i - 1].name, files[i].name) == 0) ||
            !writer.add(files[i].name, std::move(files[i].bytes))) {
            if (error) *error = bundle.name + " cannot hold " + files[i].name;
            return false;
        }
    }
    engine::BundleOptions options;
    options.blocked = options.blockTable = options.compress = true;
    out = writer.build(options);
    return true;
}

bool archiveImage(const ContentArchive& archive, std::vector<std::uint8_t>& out, std::string* error) {
    engine::PakWriter pak;
    const auto add = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        if (pak.add("data\\" + name, std::move(bytes))) return true;
        if (error) *error = archive.name + " cannot hold data\\" + name;
        return false;
    };
    for (const ContentFile& f : archive.loose)
        if (!add(f.name, f.bytes)) return false;
    for (const ContentBundle& b : archive.bundles) {
        std::vector<std::uint8_t> image;
        if (!bundleImage(b, image, error) || !add(b.name, std::move(image))) return false;
    }
    out = pak.build();
    return true;
}

} // namespace content
