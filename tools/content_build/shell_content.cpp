#include "tools/content_build/shell_content.h"

#include "engine/core/data/param_file.h"
#include "game/shell/qv_stunt_table.h"
#include "tools/content_build/common_content.h"

#include <cstdio>
#include <set>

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
    return true;
}

} // namespace content
