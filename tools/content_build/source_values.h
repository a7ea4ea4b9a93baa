// The value forms the content sources share beyond the engine's source-text words: lists
// of numbers joined by commas ("4,2,2.5"), colours, yes and no, and the options of one
// statement read through engine::sourceOptions.
#pragma once

#include "engine/core/data/source_text.h"
#include "tools/content_build/noise_field.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// Exactly n finite numbers joined by commas.
bool sourceNumbers(std::string_view word, std::size_t n, float* out);
// "r,g,b" or "r,g,b,a", each 0 to 255; alpha 255 when left out.
bool sourceColour(std::string_view word, std::array<float, 4>& out);

// One statement's "name value" options, read through engine::sourceOptions; each getter
// leaves out untouched when the option is absent and reports a bad value on the line.
class StatementOptions {
public:
    bool read(const engine::SourceLine& line, const std::vector<std::string>& words, std::size_t first,
              std::initializer_list<std::string_view> allowed, std::string* error);

    bool has(const std::string& name) const { return values_.count(name) != 0; }
    bool require(const char* name, std::string* error) const;
    bool number(const char* name, float& out, std::string* error) const;
    bool numberIn(const char* name, float low, float high, float& out, std::string* error) const;
    bool integer(const char* name, std::int64_t low, std::int64_t high, int& out, std::string* error) const;
    bool numbers(const char* name, std::size_t n, float* out, std::string* error) const;
    // Any count of numbers joined by commas, at least one.
    bool numberList(const char* name, std::vector<float>& out, std::string* error) const;
    bool colour(const char* name, std::array<float, 4>& out, std::string* error) const;
    bool yesNo(const char* name, bool& out, std::string* error) const;
    // One of the choices; its index goes to out.
    bool choice(const char* name, std::initializer_list<std::string_view> choices, int& out,
                std::string* error) const;
    bool text(const char* name, std::string& out) const;

private:
    bool bad(const char* name, const char* what, std::string* error) const;

    engine::SourceLine line_;
    std::map<std::string, std::string> values_;
};

// The noise options of a statement: "octaves" (1 to 8), "persistence" (0 to 1), "seed".
bool readNoiseOptions(const StatementOptions& options, NoiseSettings& noise, std::string* error);

} // namespace content
