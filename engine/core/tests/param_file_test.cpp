#include "engine/core/data/param_file.h"

#include "engine/core/data/tokenizer.h"
#include "engine/core/tests/data_test_support.h"

#include <cstring>
#include <gtest/gtest.h>

namespace engine {
namespace {

using test::bytesOf;

std::string value(ParamFile& f, const char* section, const char* key) {
    char out[256] = "<missing>";
    if (!f.selectSection(section) || !f.getString(key, out, sizeof out)) return "<missing>";
    return out;
}

const char* const Sample = "; leading comment\r\n"
                           "Orphan = before any section\r\n"
                           "[General]\r\n"
                           "Name = My Track\r\n"
                           "Quoted = \"My Track\"\r\n"
                           "Nothing =\r\n"
                           "Empty = \"\"\r\n"
                           "   \t; indented comment\r\n"
                           "Semi = a;b\r\n"
                           "Spaced = [a b]\r\n"
                           "\r\n"
                           "[Zone12]\n"
                           "Id = twelve\n"
                           "[Zone 12]\n"
                           "Id = spaced twelve\n"
                           "[zone12]\n"
                           "Id = duplicate section\n"
                           "[Lists]\n"
                           "1, 2,,3\n"
                           "alpha,beta\n"
                           "[Repeat]\n"
                           "Item = first\n"
                           "Other = x\n"
                           "ITEM = second\n"
                           "[Last]\n"
                           "Key = last";

TEST(ParamFile, GrammarTable) {
    ParamFile f;
    ASSERT_EQ(f.loadText(Sample), 1);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"None", "Orphan", "beforeanysection"},
        {"General", "Name", "MyTrack"},
        {"general", "QUOTED", "My Track"},
        {"General", "Nothing", "<missing>"},
        {"General", "Empty", ""},
        {"General", "Semi", "a;b"},
        {"General", "Spaced", "[a b]"},
        {"Zone12", "Id", "twelve"},
        {"ZONE12", "Id", "twelve"},
        {"Zone 12", "Id", "spacedtwelve"},
        {"Zone", "Id", "<missing>"},
        {"Zone1", "Id", "<missing>"},
        {"Missing", "Id", "<missing>"},
        {"Last", "Key", "last"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(f, c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST(ParamFile, LastSectionIsSelectedAfterLoading) {
    ParamFile f;
    ASSERT_EQ(f.loadText(Sample), 1);
    char out[64];
    ASSERT_EQ(f.getString("Key", out, sizeof out), 1);
    EXPECT_STREQ(out, "last");
    ParamFile bare;
    ASSERT_EQ(bare.loadText("a = 1\nb = 2\n"), 1);
    int b = 0;
    EXPECT_EQ(bare.readBool("b", 0, &b), 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(bare.sectionCount(), 1);
    bare.sectionName(0, out, sizeof out);
    EXPECT_STREQ(out, "None");
}

TEST(ParamFile, BareCommaListsSkipEmptyValues) {
    ParamFile f;
    ASSERT_EQ(f.loadText(Sample), 1);
    ASSERT_EQ(f.selectSection("Lists"), 1);
    ParamSection& s = f.section();
    ASSERT_EQ(s.listLineCount(), 2);
    EXPECT_EQ(*s.listLine(0), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(*s.listLine(1), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(s.listLine(2), nullptr);
}

TEST(ParamFile, RepeatedKeysReadInOrderWithRestartOff) {
    ParamFile f;
    ASSERT_EQ(f.loadText(Sample), 1);
    ASSERT_EQ(f.selectSection("Repeat"), 1);
    EXPECT_EQ(f.countKey("item"), 2);
    char out[32];
    f.section().setRestart(false);
    std::vector<std::string> reads;
    for (int i = 0; i < 4; ++i)
        reads.push_back(f.getString("Item", out, sizeof out) ? out : "<none>");
    EXPECT_EQ(reads, (std::vector<std::string>{"first", "second", "<none>", "first"}));
    // Another key in between starts the next read of Item over.
    f.getString("Other", out, sizeof out);
    ASSERT_EQ(f.getString("Item", out, sizeof out), 1);
    EXPECT_STREQ(out, "first");
    f.section().setRestart(true);
    f.getString("Item", out, sizeof out);
    f.getString("Item", out, sizeof out);
    EXPECT_STREQ(out, "first");
}

TEST(ParamFile, BooleansAndNumbers) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"T", 1},    {"true", 1},  {"ON", 1},  {"on", 1},  {"Y", 1},   {"Yes", 1},
                 {"F", 0},    {"false", 0}, {"OFF", 0}, {"Off", 0}, {"N", 0},   {"no", 0},
                 {"Nope", 0}, {"0x1F", 31}, {"010", 8}, {"7", 7},   {"-2", -2}, {"junk", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(paramBoolValue(c.text), c.expected) << c.text;

    ParamFile f;
    ASSERT_EQ(f.loadText("[N]\nU = 0x10\nC = 300\nS = -7\nF = 2.5\nBad = x1\n"), 1);
    ASSERT_EQ(f.selectSection("N"), 1);
    std::uint32_t u = 0;
    EXPECT_EQ(f.readUInt("U", 5, &u), 1);
    EXPECT_EQ(u, 16u);
    EXPECT_EQ(f.readUInt("Missing", 5, &u), 0);
    EXPECT_EQ(u, 5u);
    std::int8_t c = 0;
    EXPECT_EQ(f.readChar("C", 1, &c), 1);
    EXPECT_EQ(c, std::int8_t(300));
    std::int16_t s = 0;
    EXPECT_EQ(f.readShort("S", 1, &s), 1);
    EXPECT_EQ(s, -7);
    float fl = 9;
    EXPECT_EQ(f.readFloat("F", 1, &fl), 1);
    EXPECT_FLOAT_EQ(fl, 2.5f);
    EXPECT_EQ(f.readFloat("Bad", 1, &fl), 1);
    EXPECT_FLOAT_EQ(fl, 0.0f);
    fl = 3;
    EXPECT_EQ(f.getFloat("Missing", &fl), 0);
    EXPECT_FLOAT_EQ(fl, 3.0f);
    int b = 4;
    EXPECT_EQ(f.getBool("Missing", &b), 0);
    EXPECT_EQ(b, 4);
}

TEST(ParamFile, VectorsAndLists) {
    ParamFile f;
    ASSERT_EQ(
        f.loadText("[V]\nThree = 1, 2, 3\nFour = \"1 2 3 4\"\nF = 1.5,2.5,3.5\nI = 4,5\nS = \"ab, cd\",ef\n"),
        1);
    ASSERT_EQ(f.selectSection("V"), 1);
    const Vec3 d{0, 0, 0, 5};
    Vec3 v;
    EXPECT_EQ(f.readVector("Three", &d, &v), 1);
    EXPECT_EQ(v.x, 1);
    EXPECT_EQ(v.y, 2);
    EXPECT_EQ(v.z, 3);
    EXPECT_EQ(v.w, 5);
    EXPECT_EQ(f.readVector("Four", &d, &v), 1);
    EXPECT_EQ(v.w, 4);
    EXPECT_EQ(f.readVector("Missing", &d, &v), 0);
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.w, 5);

    float fl[3] = {};
    EXPECT_EQ(f.readFloats("F", fl, 3), 1);
    EXPECT_FLOAT_EQ(fl[2], 3.5f);
    float one = 0;
    EXPECT_EQ(f.readFloats("F", &one, 1), 1);
    EXPECT_FLOAT_EQ(one, 1.5f);
    int ints[3] = {-1, -1, -1};
    EXPECT_EQ(f.readInts("I", ints, 3), 1);
    EXPECT_EQ(ints[0], 4);
    EXPECT_EQ(ints[1], 5);
    EXPECT_EQ(ints[2], -1);

    char a[16], b[4];
    char* out[2] = {a, b};
    EXPECT_EQ(f.readStrings("S", nullptr, out, 2, 4), 1);
    // The quoted space stays, so the parts are "ab" and " cd".
    EXPECT_STREQ(a, "ab");
    EXPECT_STREQ(b, " cd");
    const char* defaults[2] = {"d1", "d2"};
    EXPECT_EQ(f.readStrings("Missing", defaults, out, 2, 4), 0);
    EXPECT_STREQ(a, "d1");
    EXPECT_STREQ(b, "d2");
}

TEST(ParamFile, OverlongInputIsCutWithoutOverflow) {
    std::string text = "[S]\nLong = " + std::string(3000, 'v') + "\nList = x\n";
    for (int i = 0; i < 200; ++i)
        text += std::to_string(i) + ",";
    text += "\n[" + std::string(2000, 'n') + "]\nK = 1\n[Big123456789]\nK = 2\n[12]\nK = 3\n";
    ParamFile f;
    ASSERT_EQ(f.loadText(text), 1);
    ASSERT_EQ(f.selectSection("S"), 1);
    char out[4096];
    ASSERT_EQ(f.getString("Long", out, sizeof out), 1);
    EXPECT_EQ(std::strlen(out), std::size_t(ParamFile::MaxLine) - 7); // "Long = " is part of the line
    char small[8];
    ASSERT_EQ(f.getString("Long", small, sizeof small), 1);
    EXPECT_STREQ(small, "vvvvvvv");
    ASSERT_EQ(f.section().listLineCount(), 1);
    EXPECT_EQ(f.section().listLine(0)->size(), std::size_t(ParamFile::MaxListValues));
    EXPECT_EQ(value(f, "Big123456789", "K"), "2");
    EXPECT_EQ(value(f, "12", "K"), "3");
    char names[64];
    EXPECT_EQ(f.listSectionNames(names, sizeof names), -1);
    EXPECT_STREQ(names, "");
}

TEST(ParamFile, SectionNamesAndBuilder) {
    ParamFile f;
    ASSERT_EQ(f.loadText("[General]\n[Zone3]\n[Zone 4]\n"), 1);
    char names[64];
    EXPECT_EQ(f.listSectionNames(names, sizeof names), 21);
    EXPECT_STREQ(names, "General?Zone3?Zone 4?");
    EXPECT_EQ(f.listSectionNames(names, 22), 21);
    EXPECT_EQ(f.listSectionNames(names, 21), -1);

    ParamFile built;
    built.addSection("[Part7]", 7);
    built.addKey(built.internName("Mass"), "12.5");
    built.addSection("Other", 5);
    built.addKey(built.internName("mass"), "1");
    ASSERT_EQ(built.selectSection("Part7"), 1);
    float m = 0;
    EXPECT_EQ(built.readFloat("MASS", 0, &m), 1);
    EXPECT_FLOAT_EQ(m, 12.5f);
    char name[32];
    char* end = built.copySectionName(name, sizeof name);
    EXPECT_STREQ(name, "Part7");
    EXPECT_EQ(end, name + 6);
}

// Sections are found by name and number at once: the first of a repeated header, any case,
// a number apart from the name, and the highest number a name carries.
TEST(ParamFile, SectionsAreFoundByNameAndNumber) {
    std::string text = "[Toy]\nk = bare\n[toy7]\nk = first7\n[TOY7]\nk = second7\n[Toy07]\n";
    for (int i = 1; i <= 5000; ++i)
        text += "[Gate" + std::to_string(i) + "]\nk = " + std::to_string(i) + "\n";
    text += "[Gate9999999]\n[Gate99999999]\n[Toy12Part3]\n";
    ParamFile f;
    ASSERT_EQ(f.loadText(text), 1);
    char value[32] = {};
    ASSERT_EQ(f.selectSection("TOY7"), 1);
    f.getString("k", value, sizeof value);
    EXPECT_STREQ(value, "first7");
    ASSERT_EQ(f.selectSection("toy"), 1);
    f.getString("k", value, sizeof value);
    EXPECT_STREQ(value, "bare");
    ASSERT_EQ(f.selectSection("Gate4321"), 1);
    f.getString("k", value, sizeof value);
    EXPECT_STREQ(value, "4321");
    EXPECT_EQ(f.selectSection("Gate5001"), 0);
    EXPECT_EQ(f.selectSection("Gate"), 0) << "no section without a number";
    EXPECT_EQ(f.selectSection("Gate99999999"), 1) << "a run too long to be a number is the name";
    EXPECT_EQ(f.highestSectionNumber("gate"), 9999999);
    EXPECT_EQ(f.highestSectionNumber("Toy"), 7);
    EXPECT_EQ(f.highestSectionNumber("Toy12Part"), 3);
    EXPECT_EQ(f.highestSectionNumber("Nothing"), 0);
    f.close();
    EXPECT_EQ(f.selectSection("Gate1"), 0);
    EXPECT_EQ(f.highestSectionNumber("Gate"), 0);
}

TEST(ParamFile, KeysOfASectionInFileOrder) {
    ParamFile f;
    ASSERT_EQ(f.loadText("[A]\nKey = 1\nkey = two words\nOther=\"\"\n[B]\n1, 2\n"), 1);
    ASSERT_EQ(f.keyCount(0), 3);
    std::string name, text;
    ASSERT_EQ(f.keyAt(0, 1, name, text), 1);
    // The first spelling of a name is kept; values are cleaned as they are read.
    EXPECT_EQ(name, "Key");
    EXPECT_EQ(text, "twowords");
    ASSERT_EQ(f.keyAt(0, 2, name, text), 1);
    EXPECT_EQ(name, "Other");
    EXPECT_EQ(text, "");
    EXPECT_EQ(f.keyCount(1), 0);
    EXPECT_EQ(f.keyCount(2), 0);
    EXPECT_EQ(f.keyAt(0, 3, name, text), 0);
    EXPECT_EQ(f.keyAt(-1, 0, name, text), 0);
}

class ParamFileLoading : public ::testing::Test {
protected:
    test::FileSystemFixture fx;
    void SetUp() override {
        PakWriter pak;
        pak.add(
            "data\\params.txt",
            bytesOf(
                "[A]\r\nKey = \"a value\"\r\n; note\r\n[B]\r\nKey=b\r\nOther = 2\r\n[A]\r\nKey = again\r\n"));
        std::string packed = "[P]\nK = packed\n";
        std::vector<std::uint8_t> blob = {std::uint8_t(packed.size()), 0, 0, 0};
        blob.insert(blob.end(), packed.begin(), packed.end());
        blob.push_back('!');
        pak.add("data\\blob.bin", blob);
        std::vector<std::uint8_t> liar = {0xFF, 0xFF, 0, 0, 'x'};
        pak.add("data\\liar.bin", liar);
        fx.addPak(pak);
    }
};

TEST_F(ParamFileLoading, ParsedFromAFileAnItemAndAnImage) {
    ParamFile f;
    ASSERT_EQ(f.load("params.txt"), 1);
    EXPECT_EQ(value(f, "A", "Key"), "a value");
    EXPECT_EQ(value(f, "B", "Other"), "2");
    EXPECT_EQ(f.load("missing.txt"), 0);
    EXPECT_EQ(f.load("params.txt", 7), 0);

    const int item = fx.data->open("blob.bin");
    ASSERT_EQ(f.load("", ParamFile::Parsed, item), 1);
    EXPECT_EQ(value(f, "P", "K"), "packed");
    char next = 0;
    EXPECT_EQ(fx.data->read(item, &next, 1), 1);
    EXPECT_EQ(next, '!');
    fx.data->close(item);

    const int liar = fx.data->open("liar.bin");
    EXPECT_EQ(f.load("", ParamFile::Parsed, liar), 0);
    fx.data->close(liar);

    const std::string text = "[I]\nK = image\n";
    std::vector<std::uint8_t> image = {std::uint8_t(text.size()), 0, 0, 0};
    image.insert(image.end(), text.begin(), text.end());
    ASSERT_EQ(f.load("", ParamFile::Parsed, -1, image.data()), 1);
    EXPECT_EQ(value(f, "I", "K"), "image");
}

TEST_F(ParamFileLoading, RawModeLoadsOneSectionAtATime) {
    ParamFile f;
    ASSERT_EQ(f.load("params.txt", ParamFile::Raw), 1);
    EXPECT_EQ(f.sectionCount(), 2); // the second [A] counts to B
    char names[64];
    f.listSectionNames(names, sizeof names);
    EXPECT_STREQ(names, "A?B?");
    ASSERT_EQ(f.selectSection("a"), 1);
    char out[64];
    ASSERT_EQ(f.getString("key", out, sizeof out), 1);
    EXPECT_STREQ(out, "a value");
    ASSERT_EQ(f.selectSection("B"), 1);
    std::uint32_t other = 0;
    EXPECT_EQ(f.readUInt("Other", 0, &other), 1);
    EXPECT_EQ(other, 2u);
    ASSERT_EQ(f.getString("Key", out, sizeof out), 1);
    EXPECT_STREQ(out, "b");
    EXPECT_EQ(f.selectSection("Missing"), 0);
    f.close();
    EXPECT_EQ(fx.data->lookup("params.txt"), -1); // the raw item was closed
}

TEST(Tokenizer, SkipEmptyOrNot) {
    char a[] = "one,,two";
    Tokenizer skip(a, true);
    EXPECT_STREQ(skip.next(","), "one");
    EXPECT_STREQ(skip.next(","), "two");
    EXPECT_EQ(skip.next(","), nullptr);

    char b[] = "one,,two";
    Tokenizer keep(b, false);
    EXPECT_STREQ(keep.next(","), "one");
    EXPECT_STREQ(keep.next(","), "");
    EXPECT_STREQ(keep.next(","), "two");
    EXPECT_EQ(keep.next(","), nullptr);

    char c[] = ",,";
    Tokenizer onlyDelimiters(c, true);
    EXPECT_EQ(onlyDelimiters.next(","), nullptr);
    char d[] = "last,";
    Tokenizer trailing(d, false);
    EXPECT_STREQ(trailing.next(","), "last");
    EXPECT_EQ(trailing.next(","), nullptr);
    char e[] = "";
    Tokenizer empty(e, false);
    EXPECT_EQ(empty.next(","), nullptr);
}

} // namespace
} // namespace engine
