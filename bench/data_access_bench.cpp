// File-system throughput: a 64 MiB entry read through DataAccess from a compressed and
// from a stored blocked bundle, against a plain read of the same bytes from a host file;
// and parameter-file parsing speed.
#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

constexpr std::size_t EntryBytes = 64u << 20;

// Bytes that compress to roughly a third, like typical model and texture data.
std::vector<std::uint8_t> contentBytes() {
    std::vector<std::uint8_t> out(EntryBytes);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % 4 == 0) x = x * 1664525u + 1013904223u;
        out[i] = (i % 4 == 3) ? std::uint8_t(x >> 24) : std::uint8_t(i / 4096);
    }
    return out;
}

struct Fixture {
    std::string folder;
    std::string plainFile;
    std::unique_ptr<PakFileSystem> paks;
    std::unique_ptr<DataAccess> data;

    Fixture() {
        char pattern[] = "/tmp/kestrun-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        const auto bytes = contentBytes();
        plainFile = folder + "/plain.bin";
        writeHostFile(plainFile, bytes);
        BundleWriter bundle;
        bundle.add("big.bin", bytes);
        BundleOptions compressed;
        compressed.blocked = compressed.blockTable = compressed.compress = true;
        BundleOptions stored;
        stored.blocked = stored.blockTable = true;
        PakWriter pak;
        pak.add("data\\compressed.res", bundle.build(compressed));
        pak.add("data\\stored.res", bundle.build(stored));
        pak.write(folder + "/bench.pak");
        paks = std::make_unique<PakFileSystem>();
        paks->addArchive(folder + "/bench.pak");
        data = std::make_unique<DataAccess>();
    }
    ~Fixture() {
        data.reset();
        paks.reset();
        std::filesystem::remove_all(folder);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_PlainFileRead(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char> chunk(std::size_t(state.range(0)));
    for (auto _ : state) {
        std::FILE* file = std::fopen(f.plainFile.c_str(), "rb");
        std::size_t total = 0;
        for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
            total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(EntryBytes));
}

void readBundle(benchmark::State& state, const char* bundle) {
    Fixture& f = fixture();
    f.data->unmountAll(true);
    if (!f.data->mount(bundle)) {
        state.SkipWithError("mount failed");
        return;
    }
    std::vector<char> chunk(std::size_t(state.range(0)));
    for (auto _ : state) {
        const int item = f.data->open("big.bin");
        std::size_t total = 0;
        for (int n; (n = f.data->read(item, chunk.data(), int(chunk.size()))) > 0;)
            total += std::size_t(n);
        f.data->close(item);
        if (total != EntryBytes) state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(EntryBytes));
}

void BM_DataAccessCompressedBundle(benchmark::State& state) {
    readBundle(state, "compressed.res");
}
void BM_DataAccessStoredBundle(benchmark::State& state) {
    readBundle(state, "stored.res");
}

BENCHMARK(BM_PlainFileRead)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAccessCompressedBundle)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataAccessStoredBundle)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

std::string paramText() {
    std::string text;
    for (int s = 0; text.size() < (4u << 20); ++s) {
        text += "[Zone" + std::to_string(s) + "]\r\n; a comment line\r\n";
        text += "Name = \"Section number " + std::to_string(s) + "\"\r\n";
        text += "Position = 12.5, -3.25, 400.0\r\nEnabled = ON\r\nMass = 0x1F\r\n";
        text += "1, 2, 3, 4, 5, 6, 7, 8\r\n";
    }
    return text;
}

void BM_ParamFileParse(benchmark::State& state) {
    static const std::string text = paramText();
    for (auto _ : state) {
        ParamFile f;
        f.loadText(text);
        benchmark::DoNotOptimize(f.sectionCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

BENCHMARK(BM_ParamFileParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
