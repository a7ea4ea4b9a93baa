#include "net/service/service_options.h"

#include "net/online/wire.h"
#include "platform/net/udp_socket.h"

#include <optional>

namespace service {

const char* const ServiceUsage =
    "Usage: kestrun-service [options]\n"
    "Serves the game's online play: accounts, the game list, race statistics and leaderboards,\n"
    "friends and presence, and small files.\n"
    "\n"
    "  --store PATH|URL   a SQLite file, or a PostgreSQL URL (postgresql://user@host/db);\n"
    "                     default: kestrun/service.db in the user's data folder\n"
    "  --listen IP:PORT   the address to listen on (default 127.0.0.1:7001)\n"
    "  --nat-port PORT    the UDP port of NAT negotiation and of the hosted games' heartbeats\n"
    "                     on the same address, which the game looks for at the port after\n"
    "                     --listen's (default 7002; with --listen at port 0, one the system\n"
    "                     picks)\n"
    "  --cost N           password hashing cost, scrypt's log2 N, 10 to 20 (default 15)\n"
    "  --threads N        serving threads, 1 to 64, each with its own store connection\n"
    "                     (default 4)\n"
    "  --cert FILE        the TLS certificate (PEM, its chain after it) the game checks\n"
    "  --key FILE         its private key (PEM); without --cert and --key, a self-signed\n"
    "                     pair in kestrun/ of the user's data folder, made at the first start;\n"
    "                     its fingerprint is printed at the start, for the game to pin\n"
    "  --help             this text\n";

bool parseServiceOptions(const std::vector<std::string>& args, ServiceOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--store") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--store needs a path or a URL";
                return false;
            }
            out.store = v;
        } else if (a == "--listen") {
            if (!value(v)) return false;
            // Port 0 lets the system pick one; 0.0.0.0 listens on every interface.
            const auto colon = v.rfind(':');
            const std::string host = colon == std::string::npos ? std::string() : v.substr(0, colon);
            const auto port = colon == std::string::npos
                                  ? std::nullopt
                                  : online::parseInt(std::string_view(v).substr(colon + 1), 0, 65535);
            const std::uint32_t ip = host == "0.0.0.0" ? 0 : platform::parseIPv4(host.c_str());
            if (!port || (ip == 0 && host != "0.0.0.0")) {
                error = "--listen needs IP:PORT, not \"" + v + "\"";
                return false;
            }
            out.ip = ip;
            out.port = static_cast<std::uint16_t>(*port);
        } else if (a == "--nat-port") {
            if (!value(v)) return false;
            auto n = online::parseInt(v, 0, 65535);
            if (!n) {
                error = "--nat-port needs a port from 0 to 65535";
                return false;
            }
            out.natPort = static_cast<std::uint16_t>(*n);
        } else if (a == "--cost") {
            if (!value(v)) return false;
            auto n = online::parseInt(v, 10, 20);
            if (!n) {
                error = "--cost needs a number from 10 to 20";
                return false;
            }
            out.cost = static_cast<int>(*n);
        } else if (a == "--threads") {
            if (!value(v)) return false;
            auto n = online::parseInt(v, 1, 64);
            if (!n) {
                error = "--threads needs a number from 1 to 64";
                return false;
            }
            out.threads = static_cast<int>(*n);
        } else if (a == "--cert" || a == "--key") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = a + " needs a file";
                return false;
            }
            (a == "--cert" ? out.certFile : out.keyFile) = v;
        } else {
            error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    if (out.certFile.empty() != out.keyFile.empty()) {
        error = "--cert and --key go together";
        return false;
    }
    return true;
}

} // namespace service
