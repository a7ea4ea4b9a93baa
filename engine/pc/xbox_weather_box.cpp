#include "engine/pc/xbox_weather_box.h"

#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_geometry.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/world/portal.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pc {

using engine::Vec3;
using Vertex = engine::WeatherBoxToy::Vertex;

namespace {

// A streak is a tenth of its size wide: sizes are given in tenths of a foot.
constexpr float WidthPerSize = 0.1f;

} // namespace

int weatherBoxVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat("WeatherBoxToy",
                                           {{AttributeFloat3, 0, platform::DeclUsage::Position},
                                            {AttributeFloat2, 12, platform::DeclUsage::TexCoord, 0},
                                            {AttributeFloat3, 20, platform::DeclUsage::TexCoord, 1}});
}

void WeatherBoxDataItem::draw() {
    owner_.draw();
}

XboxWeatherBoxDrawing::~XboxWeatherBoxDrawing() {
    if (geometry_) geometry_->release();
}

void XboxWeatherBoxDrawing::load(engine::WeatherBoxToy& box) {
    if (geometry_) geometry_->release();
    geometry_ = nullptr;
    data_ = nullptr;
    vertices_.reset();
    indices_.reset();
    capacity_ = box.particleCount();
    if (box.material.empty() || capacity_ <= 0) return;
    geometry_ = new XboxSurfaceGeometry();
    geometry_->setMaterialByName(box.material.c_str(), &engine::shaderPassTemplates().standard, nullptr);
    data_ = new WeatherBoxDataItem(*this);
    geometry_->setSurfaceData(data_, true);
    weatherBoxVertexFormat();
    platform::Device* device = renderDevice();
    if (!device) return;
    vertices_ = device->createVertexBuffer(std::uint32_t(capacity_) * 4 * sizeof(Vertex),
                                           platform::usage::WriteOnly | platform::usage::Dynamic, 0,
                                           platform::Pool::Default);
    // Two triangles a particle, its vertices in the order the box writes them.
    const int batch = std::min(capacity_, BatchParticles);
    indices_ = device->createIndexBuffer(std::uint32_t(batch) * 12, platform::usage::WriteOnly,
                                         platform::Format::Index16, platform::Pool::Managed);
    void* out = nullptr;
    if (!vertices_ || !indices_ ||
        !platform::succeeded(indices_->lock(0, std::uint32_t(batch) * 12, &out, 0)) || !out) {
        platform::trace(platform::TraceLevel::Error, "Weather",
                        "the device refused the buffers of %d particles", capacity_);
        vertices_.reset();
        indices_.reset();
        return;
    }
    auto* index = static_cast<std::uint16_t*>(out);
    for (int i = 0; i < batch; ++i) {
        const auto v = std::uint16_t(i * 4);
        const std::uint16_t quad[6] = {v, std::uint16_t(v + 1), std::uint16_t(v + 2),
                                       v, std::uint16_t(v + 2), std::uint16_t(v + 3)};
        std::memcpy(index + i * 6, quad, sizeof quad);
    }
    indices_->unlock();
}

void XboxWeatherBoxDrawing::queue(engine::WeatherBoxToy& box) {
    drawn_ = 0;
    if (!geometry_ || !vertices_) return;
    // The dead ones among the first particles keep their old vertices: only the living
    // are copied.
    void* out = nullptr;
    if (!platform::succeeded(vertices_->lock(0, std::uint32_t(capacity_) * 4 * sizeof(Vertex), &out,
                                             platform::lock::Discard)) ||
        !out)
        return;
    auto* to = static_cast<Vertex*>(out);
    const std::vector<float>& deaths = box.deathTimes();
    const std::vector<Vertex>& from = box.vertices();
    const std::size_t n = std::min(deaths.size(), std::size_t(capacity_));
    for (std::size_t i = 0; i < n && i * 4 + 3 < from.size(); ++i) {
        if (!(deaths[i] > box.clock())) continue;
        std::memcpy(to + std::size_t(drawn_) * 4, from.data() + i * 4, 4 * sizeof(Vertex));
        ++drawn_;
    }
    vertices_->unlock();
    if (drawn_ == 0) return;

    const engine::RenderTarget* target = engine::RenderTarget::current();
    const engine::Camera* camera = target ? target->camera : nullptr;
    const engine::SearchCamera* followed = box.followedCamera();
    centre = box.centre();
    centre.w = 1.0f;
    if (const auto* pcTarget = dynamic_cast<const XboxRenderTarget*>(target))
        std::copy(std::begin(pcTarget->targetVector), std::end(pcTarget->targetVector), targetVector);
    if (followed)
        engine::transposeMatrix(cameraMatrixT, followed->viewProjection);
    else if (camera)
        engine::transposeMatrix(cameraMatrixT, camera->viewProjection);
    // The side is across the streak and the view.
    const Vec3 d = box.streakDirection();
    Vec3 forward{0, 0, 1, 0};
    if (followed)
        forward = engine::cameraAxis(*followed, 2);
    else if (camera)
        forward = camera->forward;
    Vec3 s{d.y * forward.z - d.z * forward.y, d.z * forward.x - d.x * forward.z,
           d.x * forward.y - d.y * forward.x, 0};
    const float l = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    s = l > 0.0f ? Vec3{s.x / l, s.y / l, s.z / l, 0} : Vec3{1, 0, 0, 0};
    if (!followed && !camera) s = Vec3{1, 0, 0, 0};
    const float streakValues[4] = {d.x, d.y, d.z, box.aspectRatio};
    const float sideValues[4] = {s.x, s.y, s.z, WidthPerSize};
    std::copy(streakValues, streakValues + 4, streak);
    std::copy(sideValues, sideValues + 4, sideways);
    // The screen scale: pixels per unit of depth, and one over the screen share a particle
    // of the largest size covers.
    if (camera) {
        const float a = camera->pixelScale;
        const float m = camera->verticalScale != 0.0f ? 1.0f / camera->verticalScale : 1.0f;
        const int mode = displayState().videoMode;
        const float o = mode == 2 || mode == 3 ? 2.0f * m : m;
        const float w = float(camera->viewport.width), h = float(camera->viewport.height);
        const float aspect = displayState().standardAspect();
        const float r = h > 0.0f && aspect > 0.0f ? (w / h) / aspect : 1.0f;
        const float area = m * w * h * box.sizeArea() * r * 1.3333334f;
        const float values[4] = {a, a * o, 0.0f, area != 0.0f ? 1.0f / area : 0.0f};
        std::copy(values, values + 4, scale);
    }
    geometry_->queueForRender(nullptr, this, -1, 0.0f);
}

void XboxWeatherBoxDrawing::draw() {
    platform::Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    if (drawn_ < 1 || !device || !tables || !vertices_ || !indices_) return;
    platform::VertexDeclaration* declaration = tables->vertexFormats.declaration(weatherBoxVertexFormat());
    if (!declaration) return;
    device->setVertexDeclaration(declaration);
    VertexShaderConstantTable& registers = vertexShaderConstants();
    const float centreValues[4] = {centre.x, centre.y, centre.z, 1.0f};
    registers.setRegisters(reg::CameraLocal, centreValues, 1);
    registers.setRegisters(reg::TargetVector, targetVector, 1);
    registers.setRegisters(reg::WorldViewProjectionT, &cameraMatrixT.m[0][0], 4);
    registers.setRegisters(reg::WeatherCorners, &constantBlock[0][0], 4);
    for (int i = 0; i < 4; ++i)
        registers.setRegisters(reg::WeatherColour + i, colour, 1);
    registers.setRegisters(reg::WeatherScale, scale, 1);
    registers.setRegisters(reg::WeatherStreak, streak, 1);
    registers.setRegisters(reg::WeatherSide, sideways, 1);
    device->setStreamSource(0, vertices_.get(), 0, sizeof(Vertex));
    device->setIndices(indices_.get());
    if (RenderStateCache* cache = renderStateCache()) cache->applyPreset();
    for (int first = 0; first < drawn_; first += BatchParticles) {
        const int count = std::min(BatchParticles, drawn_ - first);
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, first * 4, 0,
                                     std::uint32_t(count) * 4, 0, std::uint32_t(count) * 2);
    }
}

namespace {

std::unique_ptr<engine::WeatherBoxDrawing> makeDrawing() {
    return std::make_unique<XboxWeatherBoxDrawing>();
}

} // namespace

void installWeatherBoxDrawing() {
    engine::setWeatherBoxDrawingMaker(makeDrawing);
}

void removeWeatherBoxDrawing() {
    engine::setWeatherBoxDrawingMaker(nullptr);
}

} // namespace pc
