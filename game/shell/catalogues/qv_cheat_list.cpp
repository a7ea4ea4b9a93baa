#include "game/shell/catalogues/qv_cheat_list.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_track_list.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// A text the reader gives back as it stands: no quotes, no control characters, within its
// capacity; a name also without what the section grammar reads as its own.
bool writable(std::string_view text, std::size_t capacity, bool name) {
    if (text.empty() || text.size() > capacity || hasControl(text)) return false;
    if (text.find('"') != std::string_view::npos || text.find(';') != std::string_view::npos) return false;
    if (text.front() == ' ' || text.back() == ' ') return false;
    if (name && text.find_first_of("[]=,") != std::string_view::npos) return false;
    return true;
}

void unlockList(QvAssetList* list) {
    if (list) list->setAllLocked(false);
}

} // namespace

const QvCheat* QvCheatList::match(std::string_view typed) const {
    if (engine::equalsNoCase(typed, RefusedCode)) return nullptr;
    for (const QvCheat& cheat : cheats)
        if (engine::equalsNoCase(typed, cheat.key)) return &cheat;
    return nullptr;
}

bool readCheatList(engine::ParamFile& file, QvCheatList& out, std::string* error) {
    out.cheats.clear();
    if (!file.selectSection("Cheats")) return true;
    // The names first: selecting each cheat's section moves the cursor.
    std::vector<std::string> names;
    const int section = file.section().sectionIndex();
    const int keys = file.keyCount(section);
    for (int k = 0; k < keys; ++k) {
        std::string key, value;
        if (!file.keyAt(section, k, key, value) || !engine::equalsNoCase(key, "cheat")) continue;
        if (names.size() == QvCheatList::MaxCheats)
            return fail(error, "more than " + std::to_string(QvCheatList::MaxCheats) + " cheats");
        if (value.empty()) return fail(error, "a cheat entry of [Cheats] is empty");
        if (value.size() > QvCheatList::EffectCapacity || hasControl(value))
            return fail(error, "the cheat name \"" + value.substr(0, 40) + "\" is over-long or unreadable");
        names.push_back(value);
    }
    std::vector<QvCheat> cheats;
    for (const std::string& name : names) {
        if (!file.selectSection(name))
            return fail(error, "the cheat \"" + name + "\" has no section of its own");
        // One longer than the capacity tells an over-long text from one that fits.
        const std::string key =
            engine::readParamText(file, "Key", "NO KEY", int(QvCheatList::TextCapacity) + 1);
        const std::string display =
            engine::readParamText(file, "UnlockDisplay", "NO DISPLAY", int(QvCheatList::TextCapacity) + 1);
        if (key.empty() || key.size() > QvCheatList::TextCapacity || hasControl(key))
            return fail(error, "the cheat \"" + name + "\" has an empty, over-long or unreadable Key");
        if (display.size() > QvCheatList::TextCapacity || hasControl(display))
            return fail(error, "the cheat \"" + name + "\" has an over-long or unreadable UnlockDisplay");
        cheats.push_back({name, upper(key), display});
    }
    out.cheats = std::move(cheats);
    return true;
}

bool writeCheatList(const QvCheatList& list, std::string& out, std::string* error) {
    out.clear();
    if (list.cheats.size() > QvCheatList::MaxCheats)
        return fail(error, "more than " + std::to_string(QvCheatList::MaxCheats) + " cheats");
    for (const QvCheat& cheat : list.cheats) {
        if (!writable(cheat.effect, QvCheatList::EffectCapacity, true))
            return fail(error, "the cheat name \"" + cheat.effect + "\" cannot be written");
        if (!writable(cheat.key, QvCheatList::TextCapacity, false))
            return fail(error, "the cheat \"" + cheat.effect + "\" has a key that cannot be written");
        if (!writable(cheat.display, QvCheatList::TextCapacity, false))
            return fail(error, "the cheat \"" + cheat.effect + "\" has a text that cannot be written");
        for (const QvCheat& other : list.cheats) {
            if (&other == &cheat) break;
            if (engine::equalsNoCase(other.effect, cheat.effect))
                return fail(error, "two cheats are called \"" + cheat.effect + "\"");
        }
    }
    out = "[Cheats]\n";
    for (const QvCheat& cheat : list.cheats)
        out += "cheat = \"" + cheat.effect + "\"\n";
    for (const QvCheat& cheat : list.cheats) {
        out += "\n[" + cheat.effect + "]\n";
        out += "Key = \"" + cheat.key + "\"\n";
        out += "UnlockDisplay = \"" + cheat.display + "\"\n";
    }
    return true;
}

bool applyCheatEffect(std::string_view effect, const QvCheatTargets& t) {
    auto is = [&](const char* name) { return engine::equalsNoCase(effect, name); };
    QvAssetLibrary* lib = t.library;
    auto unlockTracks = [&](const char* filter) {
        if (t.tracks) t.tracks->unlockTracks(filter);
    };
    auto unlockFirstPlane = [&] {
        if (!lib) return;
        if (QvAssetList* planes = lib->getVehicleList(2, 0))
            if (QvAssetEntry* e = planes->entryAt(0)) e->setLocked(false);
    };
    if (is("Everything")) {
        if (t.settings) t.settings->unlockEverything = 1;
    } else if (is("500cc Bike Class")) {
        if (lib) lib->unlockReward(3);
    } else if (is("50cc Bike Class")) {
        if (lib) lib->unlockReward(0);
    } else if (is("All Atvs")) {
        if (lib) unlockList(lib->getVehicleList(1, 0));
    } else if (is("All Bikes")) {
        for (int c = 0; lib && c < 4; ++c)
            unlockList(lib->getVehicleList(0, c));
    } else if (is("All Machines")) {
        for (int type = 0; lib && type < VehicleTypeCount; ++type)
            if (type == 0)
                for (int c = 0; c < 4; ++c)
                    unlockList(lib->getVehicleList(0, c));
            else
                unlockList(lib->getVehicleList(type, 0));
    } else if (is("All Tracks")) {
        unlockTracks("");
        unlockFirstPlane();
    } else if (is("All Gear")) {
        for (int list : {QvAssetLibrary::Helmets, QvAssetLibrary::Jerseys, QvAssetLibrary::Boots,
                         QvAssetLibrary::Goggles, QvAssetLibrary::GearSets})
            if (lib) unlockList(lib->getList(list));
    } else if (is("Freestyle Tracks")) {
        unlockTracks("FS");
    } else if (is("Machines Challenge Tracks")) {
        unlockTracks("MC");
        unlockFirstPlane();
    } else if (is("National Tracks")) {
        unlockTracks("NAT");
    } else if (is("Pro Physics")) {
        for (int b : {5, 7})
            if (lib && lib->builtIn(b)) lib->builtIn(b)->setLocked(false);
    } else if (is("Pro Riders")) {
        for (int kind = 0; lib && kind < 3; ++kind)
            unlockList(lib->getProRiderList(kind));
        if (lib) unlockList(lib->getList(QvAssetLibrary::ComputerRiders));
    } else if (is("Supercross Tracks")) {
        unlockTracks("SX");
    } else if (is("1000000 Store points")) {
        // The profile's add halves what it is given.
        if (t.profile) t.profile->addStorePoints(2000000);
    } else if (is("All Challenges")) {
        if (lib) unlockList(&lib->challenges());
    } else {
        return false;
    }
    return true;
}

} // namespace game
