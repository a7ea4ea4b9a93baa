#include "tools/content_build/ui_content.h"

#include "engine/core/data/localization_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/word_filter.h"
#include "engine/core/data/word_filter_writer.h"
#include "engine/pc/material_file_writer.h"
#include "engine/render/material_keys.h"
#include "engine/render/texture_file.h"
#include "engine/ui/cel_file.h"
#include "engine/ui/flash/swf_font.h"
#include "engine/ui/flash/swf_movie.h"
#include "engine/ui/ui_file_writer.h"
#include "game/shell/catalogues/qv_cheat_list.h"
#include "game/shell/catalogues/qv_credits_file.h"
#include "game/ui/pages/qv_pages_points_store.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/loading_content.h"
#include "tools/flash_build/flash_writer.h"
#include "tools/font_build/bitmap_font.h"
#include "tools/font_build/medal_font.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace content {
namespace {

namespace fs = std::filesystem;

constexpr const char* InterfaceBundle = "UI\\FrontEnd.res";
constexpr const char* GroupBundle = "UI\\Group_Main.res";
// The race's interface: its pages, groups and style sheet, and the overlays' layers.
constexpr const char* RaceInterfaceBundle = "UI\\InGame.res";
constexpr const char* RaceGroupBundle = "UI\\Group_InGame.res";
constexpr const char* FlashFontFile = "Font\\Menu.fff";
constexpr const char* MaterialScript = "MST\\UI_FrontEnd.mst";

bool failIn(const std::string& file, const std::string& reason, std::string* error) {
    if (error) *error = "ui/" + file + ": " + reason;
    return false;
}

std::vector<fs::path> filesOf(const fs::path& folder, const std::string& extension = "") {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

ContentBundle& bundleOf(ContentArchive& out, const std::string& name) {
    for (ContentBundle& b : out.bundles)
        if (b.name == name) return b;
    out.bundles.push_back({name, {}});
    return out.bundles.back();
}

// Every definition goes with the interface; the layers with the group that makes them too.
bool addDefinitions(const fs::path& folder, const std::string& where, const char* interfaceBundle,
                    const char* groupBundle, const std::string& pageListName, ContentArchive& out,
                    std::string* error) {
    const std::vector<fs::path> files = filesOf(folder);
    if (files.empty()) return failIn(where, "there are no definition files", error);
    bool pageList = false;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        const std::string extension = file.extension().string();
        std::string text;
        if (!readSourceFile(file, text, error)) return false;
        engine::ParamFile check;
        if (!check.loadText(text) || check.sectionCount() == 0)
            return failIn(where + "/" + name, "it does not read as a parameter file", error);
        std::vector<std::string> formats{"ui_definition_files", "param_file"};
        if (extension == ".sty")
            formats = {"style_sheet", "param_file"};
        else if (extension != ".pag" && extension != ".lod" && extension != ".lyr" && extension != ".lyt")
            return failIn(where + "/" + name, "not a page list, group, layer, layout or style sheet", error);
        pageList = pageList || name == pageListName;
        // A layer file is read twice: for its layout when the interface loads, and for its
        // components when its group does.
        bundleOf(out, interfaceBundle).files.push_back(textFile("UI\\" + name, text, formats));
        if (extension == ".lyr")
            bundleOf(out, groupBundle).files.push_back(textFile("UI\\" + name, text, formats));
    }
    if (!pageList) return failIn(where, "there is no " + pageListName, error);
    return true;
}

// The table names of a list, as the string-table reader takes them: comments and
// directives dropped, blanks removed.
std::vector<std::string> listNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        std::string name;
        for (char c : line)
            if (c != ' ' && c != '\r' && c != '\t') name.push_back(c);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Each list in the bundle named like it, with every table it names.
bool addTextTables(const fs::path& folder, ContentArchive& out, std::string* error) {
    std::map<std::string, std::vector<engine::LocalizationFile>> sets;
    for (const fs::path& file : filesOf(folder, ".txt")) {
        std::string text, reason;
        if (!readSourceFile(file, text, error)) return false;
        engine::LocalizationSetSource set;
        std::vector<engine::LocalizationFile> files;
        if (!engine::parseLocalizationSource(text, set, &reason) ||
            !engine::writeLocalizationSet(set, files, &reason))
            return failIn("text/" + file.filename().string(), reason, error);
        if (upper(set.name) != upper(file.stem().string()))
            return failIn("text/" + file.filename().string(),
                          "the set is named " + set.name + ", not after its file", error);
        sets[upper(set.name)] = std::move(files);
    }
    const std::vector<fs::path> lists = filesOf(folder, ".lst");
    if (lists.empty()) return failIn("text", "there are no text-table lists", error);
    for (const fs::path& file : lists) {
        std::string text, list, reason;
        if (!readSourceFile(file, text, error)) return false;
        const std::vector<std::string> names = listNames(text);
        if (names.empty())
            return failIn("text/" + file.filename().string(), "the list names no table", error);
        if (!engine::writeTextTableList(names, list, &reason))
            return failIn("text/" + file.filename().string(), reason, error);
        ContentBundle& bundle = bundleOf(out, "Loc\\" + file.stem().string() + ".res");
        bundle.files.push_back(
            textFile("Loc\\" + file.filename().string(), list, {"text_table_list", "string_table"}));
        for (const std::string& name : names) {
            const auto found = sets.find(upper(name));
            if (found == sets.end())
                return failIn("text/" + file.filename().string(), "it names " + name + ", which text/ lacks",
                              error);
            for (const engine::LocalizationFile& f : found->second)
                bundle.files.push_back({f.path, f.bytes, {"localization"}});
        }
    }
    return true;
}

bool addFonts(const fs::path& file, ContentArchive& out, std::map<std::string, tools::BitmapFont>& made,
              std::string* error) {
    std::string text;
    if (!readSourceFile(file, text, error)) return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    std::set<std::string> names;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string first, name, ttf, pixels, extra;
        if (!(words >> first) || first[0] == '#') continue;
        const std::string where = "fonts.txt line " + std::to_string(number);
        const bool medals = first == "medals";
        if (medals ? !(words >> name >> pixels) || (words >> extra)
                   : first != "font" || !(words >> name >> ttf >> pixels) || (words >> extra))
            return failIn(where,
                          "a line is \"font <name> <TrueType file> <pixels>\" or \"medals <name> <pixels>\"",
                          error);
        char* end = nullptr;
        const long size = std::strtol(pixels.c_str(), &end, 10);
        if (!end || *end || size < (medals ? 8 : 6) || size > 256)
            return failIn(where, medals ? "the size is 8 to 256 pixels" : "the size is 6 to 256 pixels",
                          error);
        if (!names.insert(upper(name)).second) return failIn(where, name + " is there twice", error);
        tools::BitmapFont font;
        std::string reason;
        if (medals) {
            if (!tools::makeMedalFont(int(size), font, &reason)) return failIn(where, reason, error);
        } else {
            const fs::path path = findHostFont(ttf);
            if (path.empty())
                return failIn(where, ttf + " is not among the host's fonts (fonts-dejavu-core holds it)",
                              error);
            tools::BitmapFontOptions options;
            options.pixelSize = int(size);
            options.characters = tools::printableAscii();
            if (!tools::makeBitmapFont(path.string(), options, font, &reason))
                return failIn(where, reason, error);
        }
        std::vector<std::uint8_t> cel;
        if (!engine::writeCelFile(font.cel, cel, &reason)) return failIn(where, reason, error);
        out.loose.push_back({"Font\\" + name + ".cel", std::move(cel), {"cel"}});
        out.loose.push_back({"Font\\" + name + ".dxt", engine::writeTextureImage(font.texture), {"dxt"}});
        made.emplace(name, std::move(font));
    }
    if (made.empty()) return failIn("fonts.txt", "it makes no font", error);
    return true;
}

// The movies of a folder into a bundle; their glyph fonts, which every movie that has any must
// share, into `fonts`.
bool addMovies(const fs::path& folder, const std::string& where, const char* bundle,
               std::vector<std::uint8_t>& fonts, ContentArchive& out, std::string* error) {
    const std::vector<fs::path> files = filesOf(folder, ".movie");
    if (files.empty()) return failIn(where, "there are no movies", error);
    ContentBundle& group = bundleOf(out, bundle);
    for (const fs::path& file : files) {
        const std::string name = where + "/" + file.filename().string();
        std::string text, reason;
        if (!readSourceFile(file, text, error)) return false;
        flashbuild::MovieSource source;
        if (!flashbuild::parseMovieSource(text, source, reason)) return failIn(name, reason, error);
        for (flashbuild::FontSource& f : source.fonts) {
            const fs::path path = findHostFont(f.file);
            if (path.empty()) return failIn(name, f.file + " is not among the host's fonts", error);
            f.file = path.string();
        }
        flashbuild::BuiltMovie built;
        if (!flashbuild::buildMovie(source, built, reason)) return failIn(name, reason, error);
        // Every movie's vertices start with the glyphs of the one font file they share.
        if (!built.fonts.empty()) {
            if (!fonts.empty() && fonts != built.fonts)
                return failIn(name, "its fonts differ from those of the other movies", error);
            fonts = built.fonts;
        }
        ui::SWFTagManager manager;
        manager.init(nullptr);
        ui::SWFMovie check;
        if (!check.loadFromBytes(built.movie, manager, &reason))
            return failIn(name, "it does not read back: " + reason, error);
        group.files.push_back({"UI\\" + file.stem().string() + ".fsh", std::move(built.movie), {"fsh"}});
        for (auto& [texture, image] : built.textures)
            group.files.push_back({"UI\\" + texture + ".tga", std::move(image), {"tga"}});
    }
    return true;
}

// The menus' movies with the pages' group, the race's with the overlays' group, and the glyph
// fonts they share.
bool addAllMovies(const fs::path& ui, ContentArchive& out, std::string* error) {
    std::vector<std::uint8_t> fonts;
    if (!addMovies(ui / "movies", "movies", GroupBundle, fonts, out, error) ||
        !addMovies(ui / "ingame" / "movies", "ingame/movies", RaceGroupBundle, fonts, out, error))
        return false;
    if (!fonts.empty()) {
        ui::SWFFontList check;
        std::string reason;
        if (!check.read(fonts, &reason))
            return failIn("movies", "the glyph fonts do not read back: " + reason, error);
        out.loose.push_back({FlashFontFile, std::move(fonts), {"fff"}});
    }
    return true;
}

bool addMaterials(const fs::path& file, ContentArchive& out, std::string* error) {
    std::string text;
    if (!readSourceFile(file, text, error)) return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // The material script the front end registers its materials from, in file order.
    std::string script = "; the front end's materials\n";
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind, name, texture, extra;
        if (!(words >> kind) || kind[0] == '#') continue;
        const std::string where = "materials.txt line " + std::to_string(number);
        if (kind == "material" && (words >> name >> texture) && !(words >> extra)) {
            out.loose.push_back(textFile(name + ".dxm", pc::writeMaterialFile(interfaceMaterial(texture)),
                                         {"dxm", "param_file"}));
            script += name + "\n";
        } else if (kind == "white" && (words >> name) && !(words >> extra)) {
            engine::TextureFileImage white;
            white.formatCode = engine::CodeArgb8888;
            white.width = white.height = 4;
            white.levels.push_back({4, 4, std::vector<std::uint8_t>(64, 0xFF)});
            out.loose.push_back({name + ".dxt", engine::writeTextureImage(white), {"dxt"}});
        } else {
            return failIn(where, "a line is \"material <name> <texture>\" or \"white <name>\"", error);
        }
    }
    // Read once at start-up without a bundle, and from its bundle when the front end loads.
    out.loose.push_back(textFile(MaterialScript, script, {"string_table"}));
    bundleOf(out, "UI\\UI_FrontEnd_mst.res")
        .files.push_back(textFile(MaterialScript, script, {"string_table"}));
    return true;
}

// The cheats page's list, read as the page reads it and written by our writer; each cheat's
// text is an id of the table FRONTEND, so that no English stands outside the tables.
bool addCheatList(const fs::path& ui, ContentArchive& out, std::string* error) {
    std::string text, table, reason;
    if (!readSourceFile(ui / "CheatCodes.txt", text, error) ||
        !readSourceFile(ui / "text" / "FRONTEND.txt", table, error))
        return false;
    engine::ParamFile file;
    file.loadText(text);
    game::QvCheatList list;
    if (!game::readCheatList(file, list, &reason)) return failIn("CheatCodes.txt", reason, error);
    engine::LocalizationSetSource set;
    if (!engine::parseLocalizationSource(table, set, &reason))
        return failIn("text/FRONTEND.txt", reason, error);
    for (const game::QvCheat& cheat : list.cheats) {
        const bool known = std::any_of(set.keys.begin(), set.keys.end(),
                                       [&](const auto& key) { return key.id == cheat.display; });
        if (!known)
            return failIn("CheatCodes.txt", "the text of " + cheat.effect + " is no id of FRONTEND", error);
    }
    std::string written;
    if (!game::writeCheatList(list, written, &reason)) return failIn("CheatCodes.txt", reason, error);
    out.loose.push_back(textFile(game::QvCheatList::FileName, written, {"cheat_list", "param_file"}));
    return true;
}

// The credits page's text, read as the page reads it and written by our writer; each heading
// is an id of the table FRONTEND.
bool addCredits(const fs::path& ui, ContentArchive& out, std::string* error) {
    std::string text, table, reason;
    if (!readSourceFile(ui / "Credits.txt", text, error) ||
        !readSourceFile(ui / "text" / "FRONTEND.txt", table, error))
        return false;
    engine::ParamFile file;
    file.loadText(text);
    game::QvCreditsFile credits;
    if (!game::readCredits(file, credits, &reason)) return failIn("Credits.txt", reason, error);
    engine::LocalizationSetSource set;
    if (!engine::parseLocalizationSource(table, set, &reason))
        return failIn("text/FRONTEND.txt", reason, error);
    for (const game::QvCreditsSection& section : credits.sections) {
        const bool known = std::any_of(set.keys.begin(), set.keys.end(),
                                       [&](const auto& key) { return key.id == section.heading; });
        if (!known)
            return failIn("Credits.txt", "the heading " + section.heading + " is no id of FRONTEND", error);
    }
    std::string written;
    if (!game::writeCredits(credits, written, &reason)) return failIn("Credits.txt", reason, error);
    out.loose.push_back(textFile(game::QvCreditsFile::FileName, written, {"credits", "param_file"}));
    return true;
}

// The word list the names and chat lines typed by players are masked with: written by our
// writer from its source and read back as the network manager reads it.
bool addWordList(const fs::path& ui, ContentArchive& out, std::string* error) {
    std::string text, reason;
    if (!readSourceFile(ui / "DirtyWords.txt", text, error)) return false;
    engine::WordFilterSource list;
    if (!engine::parseWordFilterSource(text, list, &reason)) return failIn("DirtyWords.txt", reason, error);
    const std::string written = engine::writeWordFilterList(list, &reason);
    engine::WordFilter filter;
    if (written.empty() || !filter.read(written, &reason)) return failIn("DirtyWords.txt", reason, error);
    out.loose.push_back(textFile("UI\\DirtyWords.txt", written, {"word_filter", "param_file"}));
    return true;
}

// The store's catalogue, read as the store page reads it (a damaged one fails the build rather
// than leaving the store empty) and written by our writer.
bool addStoreCatalogue(const fs::path& ui, ContentArchive& out, std::string* error) {
    std::string text, reason;
    if (!readSourceFile(ui / "Store.dat", text, error)) return false;
    engine::ParamFile file;
    file.loadText(text);
    game::QvStoreCatalogue catalogue;
    if (!catalogue.read(file, &reason)) return failIn("Store.dat", reason, error);
    if (catalogue.categories.empty()) return failIn("Store.dat", "it lists no category", error);
    std::string written;
    if (!catalogue.write(written)) return failIn("Store.dat", "no parameter file holds its texts", error);
    out.loose.push_back(
        textFile(game::QvStoreCatalogue::FileName, written, {"store_catalogue", "param_file"}));
    return true;
}

} // namespace

// One pass through the icon path: no vertex program, the default pixel stage, blended.
pc::MaterialFileDesc interfaceMaterial(const std::string& texture) {
    pc::MaterialPassDesc pass;
    pass.noVertexProgram = true;
    pass.pixelShaderName = "default.xpu";
    pass.textureMaps = {{texture, 0, 0}};
    for (int k : {engine::SamplerMagFilter, engine::SamplerMinFilter})
        pass.samplers[0][std::size_t(k)] = 2;
    const auto set = [&pass](const char* key, std::uint32_t v) {
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    set("CULLMODE", 1); // D3DCULL_NONE
    set("FOGENABLE", 0);
    set("ZWRITEENABLE", 0);
    set("ALPHABLENDENABLE", 1);
    set("SRCBLEND", 5);  // D3DBLEND_SRCALPHA
    set("DESTBLEND", 6); // D3DBLEND_INVSRCALPHA
    pc::MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

fs::path findHostFont(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) return {};
    std::vector<fs::path> folders;
    if (const char* path = std::getenv("KESTRUN_FONT_PATH")) {
        std::istringstream parts(path);
        std::string part;
        while (std::getline(parts, part, ':'))
            if (!part.empty()) folders.emplace_back(part);
    }
    folders.emplace_back("/usr/share/fonts");
    folders.emplace_back("/usr/local/share/fonts");
    for (const fs::path& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> found;
        for (auto it =
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == fileName && it->is_regular_file(ec)) found.push_back(it->path());
        // The same file every time, whatever order the folder lists them in.
        if (!found.empty()) return *std::min_element(found.begin(), found.end());
    }
    return {};
}

bool buildFrontEnd(const fs::path& ui, ContentArchive& out, std::string* error) {
    out = {};
    out.name = "FrontEnd.pak";
    std::map<std::string, tools::BitmapFont> fonts;
    return addDefinitions(ui / "definitions", "definitions", InterfaceBundle, GroupBundle, "FrontEnd.pag",
                          out, error) &&
           addDefinitions(ui / "ingame", "ingame", RaceInterfaceBundle, RaceGroupBundle, "InGame.pag", out,
                          error) &&
           addTextTables(ui / "text", out, error) && addFonts(ui / "fonts.txt", out, fonts, error) &&
           addAllMovies(ui, out, error) && addMaterials(ui / "materials.txt", out, error) &&
           addLoadingScreens(ui / "loading.txt", fonts, out, error) && addCheatList(ui, out, error) &&
           addCredits(ui, out, error) && addStoreCatalogue(ui, out, error) && addWordList(ui, out, error);
}

} // namespace content
