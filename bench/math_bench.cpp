// Cost of the engine's table trigonometry against the C library's, and of the matrix and
// quaternion products the physics step runs on.
#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> angles() {
    std::vector<float> a(4096);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = -7.0f + 14.0f * static_cast<float>(i) / 4096.0f;
    return a;
}

// Compare with BM_LibrarySinCos: the ratio of the two is the table's gain.
void BM_TableSinCos(benchmark::State& state) {
    const std::vector<float> a = angles();
    std::size_t i = 0;
    for (auto _ : state) {
        float s, c;
        engine::fastSinCos(a[i++ & 4095], s, c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableSinCos);

void BM_LibrarySinCos(benchmark::State& state) {
    const std::vector<float> a = angles();
    std::size_t i = 0;
    for (auto _ : state) {
        const float x = a[i++ & 4095];
        float s = std::sin(x), c = std::cos(x);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibrarySinCos);

void BM_TableAcos(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const float x = -1.0f + 2.0f * static_cast<float>(i++ & 4095) / 4096.0f;
        benchmark::DoNotOptimize(engine::fastAcos(x));
        benchmark::DoNotOptimize(engine::tableAcos(x));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableAcos);

engine::Matrix4 sampleMatrix(float angle) {
    engine::Matrix4 m;
    engine::matrixFromAxisAngle(m, 0.6f, 0.0f, 0.8f, engine::fastSin(angle), engine::fastCos(angle));
    m.m[3][0] = 1.0f;
    m.m[3][1] = 2.0f;
    m.m[3][2] = 3.0f;
    return m;
}

void BM_MultiplyMatrixAffine(benchmark::State& state) {
    engine::Matrix4 a = sampleMatrix(0.3f);
    const engine::Matrix4 b = sampleMatrix(1.1f);
    for (auto _ : state) {
        engine::multiplyMatrix(a, a, b);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultiplyMatrixAffine);

void BM_MultiplyMatrixFull(benchmark::State& state) {
    engine::Matrix4 a = sampleMatrix(0.3f);
    const engine::Matrix4 b = sampleMatrix(1.1f);
    for (auto _ : state) {
        engine::multiplyMatrix4(a, a, b);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultiplyMatrixFull);

void BM_RotateByQuaternion(benchmark::State& state) {
    const engine::Quaternion q{0.1f, 0.2f, 0.3f, 0.927f};
    engine::Vec3 v{1.0f, 2.0f, 3.0f, 1.0f};
    for (auto _ : state) {
        engine::rotateByQuaternion(v, q, v);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RotateByQuaternion);

// The physics turns many independent vectors: the time per rotation when they need not wait
// for each other, next to the chained one above.
void BM_RotateByQuaternionMany(benchmark::State& state) {
    std::vector<engine::Quaternion> q(256);
    std::vector<engine::Vec3> v(256), out(256);
    for (std::size_t i = 0; i < q.size(); ++i) {
        const float a = 0.01f * static_cast<float>(i);
        q[i] = engine::Quaternion{0.6f * engine::fastSin(a), 0.0f, 0.8f * engine::fastSin(a),
                                  engine::fastCos(a)};
        v[i] = engine::Vec3{1.0f + a, 2.0f - a, 3.0f, 1.0f};
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < v.size(); ++i)
            engine::rotateByQuaternion(out[i], q[i], v[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(v.size()));
}
BENCHMARK(BM_RotateByQuaternionMany);

void BM_MultiplyMatrixAffineMany(benchmark::State& state) {
    std::vector<engine::Matrix4> a(256), b(256), out(256);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = sampleMatrix(0.01f * static_cast<float>(i));
        b[i] = sampleMatrix(1.0f - 0.01f * static_cast<float>(i));
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < a.size(); ++i)
            engine::multiplyMatrix(out[i], a[i], b[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.size()));
}
BENCHMARK(BM_MultiplyMatrixAffineMany);

} // namespace

BENCHMARK_MAIN();
