#include "engine/core/data/param_file.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/tokenizer.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

std::uint64_t sectionKey(int name, int number) {
    return (std::uint64_t(std::uint32_t(name)) << 32) | std::uint32_t(number + 1);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool startsNoCase(const char* text, const char* prefix) {
    for (; *prefix; ++prefix, ++text)
        if (toLowerAscii(*text) != toLowerAscii(*prefix)) return false;
    return true;
}

void copyTruncated(const std::string& value, char* out, int capacity) {
    if (!out || capacity <= 0) return;
    const std::size_t n = std::min(value.size(), std::size_t(capacity - 1));
    std::memcpy(out, value.data(), n);
    out[n] = 0;
}

void copyTruncated(const char* value, char* out, int capacity) {
    if (value) copyTruncated(std::string(value), out, capacity);
}

// Splits a copy of value at the delimiters, skipping empty parts.
std::vector<std::string> splitValue(const std::string& value, const char* delimiters, std::size_t limit) {
    std::string text = value.substr(0, limit);
    std::vector<std::string> parts;
    Tokenizer tok(text.data(), true);
    while (const char* t = tok.next(delimiters))
        parts.emplace_back(t);
    return parts;
}

constexpr int RawLineCapacity = 1024;

} // namespace

std::string cleanParamLine(std::string_view line, bool keepQuotes, bool* sawEmptyQuotes) {
    std::string out;
    out.reserve(line.size());
    bool inQuote = false;
    int depth = 0;
    if (sawEmptyQuotes) *sawEmptyQuotes = line.find("\"\"") != std::string_view::npos;
    for (char c : line) {
        if (c == '"') {
            inQuote = !inQuote;
            if (keepQuotes) out += c;
            continue;
        }
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        else if (isBlank(c) && !inQuote && depth == 0)
            continue;
        out += c;
    }
    return out;
}

void splitSectionNumber(std::string_view header, std::string_view& name, int& number) {
    std::size_t digits = 0;
    while (digits < header.size() && header[header.size() - 1 - digits] >= '0' &&
           header[header.size() - 1 - digits] <= '9')
        ++digits;
    name = header;
    number = -1;
    // A name made only of digits, or a run too long to be a number, stays the name.
    if (digits == 0 || digits == header.size() || digits > std::size_t(ParamFile::MaxSectionDigits)) return;
    name = header.substr(0, header.size() - digits);
    number = std::atoi(std::string(header.substr(header.size() - digits)).c_str());
}

int paramBoolValue(const char* text) {
    if (startsNoCase(text, "T") || startsNoCase(text, "ON") || startsNoCase(text, "Y")) return 1;
    if (startsNoCase(text, "F") || startsNoCase(text, "OFF") || startsNoCase(text, "N")) return 0;
    return int(std::strtol(text, nullptr, 0));
}

int readParamInt(ParamFile& file, std::string_view key, int defaultValue) {
    int value = defaultValue;
    file.readBool(key, defaultValue, &value);
    return value;
}

float readParamFloat(ParamFile& file, std::string_view key, float defaultValue) {
    float value = defaultValue;
    file.readFloat(key, defaultValue, &value);
    return value;
}

std::string readParamText(ParamFile& file, std::string_view key, const char* defaultValue, int capacity) {
    std::vector<char> buffer(std::size_t(capacity > 0 ? capacity : 0) + 1);
    file.readString(key, defaultValue, buffer.data(), int(buffer.size()));
    return buffer.data();
}

int countNumberedSections(ParamFile& file, std::string_view prefix) {
    int count = 0;
    while (file.selectSection(std::string(prefix) + std::to_string(count + 1)))
        ++count;
    return count;
}

// --- ParamSection --------------------------------------------------------------------

int ParamSection::select(std::string_view name) {
    if (!file_) return 0;
    if (file_->mode_ == ParamFile::Raw) return file_->selectSection(name);
    std::string_view base;
    int number = -1;
    splitSectionNumber(name, base, number);
    section_ = -1;
    sectionName_.clear();
    lastMatch_ = -1;
    // The first section of that name and number.
    const auto named = file_->nameIndex_.find(lowerAscii(base));
    if (named == file_->nameIndex_.end()) return 0;
    const auto found = file_->sectionIndex_.find(sectionKey(named->second, number));
    if (found == file_->sectionIndex_.end()) return 0;
    section_ = found->second;
    sectionName_ = std::string(name.substr(0, 1023));
    return 1;
}

void ParamSection::setRestart(bool on) {
    restart_ = on;
    lastMatch_ = -1;
}

int ParamSection::countKey(std::string_view key) const {
    if (!file_ || section_ < 0) return -1;
    if (file_->mode_ == ParamFile::Raw) {
        int n = 0;
        for (const std::string& line : file_->rawLines_) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos && equalsNoCase(std::string_view(line).substr(0, eq), key)) ++n;
        }
        return n;
    }
    auto it = file_->nameIndex_.find(lowerAscii(key));
    if (it == file_->nameIndex_.end()) return 0;
    const auto& keys = file_->sections_[section_].keys;
    return int(std::count_if(keys.begin(), keys.end(),
                             [&](const ParamFile::Key& k) { return k.name == it->second; }));
}

const std::string* ParamSection::find(std::string_view key) {
    if (!file_ || section_ < 0) return nullptr;
    if (file_->mode_ == ParamFile::Raw) return file_->rawValue(key);
    const bool again = !restart_ && equalsNoCase(key, lastKey_);
    const std::size_t start = (again && lastMatch_ >= 0) ? std::size_t(lastMatch_ + 1) : 0;
    lastKey_ = std::string(key.substr(0, 1023));
    lastMatch_ = -1;
    auto it = file_->nameIndex_.find(lowerAscii(key));
    if (it == file_->nameIndex_.end()) return nullptr;
    const auto& keys = file_->sections_[section_].keys;
    for (std::size_t i = start; i < keys.size(); ++i) {
        if (keys[i].name == it->second) {
            lastMatch_ = int(i);
            return &keys[i].value;
        }
    }
    return nullptr;
}

int ParamSection::getString(std::string_view key, char* out, int capacity) {
    const std::string* v = find(key);
    if (!v) return 0;
    copyTruncated(*v, out, capacity);
    return 1;
}

int ParamSection::getBool(std::string_view key, int* out) {
    const std::string* v = find(key);
    if (!v) return 0;
    if (out) *out = paramBoolValue(v->c_str());
    return 1;
}

int ParamSection::getUInt(std::string_view key, std::uint32_t* out) {
    const std::string* v = find(key);
    if (!v) return 0;
    if (out) *out = std::uint32_t(std::strtoul(v->c_str(), nullptr, 0));
    return 1;
}

int ParamSection::readString(std::string_view key, const char* defaultValue, char* out, int capacity) {
    const std::string* v = find(key);
    if (v)
        copyTruncated(*v, out, capacity);
    else
        copyTruncated(defaultValue, out, capacity);
    return v ? 1 : 0;
}

int ParamSection::readChar(std::string_view key, std::int8_t defaultValue, std::int8_t* out) {
    const std::string* v = find(key);
    if (out) *out = v ? std::int8_t(std::atoi(v->c_str())) : defaultValue;
    return v ? 1 : 0;
}

int ParamSection::readShort(std::string_view key, std::int16_t defaultValue, std::int16_t* out) {
    const std::string* v = find(key);
    if (out) *out = v ? std::int16_t(std::atoi(v->c_str())) : defaultValue;
    return v ? 1 : 0;
}

int ParamSection::readBool(std::string_view key, int defaultValue, int* out) {
    const std::string* v = find(key);
    if (out) *out = v ? paramBoolValue(v->c_str()) : defaultValue;
    return v ? 1 : 0;
}

int ParamSection::readUInt(std::string_view key, std::uint32_t defaultValue, std::uint32_t* out) {
    const std::string* v = find(key);
    if (out) *out = v ? std::uint32_t(std::strtoul(v->c_str(), nullptr, 0)) : defaultValue;
    return v ? 1 : 0;
}

int ParamSection::readFloat(std::string_view key, float defaultValue, float* out) {
    const std::string* v = find(key);
    if (out) *out = v ? std::strtof(v->c_str(), nullptr) : defaultValue;
    return v ? 1 : 0;
}

int ParamSection::readVector(std::string_view key, const Vec3* defaultValue, Vec3* out) {
    const std::string* v = find(key);
    if (!out) return v ? 1 : 0;
    if (!v) {
        if (defaultValue) *out = *defaultValue;
        return 0;
    }
    // Parts the value does not give keep the default (or 0 without one).
    Vec3 result = defaultValue ? *defaultValue : Vec3{};
    const auto parts = splitValue(*v, " ,", 387);
    float* fields[4] = {&result.x, &result.y, &result.z, &result.w};
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i)
        *fields[i] = std::strtof(parts[i].c_str(), nullptr);
    *out = result;
    return 1;
}

int ParamSection::readFloats(std::string_view key, float* out, int n) {
    const std::string* v = find(key);
    if (!v || !out || n <= 0) return v ? 1 : 0;
    if (n < 2) {
        out[0] = std::strtof(v->c_str(), nullptr);
        return 1;
    }
    const auto parts = splitValue(*v, ",", v->size());
    for (std::size_t i = 0; i < parts.size() && i < std::size_t(n); ++i)
        out[i] = std::strtof(parts[i].c_str(), nullptr);
    return 1;
}

int ParamSection::readInts(std::string_view key, int* out, int n) {
    const std::string* v = find(key);
    if (!v || !out || n <= 0) return v ? 1 : 0;
    if (n < 2) {
        out[0] = int(std::strtol(v->c_str(), nullptr, 10));
        return 1;
    }
    const auto parts = splitValue(*v, ",", v->size());
    for (std::size_t i = 0; i < parts.size() && i < std::size_t(n); ++i)
        out[i] = int(std::strtol(parts[i].c_str(), nullptr, 10));
    return 1;
}

int ParamSection::readStrings(std::string_view key, const char* const* defaults, char** out, int n,
                              int capacity) {
    const std::string* v = find(key);
    if (!out || n <= 0) return v ? 1 : 0;
    if (!v) {
        if (defaults)
            for (int i = 0; i < n; ++i)
                copyTruncated(defaults[i], out[i], capacity);
        return 0;
    }
    const std::string value = v->substr(0, 127);
    if (n < 2) {
        copyTruncated(value, out[0], capacity);
        return 1;
    }
    const auto parts = splitValue(value, ",", value.size());
    for (std::size_t i = 0; i < parts.size() && i < std::size_t(n); ++i)
        copyTruncated(parts[i], out[i], capacity);
    return 1;
}

int ParamSection::listLineCount() const {
    if (!file_ || section_ < 0 || file_->mode_ != ParamFile::Parsed) return 0;
    return int(file_->sections_[section_].lists.size());
}

const std::vector<std::string>* ParamSection::listLine(int index) const {
    if (index < 0 || index >= listLineCount()) return nullptr;
    return &file_->sections_[section_].lists[index];
}

// --- ParamFile -----------------------------------------------------------------------

ParamFile::ParamFile() {
    cursor_.setFile(this);
}

ParamFile::~ParamFile() {
    close();
}

void ParamFile::close() {
    names_.clear();
    nameIndex_.clear();
    sections_.clear();
    sectionIndex_.clear();
    highestNumber_.clear();
    rawIndex_.clear();
    rawLines_.clear();
    rawIndexed_ = false;
    if (rawItem_ >= 0) {
        if (DataAccess* fs = DataAccess::current()) {
            fs->flush(rawItem_);
            fs->close(rawItem_);
        }
        rawItem_ = -1;
    }
    mode_ = Parsed;
    cursor_.section_ = -1;
    cursor_.sectionName_.clear();
    cursor_.lastKey_.clear();
    cursor_.lastMatch_ = -1;
}

int ParamFile::internName(std::string_view name) {
    std::string key = lowerAscii(name);
    auto it = nameIndex_.find(key);
    if (it != nameIndex_.end()) return it->second;
    names_.emplace_back(name);
    nameIndex_.emplace(std::move(key), int(names_.size() - 1));
    return int(names_.size() - 1);
}

ParamFile::Section& ParamFile::currentSection() {
    if (sections_.empty()) pushSection(internName("None"), -1);
    return sections_.back();
}

void ParamFile::pushSection(int name, int number) {
    sectionIndex_.emplace(sectionKey(name, number), int(sections_.size()));
    if (number > 0) {
        int& highest = highestNumber_[name];
        highest = std::max(highest, number);
    }
    sections_.push_back({name, number, {}, {}});
}

void ParamFile::addSection(const char* header, int length) {
    std::string_view text(header, header ? std::size_t(std::max(length, 0)) : 0);
    if (!text.empty() && text.front() == '[') text.remove_prefix(1);
    const std::size_t close = text.find(']');
    if (close != std::string_view::npos) text = text.substr(0, close);
    std::string_view name;
    int number = -1;
    splitSectionNumber(text, name, number);
    pushSection(internName(name), number);
}

void ParamFile::addKey(int nameIndex, std::string_view value) {
    if (nameIndex < 0 || std::size_t(nameIndex) >= names_.size()) return;
    currentSection().keys.push_back({nameIndex, std::string(value)});
}

void ParamFile::parseLine(std::string_view raw) {
    if (raw.size() > std::size_t(MaxLine)) raw = raw.substr(0, MaxLine);
    bool emptyQuotes = false;
    const std::string line = cleanParamLine(raw, false, &emptyQuotes);
    if (line.empty() || line[0] == ';') return;
    if (line[0] == '[') {
        addSection(line.data(), int(line.size()));
        return;
    }
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) {
        if (eq == 0) return;
        const std::string_view value = std::string_view(line).substr(eq + 1);
        if (value.empty() && !emptyQuotes) return;
        addKey(internName(std::string_view(line).substr(0, eq)), value);
        return;
    }
    std::vector<std::string> values = splitValue(line, ",", line.size());
    if (values.size() > std::size_t(MaxListValues)) values.resize(MaxListValues);
    currentSection().lists.push_back(std::move(values));
}

int ParamFile::loadText(std::string_view text) {
    close();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        parseLine(text.substr(start, end - start));
        start = end + 1;
    }
    sections_.shrink_to_fit();
    if (!sections_.empty()) {
        cursor_.section_ = int(sections_.size() - 1);
        cursor_.sectionName_ = fullSectionName(cursor_.section_);
    }
    return 1;
}

int ParamFile::load(std::string_view name, int mode, int openItem, const void* image) {
    close();
    DataAccess* fs = DataAccess::current();
    if (mode == Raw) {
        if (!fs) return 0;
        rawItem_ = fs->open(name);
        if (rawItem_ < 0) return 0;
        mode_ = Raw;
        return buildRawIndex() ? 1 : 0;
    }
    if (mode != Parsed) return 0;
    std::string text;
    if (openItem >= 0) {
        if (!fs) return 0;
        std::uint8_t word[4];
        if (fs->read(openItem, word, 4) != 4) return 0;
        const std::uint32_t length =
            std::uint32_t(word[0] | word[1] << 8 | word[2] << 16) | std::uint32_t(word[3]) << 24;
        if (length > fs->size(openItem) - fs->tell(openItem)) {
            platform::trace(platform::TraceLevel::Warning, "ParamFile",
                            "%.*s: text length runs past the item", int(name.size()), name.data());
            return 0;
        }
        text.resize(length);
        if (fs->read(openItem, text.data(), int(length)) != int(length)) return 0;
    } else if (image) {
        const auto* bytes = static_cast<const std::uint8_t*>(image);
        const std::uint32_t length =
            std::uint32_t(bytes[0] | bytes[1] << 8 | bytes[2] << 16) | std::uint32_t(bytes[3]) << 24;
        text.assign(reinterpret_cast<const char*>(bytes + 4), length);
    } else {
        if (!fs) return 0;
        const int item = fs->open(name);
        if (item < 0) return 0;
        text.resize(fs->size(item));
        const int got = fs->read(item, text.data(), int(text.size()));
        fs->close(item);
        if (got != int(text.size())) return 0;
    }
    return loadText(text);
}

bool ParamFile::buildRawIndex() {
    DataAccess* fs = DataAccess::current();
    char line[RawLineCapacity];
    while (fs->readLine(rawItem_, line, RawLineCapacity)) {
        const std::string clean = cleanParamLine(line, true);
        if (!clean.empty() && clean[0] == '[') {
            const std::size_t end = clean.find_first_of("]\r\n", 1);
            std::string name = clean.substr(1, end == std::string::npos ? std::string::npos : end - 1);
            const bool known = std::any_of(rawIndex_.begin(), rawIndex_.end(),
                                           [&](const RawSection& r) { return equalsNoCase(r.name, name); });
            if (!known) {
                rawIndex_.push_back({fs->tell(rawItem_), 0, std::move(name)});
                continue;
            }
        }
        if (!rawIndex_.empty()) ++rawIndex_.back().lines;
    }
    rawIndexed_ = true;
    return true;
}

int ParamFile::selectSection(std::string_view name) {
    if (mode_ == Parsed) return cursor_.select(name);
    rawLines_.clear();
    cursor_.section_ = -1;
    cursor_.sectionName_.clear();
    DataAccess* fs = DataAccess::current();
    if (!fs || rawItem_ < 0) return 0;
    for (std::size_t i = 0; i < rawIndex_.size(); ++i) {
        const RawSection& r = rawIndex_[i];
        if (!equalsNoCase(r.name, name)) continue;
        fs->seek(rawItem_, r.position, 0);
        char line[RawLineCapacity];
        for (int n = 0; n < r.lines && fs->readLine(rawItem_, line, RawLineCapacity); ++n) {
            std::string clean = cleanParamLine(line, true);
            if (!clean.empty() && clean[0] != ';') rawLines_.push_back(std::move(clean));
        }
        cursor_.section_ = int(i);
        cursor_.sectionName_ = r.name;
        return 1;
    }
    return 0;
}

const std::string* ParamFile::rawValue(std::string_view key) {
    for (const std::string& line : rawLines_) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || !equalsNoCase(std::string_view(line).substr(0, eq), key)) continue;
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value.front() == '"') value.erase(0, 1);
        if (!value.empty() && value.back() == '"') value.pop_back();
        cursor_.rawValue_ = std::move(value);
        return &cursor_.rawValue_;
    }
    return nullptr;
}

int ParamFile::getString(std::string_view key, char* out, int capacity) {
    return cursor_.getString(key, out, capacity);
}

int ParamFile::getFloat(std::string_view key, float* out) {
    const std::string* v = cursor_.find(key);
    if (!v) return 0;
    if (out) *out = std::strtof(v->c_str(), nullptr);
    return 1;
}

int ParamFile::highestSectionNumber(std::string_view name) const {
    if (mode_ == Raw) {
        int highest = 0;
        for (const RawSection& r : rawIndex_) {
            std::string_view base;
            int number = -1;
            splitSectionNumber(r.name, base, number);
            if (number > highest && equalsNoCase(base, name)) highest = number;
        }
        return highest;
    }
    const auto named = nameIndex_.find(lowerAscii(name));
    if (named == nameIndex_.end()) return 0;
    const auto found = highestNumber_.find(named->second);
    return found == highestNumber_.end() ? 0 : found->second;
}

std::string ParamFile::fullSectionName(int index) const {
    if (mode_ == Raw) return rawIndex_[index].name;
    const Section& s = sections_[index];
    std::string name = names_[s.name];
    if (s.number >= 0) name += std::to_string(s.number);
    return name;
}

int ParamFile::sectionCount() const {
    return int(mode_ == Raw ? rawIndex_.size() : sections_.size());
}

int ParamFile::keyCount(int sectionIndex) const {
    if (mode_ != Parsed || sectionIndex < 0 || sectionIndex >= int(sections_.size())) return 0;
    return int(sections_[std::size_t(sectionIndex)].keys.size());
}

int ParamFile::keyAt(int sectionIndex, int keyIndex, std::string& name, std::string& value) const {
    if (keyIndex < 0 || keyIndex >= keyCount(sectionIndex)) return 0;
    const Key& key = sections_[std::size_t(sectionIndex)].keys[std::size_t(keyIndex)];
    name = names_[std::size_t(key.name)];
    value = key.value;
    return 1;
}

int ParamFile::sectionName(int index, char* out, int capacity) const {
    if (index < 0 || index >= sectionCount()) return 0;
    copyTruncated(fullSectionName(index), out, capacity);
    return 1;
}

char* ParamFile::copySectionName(char* out, int capacity) const {
    if (!out || capacity <= 0) return out;
    copyTruncated(cursor_.sectionName_, out, capacity);
    return out + std::strlen(out) + 1;
}

int ParamFile::listSectionNames(char* buffer, int capacity) const {
    if (!buffer || capacity <= 0) return -1;
    int used = 0;
    for (int i = 0; i < sectionCount(); ++i) {
        const std::string name = fullSectionName(i);
        if (used + int(name.size()) + 2 > capacity) {
            buffer[0] = 0;
            return -1;
        }
        std::memcpy(buffer + used, name.data(), name.size());
        used += int(name.size());
        buffer[used++] = '?';
    }
    buffer[used] = 0;
    return used;
}

} // namespace engine
