#include "engine/core/data/word_filter.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"

#include <cctype>
#include <cstring>

namespace engine {
namespace {

std::string lowered(const char* text) {
    return lowerAscii(std::string_view(text, strnlen(text, WordFilter::MaxText)));
}

// Every value of the key in the section, lower-cased; false with the reason for an empty or
// over-long one (cut, it would match something else than was listed).
bool readAll(ParamFile& file, const char* section, const char* key, std::vector<std::string>& out,
             bool sorted, std::string* error) {
    if (!file.selectSection(section)) return true;
    file.section().setRestart(false);
    char value[4 * WordFilter::MaxText];
    bool good = true;
    for (int n = 1; good && file.getString(key, value, sizeof value); ++n) {
        const std::size_t length = strnlen(value, sizeof value);
        if (length == 0 || length >= std::size_t(WordFilter::MaxText)) {
            if (error)
                *error = std::string(key) + " " + std::to_string(n) + " of [" + section + "] is " +
                         (length == 0 ? "empty" : "longer than 255 characters");
            good = false;
            break;
        }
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
    return good;
}

bool refuse(const std::string& reason, std::string* error) {
    if (error) *error = reason;
    return false;
}

} // namespace

bool WordFilter::load(const char* fileName, std::string* error) {
    words_.clear();
    substrings_.clear();
    DataAccess* fs = DataAccess::current();
    if (!fileName || !fs) return true;
    const int item = fs->open(fileName);
    if (item < 0) return true;
    std::string text(std::size_t(fs->size(item)), '\0');
    const int got = fs->read(item, text.data(), int(text.size()));
    fs->close(item);
    if (got != int(text.size())) return refuse("the list cannot be read whole", error);
    return read(text, error);
}

bool WordFilter::read(std::string_view text, std::string* error) {
    words_.clear();
    substrings_.clear();
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) return refuse("a zero byte at offset " + std::to_string(zero), error);
    ParamFile file;
    file.loadText(text);
    if (!file.selectSection("Words")) return refuse("no [Words] section", error);
    std::vector<std::string> words, substrings;
    if (!readAll(file, "Words", "Word", words, true, error) ||
        !readAll(file, "Disallowed Substrings", "Substring", substrings, false, error))
        return false;
    if (words.empty() && !substrings.empty())
        return refuse("disallowed substrings without any word are never looked for", error);
    words_ = std::move(words);
    substrings_ = std::move(substrings);
    return true;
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
