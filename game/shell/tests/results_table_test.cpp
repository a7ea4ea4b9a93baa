// The results printed at a race's end: every column starts where its header does for any
// rider's name, the built-in catalogue's and names longer or wider than any of them.
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/results_table.h"
#include "game/shell/tests/built_in_records.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace game {
namespace {

// A line as its characters, a UTF-8 sequence one character.
std::vector<std::string> characters(const std::string& line) {
    std::vector<std::string> out;
    for (const char c : line)
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !out.empty())
            out.back() += c;
        else
            out.emplace_back(1, c);
    return out;
}

std::string join(const std::vector<std::string>& chars, std::size_t from, std::size_t to) {
    std::string s;
    for (std::size_t i = from; i < to && i < chars.size(); ++i)
        s += chars[i];
    return s;
}

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Checks that each row's cells sit under the header's: the place and laps end where their
// headers end, the name, total and best lap start where theirs start, with a gap of blanks
// between the columns; gives the names as printed.
std::vector<std::string> checkColumns(const std::vector<ResultsRow>& rows) {
    const std::string table = resultsTable(rows);
    std::istringstream in(table);
    std::string headerLine;
    std::getline(in, headerLine);
    const std::vector<std::string> header = characters(headerLine);
    const std::string h = join(header, 0, header.size());
    const std::size_t placeEnd = h.find("place") + 5, racer = h.find("racer"), lapsEnd = h.find("laps") + 4,
                      total = h.find("total"), best = h.find("best lap");
    EXPECT_NE(h.find("place"), std::string::npos) << table;
    std::vector<std::string> names;
    for (const ResultsRow& r : rows) {
        std::string lineText;
        EXPECT_TRUE(std::getline(in, lineText)) << table;
        const std::vector<std::string> line = characters(lineText);
        const std::string place = std::to_string(r.place), laps = std::to_string(r.laps);
        SCOPED_TRACE(lineText);
        EXPECT_EQ(join(line, placeEnd - place.size(), placeEnd), place);
        EXPECT_EQ(join(line, placeEnd, racer), std::string(racer - placeEnd, ' '));
        EXPECT_EQ(join(line, lapsEnd - laps.size(), lapsEnd), laps);
        EXPECT_EQ(join(line, total, total + r.total.size()), r.total);
        EXPECT_EQ(join(line, best, line.size()), r.bestLap);
        // The name, then blanks, at least two of them, up to the laps.
        std::string name = join(line, racer, lapsEnd - laps.size());
        const std::size_t end = name.find_last_not_of(' ');
        const std::size_t kept = end == std::string::npos ? 0 : end + 1;
        EXPECT_GE(name.size() - kept, 2u) << "a gap before the laps";
        name.erase(kept);
        EXPECT_TRUE(validUtf8(name)) << name;
        EXPECT_LE(textWidth(name), ResultsNameWidth);
        names.push_back(name);
    }
    std::string rest;
    EXPECT_FALSE(std::getline(in, rest)) << table;
    return names;
}

std::vector<ResultsRow> rowsOf(const std::vector<std::string>& names) {
    std::vector<ResultsRow> rows;
    for (std::size_t i = 0; i < names.size(); ++i)
        rows.push_back({static_cast<int>(i) + 1, names[i], static_cast<int>(3 - i % 4),
                        i % 3 == 2 ? "-" : "1:0" + std::to_string(i % 10) + ".25", i % 2 ? "-" : "0:31.50"});
    return rows;
}

// Every computer rider of the built-in catalogue, in a field with the player and a ghost, and
// each of them alone with the player: the columns line up and each name is printed whole.
TEST(ResultsTable, TheCatalogueRidersLineUpWithTheirNamesWhole) {
    test::BuiltInRecords builtIn;
    ASSERT_TRUE(builtIn.load());
    QvAssetList* riders = builtIn.records.assets()->getList(QvAssetLibrary::ComputerRiders);
    ASSERT_NE(riders, nullptr);
    std::vector<std::string> names = {"You"};
    for (int i = 0; i < riders->count(); ++i)
        names.emplace_back(riders->getName(i));
    ASSERT_GE(names.size(), 6u);
    bool longer = false;
    for (const std::string& n : names)
        longer = longer || n.size() > 12;
    EXPECT_TRUE(longer) << "a name longer than the old fixed column, to show the fault";
    names.emplace_back("Ghost");
    EXPECT_EQ(checkColumns(rowsOf(names)), names);
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::vector<std::string> two = {names[i], "You"};
        EXPECT_EQ(checkColumns(rowsOf(two)), two);
    }
}

// Names at and past the column's room, empty, wide in bytes but not in characters, and places,
// laps and times wider than their headers.
TEST(ResultsTable, ExtremeNamesAndFiguresKeepTheColumns) {
    const std::string room(ResultsNameWidth, 'w');
    const std::string umlauts = "Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m"; // 12 characters, 15 bytes
    std::string longWide;
    for (int i = 0; i < 40; ++i)
        longWide += "\xC3\x85";
    struct Case {
        std::string name, printed;
    } cases[] = {
        {"", ""},
        {"J", "J"},
        {umlauts, umlauts},
        {room, room},
        {room + "x", room.substr(0, ResultsNameWidth - 2) + ".."},
        {std::string(79, 'L'), std::string(ResultsNameWidth - 2, 'L') + ".."},
        // Cut between words: no blank left before the mark.
        {std::string(ResultsNameWidth - 3, 'a') + " bcdefg", std::string(ResultsNameWidth - 3, 'a') + ".."},
        {longWide, longWide.substr(0, 2 * (ResultsNameWidth - 2)) + ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ResultsRow> rows = rowsOf({c.name, "You", "June Halloway"});
        EXPECT_EQ(checkColumns(rows), (std::vector<std::string>{c.printed, "You", "June Halloway"}));
    }
    // Every case in one table, with figures wider than their headers.
    std::vector<std::string> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    std::vector<ResultsRow> rows = rowsOf(names);
    rows[0].place = 123456;
    rows[1].laps = 99999;
    rows[2].total = "1234:56.78";
    rows[3].bestLap = "999:59.99";
    std::vector<std::string> printed;
    for (const Case& c : cases)
        printed.push_back(c.printed);
    EXPECT_EQ(checkColumns(rows), printed);
}

// The header alone when there is nobody to list.
TEST(ResultsTable, NoRacersGiveTheHeaderAlone) {
    EXPECT_EQ(resultsTable({}), "  place  racer  laps  total  best lap\n");
}

} // namespace
} // namespace game
