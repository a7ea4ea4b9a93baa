#include "engine/core/data/host_path.h"

#include <dirent.h>
#include <sys/stat.h>

namespace engine {

char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = toLowerAscii(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
    return true;
}

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.empty() ? "." : path.c_str(), &st) == 0;
}

// The real spelling of one name inside folder, or the name itself when none matches.
std::string matchInFolder(const std::string& folder, std::string_view name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return std::string(name);
    std::string found(name);
    while (dirent* e = ::readdir(dir)) {
        if (equalsNoCase(e->d_name, name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

std::string hostPath(std::string_view gamePath) {
    std::string path(gamePath);
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || exists(path)) return path;

    std::string out;
    size_t start = 0;
    if (path[0] == '/') {
        out = "/";
        start = 1;
    }
    bool resolving = true;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string_view name(path.data() + start, end - start);
        if (!name.empty()) {
            std::string folder = out;
            if (!out.empty() && out.back() != '/') out += '/';
            if (resolving && name != "." && name != "..") {
                std::string real = matchInFolder(folder, name);
                out += real;
                resolving = exists(out);
            } else {
                out += name;
            }
        }
        start = end + 1;
    }
    return out;
}

} // namespace engine
