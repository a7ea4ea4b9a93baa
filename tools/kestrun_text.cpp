// kestrun-text: writes localized text sets and the word-filter list from sources.
//
//   kestrun-text loc <texts.txt> <folder>
//        the key file "<set>.loc" and one text file "L_<set>_<code>.bin" for each language
//        of the source, into the folder (the data's "Loc" folder)
//   kestrun-text words <words.txt> <out.txt>
//        the word-filter list ("UI\DirtyWords.txt")
#include "engine/core/data/localization_writer.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/word_filter_writer.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace engine;

int usage() {
    std::fprintf(stderr, "usage: kestrun-text loc <texts.txt> <folder>\n"
                         "       kestrun-text words <words.txt> <out.txt>\n");
    return 2;
}

bool readSource(const char* path, std::string& text) {
    std::vector<std::uint8_t> bytes;
    if (!readHostFile(path, bytes)) {
        std::fprintf(stderr, "kestrun-text: cannot read %s\n", path);
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

int failed(const char* input, const std::string& error) {
    std::fprintf(stderr, "kestrun-text: %s: %s\n", input, error.c_str());
    return 1;
}

bool save(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (writeHostFile(path, bytes)) return true;
    std::fprintf(stderr, "kestrun-text: cannot write %s\n", path.c_str());
    return false;
}

int loc(const char* input, const std::string& folder) {
    std::string text, error;
    if (!readSource(input, text)) return 1;
    LocalizationSetSource set;
    std::vector<LocalizationFile> files;
    if (!parseLocalizationSource(text, set, &error) || !writeLocalizationSet(set, files, &error))
        return failed(input, error);
    for (const LocalizationFile& f : files) {
        // The paths are below the data folder: the folder given stands for "Loc\".
        const std::string name = f.path.substr(f.path.rfind('\\') + 1);
        if (!save(folder + "/" + name, f.bytes)) return 1;
    }
    return 0;
}

int words(const char* input, const char* output) {
    std::string text, error;
    if (!readSource(input, text)) return 1;
    WordFilterSource list;
    if (!parseWordFilterSource(text, list, &error)) return failed(input, error);
    const std::string written = writeWordFilterList(list, &error);
    if (written.empty()) return failed(input, error);
    return save(output, std::vector<std::uint8_t>(written.begin(), written.end())) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string command = argv[1];
    if (command == "loc") return loc(argv[2], argv[3]);
    if (command == "words") return words(argv[2], argv[3]);
    return usage();
}
