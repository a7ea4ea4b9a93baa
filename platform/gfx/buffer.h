// Vertex and index buffers, vertex declarations and vertex programs.
#pragma once

#include "platform/gfx/resource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A GL buffer with a system-memory copy: locks hand out the copy and unlocks upload the
// locked range. A discarding lock gives the GL buffer new storage, so draws still queued
// on the old contents are not waited for.
class GpuBuffer : public Resource {
public:
    uint32_t size() const { return bytes_; }
    uint32_t usage() const { return usage_; }
    Result lock(uint32_t offset, uint32_t bytes, void** out, uint32_t flags);
    Result unlock();
    uint32_t glName() const { return name_; }
    uint64_t copyBytes() const { return data_.capacity(); }

protected:
    GpuBuffer(Device* device, uint32_t bytes, uint32_t usage, Pool pool, uint32_t target);
    ~GpuBuffer() override;
    void destroyGl() override;
    bool createGl();

private:
    friend class Device;
    uint32_t bytes_;
    std::vector<uint8_t> data_; // made by createGl
    uint32_t usage_;
    uint32_t target_;
    uint32_t name_ = 0;
    bool locked_ = false, discard_ = false;
    uint32_t lockOffset_ = 0, lockBytes_ = 0;
};

class VertexBuffer : public GpuBuffer {
public:
    uint32_t fvf() const { return fvf_; }

private:
    friend class Device;
    VertexBuffer(Device* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool);
    uint32_t fvf_;
};

class IndexBuffer : public GpuBuffer {
public:
    Format format() const { return format_; }

private:
    friend class Device;
    IndexBuffer(Device* device, uint32_t bytes, uint32_t usage, Format format, Pool pool);
    Format format_;
};

class VertexDeclaration : public Resource {
public:
    const std::vector<VertexElement>& elements() const { return elements_; }
    // Bytes of one vertex of `stream` as far as the elements reach.
    uint32_t streamStride(uint16_t stream) const;

private:
    friend class Device;
    VertexDeclaration(Device* device, std::vector<VertexElement> elements);
    std::vector<VertexElement> elements_;
};

// Builds the declaration elements of a flexible vertex format; empty for an invalid one.
std::vector<VertexElement> elementsForFvf(uint32_t fvf);
uint32_t fvfStride(uint32_t fvf);
uint32_t declTypeSize(DeclType type);

// A vertex program: GLSL source with its own main. It reads the attributes aPosition,
// aNormal, aPSize, aColor0, aColor1, aTexCoord0 to aTexCoord7 and the constant registers
// c[0..kVertexConstantCount-1], and writes gl_Position in the device's clip space (depth
// 0 to w), oDiffuse, oSpecular, oTexCoord[0..7] and optionally oPointSize.
class VertexShader : public Resource {
public:
    const std::string& source() const { return source_; }
    uint32_t id() const { return id_; }

private:
    friend class Device;
    VertexShader(Device* device, std::string source, uint32_t id);
    void destroyGl() override;
    std::string source_;
    uint32_t id_;
};

constexpr uint32_t kVertexConstantCount = 208;

} // namespace platform
