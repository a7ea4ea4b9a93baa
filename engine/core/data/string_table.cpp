#include "engine/core/data/string_table.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

void lowerInPlace(char* text) {
    for (; *text; ++text)
        *text = toLowerAscii(*text);
}

} // namespace

StringTable::StringTable(int columns, bool hashed, int initialRows, int rowStep, int textSize, int textStep)
    : hashed_(hashed), columns_(std::max(columns, 0)), initialRows_(std::max(initialRows, 1)),
      rowStep_(std::max(rowStep, 1)), textSize_(std::max(textSize, 1)), textStep_(std::max(textStep, 1)) {}

StringTable::~StringTable() = default;

void* StringTable::column(int row, int col) const {
    if (!validRow(row) || col < 0 || col >= columns_) return nullptr;
    return cells_[std::size_t(row) * columns_ + col];
}

void StringTable::setColumn(int row, int col, void* value) {
    if (validRow(row) && col >= 0 && col < columns_) cells_[std::size_t(row) * columns_ + col] = value;
}

void StringTable::addUse(int row) {
    if (validRow(row)) ++rows_[row].useCount;
}

void StringTable::setUser(int row, void* object) {
    if (!validRow(row)) return;
    ++rows_[row].useCount;
    setColumn(row, 1, object);
}

void StringTable::releaseUse(int row) {
    if (validRow(row)) --rows_[row].useCount;
}

int StringTable::appendRow(char* name, void* factory) {
    if (rows_.size() == rows_.capacity()) {
        rows_.reserve(rows_.size() +
                      std::size_t(rows_.empty() ? std::max(rowStep_, initialRows_) : rowStep_));
        cells_.reserve(rows_.capacity() * columns_);
    }
    lowerInPlace(name);
    rows_.push_back({name, 0});
    cells_.resize(rows_.size() * columns_, nullptr);
    if (columns_ > 0) cells_[(rows_.size() - 1) * columns_] = factory;
    return int(rows_.size() - 1);
}

int StringTable::add(char* name, void* factory) {
    if (!name) return -1;
    return appendRow(name, factory);
}

void StringTable::removeLastRow() {
    if (rows_.empty()) return;
    rows_.pop_back();
    cells_.resize(rows_.size() * columns_);
}

void StringTable::resetRows() {
    rows_.clear();
    cells_.clear();
    index_.reset();
}

void StringTable::reserveRows(int rows) {
    if (rows <= 0) return;
    rows_.reserve(std::size_t(rows));
    cells_.reserve(std::size_t(rows) * columns_);
}

void StringTable::clear() {
    for (RetainedRow& r : retained_) {
        const int row = find(r.name.c_str());
        if (row < 0) continue;
        r.useCount = rows_[row].useCount;
        r.columns.assign(cells_.begin() + std::ptrdiff_t(row) * columns_,
                         cells_.begin() + std::ptrdiff_t(row + 1) * columns_);
    }
    resetRows();
    text_.clear();
    text_.shrink_to_fit();
    textUsed_ = 0;
}

int StringTable::find(const char* name) const {
    if (!name) return -1;
    const std::string lower = lowerAscii(name);
    if (index_ && index_->initialised()) {
        void* value = nullptr;
        return index_->find(lower.c_str(), &value) ? valueFromKey(value) : -1;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (equalsNoCase(rows_[i].name, lower)) return int(i);
    return -1;
}

void StringTable::buildIndex() {
    index_ = std::make_unique<HashTable>();
    if (!index_->init(2039, 500, hashStringSum, equalStrings)) {
        index_.reset();
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i)
        index_->insert(rows_[i].name, const_cast<void*>(keyFromValue(std::int32_t(i))));
}

bool StringTable::isRetained(const char* name) const {
    if (!name) return false;
    return std::any_of(retained_.begin(), retained_.end(),
                       [&](const RetainedRow& r) { return equalsNoCase(r.name, name); });
}

void StringTable::appendName(const char* name, std::size_t length) {
    if (text_.empty()) text_.assign(std::size_t(textSize_), 0);
    while (textUsed_ + length + 1 > text_.size())
        text_.resize(text_.size() + std::size_t(textStep_), 0);
    std::memcpy(text_.data() + textUsed_, name, length);
    text_[textUsed_ + length] = 0;
    textUsed_ += length + 1;
}

bool StringTable::loadText(const std::string& fileName, std::vector<std::string>& chain) {
    DataAccess* fs = DataAccess::current();
    if (!fs) return false;
    const std::string name = lowerAscii(fileName);
    const int item = fs->open(name);
    if (item < 0) return false;
    std::string text(fs->size(item), '\0');
    text.resize(std::size_t(std::max(fs->read(item, text.data(), int(text.size())), 0)));
    fs->close(item);
    for (char& c : text)
        c = toLowerAscii(c);
    chain.push_back(name);

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '#') {
            const std::size_t quote = line.find('"');
            if (line.find("#include") == std::string_view::npos || quote == std::string_view::npos ||
                quote + 1 >= line.size())
                continue;
            const std::string included(line.substr(quote + 1, line.size() - quote - 2));
            // Includes are bounded in depth and never re-enter a file of the current chain.
            if (int(chain.size()) >= MaxIncludeDepth ||
                std::find(chain.begin(), chain.end(), lowerAscii(included)) != chain.end()) {
                platform::trace(platform::TraceLevel::Warning, "StringTable", "%s: include of %s refused",
                                name.c_str(), included.c_str());
                continue;
            }
            loadText(included, chain);
            continue;
        }
        std::string entry;
        for (char c : line)
            if (c != ' ') entry += c;
        if (entry.empty()) continue;
        if (entry.size() > std::size_t(MaxName)) entry.resize(MaxName);
        appendName(entry.data(), entry.size());
    }
    chain.pop_back();
    return true;
}

int StringTable::load(const char* fileName) {
    clear();
    std::vector<std::string> chain;
    if (!fileName || !loadText(fileName, chain)) return 0;
    // Rows point into the finished text buffer.
    std::size_t count = 0;
    for (std::size_t at = 0; at < textUsed_; at += std::strlen(text_.data() + at) + 1)
        ++count;
    rows_.reserve(count);
    cells_.reserve(count * columns_);
    for (std::size_t at = 0; at < textUsed_; at += std::strlen(text_.data() + at) + 1)
        appendRow(text_.data() + at, nullptr);
    for (const RetainedRow& r : retained_) {
        const int row = find(r.name.c_str());
        if (row < 0 || r.columns.size() != std::size_t(columns_)) continue;
        rows_[row].useCount = r.useCount;
        std::copy(r.columns.begin(), r.columns.end(), cells_.begin() + std::ptrdiff_t(row) * columns_);
    }
    if (hashed_) buildIndex();
    return int(rows_.size());
}

// --- DynamicStringTable ------------------------------------------------------------

DynamicStringTable::DynamicStringTable(int columns, bool hashed, bool usePool, int rows, int poolFirstBlock,
                                       int poolLaterBlock)
    : StringTable(columns, hashed, rows, rows, 10000, 5000) {
    if (hashed) {
        index_ = std::make_unique<HashTable>();
        if (!index_->init(2039, 500, hashStringSum, equalStrings)) index_.reset();
    }
    if (usePool) {
        pool_ = std::make_unique<StringPool>(poolFirstBlock, poolLaterBlock);
        pool_->addBlock(0);
        reserve(rows);
    }
}

DynamicStringTable::~DynamicStringTable() {
    DynamicStringTable::clear();
}

void DynamicStringTable::clear() {
    StringTable::clear();
    if (pool_) pool_->rewindAll();
    ownNames_.clear();
    if (hashed_) {
        index_ = std::make_unique<HashTable>();
        if (!index_->init(2039, 500, hashStringSum, equalStrings)) index_.reset();
    }
}

int DynamicStringTable::reserve(int rows) {
    if (rowCount() == 0) reserveRows(rows);
    return rows;
}

int DynamicStringTable::add(char* name, void* factory) {
    return add(static_cast<const char*>(name), factory);
}

int DynamicStringTable::add(const char* name, void* factory) {
    if (!name) return -1;
    const int existing = find(name);
    if (existing >= 0) {
        if (columnCount() > 0 && !column(existing, 0)) setColumn(existing, 0, factory);
        return existing;
    }
    char* copy = nullptr;
    if (pool_) {
        copy = pool_->allocText(name, 0);
    } else {
        const std::size_t n = std::strlen(name);
        ownNames_.push_back(std::make_unique<char[]>(n + 1));
        copy = ownNames_.back().get();
        std::memcpy(copy, name, n + 1);
    }
    if (!copy) return -1;
    const int row = appendRow(copy, factory);
    if (index_) index_->insert(copy, const_cast<void*>(keyFromValue(row)));
    return row;
}

} // namespace engine
