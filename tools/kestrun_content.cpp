// kestrun-content: builds the game's data folder from the sources in content/.
//
//   kestrun-content build <content> <unit> <out.pak>
//        one unit ("Common" or a track) as the PAK archive the game reads from data/
//   kestrun-content usertrack <content> <track> <name> <out.pak>
//        a track of the content as the archive of a user track of that name, as the
//        editor exports one ("Data\UserTracks\<name>.pak")
//   kestrun-content units <content>
//        the units, one a line
//   kestrun-content formats <content> <docs/formats/README.md>
//        for every file format the game reads, whether our content writes it (a table)
//   kestrun-content listen <content> <folder>
//        every sound of the content as a plain 16-bit PCM WAV file below the folder, to
//        listen to
//   kestrun-content seeds <content> <docs/formats/README.md> <fuzz/corpus> [max bytes]
//        the content's small files (16384 bytes at most unless told) as seeds of the
//        fuzz target of their format, and for each target the smallest larger file, so
//        that it meets the counts of a real file
//   kestrun-content path <content> <track> race|drivers <feet>
//        the text form of a track path along the track's carved path (kestrun-track
//        builds it), a node about every so many feet: the race's, or the computer drivers'
//        with the speeds of its curves
#include "engine/core/data/pak_writer.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/content_build.h"
#include "tools/content_build/format_index.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/race_content.h"
#include "tools/content_build/sound_content.h"
#include "tools/content_build/sound_synth.h"
#include "tools/content_build/track_source.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int usage() {
    std::fprintf(stderr,
                 "usage: kestrun-content build <content> <unit> <out.pak>\n"
                 "       kestrun-content usertrack <content> <track> <name> <out.pak>\n"
                 "       kestrun-content units <content>\n"
                 "       kestrun-content formats <content> <formats index>\n"
                 "       kestrun-content listen <content> <folder>\n"
                 "       kestrun-content seeds <content> <formats index> <corpus folder> [max bytes]\n"
                 "       kestrun-content path <content> <track> race|drivers <feet>\n");
    return 2;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "kestrun-content: %s\n", what.c_str());
    return 1;
}

int build(const fs::path& root, const std::string& unit, const fs::path& out,
          const std::string& userTrack = {}) {
    content::ContentArchive archive;
    std::string error;
    std::vector<std::uint8_t> image;
    const bool built = userTrack.empty() ? content::buildUnit(root, unit, archive, &error)
                                         : content::buildUserTrack(root, unit, userTrack, archive, &error);
    if (!built || !content::archiveImage(archive, image, &error)) return fail(error);
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    // Written beside and renamed, so that a failed build leaves no half archive for the game.
    const fs::path partial = out.string() + ".partial";
    if (!engine::writeHostFile(partial.string(), image)) return fail("cannot write " + partial.string());
    fs::rename(partial, out, ec);
    return ec ? fail("cannot write " + out.string()) : 0;
}

bool readIndex(const fs::path& path, std::vector<content::FormatPage>& pages, std::string& error) {
    std::string text;
    return content::readSourceFile(path, text, &error) && content::readFormatIndex(text, pages, &error);
}

int formats(const fs::path& root, const fs::path& index) {
    std::vector<content::FormatPage> pages;
    std::vector<content::ContentArchive> all;
    std::string error;
    if (!readIndex(index, pages, error) || !content::buildAll(root, all, &error)) return fail(error);
    std::fputs(content::formatsTable(pages, all).c_str(), stdout);
    return 0;
}

int listen(const fs::path& root, const fs::path& folder) {
    std::vector<content::SoundRecipe> recipes;
    std::string error;
    if (!content::readSoundRecipes(root / "sounds", recipes, &error)) return fail(error);
    for (const content::SoundRecipe& r : recipes) {
        std::string name = r.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        const fs::path file = folder / (name + ".wav");
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (!engine::writeHostFile(file.string(), engine::writePcmWave(content::synthesizeSound(r))))
            return fail("cannot write " + file.string());
        std::printf("%s\n", file.string().c_str());
    }
    return 0;
}

int seeds(const fs::path& root, const fs::path& index, const fs::path& corpus, std::size_t maxBytes) {
    std::vector<content::FormatPage> pages;
    std::vector<content::ContentArchive> all;
    std::string error;
    if (!readIndex(index, pages, error) || !content::buildAll(root, all, &error)) return fail(error);
    auto seeds = content::fuzzSeeds(pages, all, maxBytes);
    for (auto& seed : content::realisticFuzzSeeds(pages, all, maxBytes))
        seeds.push_back(std::move(seed));
    for (const auto& [name, bytes] : seeds) {
        const fs::path file = corpus / name;
        if (!fs::is_directory(file.parent_path())) continue; // a target without a corpus folder
        if (!engine::writeHostFile(file.string(), bytes)) return fail("cannot write " + file.string());
        std::printf("%s\n", name.c_str());
    }
    return 0;
}

int path(const fs::path& root, const std::string& name, const std::string& kind, const char* feet) {
    char* end = nullptr;
    const float every = std::strtof(feet, &end);
    if (end == feet || *end != '\0' || !(every >= 1.0f && every <= 1000.0f) ||
        (kind != "race" && kind != "drivers"))
        return usage();
    std::string text, error;
    content::TrackSource track;
    if (!content::readSourceFile(root / "tracks" / name / "track.txt", text, &error)) return fail(error);
    if (!content::parseTrackSource(text, track, &error)) return fail(name + "/track.txt: " + error);
    std::map<std::string, content::ModelSource> models;
    if (!content::readModels(root / "common", models, &error)) return fail(error);
    std::fputs(content::carvedTrackPathText(track, models, every, kind == "drivers").c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string command = argv[1];
    if (command == "build" && argc == 5) return build(argv[2], argv[3], argv[4]);
    if (command == "usertrack" && argc == 6) return build(argv[2], argv[3], argv[5], argv[4]);
    if (command == "units" && argc == 3) {
        for (const std::string& unit : content::contentUnits(argv[2]))
            std::printf("%s\n", unit.c_str());
        return 0;
    }
    if (command == "formats" && argc == 4) return formats(argv[2], argv[3]);
    if (command == "listen" && argc == 4) return listen(argv[2], argv[3]);
    if (command == "seeds" && (argc == 5 || argc == 6)) {
        char* end = nullptr;
        const unsigned long limit = argc == 6 ? std::strtoul(argv[5], &end, 10) : 16384;
        if (argc == 6 && (end == argv[5] || *end != '\0')) return usage();
        return seeds(argv[2], argv[3], argv[4], limit);
    }
    if (command == "path" && argc == 6) return path(argv[2], argv[3], argv[4], argv[5]);
    return usage();
}
