#include "engine/core/data/localization_writer.h"

#include "engine/core/data/byte_writer.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/source_text.h"

#include <algorithm>
#include <map>
#include <set>

namespace engine {
namespace {

constexpr std::size_t MaxSetName = 15;
constexpr std::size_t MaxLinks = 255;          // references and dependents: one byte counts them
constexpr std::int64_t MaxRoom = 65535;        // room a source may ask for
constexpr std::uint64_t MaxBlock = 0x7FFFFFFF; // the key file counts in s32

bool fail(std::string* error, std::string what) {
    if (error) *error = std::move(what);
    return false;
}

bool holdsZero(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

std::string entryName(std::size_t index) {
    return "entry " + std::to_string(index);
}

bool checkText(const LocalizedTextSource& t, std::size_t index, std::size_t count, std::string* error) {
    const std::string who = entryName(index);
    if (holdsZero(t.text) || holdsZero(t.templateText))
        return fail(error, who + ": a text holds a zero byte");
    if (t.references.size() != t.positions.size())
        return fail(error, who + ": references and positions differ in number");
    if (t.references.size() > MaxLinks) return fail(error, who + ": more than 255 references");
    if (t.dependents.size() > MaxLinks) return fail(error, who + ": more than 255 dependents");
    if (t.references.empty() && !t.templateText.empty())
        return fail(error, who + ": a template without references is not stored");
    for (std::uint32_t r : t.references)
        if (r >= count)
            return fail(error, who + ": reference to entry " + std::to_string(r) + ", which is not there");
    for (std::uint32_t d : t.dependents)
        if (d >= count) return fail(error, who + ": dependent " + std::to_string(d) + " is not an entry");
    std::uint16_t previous = 0;
    for (std::uint16_t p : t.positions) {
        if (p < previous || p > t.templateText.size())
            return fail(error, who + ": insert positions must rise and stay inside the template");
        previous = p;
    }
    return true;
}

bool checkKeys(const std::vector<LocalizationKeySource>& keys, std::string* error) {
    std::uint64_t namesSize = 0;
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (holdsZero(keys[i].id)) return fail(error, entryName(i) + ": the id holds a zero byte");
        // The later of two equal ids is the one found: the earlier could never be asked for.
        if (!seen.insert(keys[i].id).second)
            return fail(error, "the id \"" + keys[i].id + "\" is there twice");
        namesSize += keys[i].id.size() + 1;
    }
    if (keys.size() > MaxBlock || namesSize > MaxBlock) return fail(error, "too many ids for a key file");
    return true;
}

std::uint64_t textBlockSize(const std::vector<LocalizedTextSource>& texts) {
    std::uint64_t size = 0;
    for (const LocalizedTextSource& t : texts)
        size += t.text.size() + 1 + (t.references.empty() ? 0 : t.templateText.size() + 1);
    return size;
}

} // namespace

std::vector<std::uint8_t> writeLocalizationKeys(const std::vector<LocalizationKeySource>& keys,
                                                std::string* error) {
    if (!checkKeys(keys, error)) return {};
    std::uint32_t namesSize = 0;
    for (const LocalizationKeySource& k : keys)
        namesSize += static_cast<std::uint32_t>(k.id.size() + 1);
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(keys.size()));
    out.u32(namesSize);
    for (const LocalizationKeySource& k : keys) {
        out.raw(k.id.data(), k.id.size());
        out.u8(0);
    }
    for (const LocalizationKeySource& k : keys)
        out.s16(k.value);
    return std::move(out.bytes);
}

std::vector<std::uint8_t> writeLocalizationTexts(const std::vector<LocalizedTextSource>& texts,
                                                 std::string* error) {
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!checkText(texts[i], i, texts.size(), error)) return {};
    const std::uint64_t blockSize = textBlockSize(texts);
    if (blockSize > 0xFFFFFFFFu) {
        fail(error, "the texts do not fit a text file");
        return {};
    }
    ByteWriter out;
    out.u32(static_cast<std::uint32_t>(blockSize));
    for (const LocalizedTextSource& t : texts) {
        out.raw(t.text.data(), t.text.size());
        out.u8(0);
        if (t.references.empty()) continue;
        out.raw(t.templateText.data(), t.templateText.size());
        out.u8(0);
    }
    for (const LocalizedTextSource& t : texts) {
        out.u8(t.flags);
        out.u8(static_cast<std::uint8_t>(t.references.size()));
        for (std::uint32_t r : t.references)
            out.u32(r);
        for (std::uint16_t p : t.positions)
            out.u16(p);
        out.u8(static_cast<std::uint8_t>(t.dependents.size()));
        for (std::uint32_t d : t.dependents)
            out.u32(d);
    }
    return std::move(out.bytes);
}

bool writeLocalizationSet(const LocalizationSetSource& set, std::vector<LocalizationFile>& files,
                          std::string* error) {
    files.clear();
    if (set.name.empty() || set.name.size() > MaxSetName)
        return fail(error, "a set name has 1 to 15 characters");
    if (set.name.find_first_of(std::string_view("\\/\0", 3)) != std::string::npos)
        return fail(error, "a set name holds no slash, backslash or zero byte");
    std::vector<LocalizationFile> written;
    std::vector<std::uint8_t> keys = writeLocalizationKeys(set.keys, error);
    if (keys.empty()) return false;
    written.push_back({"Loc\\" + set.name + ".loc", std::move(keys)});
    std::set<int> seen;
    for (const auto& [language, texts] : set.languages) {
        const char* code = Localization::languageCode(language);
        if (!code) return fail(error, "language " + std::to_string(language) + " has no code");
        if (!seen.insert(language).second) return fail(error, std::string(code) + " is there twice");
        if (texts.size() != set.keys.size())
            return fail(error, std::string(code) + ": the texts and the ids differ in number");
        std::string why;
        std::vector<std::uint8_t> bytes = writeLocalizationTexts(texts, &why);
        if (bytes.empty()) return fail(error, std::string(code) + ": " + why);
        written.push_back({"Loc\\L_" + set.name + "_" + code + ".bin", std::move(bytes)});
    }
    files = std::move(written);
    return true;
}

// --- source text -------------------------------------------------------------------

namespace {

// One text of the source: its template and the ids inserted into it.
struct SourceText {
    std::string templateText;
    std::vector<std::pair<std::string, std::size_t>> references; // id, position
};

struct SourceEntry {
    const SourceLine* line = nullptr;
    std::string id;
    std::int16_t value = 0;
    std::size_t room = 0;
    std::map<int, SourceText> texts; // by language; -1 for "*"
};

int languageOfCode(std::string_view code) {
    for (int i = 0; Localization::languageCode(i); ++i)
        if (code == Localization::languageCode(i)) return i;
    return -1;
}

bool decodeText(const SourceLine& line, std::string_view text, SourceText& out, std::string* error) {
    out = {};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size()) return sourceError(line, "a text ends in a lone \\", error);
            const char e = text[++i];
            switch (e) {
            case 'n':
                out.templateText += '\n';
                break;
            case 't':
                out.templateText += '\t';
                break;
            case 's':
                out.templateText += ' ';
                break;
            case '\\':
            case '{':
            case '}':
                out.templateText += e;
                break;
            default:
                return sourceError(line, std::string("unknown escape \\") + e, error);
            }
        } else if (c == '{') {
            const std::size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos) return sourceError(line, "a { is not closed", error);
            out.references.emplace_back(std::string(text.substr(i + 1, close - i - 1)),
                                        out.templateText.size());
            i = close;
        } else if (c == '}') {
            return sourceError(line, "a } without its {; write \\} for the character", error);
        } else {
            out.templateText += c;
        }
    }
    return true;
}

// The texts of one language, composites built over the stored texts of what they insert.
bool languageTexts(int language, const std::vector<SourceEntry>& entries,
                   const std::map<std::string, std::size_t>& index, std::vector<LocalizedTextSource>& out,
                   std::string* error) {
    out.assign(entries.size(), {});
    std::vector<const SourceText*> texts(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto it = entries[i].texts.find(language);
        if (it == entries[i].texts.end()) it = entries[i].texts.find(-1);
        if (it == entries[i].texts.end())
            return sourceError(*entries[i].line,
                               entries[i].id + " has no " + Localization::languageCode(language) + " text",
                               error);
        texts[i] = &it->second;
    }
    auto pad = [](std::string& text, std::size_t room) {
        if (text.size() < room) text.append(room - text.size(), ' ');
    };
    // Plain texts first: composites insert them.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!texts[i]->references.empty()) continue;
        out[i].text = texts[i]->templateText;
        pad(out[i].text, entries[i].room);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SourceText& t = *texts[i];
        if (t.references.empty()) continue;
        const SourceLine& line = *entries[i].line;
        if (t.references.size() > MaxLinks)
            return sourceError(line, entries[i].id + " inserts more than 255 texts", error);
        LocalizedTextSource& e = out[i];
        e.templateText = t.templateText;
        // Rebuilt on its first read. Its stored text is the template filled with the
        // stored texts it inserts, so it has room for them at their longest.
        e.flags = Localization::NeedsRebuild;
        std::size_t from = 0;
        for (const auto& [id, position] : t.references) {
            const auto found = index.find(id);
            if (found == index.end())
                return sourceError(line, entries[i].id + " inserts " + id + ", which is no entry", error);
            const std::size_t r = found->second;
            if (!texts[r]->references.empty())
                return sourceError(line, entries[i].id + " inserts " + id + ", which inserts texts itself",
                                   error);
            if (position > 0xFFFF)
                return sourceError(line, entries[i].id + ": an insert lies past 65535 characters", error);
            e.references.push_back(static_cast<std::uint32_t>(r));
            e.positions.push_back(static_cast<std::uint16_t>(position));
            e.text.append(t.templateText, from, position - from);
            e.text += out[r].text;
            from = position;
            std::vector<std::uint32_t>& dependents = out[r].dependents;
            if (std::find(dependents.begin(), dependents.end(), i) == dependents.end()) {
                if (dependents.size() == MaxLinks)
                    return sourceError(*entries[r].line, id + " is inserted into more than 255 texts", error);
                dependents.push_back(static_cast<std::uint32_t>(i));
            }
        }
        e.text.append(t.templateText, from);
        pad(e.text, entries[i].room);
    }
    return true;
}

} // namespace

bool parseLocalizationSource(std::string_view text, LocalizationSetSource& set, std::string* error) {
    set = {};
    const std::vector<SourceLine> lines = sourceLines(text);
    std::vector<SourceEntry> entries;
    std::map<std::string, std::size_t> index;
    std::vector<int> languages;
    bool named = false;
    std::vector<std::string> words;
    for (const SourceLine& line : lines) {
        const std::string first(sourceKeyword(line));
        if (first == "set") {
            if (!sourceWords(line, words, error)) return false;
            if (named) return sourceError(line, "the set is named twice", error);
            if (words.size() != 2) return sourceError(line, "set takes one name", error);
            set.name = words[1];
            named = true;
        } else if (first == "languages") {
            if (!languages.empty()) return sourceError(line, "the languages are given twice", error);
            if (!sourceWords(line, words, error)) return false;
            for (std::size_t i = 1; i < words.size(); ++i) {
                const int language = languageOfCode(words[i]);
                if (language < 0) return sourceError(line, "unknown language " + words[i], error);
                if (std::find(languages.begin(), languages.end(), language) != languages.end())
                    return sourceError(line, words[i] + " is listed twice", error);
                languages.push_back(language);
            }
            if (languages.empty()) return sourceError(line, "languages lists none", error);
        } else if (first == "entry") {
            if (!sourceWords(line, words, error)) return false;
            if (words.size() < 2) return sourceError(line, "entry takes an id", error);
            SourceEntry e;
            e.line = &line;
            e.id = words[1];
            if (e.id.empty()) return sourceError(line, "an empty id", error);
            if (!index.emplace(e.id, entries.size()).second)
                return sourceError(line, e.id + " is there twice", error);
            std::map<std::string, std::string> options;
            if (!sourceOptions(line, words, 2, {"value", "room"}, options, error)) return false;
            std::int64_t n = 0;
            if (options.count("value")) {
                if (!sourceInteger(options["value"], -32768, 32767, n))
                    return sourceError(line, "value is a whole number from -32768 to 32767", error);
                e.value = static_cast<std::int16_t>(n);
            }
            if (options.count("room")) {
                if (!sourceInteger(options["room"], 0, MaxRoom, n))
                    return sourceError(line, "room is a whole number from 0 to 65535", error);
                e.room = static_cast<std::size_t>(n);
            }
            entries.push_back(std::move(e));
        } else {
            const int language = first == "*" ? -1 : languageOfCode(first);
            if (language < 0 && first != "*") return sourceError(line, "unknown statement " + first, error);
            if (entries.empty()) return sourceError(line, "a text before the first entry", error);
            if (language >= 0 && std::find(languages.begin(), languages.end(), language) == languages.end())
                return sourceError(line, first + " is not among the languages", error);
            SourceText decoded;
            if (!decodeText(line, sourceRest(line), decoded, error)) return false;
            if (!entries.back().texts.emplace(language, std::move(decoded)).second)
                return sourceError(line, entries.back().id + " has its " + first + " text twice", error);
        }
    }
    if (!named) return fail(error, "the source names no set");
    if (languages.empty()) return fail(error, "the source lists no languages");
    for (const SourceEntry& e : entries)
        set.keys.push_back({e.id, e.value});
    for (int language : languages) {
        std::vector<LocalizedTextSource> texts;
        if (!languageTexts(language, entries, index, texts, error)) return false;
        set.languages.emplace_back(language, std::move(texts));
    }
    return true;
}

} // namespace engine
