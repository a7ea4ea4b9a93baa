#include "engine/core/data/string_helpers.h"

#include "engine/core/data/host_path.h"
#include "engine/core/data/tokenizer.h"

#include <cstdlib>
#include <cstring>

namespace engine {

void setFileExtension(char* path, std::size_t capacity, const char* extension) {
    if (!path || capacity == 0 || !extension) return;
    std::string text(path, strnlen(path, capacity - 1));
    setFileExtension(text, extension);
    safeStrncpy(path, text.c_str(), capacity);
}

void setFileExtension(std::string& path, std::string_view extension) {
    const std::size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.erase(dot);
    path += extension;
}

void removeFileExtension(char* path) {
    if (!path) return;
    if (char* dot = std::strrchr(path, '.')) *dot = 0;
}

void safeStrncpy(char* destination, const char* source, std::size_t size) {
    if (!destination || size == 0) return;
    std::size_t i = 0;
    if (source)
        for (; i + 1 < size && source[i]; ++i)
            destination[i] = source[i];
    for (; i < size; ++i)
        destination[i] = 0;
}

const char* stristr(const char* text, const char* pattern) {
    if (!text || !pattern || !*pattern) return nullptr;
    const std::size_t n = std::strlen(pattern);
    for (const char* p = text; *p; ++p) {
        std::size_t k = 0;
        while (k < n && p[k] && toLowerAscii(p[k]) == toLowerAscii(pattern[k]))
            ++k;
        if (k == n) return p;
    }
    return nullptr;
}

char* replaceAll(char* buffer, std::size_t capacity, const char* find, const char* replacement, char* output,
                 std::size_t outputCapacity) {
    if (!buffer || !find || !replacement) return nullptr;
    if (!output) {
        output = buffer;
        outputCapacity = capacity;
    }
    if (outputCapacity == 0) return output;
    const std::string text(buffer, capacity ? strnlen(buffer, capacity - 1) : 0);
    std::string result;
    const std::size_t n = std::strlen(find);
    std::size_t at = 0;
    if (n > 0) {
        for (std::size_t hit; (hit = text.find(find, at)) != std::string::npos; at = hit + n)
            result.append(text, at, hit - at).append(replacement);
    }
    result.append(text, at, std::string::npos);
    safeStrncpy(output, result.c_str(), outputCapacity);
    return output;
}

std::array<float, 4> parseColor(char* text) {
    std::array<float, 4> color = {255, 255, 255, 255};
    if (!text || !*text) return color;
    Tokenizer parts(text, false);
    for (int i = 0; i < 4; ++i) {
        const char* part = parts.next(",");
        if (!part) break;
        if (i == 0 && std::strcmp(part, "undef") == 0) return {255, 255, 255, 255};
        color[i] = float(std::atoi(part));
    }
    return color;
}

int lightTypeFromName(const char* name) {
    if (!name) return 0;
    if (!std::strcmp(name, "Ambient")) return 4;
    if (!std::strcmp(name, "Directional")) return 2;
    if (!std::strcmp(name, "ObjectPoint")) return 1;
    if (!std::strcmp(name, "Spotlight")) return 3;
    return 0;
}

} // namespace engine
