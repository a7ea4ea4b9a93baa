// The program's settings store: typed values addressed by "Subkey\Name" below the
// publisher's and the product's key. The user's values live in a text file under the
// config folder, written atomically; reads fall back to a machine-wide file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RegistrySettings {
public:
    struct Value {
        std::string path; // as first written
        bool isText = false;
        std::int32_t number = 0;
        std::string text;
    };

    // publisher keeps at most 39 characters, product at most 79.
    RegistrySettings(std::string_view publisher, std::string_view product);
    // The user's file of a publisher's product.
    static std::filesystem::path userFileOf(std::string_view publisher, std::string_view product);
    // For tests and tools: explicit user and machine files.
    static RegistrySettings atFiles(std::filesystem::path userFile, std::filesystem::path machineFile);

    // The 32-bit value at path, or the default when it is missing or not a number.
    std::int32_t readInt(std::string_view path, std::int32_t defaultValue) const;
    // The text at path, or the default when it is missing or not a text.
    std::string readString(std::string_view path, std::string_view defaultValue) const;

    // Each write rewrites the user file through a temporary file; false when that fails.
    // Under a lock beside the file it reads the file again and changes only the values
    // written, so that programs sharing the file keep each other's values; reads then see
    // the file as written.
    bool writeInt(std::string_view path, std::int32_t value);
    bool writeString(std::string_view path, std::string_view value);
    // Many values with one rewrite; false, writing nothing, when a path is not valid.
    bool writeValues(const std::vector<Value>& values);
    // False when the user file holds no such value.
    bool deleteValue(std::string_view path);

    const std::filesystem::path& userFile() const { return userFile_; }

private:
    RegistrySettings(std::filesystem::path userFile, std::filesystem::path machineFile, int);

    using Values = std::map<std::string, Value>; // keyed by the lower-cased path

    static Values load(const std::filesystem::path& file);
    const Value* find(std::string_view path) const;
    // Reads the user file again under the lock, lets `change` change it and writes it when
    // it says it changed; its answer, or false when the write fails.
    template <class Change> bool update(Change change);
    bool store(const Values& values) const;

    std::filesystem::path userFile_;
    std::filesystem::path machineFile_;
    Values user_;
    Values machine_;
};

} // namespace platform
