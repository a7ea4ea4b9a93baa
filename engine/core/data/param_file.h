// Parameter files: the ini-like text of sections in brackets, key=value lines, comments
// and bare comma lists that almost every loader reads. ParamFile holds a loaded file;
// ParamSection is the cursor that selects a section and reads typed values with defaults.
#pragma once

#include "engine/core/math/vec3.h"

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class ParamFile;

class ParamSection {
public:
    ParamSection() = default;
    void setFile(ParamFile* file) { file_ = file; }

    int select(std::string_view name);
    void setRestart(bool on);
    int countKey(std::string_view key) const;

    int getString(std::string_view key, char* out, int capacity);
    int getBool(std::string_view key, int* out);
    int getUInt(std::string_view key, std::uint32_t* out);
    int readString(std::string_view key, const char* defaultValue, char* out, int capacity);
    int readChar(std::string_view key, std::int8_t defaultValue, std::int8_t* out);
    int readShort(std::string_view key, std::int16_t defaultValue, std::int16_t* out);
    int readBool(std::string_view key, int defaultValue, int* out);
    int readUInt(std::string_view key, std::uint32_t defaultValue, std::uint32_t* out);
    int readFloat(std::string_view key, float defaultValue, float* out);
    int readVector(std::string_view key, const Vec3* defaultValue, Vec3* out);
    int readFloats(std::string_view key, float* out, int n);
    int readInts(std::string_view key, int* out, int n);
    int readStrings(std::string_view key, const char* const* defaults, char** out, int n, int capacity);

    // The bare comma lists of the selected section (parsed mode).
    int listLineCount() const;
    const std::vector<std::string>* listLine(int index) const;

    int sectionIndex() const { return section_; }
    const std::string& sectionName() const { return sectionName_; }

private:
    friend class ParamFile;
    // The value of key under the restart rule, or null.
    const std::string* find(std::string_view key);

    ParamFile* file_ = nullptr;
    int section_ = -1;
    std::string sectionName_;
    std::string lastKey_;
    int lastMatch_ = -1;
    bool restart_ = true;
    std::string rawValue_;
};

class ParamFile {
public:
    enum Mode { Parsed = 0, Raw = 1 };

    ParamFile();
    ~ParamFile();
    ParamFile(const ParamFile&) = delete;
    ParamFile& operator=(const ParamFile&) = delete;

    // From the open item when one is given (a u32 length, then the text), else from the
    // image (the same layout), else the whole named file. Raw mode keeps the item open.
    int load(std::string_view name, int mode = Parsed, int openItem = -1, const void* image = nullptr);
    // The same from a text in memory (parsed mode).
    int loadText(std::string_view text);
    void close();

    int selectSection(std::string_view name);
    ParamSection& section() { return cursor_; }

    int getString(std::string_view key, char* out, int capacity);
    int getBool(std::string_view key, int* out) { return cursor_.getBool(key, out); }
    int getFloat(std::string_view key, float* out);
    int readString(std::string_view key, const char* d, char* out, int capacity) {
        return cursor_.readString(key, d, out, capacity);
    }
    int readChar(std::string_view key, std::int8_t d, std::int8_t* out) {
        return cursor_.readChar(key, d, out);
    }
    int readShort(std::string_view key, std::int16_t d, std::int16_t* out) {
        return cursor_.readShort(key, d, out);
    }
    int readBool(std::string_view key, int d, int* out) { return cursor_.readBool(key, d, out); }
    int readUInt(std::string_view key, std::uint32_t d, std::uint32_t* out) {
        return cursor_.readUInt(key, d, out);
    }
    int readFloat(std::string_view key, float d, float* out) { return cursor_.readFloat(key, d, out); }
    int readVector(std::string_view key, const Vec3* d, Vec3* out) { return cursor_.readVector(key, d, out); }
    int readFloats(std::string_view key, float* out, int n) { return cursor_.readFloats(key, out, n); }
    int readInts(std::string_view key, int* out, int n) { return cursor_.readInts(key, out, n); }
    int readStrings(std::string_view key, const char* const* d, char** out, int n, int capacity) {
        return cursor_.readStrings(key, d, out, n, capacity);
    }
    int countKey(std::string_view key) const { return cursor_.countKey(key); }

    // Every section's name (with its number) followed by "?", then a zero; the length
    // written, or -1 (and an empty buffer) when it does not fit.
    int listSectionNames(char* buffer, int capacity) const;
    int sectionName(int index, char* out, int capacity) const;
    // The highest number of the sections called name with a number ("Trigger" for
    // "[Trigger12]"), without case; 0 when there is none.
    int highestSectionNumber(std::string_view name) const;
    // The cursor's selected section name; returns the place after its terminator.
    char* copySectionName(char* out, int capacity) const;
    int sectionCount() const;
    // The keys of a section in file order (parsed mode): how many, and the name and value of
    // one (0 outside the range).
    int keyCount(int sectionIndex) const;
    int keyAt(int sectionIndex, int keyIndex, std::string& name, std::string& value) const;

    // Builder: present other data as parameters.
    void addSection(const char* header, int length);
    int internName(std::string_view name);
    void addKey(int nameIndex, std::string_view value);

    int mode() const { return mode_; }

    static constexpr int MaxLine = 1022;
    static constexpr int MaxListValues = 80;
    static constexpr int MaxSectionDigits = 7;

private:
    friend class ParamSection;

    struct Key {
        int name;
        std::string value;
    };
    struct Section {
        int name;
        int number; // -1 for none
        std::vector<Key> keys;
        std::vector<std::vector<std::string>> lists;
    };
    struct RawSection {
        std::uint32_t position;
        int lines;
        std::string name;
    };

    void parseLine(std::string_view line);
    Section& currentSection();
    void pushSection(int name, int number);
    bool buildRawIndex();
    const std::string* rawValue(std::string_view key);
    std::string fullSectionName(int index) const;

    int mode_ = Parsed;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> nameIndex_; // lower-cased name -> index
    std::vector<Section> sections_;
    // The first section of each name and number ((name << 32) | (number + 1)), and the
    // highest number of each name, so that a file of many thousand sections selects each
    // without walking them.
    std::unordered_map<std::uint64_t, int> sectionIndex_;
    std::unordered_map<int, int> highestNumber_;
    int rawItem_ = -1;
    bool rawIndexed_ = false;
    std::vector<RawSection> rawIndex_;
    std::vector<std::string> rawLines_;
    ParamSection cursor_;
};

// Cleans one line as the grammar says: blanks outside quotes and brackets removed, and
// quotes removed unless keepQuotes. sawEmptyQuotes tells whether "" occurred.
std::string cleanParamLine(std::string_view line, bool keepQuotes, bool* sawEmptyQuotes = nullptr);
// Splits a trailing run of digits off a section name; number -1 when there is none.
void splitSectionNumber(std::string_view header, std::string_view& name, int& number);
// The boolean rule: T, ON, Y are 1; F, OFF, N are 0; anything else an integer.
int paramBoolValue(const char* text);

// Reads of the selected section that give the value or the default: an integer by the
// boolean rule, a float, and a text of at most capacity characters.
int readParamInt(ParamFile& file, std::string_view key, int defaultValue);
float readParamFloat(ParamFile& file, std::string_view key, float defaultValue);
std::string readParamText(ParamFile& file, std::string_view key, const char* defaultValue, int capacity);
// A file's number counted from 1 as an index from 0; the lowest integer stays the lowest
// (an index no list has) instead of wrapping.
inline int indexFromNumber(int number) {
    return number > INT_MIN ? number - 1 : INT_MIN;
}

// How many sections "<prefix>1", "<prefix>2"... the file has before the first gap.
int countNumberedSections(ParamFile& file, std::string_view prefix);

} // namespace engine
