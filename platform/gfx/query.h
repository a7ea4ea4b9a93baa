// Occlusion queries: between the begin and the end issued, the device counts the samples of
// what it draws that pass the depth and stencil tests; the count is read back once the
// drawing has finished.
#pragma once

#include "platform/gfx/resource.h"

#include <cstdint>

namespace platform {

// Direct3D's query type numbers; only occlusion is made.
enum class QueryType : uint32_t { Occlusion = 9 };

namespace issue {
enum : uint32_t { End = 0x1, Begin = 0x2 };
}

class Query : public Resource {
public:
    QueryType type() const { return type_; }
    // Begin starts counting (again from 0, a running count is dropped); End stops. An end
    // without a begin, or a begin while another occlusion query counts, is refused.
    Result issue(uint32_t flags);
    // Ok with the samples counted between the last begin and end; without wait,
    // StillDrawing while the device has not finished (the commands are sent on); with wait
    // the call blocks until it has. InvalidCall before any end.
    Result getData(uint32_t* samples, bool wait);

private:
    friend class Device;
    Query(Device* device, QueryType type);
    ~Query() override;
    void destroyGl() override;
    bool createGl();

    QueryType type_;
    uint32_t name_ = 0;
    bool counting_ = false;
    bool ended_ = false;
};

} // namespace platform
