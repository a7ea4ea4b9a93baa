// The drawing of a weather box: its living particles copied into one dynamic vertex buffer
// a frame (four "WeatherBoxToy" vertices each) and queued on the box's material, and the data
// item that hands the vertex shader what turns each particle into a camera-facing streak.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/render/graphics_data_item.h"
#include "engine/scene/weather_box_toy.h"
#include "platform/gfx/buffer.h"

#include <cstdint>

namespace engine {
class SurfaceGeometry;
}

namespace pc {

// The row of the "WeatherBoxToy" vertex format, registered on first use; -1 without tables.
int weatherBoxVertexFormat();

class XboxWeatherBoxDrawing;

// The surface data of a box's geometry: the registers, then the streaks.
class WeatherBoxDataItem : public engine::GraphicsDataItem {
public:
    explicit WeatherBoxDataItem(XboxWeatherBoxDrawing& owner) : owner_(owner) {}
    void draw() override;

private:
    XboxWeatherBoxDrawing& owner_;
};

class XboxWeatherBoxDrawing : public engine::WeatherBoxDrawing {
public:
    // Particles a draw call takes: their vertices fit 16-bit indices.
    static constexpr int BatchParticles = 16384;

    ~XboxWeatherBoxDrawing() override;

    // The geometry with the box's material and the buffers for its particles; a box
    // without a material or particles draws nothing.
    void load(engine::WeatherBoxToy& box) override;
    // The living particles into the buffer and the registers' values of the frame, and the
    // geometry queued.
    void queue(engine::WeatherBoxToy& box) override;

    engine::SurfaceGeometry* geometry() const { return geometry_; }
    // Particles the last queue wrote.
    int drawnCount() const { return drawn_; }

    // The registers of the frame.
    engine::Vec3 centre{0, 0, 0, 1};
    float targetVector[4] = {0, 0, 0, 1};
    engine::Matrix4 cameraMatrixT = engine::IdentityMatrix4;
    float constantBlock[4][4] = {{0, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
    float colour[4] = {192.0f / 255.0f, 192.0f / 255.0f, 192.0f / 255.0f, 1.0f};
    float scale[4] = {0, 0, 0, 0};
    float streak[4] = {0, 1, 0, 5};
    float sideways[4] = {1, 0, 0, 0.1f};

private:
    friend class WeatherBoxDataItem;
    void draw();

    engine::SurfaceGeometry* geometry_ = nullptr;
    WeatherBoxDataItem* data_ = nullptr;
    platform::RefPtr<platform::VertexBuffer> vertices_;
    platform::RefPtr<platform::IndexBuffer> indices_;
    int capacity_ = 0;
    int drawn_ = 0;
};

// Weather boxes loaded from now on draw through XboxWeatherBoxDrawing; remove restores the
// engine's own.
void installWeatherBoxDrawing();
void removeWeatherBoxDrawing();

} // namespace pc
