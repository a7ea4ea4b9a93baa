#include "engine/core/data/host_path.h"

#include "platform/os/path_resolver.h"

namespace engine {

char toLowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLowerAscii(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
    return true;
}

std::string hostPath(std::string_view gamePath) {
    // Archive paths are relative to the program folder; tools and tests may name
    // archives by absolute host paths.
    const bool absolute = !gamePath.empty() && gamePath.front() == '/';
    const platform::PathResolver resolver(absolute ? "/" : ".");
    if (auto found = resolver.resolve(absolute ? gamePath.substr(1) : gamePath)) return found->string();
    std::string path(gamePath);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace engine
