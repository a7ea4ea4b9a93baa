#include "engine/core/data/localization_writer.h"

#include "engine/core/data/localization.h"
#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Loads the set's files through the file system, keys and the given language.
bool loadSet(const LocalizationSetSource& set, Localization& loc, int language,
             std::string* error = nullptr) {
    std::vector<LocalizationFile> files;
    if (!writeLocalizationSet(set, files, error)) return false;
    test::FileSystemFixture fx;
    PakWriter pak;
    for (const LocalizationFile& f : files)
        pak.add("data\\" + f.path, f.bytes);
    fx.addPak(pak);
    if (!loc.loadKeys(set.name.c_str())) return false;
    loc.loadTexts(language);
    return true;
}

LocalizedTextSource plain(std::string text, std::uint8_t flags = 0,
                          std::vector<std::uint32_t> dependents = {}) {
    LocalizedTextSource t;
    t.text = std::move(text);
    t.flags = flags;
    t.dependents = std::move(dependents);
    return t;
}

LocalizedTextSource composite(std::string text, std::string templ, std::vector<std::uint32_t> refs,
                              std::vector<std::uint16_t> positions) {
    LocalizedTextSource t;
    t.text = std::move(text);
    t.templateText = std::move(templ);
    t.references = std::move(refs);
    t.positions = std::move(positions);
    return t;
}

// What a rebuild of the entry gives from the written template and the texts it inserts.
std::string rebuilt(const LocalizedTextSource& t, const std::vector<LocalizedTextSource>& texts) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t i = 0; i < t.references.size(); ++i) {
        out.append(t.templateText, from, t.positions[i] - from);
        out += texts[t.references[i]].text;
        from = t.positions[i];
    }
    out.append(t.templateText, from);
    return out.substr(0, t.text.size());
}

LocalizationSetSource manyEntries() {
    LocalizationSetSource set{"Many", {}, {{0, {}}, {5, {}}}};
    for (int i = 0; i < 300; ++i) {
        set.keys.push_back({"STR_ENTRY_" + std::to_string(i), std::int16_t(i * 217 - 32768)});
        set.languages[0].second.push_back(plain("text " + std::to_string(i), std::uint8_t(i % 3 == 0)));
        set.languages[1].second.push_back(
            plain("colour " + std::to_string(i), std::uint8_t(i % 4 == 1 ? 0x02 : 0)));
    }
    set.keys.back().value = 32767;
    return set;
}

LocalizationSetSource longest() {
    LocalizationSetSource set{"FifteenLetters1", {}, {{0, {}}}};
    auto& texts = set.languages[0].second;
    set.keys.push_back({std::string(1000, 'I'), -1});
    texts.push_back(composite(std::string(70000, 'x'), std::string(65535, 't'), {1, 1}, {0, 65535}));
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 0; i < 256; ++i) {
        set.keys.push_back({"STR_" + std::to_string(i), 0});
        all.push_back(i);
    }
    all.erase(all.begin() + 1); // every entry but the one that lists them
    texts.push_back(plain(std::string(100000, 'y'), 0xFF, all));
    // The most references an entry can have, each to one short entry.
    std::vector<std::uint32_t> refs(255, 257);
    std::vector<std::uint16_t> positions(255);
    for (std::size_t i = 0; i < positions.size(); ++i)
        positions[i] = std::uint16_t(i);
    for (std::uint32_t i = 2; i < 257; ++i)
        texts.push_back(composite(std::string(600, ' '), std::string(300, 'z'), refs, positions));
    set.keys.push_back({"STR_SHORT", 0});
    texts.push_back(plain("r"));
    return set;
}

LocalizationSetSource lapSet() {
    LocalizationSetSource set{"Race", {{"STR_NONE", 0}, {"STR_LAP", 12}, {"STR_DYN_LAPNUM", -5}}, {}};
    std::vector<LocalizedTextSource> eng = {plain("none"), composite("Lap 3  ", "Lap  of 9", {2, 2}, {4, 4}),
                                            plain("3", 0x01, {1})};
    std::vector<LocalizedTextSource> fre = eng;
    fre[0].text = "aucun";
    fre[1] = composite("Tour ", "Tour ", {2}, {5});
    for (int language : {0, 1, 2, 3, 4, 5})
        set.languages.emplace_back(language, language == 1 ? fre : eng);
    return set;
}

// What the writer makes, the reader reads back field for field, in every language written.
TEST(LocalizationWriter, WrittenSetsReadBackFieldForField) {
    struct Case {
        const char* what;
        LocalizationSetSource set;
    };
    const Case cases[] = {
        {"empty", {"Empty", {}, {{0, {}}}}},
        {"one entry", {"One", {{"STR_ONLY", 42}}, {{0, {plain("only")}}}}},
        {"empty texts", {"Blank", {{"", 0}, {"STR_B", 0}}, {{2, {plain(""), plain("", 0x01)}}}}},
        {"many", manyEntries()},
        {"composites in every language", lapSet()},
        {"longest", longest()},
    };
    for (const Case& c : cases) {
        for (const auto& [language, texts] : c.set.languages) {
            SCOPED_TRACE(std::string(c.what) + ", language " + std::to_string(language));
            Localization loc;
            ASSERT_TRUE(loadSet(c.set, loc, language));
            ASSERT_EQ(loc.entryCount(), int(c.set.keys.size()));
            for (std::size_t i = 0; i < c.set.keys.size(); ++i) {
                const LocalizedTextSource& t = texts[i];
                const Localization::Entry& e = *loc.entry(int(i));
                ASSERT_EQ(loc.indexOf(c.set.keys[i].id.c_str()), int(i));
                EXPECT_EQ(e.value, c.set.keys[i].value);
                EXPECT_EQ(e.room, t.text.size());
                EXPECT_EQ(e.refresh, !(t.flags & 0x01));
                EXPECT_EQ(e.flags, t.flags & ~0x01);
                EXPECT_EQ(e.references, t.references);
                EXPECT_EQ(e.positions, t.positions);
                EXPECT_EQ(e.dependents, t.dependents);
                EXPECT_EQ(e.templateText >= 0, !t.references.empty());
                if (!(t.flags & Localization::NeedsRebuild)) {
                    EXPECT_EQ(loc.text(int(i)), t.text) << i;
                }
            }
            // Templates come back whole: rebuilding gives the template with the texts it inserts.
            for (std::size_t i = 0; i < c.set.keys.size(); ++i) {
                if (texts[i].references.empty()) continue;
                loc.rebuildText(int(i));
                EXPECT_EQ(loc.text(int(i)), rebuilt(texts[i], texts)) << i;
            }
        }
    }
}

TEST(LocalizationWriter, ContentTheFilesCannotHoldIsRefused) {
    struct Case {
        const char* what;
        LocalizationSetSource set;
        const char* error;
    };
    auto withText = [](LocalizedTextSource t) {
        return LocalizationSetSource{"Bad", {{"STR_A", 0}, {"STR_B", 0}}, {{0, {plain("a"), std::move(t)}}}};
    };
    std::vector<std::uint32_t> many(256, 0);
    const Case cases[] = {
        {"zero in an id", {"Bad", {{std::string("A\0B", 3), 0}}, {}}, "zero byte"},
        {"the same id twice", {"Bad", {{"STR_A", 0}, {"STR_A", 1}}, {}}, "there twice"},
        {"no set name", {"", {}, {}}, "1 to 15"},
        {"long set name", {"SixteenLetters12", {}, {}}, "1 to 15"},
        {"a path in the set name", {"Loc\\Race", {}, {}}, "backslash"},
        {"no such language", {"Bad", {}, {{6, {}}}}, "no code"},
        {"a language twice", {"Bad", {}, {{1, {}}, {1, {}}}}, "FRE is there twice"},
        {"texts and ids differ", {"Bad", {{"STR_A", 0}}, {{0, {}}}}, "differ in number"},
        {"zero in a text", withText(plain(std::string("a\0b", 3))), "zero byte"},
        {"a reference to no entry", withText(composite("x", "x", {2}, {0})), "not there"},
        {"a dependent that is no entry", withText(plain("x", 0, {7})), "not an entry"},
        {"more references than a byte counts",
         withText(composite("x", "x", many, std::vector<std::uint16_t>(256))), "255 references"},
        {"more dependents than a byte counts", withText(plain("x", 0, many)), "255 dependents"},
        {"positions without references", withText(composite("x", "x", {0}, {})), "differ in number"},
        {"falling positions", withText(composite("x", "abc", {0, 0}, {2, 1})), "must rise"},
        {"a position past the template", withText(composite("x", "abc", {0}, {4})), "inside the template"},
        {"a template without references", withText(composite("x", "abc", {}, {})), "without references"},
    };
    for (const Case& c : cases) {
        std::vector<LocalizationFile> files;
        std::string error;
        EXPECT_FALSE(writeLocalizationSet(c.set, files, &error)) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(files.empty()) << c.what;
    }
}

TEST(LocalizationWriter, FilesAreNamedAfterTheSetAndLanguage) {
    std::vector<LocalizationFile> files;
    ASSERT_TRUE(writeLocalizationSet(lapSet(), files));
    std::vector<std::string> paths;
    for (const LocalizationFile& f : files)
        paths.push_back(f.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Loc\\Race.loc", "Loc\\L_Race_ENG.bin", "Loc\\L_Race_FRE.bin",
                                               "Loc\\L_Race_GER.bin", "Loc\\L_Race_ITA.bin",
                                               "Loc\\L_Race_SPA.bin", "Loc\\L_Race_BRI.bin"}));
}

const char* const RaceSource = R"(# The race texts.
set Race
languages ENG FRE

entry STR_NONE
  ENG none
  FRE aucun
entry STR_LAP value 12
  ENG Lap {STR_DYN_LAPNUM} of {STR_DYN_LAPS}
  FRE Tour {STR_DYN_LAPNUM} sur {STR_DYN_LAPS}
entry STR_BEST room 20
  * Best: {STR_DYN_LAPNUM}
entry STR_DYN_LAPNUM room 3
  * 1
entry STR_DYN_LAPS value -3
  * 3
entry STR_ESCAPES
  * \sTwo\nlines\t\{braces\} and \\ "quotes" # not a comment
entry STR_EMPTY
  ENG
  FRE vide
)";

TEST(LocalizationSource, ComposeTextsThatFollowRunTimeValues) {
    LocalizationSetSource set;
    std::string error;
    ASSERT_TRUE(parseLocalizationSource(RaceSource, set, &error)) << error;
    EXPECT_EQ(set.name, "Race");
    ASSERT_EQ(set.keys.size(), 7u);
    EXPECT_EQ(set.keys[1].value, 12);
    EXPECT_EQ(set.keys[4].value, -3);

    Localization loc;
    ASSERT_TRUE(loadSet(set, loc, 0));
    EXPECT_STREQ(loc.getText("STR_NONE"), "none");
    EXPECT_STREQ(loc.getText("STR_DYN_LAPNUM"), "1  "); // padded to its room
    EXPECT_STREQ(loc.getText("STR_LAP"), "Lap 1   of 3");
    EXPECT_STREQ(loc.getText("STR_ESCAPES"), " Two\nlines\t{braces} and \\ \"quotes\" # not a comment");
    EXPECT_STREQ(loc.getText("STR_EMPTY"), "");
    EXPECT_STREQ(loc.getText("STR_BEST"), "Best: 1  ");
    EXPECT_EQ(loc.entry(loc.indexOf("STR_BEST"))->room, 20u);
    EXPECT_EQ(loc.entry(loc.indexOf("STR_LAP"))->room, 12u);
    // Run-time values fill their room, and the composite has room for them all.
    ASSERT_NE(loc.setText(loc.indexOf("STR_DYN_LAPNUM"), "12"), nullptr);
    ASSERT_NE(loc.setText(loc.indexOf("STR_DYN_LAPS"), "15"), nullptr); // "3" gave it room for one
    EXPECT_STREQ(loc.getText("STR_LAP"), "Lap 12 of 1");
    ASSERT_NE(loc.setText(loc.indexOf("STR_DYN_LAPNUM"), "123"), nullptr);
    EXPECT_STREQ(loc.getText("STR_LAP"), "Lap 123 of 1");

    Localization fre;
    ASSERT_TRUE(loadSet(set, fre, 1));
    EXPECT_STREQ(fre.getText("STR_NONE"), "aucun");
    EXPECT_STREQ(fre.getText("STR_LAP"), "Tour 1   sur 3");
    EXPECT_STREQ(fre.getText("STR_EMPTY"), "vide");
    EXPECT_EQ(fre.entry(fre.indexOf("STR_DYN_LAPS"))->dependents, std::vector<std::uint32_t>{1});
    EXPECT_EQ(fre.entry(fre.indexOf("STR_DYN_LAPNUM"))->dependents, (std::vector<std::uint32_t>{1, 2}));
}

TEST(LocalizationSource, MistakesNameTheirLine) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"languages ENG\nentry A\n* a\n", "names no set"},
        {"set S\nentry A\n* a\n", "no languages"},
        {"set S\nset T\n", "line 2: the set is named twice"},
        {"set S\nlanguages ENG XYZ\n", "line 2: unknown language XYZ"},
        {"set S\nlanguages ENG ENG\n", "line 2: ENG is listed twice"},
        {"set S\nlanguages ENG\nentry A\nGER a\n", "line 4: GER is not among the languages"},
        {"set S\nlanguages ENG\nENG a\n", "line 3: a text before the first entry"},
        {"set S\nlanguages ENG\nentry A\nentry A\n", "line 4: A is there twice"},
        {"set S\nlanguages ENG\nentry A value 40000\n", "line 3: value is a whole number"},
        {"set S\nlanguages ENG\nentry A room -1\n", "line 3: room is a whole number"},
        {"set S\nlanguages ENG\nentry A colour 3\n", "line 3: unknown option \"colour\""},
        {"set S\nlanguages ENG\nentry A\nENG a\nENG b\n", "line 5: A has its ENG text twice"},
        {"set S\nlanguages ENG FRE\n\nentry A\nENG a\n", "line 4: A has no FRE text"},
        {"set S\nlanguages ENG\nentry A\n* {B}\n", "line 3: A inserts B, which is no entry"},
        {"set S\nlanguages ENG\nentry A\n* {B\n", "line 4: a { is not closed"},
        {"set S\nlanguages ENG\nentry A\n* a}\n", "line 4: a } without its {"},
        {"set S\nlanguages ENG\nentry A\n* a\\q\n", "line 4: unknown escape \\q"},
        {"set S\nlanguages ENG\nentry A\n* {B}\nentry B\n* {A}\n",
         "line 3: A inserts B, which inserts texts"},
        {"set S\nlanguages ENG\nhello\n", "line 3: unknown statement hello"},
        {"set SixteenLetters12\nlanguages ENG\n", "1 to 15"},
    };
    for (const Case& c : cases) {
        LocalizationSetSource set;
        std::string error;
        bool ok = parseLocalizationSource(c.source, set, &error);
        std::vector<LocalizationFile> files;
        if (ok) ok = writeLocalizationSet(set, files, &error);
        EXPECT_FALSE(ok) << c.source;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << "\n" << error;
    }
}

} // namespace
} // namespace engine
