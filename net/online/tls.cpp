#include "net/online/tls.h"

#include "net/online/online_settings.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace online {

namespace {

std::string lastError(const char* what) {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e) return what;
    char b[256];
    ERR_error_string_n(e, b, sizeof b);
    return std::string(what) + ": " + b;
}

std::string hex(const unsigned char* data, unsigned size) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < size; ++i) {
        s.push_back(d[data[i] >> 4]);
        s.push_back(d[data[i] & 15]);
    }
    return s;
}

std::string fingerprintOf(X509* cert) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &size) != 1) return {};
    return hex(md, size);
}

std::string ipText(std::uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
           std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

SSL_CTX* newContext(bool client) {
    SSL_CTX* ctx = SSL_CTX_new(client ? TLS_client_method() : TLS_server_method());
    if (!ctx) return nullptr;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    return ctx;
}

} // namespace

TlsContext::~TlsContext() {
    SSL_CTX_free(ctx_);
}

std::unique_ptr<TlsContext> TlsContext::forService(const std::string& certFile, const std::string& keyFile,
                                                   std::string& error) {
    SSL_CTX* ctx = newContext(false);
    if (!ctx) {
        error = lastError("no TLS context");
        return nullptr;
    }
    std::unique_ptr<TlsContext> c(new TlsContext(ctx, false));
    if (SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1) {
        error = lastError(("cannot read the certificate " + certFile).c_str());
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        error = lastError(("cannot use the key " + keyFile).c_str());
        return nullptr;
    }
    return c;
}

std::unique_ptr<TlsContext> TlsContext::forClient(const std::string& caFile, const std::string& fingerprint,
                                                  std::string& error) {
    SSL_CTX* ctx = newContext(true);
    if (!ctx) {
        error = lastError("no TLS context");
        return nullptr;
    }
    std::unique_ptr<TlsContext> c(new TlsContext(ctx, true));
    if (!fingerprint.empty()) {
        c->pin_ = canonicalFingerprint(fingerprint);
        if (c->pin_.empty()) {
            error = "the fingerprint is not 64 hex digits";
            return nullptr;
        }
        // The pin is the whole check: the certificate may be self-signed.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
        return c;
    }
    const int loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx)
                                      : SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
    if (loaded != 1) {
        error = lastError(("cannot read the certificate authorities " + caFile).c_str());
        return nullptr;
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    return c;
}

TlsStream::TlsStream(const TlsContext& context, int fd, std::uint32_t peerIp) : fd_(fd), pin_(context.pin()) {
    ssl_ = SSL_new(context.get());
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!ssl_ || !in || !out) {
        BIO_free(in);
        BIO_free(out);
        SSL_free(ssl_);
        ssl_ = nullptr;
        error_ = lastError("no TLS connection");
        return;
    }
    // An empty input is "more to come", not the end.
    BIO_set_mem_eof_return(in, -1);
    SSL_set_bio(ssl_, in, out);
    if (context.isClient()) {
        if (pin_.empty()) {
            const std::string ip = ipText(peerIp);
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), ip.c_str());
        }
        SSL_set_connect_state(ssl_);
    } else {
        SSL_set_accept_state(ssl_);
    }
}

TlsStream::~TlsStream() {
    if (!ssl_) return;
    if (established_ && !broken_) {
        SSL_shutdown(ssl_);
        flush();
    }
    SSL_free(ssl_);
}

int TlsStream::fill() {
    std::uint8_t buffer[16384];
    int total = 0;
    // Bounded a call, so that one peer cannot hold the thread.
    while (total < 65536) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n > 0) {
            BIO_write(SSL_get_rbio(ssl_), buffer, static_cast<int>(n));
            total += static_cast<int>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        if (n < 0) error_ = std::string("connection: ") + std::strerror(errno);
        return total > 0 ? total : -1;
    }
    return total;
}

bool TlsStream::flush() {
    BIO* out = SSL_get_wbio(ssl_);
    std::uint8_t buffer[16384];
    for (int n; (n = BIO_read(out, buffer, sizeof buffer)) > 0;)
        unsent_.insert(unsent_.end(), buffer, buffer + n);
    std::size_t sent = 0;
    while (sent < unsent_.size()) {
        const ssize_t n = ::send(fd_, unsent_.data() + sent, unsent_.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
        broken_ = true;
        error_ = n < 0 ? std::string("connection: ") + std::strerror(errno) : "connection cut";
        return false;
    }
    unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(sent));
    if (unsent_.size() > MaxUnsentBytes) {
        broken_ = true;
        error_ = "the peer takes nothing";
        return false;
    }
    return true;
}

TlsStream::Result TlsStream::failure(int code) {
    const int e = SSL_get_error(ssl_, code);
    if (e == SSL_ERROR_ZERO_RETURN) return Closed;
    error_ = lastError("TLS");
    const long verify = SSL_get_verify_result(ssl_);
    if (verify != X509_V_OK) error_ += std::string(" (") + X509_verify_cert_error_string(verify) + ")";
    return Failed;
}

TlsStream::Result TlsStream::handshake() {
    if (!ssl_ || broken_) return Failed;
    if (established_) return Ok;
    for (;;) {
        ERR_clear_error();
        const int r = SSL_do_handshake(ssl_);
        if (!flush()) return Failed;
        if (r == 1) break;
        if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_READ) return failure(r);
        const int got = fill();
        if (got == 0) return Waiting;
        if (got < 0) return Closed;
    }
    if (!pin_.empty()) {
        X509* cert = SSL_get1_peer_certificate(ssl_);
        const std::string seen = fingerprintOf(cert);
        X509_free(cert);
        if (seen != pin_) {
            error_ = "the service's certificate is not the pinned one";
            return Failed;
        }
    }
    established_ = true;
    return Ok;
}

TlsStream::Result TlsStream::read(std::vector<std::uint8_t>& into, std::size_t limit) {
    if (!established_ || broken_) return Failed;
    std::uint8_t buffer[16384];
    while (into.size() < limit) {
        ERR_clear_error();
        const int n = SSL_read(ssl_, buffer, static_cast<int>(std::min(sizeof buffer, limit - into.size())));
        if (n > 0) {
            into.insert(into.end(), buffer, buffer + n);
            continue;
        }
        // Reading may answer the peer (a key update, a ticket).
        if (!flush()) return Failed;
        if (SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ) return failure(n);
        const int got = fill();
        if (got < 0) return Closed;
        if (got == 0) return Waiting;
    }
    return flush() ? Ok : Failed;
}

TlsStream::Result TlsStream::write(std::vector<std::uint8_t>& from) {
    if (!established_ || broken_) return Failed;
    while (!from.empty()) {
        ERR_clear_error();
        const int n =
            SSL_write(ssl_, from.data(), static_cast<int>(std::min<std::size_t>(from.size(), 1 << 20)));
        if (n <= 0) return failure(n);
        from.erase(from.begin(), from.begin() + n);
    }
    if (!flush()) return Failed;
    return unsent_.empty() ? Ok : Waiting;
}

bool makeSelfSignedCertificate(const std::string& certFile, const std::string& keyFile,
                               const std::vector<std::uint32_t>& ips, std::string& error) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        X509_set_version(cert, 2);
        unsigned char serial[16];
        RAND_bytes(serial, sizeof serial);
        serial[0] &= 0x7F;
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
        BN_free(bn);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 10L * 365 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("kestrun-service"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        std::string names = "DNS:kestrun-service";
        for (std::uint32_t ip : ips)
            names += ",IP:" + ipText(ip);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        const std::pair<int, std::string> extensions[] = {
            {NID_subject_alt_name, names},
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"}};
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
            ok = ok && ext && X509_add_ext(cert, ext, -1) == 1;
            X509_EXTENSION_free(ext);
        }
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        const int fd = ::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FILE* k = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!k && fd >= 0) ::close(fd);
        ok = k && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        if (k) ok = std::fclose(k) == 0 && ok;
        if (!ok) error = "cannot write the key " + keyFile;
    } else {
        error = lastError("cannot make a certificate");
    }
    if (ok) {
        FILE* c = std::fopen(certFile.c_str(), "wb");
        ok = c && PEM_write_X509(c, cert) == 1;
        if (c) ok = std::fclose(c) == 0 && ok;
        if (!ok) error = "cannot write the certificate " + certFile;
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

std::string certificateFingerprint(const std::string& certFile) {
    FILE* f = std::fopen(certFile.c_str(), "rb");
    if (!f) return {};
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    const std::string s = fingerprintOf(cert);
    X509_free(cert);
    ERR_clear_error();
    return s;
}

} // namespace online
