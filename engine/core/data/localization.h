// One localized text set: a key file listing the string ids and one text file per
// language. Composite entries are templates into which the current texts of other
// entries are inserted, rebuilt when one of them changes.
#pragma once

#include "engine/core/containers/hash_table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
public:
    // Entry flags.
    static constexpr std::uint8_t Changed = 0x02;
    static constexpr std::uint8_t NeedsRebuild = 0x04;

    struct Entry {
        std::int16_t value = 0;
        std::int32_t text = -1; // offset in the text block, -1 none
        std::uint32_t room = 0; // characters the entry's place holds
        bool refresh = false;
        std::uint8_t flags = 0;
        std::int32_t templateText = -1;
        std::vector<std::uint32_t> references;
        std::vector<std::uint16_t> positions;
        std::vector<std::uint32_t> dependents;
    };

    Localization();
    ~Localization();
    Localization(const Localization&) = delete;
    Localization& operator=(const Localization&) = delete;

    // "Loc\<set>.loc"; 0 when missing or damaged.
    int loadKeys(const char* setName);
    // "Loc\L_<set>_<language code>.bin"; nothing changes when missing or damaged.
    void loadTexts(int languageIndex, int notify = 0);

    // The entry's text (entry 0 for an unknown id), rebuilt first when marked.
    const char* getText(const char* stringId);
    const char* text(int index);
    // The entry, or null when the text is unchanged. A text longer than the entry's
    // place is cut to it.
    Entry* setText(int index, const char* text);
    void rebuildText(int index);

    int entryCount() const { return int(entries_.size()); }
    int indexOf(const char* stringId) const;
    Entry* entry(int index) { return index >= 0 && index < entryCount() ? &entries_[index] : nullptr; }

    static const char* languageCode(int languageIndex);

private:
    std::string setName_;
    std::unique_ptr<HashTable> ids_;
    std::vector<Entry> entries_;
    std::vector<char> idBlock_;
    std::vector<char> textBlock_;
};

} // namespace engine
