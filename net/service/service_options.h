// The command line of kestrun-service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service {

struct ServiceOptions {
    std::string store; // "" : the SQLite file under the user's data folder
    std::uint32_t ip = 0x7F000001u;
    std::uint16_t port = 7001;
    // The NAT-negotiation endpoint's UDP port on the same address (0: one the system picks);
    // none: the port after port, where the game looks for it (port 0: one the system picks).
    std::optional<std::uint16_t> natPort;
    int cost = 15;   // scrypt's log2 N
    int threads = 4; // serving threads, each with its own store connection
    // The TLS certificate and its key (PEM); both "": a self-signed pair in the data folder,
    // made at the first start.
    std::string certFile, keyFile;
    bool help = false;
};

extern const char* const ServiceUsage;

// False with the reason for arguments that are not understood.
bool parseServiceOptions(const std::vector<std::string>& args, ServiceOptions& out, std::string& error);

} // namespace service
