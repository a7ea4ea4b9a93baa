#include "engine/core/data/word_filter_writer.h"

#include "engine/core/data/param_file_writer.h"
#include "engine/core/data/source_text.h"
#include "engine/core/data/word_filter.h"

namespace engine {
namespace {

bool addValues(ParamSectionSource& section, const char* key, const std::vector<std::string>& values,
               std::string* error) {
    for (const std::string& v : values) {
        std::string written;
        // Empty entries are never matched; longer ones would be cut on reading.
        if (v.empty() || v.size() >= std::size_t(WordFilter::MaxText) || !paramTextValue(v, written)) {
            if (error)
                *error = std::string(key) + " \"" + v +
                         "\": 1 to 255 characters without a double quote, line feed or zero byte";
            return false;
        }
        section.set(key, written);
    }
    return true;
}

} // namespace

std::string writeWordFilterList(const WordFilterSource& list, std::string* error) {
    // The filter looks for substrings only when it has listed words.
    if (list.words.empty() && !list.substrings.empty()) {
        if (error) *error = "substrings need at least one listed word beside them";
        return {};
    }
    ParamSectionSource words, substrings;
    if (!addValues(words, "Word", list.words, error) ||
        !addValues(substrings, "Substring", list.substrings, error))
        return {};
    std::string out;
    writeParamSection(out, "Words", words);
    if (!list.substrings.empty()) writeParamSection(out, "Disallowed Substrings", substrings);
    return out;
}

bool parseWordFilterSource(std::string_view text, WordFilterSource& list, std::string* error) {
    list = {};
    std::vector<std::string> words;
    for (const SourceLine& line : sourceLines(text)) {
        if (!sourceWords(line, words, error)) return false;
        if (words[0] != "word" && words[0] != "substring")
            return sourceError(line, "a line is \"word <text>\" or \"substring <text>\"", error);
        if (words.size() != 2) return sourceError(line, "one text a line; quote a text with blanks", error);
        (words[0] == "word" ? list.words : list.substrings).push_back(words[1]);
    }
    return true;
}

} // namespace engine
