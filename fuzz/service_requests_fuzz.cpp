// Feeds arbitrary bytes to the online service as a client's frame body, on a SQLite store in
// memory with one signed-in account whose token replaces the value "TOKEN".
#include "net/service/service.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct World {
    service::Service svc;
    std::string token;
    World() : svc(service::openSqlite(":memory:", nullptr), config()) {
        if (!svc.migrate(nullptr)) std::abort();
        online::Message m;
        m.code = static_cast<std::uint16_t>(online::Op::CreateAccount);
        m.set("name", "fuzzer");
        m.set("password", "fuzz-pass");
        svc.handle(m, 0x7F000001u);
        m.code = static_cast<std::uint16_t>(online::Op::SignIn);
        token = svc.handle(m, 0x7F000001u).get("token");
    }
    static service::ServiceConfig config() {
        service::ServiceConfig c;
        c.cost.log2N = 10;
        return c;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    online::Message m;
    if (!online::decodeBody(data, size, m)) return 0;
    for (auto& [k, v] : m.fields)
        if (v == "TOKEN") v = world.token;
    const online::Message a = world.svc.handle(m, 0x7F000001u);
    if (a.code > static_cast<std::uint16_t>(online::Status::ServerError)) std::abort();
    if (online::encodeFrame(a).empty()) std::abort();
    return 0;
}
