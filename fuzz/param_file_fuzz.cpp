// Fuzzes the parameter-file reader in its parsed and raw modes.
#include "fuzz/data_fuzz_support.h"

#include "engine/core/data/param_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    auto probe = [](ParamFile& f) {
        char names[512];
        f.listSectionNames(names, sizeof names);
        char out[64];
        for (int i = 0; i < f.sectionCount() && i < 8; ++i) {
            f.sectionName(i, out, sizeof out);
            f.selectSection(out);
            f.section().setRestart(i % 2 == 0);
            f.getString("Name", out, sizeof out);
            f.getString("Name", out, sizeof out);
            Vec3 v;
            f.readVector("Position", nullptr, &v);
            float floats[4];
            f.readFloats("Values", floats, 4);
            int ints[3];
            f.readInts("Values", ints, 3);
            char a[8], b[8];
            char* strings[2] = {a, b};
            f.readStrings("Values", nullptr, strings, 2, sizeof a);
            int flag;
            f.readBool("Enabled", 0, &flag);
            f.countKey("Name");
            for (int l = 0; l < f.section().listLineCount(); ++l)
                f.section().listLine(l);
        }
    };
    ParamFile parsed;
    parsed.loadText(std::string_view(reinterpret_cast<const char*>(data), size));
    probe(parsed);

    PakWriter writer;
    writer.add("data\\input.txt", fuzz::bytesOf(data, size));
    fuzz::FuzzFileSystem fs(writer);
    ParamFile raw;
    if (raw.load("input.txt", ParamFile::Raw)) probe(raw);
    const int item = fs.data->open("input.txt");
    ParamFile fromItem;
    fromItem.load("", ParamFile::Parsed, item);
    return 0;
}
