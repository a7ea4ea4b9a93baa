#include "engine/scene/terrain.h"

#include <cmath>

namespace engine {

int Terrain::create(int columns, int rows, float spacing, float originX, float originZ) {
    if (columns < 2 || rows < 2 || !(spacing > 0.0f) || !std::isfinite(spacing)) return 0;
    columns_ = columns;
    rows_ = rows;
    spacing_ = spacing;
    const auto n = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    heights_.assign(n, 0.0f);
    materials_.assign(n, 0);
    minimumX = originX;
    minimumZ = originZ;
    maximumX = originX + spacing * static_cast<float>(columns - 1);
    maximumZ = originZ + spacing * static_cast<float>(rows - 1);
    return 1;
}

void Terrain::setHeight(int column, int row, float height) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    heights_[static_cast<std::size_t>(row) * columns_ + column] = height;
}

float Terrain::heightAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0.0f;
    return heights_[static_cast<std::size_t>(row) * columns_ + column];
}

void Terrain::setMaterial(int column, int row, std::uint8_t material) {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
    materials_[static_cast<std::size_t>(row) * columns_ + column] = material;
}

std::uint8_t Terrain::materialAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return 0;
    return materials_[static_cast<std::size_t>(row) * columns_ + column];
}

Terrain::Cell Terrain::locate(float x, float z) const {
    Cell cell{0, 0, 0.0f, 0.0f};
    if (columns_ < 2 || rows_ < 2) return cell;
    // A NaN coordinate lands on the first cell rather than indexing with garbage.
    const float gx = std::isfinite(x) ? (clampFloat(x, minimumX, maximumX) - minimumX) / spacing_ : 0.0f;
    const float gz = std::isfinite(z) ? (clampFloat(z, minimumZ, maximumZ) - minimumZ) / spacing_ : 0.0f;
    cell.column = static_cast<int>(gx);
    cell.row = static_cast<int>(gz);
    if (cell.column > columns_ - 2) cell.column = columns_ - 2;
    if (cell.row > rows_ - 2) cell.row = rows_ - 2;
    cell.fx = clampFloat(gx - static_cast<float>(cell.column), 0.0f, 1.0f);
    cell.fz = clampFloat(gz - static_cast<float>(cell.row), 0.0f, 1.0f);
    return cell;
}

void Terrain::heightAndNormal(const Cell& cell, float* outHeight, Vec3* outNormal) const {
    const float h00 = heightAt(cell.column, cell.row);
    const float h10 = heightAt(cell.column + 1, cell.row);
    const float h01 = heightAt(cell.column, cell.row + 1);
    const float h11 = heightAt(cell.column + 1, cell.row + 1);
    const float fx = cell.fx, fz = cell.fz;
    if (outHeight) {
        *outHeight = h00 * (1 - fx) * (1 - fz) + h10 * fx * (1 - fz) + h01 * (1 - fx) * fz + h11 * fx * fz;
    }
    if (outNormal) {
        // The gradient of the bilinear patch at the point.
        const float dx = ((h10 - h00) * (1 - fz) + (h11 - h01) * fz) / spacing_;
        const float dz = ((h01 - h00) * (1 - fx) + (h11 - h10) * fx) / spacing_;
        Vec3 n{-dx, 1.0f, -dz, 1.0f};
        normalize3(n, n);
        *outNormal = n;
    }
}

void Terrain::getHeight(Vec3& position, Vec3* outNormal, std::int32_t /*reserved*/,
                        std::uint8_t* outMaterial) {
    if (columns_ < 2) {
        position.y = 0.0f;
        if (outNormal) *outNormal = UnitY;
        if (outMaterial) *outMaterial = 0;
        return;
    }
    const Cell cell = locate(position.x, position.z);
    heightAndNormal(cell, &position.y, outNormal);
    if (outMaterial) {
        *outMaterial =
            materialAt(cell.column + (cell.fx >= 0.5f ? 1 : 0), cell.row + (cell.fz >= 0.5f ? 1 : 0));
    }
}

void Terrain::sampleSurface(TerrainSurfaceQuery& query) {
    if (columns_ < 2) {
        query.position.y = 0.0f;
        query.normal = UnitY;
        return;
    }
    query.position.x = clampFloat(query.position.x, minimumX, maximumX);
    query.position.z = clampFloat(query.position.z, minimumZ, maximumZ);
    const Cell cell = locate(query.position.x, query.position.z);
    heightAndNormal(cell, &query.position.y, &query.normal);
    const std::uint32_t word = static_cast<std::uint32_t>(materialAt(cell.column, cell.row)) |
                               static_cast<std::uint32_t>(materialAt(cell.column + 1, cell.row)) << 8 |
                               static_cast<std::uint32_t>(materialAt(cell.column, cell.row + 1)) << 16 |
                               static_cast<std::uint32_t>(materialAt(cell.column + 1, cell.row + 1)) << 24;
    query.materialWord = static_cast<std::int32_t>(word);
    query.weights[0] = (1 - cell.fx) * (1 - cell.fz);
    query.weights[1] = cell.fx * (1 - cell.fz);
    query.weights[2] = (1 - cell.fx) * cell.fz;
    query.weights[3] = cell.fx * cell.fz;
}

} // namespace engine
