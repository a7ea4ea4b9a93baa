// TLS between the game and its online service, over OpenSSL, on non-blocking sockets. The
// service presents a certificate from its settings; the game verifies it by a CA file (the
// system's authorities without one) and the service's IPv4 address in the certificate, or
// by its pinned SHA-256 fingerprint alone (a self-signed certificate).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace online {

class TlsContext {
public:
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    // The service's: its certificate (chain) and key, PEM files; null with the reason.
    static std::unique_ptr<TlsContext> forService(const std::string& certFile, const std::string& keyFile,
                                                  std::string& error);
    // The game's: with a fingerprint (canonical or with colons) the service's certificate
    // must have it; without, it must be signed by the CA file's authorities (the system's
    // when caFile is "") and name the address connected to.
    static std::unique_ptr<TlsContext> forClient(const std::string& caFile, const std::string& fingerprint,
                                                 std::string& error);

    SSL_CTX* get() const { return ctx_; }
    bool isClient() const { return client_; }
    const std::string& pin() const { return pin_; }

private:
    TlsContext(SSL_CTX* ctx, bool client) : ctx_(ctx), client_(client) {}
    SSL_CTX* ctx_;
    bool client_;
    std::string pin_;
};

// One connection's TLS over its socket. The socket is read and written here (never with a
// signal for a closed peer), the TLS records passing through memory.
class TlsStream {
public:
    enum Result { Ok, Waiting, Closed, Failed };
    // Records waiting for a slow peer beyond this fail the connection.
    static constexpr std::size_t MaxUnsentBytes = 8 * 1024 * 1024;
    // peerIp (host order): the address the client checks the certificate against.
    TlsStream(const TlsContext& context, int fd, std::uint32_t peerIp);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    // Goes on with the handshake: Ok once it is done (and the pin, if any, matched).
    Result handshake();
    bool established() const { return established_; }
    // Appends what can be read now, at most limit bytes in all: Waiting when nothing more is
    // there, Closed when the peer ended the connection, Ok when the limit stopped it.
    Result read(std::vector<std::uint8_t>& into, std::size_t limit);
    // Takes all of from (erased); Ok when it went out, Waiting when some waits for the socket.
    Result write(std::vector<std::uint8_t>& from);
    // Records wait for the socket to take them (poll for POLLOUT, then write nothing).
    bool wantsWrite() const { return !unsent_.empty(); }
    const std::string& error() const { return error_; }

private:
    // What the socket had: > 0 bytes moved in, 0 none yet, < 0 the peer gone or an error.
    int fill();
    bool flush();
    Result failure(int code);
    SSL* ssl_ = nullptr;
    int fd_;
    std::string pin_;
    bool established_ = false, broken_ = false;
    std::vector<std::uint8_t> unsent_;
    std::string error_;
};

// A self-signed certificate for the service (a P-256 key, ten years, the names
// "kestrun-service" and the given IPv4 addresses), written as PEM; the key's file readable
// by its owner only. False with the reason.
bool makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::vector<std::uint32_t>& ips, std::string& error);
// The SHA-256 of the certificate file's first certificate, 64 hex digits; "" when unreadable.
std::string certificateFingerprint(const std::string& certFile);

} // namespace online
