#include "platform/gfx/buffer.h"

#include "platform/gfx/device.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/program_cache.h"

#include <algorithm>
#include <cstring>

namespace platform {

GpuBuffer::GpuBuffer(Device* device, uint32_t bytes, uint32_t usage, Pool pool, uint32_t target)
    : Resource(device, pool), bytes_(bytes), usage_(usage), target_(target) {}

GpuBuffer::~GpuBuffer() = default;

bool GpuBuffer::createGl() {
    data_.resize(bytes_); // may throw std::bad_alloc; the device's create catches it
    clearGlErrors();
    glGenBuffers(1, &name_);
    // Element buffers bind to the vertex array, so both kinds are filled through ARRAY_BUFFER.
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data_.size()), nullptr,
                 (usage_ & usage::Dynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return name_ != 0 && noGlErrors();
}

void GpuBuffer::destroyGl() {
    if (name_) glDeleteBuffers(1, &name_);
    name_ = 0;
}

Result GpuBuffer::lock(uint32_t offset, uint32_t bytes, void** out, uint32_t flags) {
    if (!out || locked_) return Result::InvalidCall;
    const uint32_t size = bytes_;
    if (offset > size) return Result::InvalidCall;
    if (bytes == 0) bytes = size - offset;
    if (bytes > size - offset) return Result::InvalidCall;
    locked_ = true;
    discard_ = (flags & lock::Discard) != 0;
    lockOffset_ = offset;
    lockBytes_ = bytes;
    *out = data_.data() + offset;
    return Result::Ok;
}

Result GpuBuffer::unlock() {
    if (!locked_) return Result::InvalidCall;
    locked_ = false;
    if (!device_ || lockBytes_ == 0) return Result::Ok;
    Device::Guard guard(*device_);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    // Discarding gives new storage: draws still queued on the old contents need no wait,
    // and, as with any discard, what lay outside the locked range is undefined.
    if (discard_) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data_.size()), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockBytes_, data_.data() + lockOffset_);
    ++device_->counts_.bufferUploads;
    device_->counts_.bufferUploadBytes += lockBytes_;
    return Result::Ok;
}

VertexBuffer::VertexBuffer(Device* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool)
    : GpuBuffer(device, bytes, usage, pool, GL_ARRAY_BUFFER), fvf_(fvf) {}

IndexBuffer::IndexBuffer(Device* device, uint32_t bytes, uint32_t usage, Format format, Pool pool)
    : GpuBuffer(device, bytes, usage, pool, GL_ELEMENT_ARRAY_BUFFER), format_(format) {}

uint32_t declTypeSize(DeclType type) {
    switch (type) {
    case DeclType::Float1:
    case DeclType::Color:
    case DeclType::UByte4:
    case DeclType::UByte4N:
    case DeclType::Short2:
    case DeclType::Short2N:
    case DeclType::UShort2N:
    case DeclType::Float16x2:
        return 4;
    case DeclType::Float2:
    case DeclType::Short4:
    case DeclType::Short4N:
    case DeclType::UShort4N:
    case DeclType::Float16x4:
        return 8;
    case DeclType::Float3:
        return 12;
    case DeclType::Float4:
        return 16;
    default:
        return 0;
    }
}

VertexDeclaration::VertexDeclaration(Device* device, std::vector<VertexElement> elements)
    : Resource(device, Pool::Managed), elements_(std::move(elements)) {}

uint32_t VertexDeclaration::streamStride(uint16_t stream) const {
    uint32_t end = 0;
    for (const VertexElement& e : elements_)
        if (e.stream == stream) end = std::max(end, uint32_t(e.offset) + declTypeSize(e.type));
    return end;
}

std::vector<VertexElement> elementsForFvf(uint32_t fvf) {
    std::vector<VertexElement> out;
    uint16_t offset = 0;
    auto add = [&](DeclType type, DeclUsage use, uint8_t index) {
        out.push_back({0, offset, type, 0, use, index});
        offset = uint16_t(offset + declTypeSize(type));
    };
    switch (fvf & fvf::PositionMask) {
    case fvf::Xyz:
        add(DeclType::Float3, DeclUsage::Position, 0);
        break;
    case fvf::XyzRhw:
        add(DeclType::Float4, DeclUsage::PositionT, 0);
        break;
    case fvf::Xyzw:
        add(DeclType::Float4, DeclUsage::Position, 0);
        break;
    case 0:
        break;
    default:
        return {}; // blended positions are not drawn by this device
    }
    if (fvf & fvf::Normal) add(DeclType::Float3, DeclUsage::Normal, 0);
    if (fvf & fvf::PSize) add(DeclType::Float1, DeclUsage::PSize, 0);
    if (fvf & fvf::Diffuse) add(DeclType::Color, DeclUsage::Color, 0);
    if (fvf & fvf::Specular) add(DeclType::Color, DeclUsage::Color, 1);
    const uint32_t sets = (fvf & fvf::TexCountMask) >> fvf::TexCountShift;
    if (sets > 8) return {};
    for (uint32_t i = 0; i < sets; ++i) {
        static constexpr DeclType kTypes[4] = {DeclType::Float2, DeclType::Float3, DeclType::Float4,
                                               DeclType::Float1};
        add(kTypes[(fvf >> (16 + 2 * i)) & 3], DeclUsage::TexCoord, uint8_t(i));
    }
    return out;
}

uint32_t fvfStride(uint32_t fvf) {
    uint32_t stride = 0;
    for (const VertexElement& e : elementsForFvf(fvf))
        stride += declTypeSize(e.type);
    return stride;
}

VertexShader::VertexShader(Device* device, std::string source, uint32_t id)
    : Resource(device, Pool::Managed), source_(std::move(source)), id_(id) {}

void VertexShader::destroyGl() {
    device_->programs_->forgetVertexShader(id_);
    device_->activeProgram_ = nullptr;
    device_->program_ = ~0u;
}

} // namespace platform
