#include "tools/content_build/shell_content.h"

#include "engine/core/data/param_file.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_options.h"
#include "tools/content_build/common_content.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace content {
namespace {

namespace fs = std::filesystem;

bool failIn(const std::string& file, const std::string& reason, std::string* error) {
    if (error) *error = file + ": " + reason;
    return false;
}

// A stunt table as the game reads it, with what would make it a poor one.
bool checkStuntTable(const std::string& name, const std::string& text, std::string* error) {
    engine::ParamFile file;
    if (!file.loadText(text)) return failIn(name, "it does not read as a parameter file", error);
    for (int s = 0; s < file.sectionCount(); ++s) {
        char section[64] = {};
        file.sectionName(s, section, sizeof section);
        if (std::string(section) == "Depreciation") continue;
        int number = 0;
        char rest = 0;
        if (std::sscanf(section, "Stunt%2d%c", &number, &rest) != 1 || number < 1 ||
            number > game::QvStuntTable::StuntCount)
            return failIn(name, std::string("section ") + section + " names no stunt", error);
    }
    game::QvStuntTable table;
    table.read(file);
    std::set<std::uint8_t> keys;
    for (int i = 0; i < game::QvStuntTable::StuntCount; ++i) {
        char section[16];
        std::snprintf(section, sizeof section, "Stunt%02d", i + 1);
        if (!file.selectSection(section)) continue;
        const game::QvStuntEntry* stunt = table.getStunt(i);
        if (!stunt->info->name[0]) return failIn(name, std::string(section) + " has no name", error);
        if (i < game::QvStuntTable::KeyedStunts && stunt->keyFlags && !keys.insert(stunt->keyFlags).second)
            return failIn(name, std::string(section) + " takes the keys of another stunt", error);
    }
    return true;
}

// The catalogues as the library reads them, with what a menu would trip over: a challenge
// whose vehicles, driver or prize the catalogue lacks, a driver without its gear set, a
// vehicle of ours without a skin.
bool checkCatalogues(const std::string& vehicles, const std::string& gear, const std::string& riders,
                     const std::string& challenges, const std::string& sub, std::string* error) {
    engine::ParamFile v, g, r, c, s;
    v.loadText(vehicles);
    g.loadText(gear);
    r.loadText(riders);
    c.loadText(challenges);
    game::QvSettings settings;
    game::QvAssetLibrary library(&settings);
    library.loadCatalogues(&v, &g, &r, &c);
    for (int type = 2; type < game::VehicleTypeCount; ++type)
        if (library.getVehicleList(type, 2)->count() == 0)
            return failIn("catalogues/Vehicles.dat",
                          std::string(game::vehicleTypeName(type)) + " has no skin", error);
    game::QvAssetList& list = library.challenges();
    for (int i = 0; i < list.count(); ++i) {
        const auto* ch = dynamic_cast<const game::QvAssetChallenge*>(list.getAsset(i));
        const std::string name = std::string("challenge ") + list.getName(i);
        if (!ch || !ch->playerVehicle || !ch->opponentVehicle || !ch->opponentRider || !ch->prize)
            return failIn("catalogues/Challenges.dat",
                          name + " names a vehicle, driver or prize the catalogue lacks", error);
        if (ch->trackName.empty() || ch->activityName.empty())
            return failIn("catalogues/Challenges.dat", name + " names no track or activity", error);
    }
    game::QvAssetList* drivers = library.getList(game::QvAssetLibrary::ComputerRiders);
    for (int i = 0; i < drivers->count(); ++i) {
        const auto* d = dynamic_cast<const game::QvComputerPlayerAsset*>(drivers->getAsset(i));
        if (!d || !library.findGearSet(d->uniform))
            return failIn("catalogues/Riders.dat",
                          std::string(drivers->getName(i)) + " wears no gear set of Gear.dat", error);
    }
    // The gear set's items, as its sub-file names them.
    s.loadText(sub);
    if (!s.selectSection("Material Changes"))
        return failIn("catalogues/ZUV1.sub", "it has no [Material Changes]", error);
    for (const char* slot :
         {"K2R_Helmet_01", "Ardenne_Jersey_01", "Peakstride_Boots_01", "RedHawks_Goggles_02"}) {
        const std::string item = engine::readParamText(s, slot, "", 63);
        if (!library.findEntry(item))
            return failIn("catalogues/ZUV1.sub", std::string(slot) + " names no item of Gear.dat", error);
    }
    return true;
}

// Read as the settings load reads them: every trigger sound, every mix whole.
// trackNames: the stock tracks of Tracks.dat, which every season's round must run on.
bool checkOptions(const std::string& championships, const std::string& mixes,
                  const std::vector<std::string>& trackNames, std::string* error) {
    engine::ParamFile c;
    c.loadText(championships);
    game::QvSeasons seasons;
    std::string why;
    if (!game::readChampionships(c, seasons, &why)) return failIn("options/Championships.dat", why, error);
    std::vector<game::QvChampionship*> all;
    for (game::QvChampionship* season : seasons.inSaveOrder())
        all.push_back(season);
    all.push_back(&seasons.nationalCar);
    for (game::QvChampionship* season : all) {
        if (season->triggers().empty())
            return failIn("options/Championships.dat", "a season has no trigger", error);
        // Every round runs on a stock track.
        if (season->tracks().empty())
            return failIn("options/Championships.dat", "a season names no track", error);
        for (std::size_t round = 0; round < std::size_t(game::QvChampionship::Weeks); ++round)
            if (season->trackOfRound(int(round), trackNames) < 0)
                return failIn("options/Championships.dat",
                              "a season names a track that Tracks.dat does not list: " +
                                  season->tracks()[round % season->tracks().size()],
                              error);
    }
    engine::ParamFile m;
    m.loadText(mixes);
    game::QvSettings settings;
    game::resetMixes(settings);
    if (!game::loadMixes(settings, m, &why)) return failIn("options/mix.pb", why, error);
    for (const char* section : {"GameMix", "RockMix", "NightMix", "EngineMix", "CustomMix"}) {
        if (!m.selectSection(section))
            return failIn("options/mix.pb", std::string("no section [") + section + "]", error);
        for (const char* key :
             {"MusicVolume", "FXVolume", "CrowdVolume", "EngineVolume", "UIFXVolume", "UIMusicVolume"})
            if (m.countKey(key) != 1)
                return failIn("options/mix.pb", std::string("[") + section + "] needs one " + key, error);
    }
    return true;
}

} // namespace

bool buildShellCommon(const fs::path& common, ContentArchive& out, std::string* error) {
    ContentBundle stunts{"StuntInfo.res", {}};
    for (int kind = 0; kind < game::QvStuntTable::KindCount; ++kind) {
        const std::string file = game::stuntTableFileName(kind);
        const std::string name = "stunts/" + file;
        std::string text;
        if (!readSourceFile(common / "stunts" / file, text, error) || !checkStuntTable(name, text, error))
            return false;
        stunts.files.push_back(textFile("Rider\\Anim\\" + file, text, {"stunt_table", "param_file"}));
    }
    out.bundles.push_back(std::move(stunts));

    const fs::path folder = common / "catalogues";
    std::string vehicles, gear, riders, challenges, sub, tracks;
    if (!readSourceFile(folder / "Vehicles.dat", vehicles, error) ||
        !readSourceFile(folder / "Gear.dat", gear, error) ||
        !readSourceFile(folder / "Riders.dat", riders, error) ||
        !readSourceFile(folder / "Challenges.dat", challenges, error) ||
        !readSourceFile(folder / "ZUV1.sub", sub, error) ||
        !readSourceFile(folder / "Tracks.dat", tracks, error))
        return false;
    if (!checkCatalogues(vehicles, gear, riders, challenges, sub, error)) return false;
    out.bundles.push_back({"Assets.res",
                           {textFile("Veh\\Vehicles.dat", vehicles, {"vehicle_catalogue", "param_file"}),
                            textFile("Rider\\Gear.dat", gear, {"gear_catalogue", "param_file"}),
                            textFile("Rider\\Riders.dat", riders, {"rider_catalogue", "param_file"}),
                            textFile("UI\\Challenges.dat", challenges, {"challenge_catalogue", "param_file"}),
                            textFile("Rider\\Anim\\ZUV1.sub", sub, {"gear_catalogue", "param_file"})}});
    engine::ParamFile t;
    t.loadText(tracks);
    if (!t.selectSection("Tracks") || t.countKey("track") == 0)
        return failIn("catalogues/Tracks.dat", "it lists no track", error);
    std::vector<std::string> trackNames;
    const int trackCount = t.countKey("track");
    t.section().setRestart(false);
    for (int i = 0; i < trackCount; ++i)
        trackNames.push_back(engine::readParamText(t, "track", "", 64));
    t.section().setRestart(true);
    out.bundles.push_back(
        {"TrackList.res", {textFile("UI\\Tracks.dat", tracks, {"track_list", "param_file"})}});

    std::string championships, mixes;
    if (!readSourceFile(common / "options" / "Championships.dat", championships, error) ||
        !readSourceFile(common / "options" / "mix.pb", mixes, error) ||
        !checkOptions(championships, mixes, trackNames, error))
        return false;
    out.bundles.push_back(
        {"Settings.res",
         {textFile("Aud\\mix.pb", mixes, {"audio_mix", "param_file"}),
          textFile("UI\\Championships.dat", championships, {"championships", "param_file"})}});
    return true;
}

} // namespace content
