// Writes localized text sets: the key file (".loc") and one text file (".bin") per
// language, from entries in memory or from a source text, for the content tools and the
// tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct LocalizationKeySource {
    std::string id;
    std::int16_t value = 0;
};

// One entry's text in one language, as the text file stores it.
struct LocalizedTextSource {
    std::string text; // its length is the room that run-time and rebuilt texts get
    // Bit 0: the entry starts with its refresh flag clear; the other bits are the entry's
    // flags (Localization::Changed, Localization::NeedsRebuild).
    std::uint8_t flags = 0;
    std::vector<std::uint32_t> references; // entries inserted into the template
    std::vector<std::uint16_t> positions;  // where each goes in the template, ascending
    std::string templateText;              // stored only for an entry with references
    std::vector<std::uint32_t> dependents; // entries to rebuild when this one changes
};

struct LocalizationSetSource {
    std::string name; // 1 to 15 characters
    std::vector<LocalizationKeySource> keys;
    // By language index (0 "ENG" to 5 "BRI"), one text per key, in key order.
    std::vector<std::pair<int, std::vector<LocalizedTextSource>>> languages;
};

struct LocalizationFile {
    std::string path; // below the data folder: "Loc\<set>.loc", "Loc\L_<set>_<code>.bin"
    std::vector<std::uint8_t> bytes;
};

// Each is empty, with the reason in error, for content that the file cannot hold or that
// would not read back as given.
std::vector<std::uint8_t> writeLocalizationKeys(const std::vector<LocalizationKeySource>& keys,
                                                std::string* error = nullptr);
std::vector<std::uint8_t> writeLocalizationTexts(const std::vector<LocalizedTextSource>& texts,
                                                 std::string* error = nullptr);
// The key file, then the text files in the order of the languages.
bool writeLocalizationSet(const LocalizationSetSource& set, std::vector<LocalizationFile>& files,
                          std::string* error = nullptr);

// The set a source text describes: "set", "languages", then "entry" lines each followed
// by its texts, "{ID}" inserting another entry's text.
bool parseLocalizationSource(std::string_view text, LocalizationSetSource& set, std::string* error = nullptr);

} // namespace engine
