#include "engine/core/data/word_filter.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"

#include <cctype>
#include <cstring>

namespace engine {
namespace {

std::string lowered(const char* text) {
    return lowerAscii(std::string_view(text, strnlen(text, WordFilter::MaxText)));
}

void readAll(ParamFile& file, const char* section, const char* key, std::vector<std::string>& out,
             bool sorted) {
    if (!file.selectSection(section)) return;
    file.section().setRestart(false);
    char value[WordFilter::MaxText];
    while (file.getString(key, value, sizeof value)) {
        std::string word = lowerAscii(value);
        if (!sorted) {
            out.push_back(std::move(word));
            continue;
        }
        auto at = out.begin();
        while (at != out.end() && *at <= word)
            ++at;
        out.insert(at, std::move(word));
    }
    file.section().setRestart(true);
}

} // namespace

void WordFilter::load(const char* fileName) {
    words_.clear();
    substrings_.clear();
    ParamFile file;
    if (!fileName || !file.load(fileName)) return;
    readAll(file, "Words", "Word", words_, true);
    readAll(file, "Disallowed Substrings", "Substring", substrings_, false);
}

int WordFilter::isListedWord(const char* text) const {
    if (words_.empty() || !text) return 0;
    const std::string word = lowered(text);
    int low = 0, high = int(words_.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = words_[middle].compare(word);
        if (order == 0) return 1;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

int WordFilter::hasDisallowedSubstring(const char* text) const {
    if (words_.empty() || !text) return 0;
    const std::string lower = lowered(text);
    for (const std::string& s : substrings_)
        if (!s.empty() && lower.find(s) != std::string::npos) return 1;
    return 0;
}

void WordFilter::filter(char* text) const {
    if (!text || !*text) return;
    bool offensive = hasDisallowedSubstring(text) != 0;
    if (!offensive) {
        std::string copy(text);
        for (char& c : copy)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = ' ';
        std::string previous;
        std::size_t at = 0;
        while (!offensive && at < copy.size()) {
            const std::size_t start = copy.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            std::size_t end = copy.find(' ', start);
            if (end == std::string::npos) end = copy.size();
            const std::string word = copy.substr(start, end - start);
            if (!previous.empty() && isListedWord((previous + word).c_str()))
                offensive = true;
            else if (isListedWord(word.c_str()))
                offensive = true;
            previous = word;
            at = end;
        }
    }
    if (offensive) std::memset(text, 'A', std::strlen(text));
}

} // namespace engine
