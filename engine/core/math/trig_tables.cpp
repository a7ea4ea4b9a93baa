#include "engine/core/math/trig_tables.h"

#include <cmath>

namespace engine {
namespace detail {
SinCosEntry sinCosTable[SinCosTableSize];
float acosTable[AcosTableSize];
AcosSegment acosSegments[AcosSegmentCount];
} // namespace detail

namespace {

int buildAcosTable() {
    // Entry i is at x = 2 i / 29999 - 1, so the last real entry lands exactly on acos(1) = 0.
    for (int i = 0; i < AcosTableSize - 1; ++i) {
        const double x = (2.0 * i - 29999.0) / 29999.0;
        detail::acosTable[i] = static_cast<float>(std::acos(x < 1.0 ? x : 1.0));
    }
    detail::acosTable[AcosTableSize - 1] = detail::acosTable[AcosTableSize - 2];
    return 1;
}

int buildAcosSegments() {
    // Segment k covers u = 1 - |x| in [2^(k-25), 2^(k-24)]; segment 0 starts at 0.
    float lo = 0.0f;
    float hi = 5.9604645e-8f; // 2^-24
    for (int k = 0; k < AcosSegmentCount; ++k) {
        AcosSegment& seg = detail::acosSegments[k];
        seg.start = lo;
        seg.scale = 399.0f / (hi - lo);
        const float step = 1.0f / seg.scale;
        for (int j = 0; j < AcosSegmentEntries - 1; ++j)
            seg.t[j] = static_cast<float>(
                std::acos(1.0 - (static_cast<double>(lo) + j * static_cast<double>(step))));
        seg.t[AcosSegmentEntries - 1] = seg.t[AcosSegmentEntries - 2];
        lo = hi;
        hi = hi * 2.0f;
    }
    return 1;
}

int buildSinCosTable() {
    for (int i = 0; i < SinCosTableSize - 1; ++i) {
        const double a = static_cast<double>(i) * SinCosStep - static_cast<double>(Pi);
        detail::sinCosTable[i] =
            SinCosEntry{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    }
    // One entry past the last interval, so a lookup at the top end can read entry i + 1.
    detail::sinCosTable[SinCosTableSize - 1] = detail::sinCosTable[SinCosTableSize - 2];
    return 1;
}

// The tables live in static storage and are ready before any code runs, so an angle
// function can never meet an unbuilt or freed table.
const int tablesBuiltAtLoad = buildMathTables();

} // namespace

int buildMathTables() {
    const int acos = buildAcosTable();
    const int segments = buildAcosSegments();
    const int sinCos = buildSinCosTable();
    return acos & segments & sinCos;
}

void freeMathTables() {
    (void)tablesBuiltAtLoad;
}

} // namespace engine
