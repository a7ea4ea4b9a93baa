// Maps the game's paths (backslashes, names in any case, below the data folder) to
// real files, one component at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class PathResolver {
public:
    explicit PathResolver(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // The existing file or folder the path names, or nothing. Both separators are
    // accepted; "." is skipped; ".." and absolute paths are refused.
    std::optional<std::filesystem::path> resolve(std::string_view gamePath) const;
    // As resolve, but the last component need not exist yet (for files to be created):
    // its folder must exist, and an existing entry of another case is reused.
    std::optional<std::filesystem::path> resolveForWrite(std::string_view gamePath) const;

private:
    std::optional<std::filesystem::path> walk(std::string_view gamePath, bool lastMayBeMissing) const;

    std::filesystem::path root_;
};

} // namespace platform
