#include "platform/os/path_resolver.h"

#include <string>
#include <vector>

namespace platform {
namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The components of a game path, or nothing when it tries to leave the root.
std::optional<std::vector<std::string_view>> split(std::string_view path) {
    std::vector<std::string_view> parts;
    if (!path.empty() && (path.front() == '\\' || path.front() == '/')) return std::nullopt;
    if (path.size() >= 2 && path[1] == ':') return std::nullopt;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

} // namespace

std::optional<std::filesystem::path> PathResolver::resolve(std::string_view gamePath) const {
    return walk(gamePath, false);
}

std::optional<std::filesystem::path> PathResolver::resolveForWrite(std::string_view gamePath) const {
    return walk(gamePath, true);
}

std::optional<std::filesystem::path> PathResolver::walk(std::string_view gamePath,
                                                        bool lastMayBeMissing) const {
    const auto parts = split(gamePath);
    if (!parts) return std::nullopt;
    std::filesystem::path current = root_;
    std::error_code error;
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const std::string_view part = (*parts)[i];
        const bool last = i + 1 == parts->size();
        std::filesystem::path exact = current / std::string(part);
        if (std::filesystem::exists(exact, error)) {
            current = std::move(exact);
            continue;
        }
        bool found = false;
        for (std::filesystem::directory_iterator it(current, error), end; !error && it != end;
             it.increment(error)) {
            if (sameNoCase(it->path().filename().native(), part)) {
                current = it->path();
                found = true;
                break;
            }
        }
        if (!found) {
            if (!(last && lastMayBeMissing && std::filesystem::is_directory(current, error)))
                return std::nullopt;
            current = std::move(exact);
        }
    }
    return current;
}

} // namespace platform
