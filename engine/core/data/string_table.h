// Name tables: rows of lower-cased names, each with a fixed number of pointer columns and
// a use count, loaded from a text list file (with includes) or added at run time.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/containers/hash_table.h"
#include "engine/core/containers/string_pool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class StringTable : public BaseObject {
public:
    struct Row {
        char* name;
        std::int32_t useCount;
    };

    StringTable(int columns, bool hashed, int initialRows, int rowStep, int textSize, int textStep);
    ~StringTable() override;

    // The row count, or 0 when the file cannot be opened (the table is then empty).
    virtual int load(const char* fileName);
    virtual void clear();
    virtual void addUse(int row);
    virtual void setUser(int row, void* object);
    // Lower-cases the caller's text in place and keeps a pointer to it.
    virtual int add(char* name, void* factory);
    virtual void notify(void*, void*, void*, void*, void*) {}

    int find(const char* name) const;
    void releaseUse(int row);
    void buildIndex();
    bool isRetained(const char* name) const;

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }
    const char* name(int row) const { return validRow(row) ? rows_[row].name : nullptr; }
    std::int32_t useCount(int row) const { return validRow(row) ? rows_[row].useCount : 0; }
    void* column(int row, int col) const;
    void setColumn(int row, int col, void* value);

    static constexpr int MaxName = 259;
    static constexpr int MaxIncludeDepth = 8;

protected:
    struct RetainedRow {
        std::string name;
        std::vector<void*> columns;
        std::int32_t useCount = 0;
    };

    bool validRow(int row) const { return row >= 0 && row < int(rows_.size()); }
    int appendRow(char* name, void* factory);
    // Drops the last row; its name stays where it is stored.
    void removeLastRow();
    void resetRows();
    void reserveRows(int rows);

    // Rows named here keep their columns and counts across a reload; derived tables fill it.
    std::vector<RetainedRow> retained_;
    std::unique_ptr<HashTable> index_;
    bool hashed_;

private:
    bool loadText(const std::string& fileName, std::vector<std::string>& chain);
    void appendName(const char* name, std::size_t length);

    std::vector<char> text_;
    std::size_t textUsed_ = 0;
    int columns_;
    std::vector<void*> cells_;
    std::vector<Row> rows_;
    int initialRows_;
    int rowStep_;
    int textSize_;
    int textStep_;
};

// Names are added one by one at run time and copied into the table's own storage.
class DynamicStringTable : public StringTable {
public:
    DynamicStringTable(int columns, bool hashed, bool usePool, int rows, int poolFirstBlock,
                       int poolLaterBlock);
    ~DynamicStringTable() override;

    void clear() override;
    int add(char* name, void* factory) override;
    int add(const char* name, void* factory);
    virtual int reserve(int rows);

private:
    std::unique_ptr<StringPool> pool_;
    std::vector<std::unique_ptr<char[]>> ownNames_;
};

} // namespace engine
