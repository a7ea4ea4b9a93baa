// The level's ground as the physics and the world objects see it: a height field of
// evenly spaced samples with a material byte per sample, answering height, normal and
// material under a point, and the bilinear surface sample the collision models use.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/world/terrain_surface.h"

#include <cstdint>
#include <vector>

namespace engine {

class Terrain : public TerrainSurface {
public:
    Terrain() = default;
    ~Terrain() override = default;
    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // columns x rows samples, spacing feet apart, sample (0, 0) at (originX, originZ).
    // Fewer than 2 samples a side or a spacing that is not positive is refused with 0.
    int create(int columns, int rows, float spacing, float originX, float originZ);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    float spacing() const { return spacing_; }
    // Out-of-range indices are ignored on writes and read as 0.
    void setHeight(int column, int row, float height);
    float heightAt(int column, int row) const;
    void setMaterial(int column, int row, std::uint8_t material);
    std::uint8_t materialAt(int column, int row) const;

    // Writes the height under position's x and z into its y, and when asked the surface
    // normal and the material byte of the nearest sample. reserved is passed as 0.
    void getHeight(Vec3& position, Vec3* outNormal, std::int32_t reserved,
                   std::uint8_t* outMaterial) override;
    // The bilinear sample of the cell under the query's x and z; outside the ground the
    // position is clamped to it first.
    void sampleSurface(TerrainSurfaceQuery& query) override;
    // The ground box in x and z; y is unbounded.
    Vec3 boundsMinimum() const override { return {minimumX, -FltMax, minimumZ, 1.0f}; }
    Vec3 boundsMaximum() const override { return {maximumX, FltMax, maximumZ, 1.0f}; }

    // The ground box in x and z (y spans the heights).
    float minimumX = 0, minimumZ = 0, maximumX = 0, maximumZ = 0;

private:
    struct Cell {
        int column, row;
        float fx, fz;
    };
    Cell locate(float x, float z) const;
    void heightAndNormal(const Cell& cell, float* outHeight, Vec3* outNormal) const;

    int columns_ = 0;
    int rows_ = 0;
    float spacing_ = 1;
    std::vector<float> heights_;
    std::vector<std::uint8_t> materials_;
};

} // namespace engine
