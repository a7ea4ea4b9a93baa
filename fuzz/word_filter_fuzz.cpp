// Fuzzes the word-filter list: the input as the filter's parameter file, then texts
// filtered against what it read.
#include "fuzz/data_fuzz_support.h"

#include "engine/core/data/word_filter.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\words.txt", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    WordFilter filter;
    std::string why;
    // A refused list masks nothing and says why.
    if (!filter.load("words.txt", &why) && (filter.wordCount() != 0 || why.empty())) __builtin_trap();
    // The input's own words are the likeliest to be listed.
    const std::string own(reinterpret_cast<const char*>(data),
                          std::min<std::size_t>(size, WordFilter::MaxText - 1));
    for (const char* sample :
         {"a plain text", "two words", "Mixed CASE text with 123 digits", "", own.c_str()}) {
        char text[WordFilter::MaxText];
        std::strncpy(text, sample, sizeof text - 1);
        text[sizeof text - 1] = 0;
        filter.filter(text);
    }
    return 0;
}
