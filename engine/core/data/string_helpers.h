// Small text helpers shared by the loaders: file extensions, bounded copies, searching,
// replacing and parsing colours and light kinds.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Replaces everything from the last "." of the path by extension (which carries its
// own dot), or appends it. The result is cut to capacity - 1 characters.
void setFileExtension(char* path, std::size_t capacity, const char* extension);
void setFileExtension(std::string& path, std::string_view extension);
void removeFileExtension(char* path);

// Copies at most size - 1 characters, zero-fills the rest and always terminates.
void safeStrncpy(char* destination, const char* source, std::size_t size);

// The first place of pattern in text without case; null when absent or pattern is empty.
const char* stristr(const char* text, const char* pattern);

// Every occurrence of find replaced, cut to the output's capacity - 1 characters. Without
// an output the buffer itself is rewritten. Null when buffer, find or replacement is missing.
char* replaceAll(char* buffer, std::size_t capacity, const char* find, const char* replacement,
                 char* output = nullptr, std::size_t outputCapacity = 0);

// "r,g,b,a" as four unscaled values; missing parts, "undef" and empty text give 255.
// The text is split in place.
std::array<float, 4> parseColor(char* text);

// "Ambient" 4, "Directional" 2, "ObjectPoint" 1, "Spotlight" 3, else 0.
int lightTypeFromName(const char* name);

} // namespace engine
