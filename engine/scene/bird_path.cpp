#include "engine/scene/bird_path.h"

#include "engine/core/data/param_file_writer.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace engine {

namespace {

std::string_view nextWord(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && (rest[start] == ' ' || rest[start] == '\t'))
        ++start;
    std::size_t end = start;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t')
        ++end;
    const std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

bool fail(std::string* error, const char* reason, int line) {
    if (error) *error = std::string(reason) + " on line " + std::to_string(line);
    return false;
}

bool startsWith(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word;
}

} // namespace

bool readBirdPath(std::string_view text, std::vector<BirdKeyFrame>& frames, std::string* error) {
    std::vector<BirdKeyFrame> read;
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > MaxBirdPathLine) return fail(error, "line too long", lineNumber);
        if (startsWith(line, "FRAME")) {
            read.emplace_back();
            continue;
        }
        if (!startsWith(line, "transform")) continue;
        // "transform" (the first word, however it goes on), the transform's name, twelve numbers.
        std::string_view rest = line;
        for (int w = 0; w < 2; ++w)
            if (nextWord(rest).size() > MaxBirdPathWord) return fail(error, "word too long", lineNumber);
        float v[12];
        for (float& value : v) {
            const std::string word(nextWord(rest));
            char* stop = nullptr;
            value = std::strtof(word.c_str(), &stop);
            if (word.empty() || *stop != '\0' || !std::isfinite(value))
                return fail(error, "transform without twelve numbers", lineNumber);
        }
        // Lines before the first frame are not used; later ones fill the last frame.
        if (read.empty()) continue;
        read.back().axis = Vec3{v[6], v[8], v[7], 1.0f};
        read.back().position = Vec3{v[9], v[11], v[10], 1.0f};
    }
    frames = std::move(read);
    return true;
}

std::string writeBirdPath(const std::vector<BirdKeyFrame>& frames) {
    std::string out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Vec3& a = frames[i].axis;
        const Vec3& p = frames[i].position;
        out += "FRAME " + std::to_string(i) + "\n";
        out += "transform path 1 0 0 0 1 0 " + paramNumber(a.x) + " " + paramNumber(a.z) + " " +
               paramNumber(a.y) + " " + paramNumber(p.x) + " " + paramNumber(p.z) + " " + paramNumber(p.y) +
               "\n";
    }
    return out;
}

} // namespace engine
