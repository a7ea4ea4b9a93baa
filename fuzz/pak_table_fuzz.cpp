// Fuzzes the PAK entry table: any bytes as an archive, then every entry opened and read.
#include "fuzz/data_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace engine;
    const std::string path = std::string(fuzz::scratchFolder()) + "/raw.pak";
    writeHostFile(path, fuzz::bytesOf(data, size));
    PakFileSystem paks;
    if (paks.addArchive(path) == 0) {
        char buffer[4096];
        for (const PakEntry& e : paks.archive(0).entries) {
            PakFile* f = paks.open(e.name);
            if (!f) continue;
            while (paks.read(buffer, 3, sizeof buffer / 3, f) > 0) {
            }
            paks.seek(f, -7, 2);
            paks.read(buffer, 1, 100, f);
            paks.close(f);
        }
    }
    std::filesystem::remove(path);
    return 0;
}
