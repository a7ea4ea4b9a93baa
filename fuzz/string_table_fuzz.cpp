// Fuzzes the string-table list reader, includes and all (the list may include itself).
#include "fuzz/data_fuzz_support.h"

#include "engine/core/data/string_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    PakWriter writer;
    writer.add("data\\list.txt", fuzz::bytesOf(data, size));
    writer.add("data\\other.txt", fuzz::bytesOf(data, size / 2));
    fuzz::FuzzFileSystem fs(writer);
    StringTable table(2, true, 4, 4, 64, 64);
    const int rows = table.load("list.txt");
    for (int i = 0; i < rows && i < 16; ++i)
        table.find(table.name(i));
    DynamicStringTable dynamic(1, true, true, 8, 256, 256);
    for (int i = 0; i < rows && i < 16; ++i)
        dynamic.add(table.name(i), nullptr);
    return 0;
}
