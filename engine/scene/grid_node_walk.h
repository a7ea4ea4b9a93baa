// The ordered cell walk shared by the terrain's segment queries.
#pragma once

#include "engine/core/math/vec3.h"

#include <cmath>

namespace engine {

// Calls visit(column, row, tEnter, tExit) for the cells of a 16 by 16 grid (lower corner
// ox, oz; cell side) that the segment from a to b crosses on x and z, in order; t runs from
// 0 at a to 1 at b. Stops when visit returns true and returns true then. A segment through
// a vertex steps diagonally: cells it only touches at that point are not visited.
template <typename Visit>
bool walkGridCells(const Vec3& a, const Vec3& b, float ox, float oz, float cellSide, Visit&& visit) {
    constexpr int Cells = 16;
    const float size = cellSide * Cells;
    const float dx = b.x - a.x, dz = b.z - a.z;
    float t0 = 0.0f, t1 = 1.0f;
    // The part of the segment over the grid's square (borders included).
    const auto slab = [&](float start, float d, float lo, float hi) {
        if (d == 0.0f) {
            return start >= lo && start <= hi;
        }
        float ta = (lo - start) / d, tb = (hi - start) / d;
        if (ta > tb) {
            const float s = ta;
            ta = tb;
            tb = s;
        }
        t0 = ta > t0 ? ta : t0;
        t1 = tb < t1 ? tb : t1;
        return t0 <= t1;
    };
    if (!slab(a.x, dx, ox, ox + size) || !slab(a.z, dz, oz, oz + size)) {
        return false;
    }
    const auto cellOf = [&](float p, float o, float d) {
        const float f = (p - o) / cellSide;
        int c = static_cast<int>(std::floor(f));
        // Starting on a line while moving down belongs to the cell below it.
        if (d < 0.0f && f == std::floor(f)) {
            --c;
        }
        return c < 0 ? 0 : (c >= Cells ? Cells - 1 : c);
    };
    int column = cellOf(a.x + dx * t0, ox, dx);
    int row = cellOf(a.z + dz * t0, oz, dz);
    const int stepX = dx > 0 ? 1 : (dx < 0 ? -1 : 0);
    const int stepZ = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    const auto nextBoundary = [&](int cell, int step, float start, float o, float d) {
        if (step == 0) {
            return INFINITY;
        }
        const float line = o + static_cast<float>(step > 0 ? cell + 1 : cell) * cellSide;
        return (line - start) / d;
    };
    float t = t0;
    for (int guard = 0; guard < 2 * Cells + 2; ++guard) {
        const float tx = nextBoundary(column, stepX, a.x, ox, dx);
        const float tz = nextBoundary(row, stepZ, a.z, oz, dz);
        float exit = tx < tz ? tx : tz;
        if (exit > t1) {
            exit = t1;
        }
        if (exit < t) {
            exit = t;
        }
        if (visit(column, row, t, exit)) {
            return true;
        }
        if (exit >= t1) {
            return false;
        }
        if (tx <= tz) {
            column += stepX;
        }
        if (tz <= tx) {
            row += stepZ;
        }
        if (column < 0 || column >= Cells || row < 0 || row >= Cells) {
            return false;
        }
        t = exit;
    }
    return false;
}

} // namespace engine
