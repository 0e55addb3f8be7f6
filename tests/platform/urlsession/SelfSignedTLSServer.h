/*
 * The constructor builds the key, the certificate and the server context, binds a listening socket
 * and starts the serving thread last, after every field that thread reads is set. serve takes one
 * connection at a time until accept fails, counting each finished handshake in an atomic that the
 * test thread reads. The destructor shuts the listener down so that accept fails and serve
 * returns, joins the thread, and only then frees the socket, context, certificate and key the
 * thread used.
 */
#pragma once
// An https server on 127.0.0.1 whose certificate signs itself, as a stranger
// on the path could present: it completes handshakes on a thread of its own
// and answers any request with 200 and "trusted", which no client that checks
// certificates should ever read.

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace orvanta::testing_support {

class SelfSignedTLSServer {
public:
    SelfSignedTLSServer() {
        key_ = EVP_EC_gen("P-256");
        certificate_ = X509_new();
        // Version value 2 stands for X.509 v3.
        X509_set_version(certificate_, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate_), 0);
        // Valid from now for 60 * 60 * 24 = 86400 seconds, one day.
        X509_gmtime_adj(X509_getm_notAfter(certificate_), 60L * 60 * 24);
        X509_set_pubkey(certificate_, key_);
        X509_NAME* name = X509_get_subject_name(certificate_);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer equals subject and the certificate is signed with its own key, which makes it
        // self-signed.
        X509_set_issuer_name(certificate_, name);
        X509_sign(certificate_, key_, EVP_sha256());
        context_ = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context_, certificate_);
        SSL_CTX_use_PrivateKey(context_, key_);

        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port stays 0 from the zero-initialized address, so the kernel picks a free port,
        // read back by getsockname below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 4);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~SelfSignedTLSServer() {
        ::shutdown(listener_, SHUT_RDWR);  // wakes the accept
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(context_);
        X509_free(certificate_);
        EVP_PKEY_free(key_);
    }

    SelfSignedTLSServer(const SelfSignedTLSServer&) = delete;
    SelfSignedTLSServer& operator=(const SelfSignedTLSServer&) = delete;

    [[nodiscard]] std::uint16_t port() const { return port_; }
    // Handshakes that a client completed (then it could have read the answer).
    [[nodiscard]] int completedHandshakes() const { return completed_; }

private:
    void serve() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) {
                return;
            }
            SSL* tls = SSL_new(context_);
            SSL_set_fd(tls, fd);
            if (SSL_accept(tls) == 1) {
                ++completed_;
                // Content-Length 7 matches the seven bytes of the body; sizeof minus one leaves
                // out the terminating zero.
                static constexpr char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\ntrusted";
                SSL_write(tls, answer, sizeof(answer) - 1);
                SSL_shutdown(tls);
            }
            // A failed handshake skips the answer but still frees the session and closes the
            // socket.
            SSL_free(tls);
            ::close(fd);
        }
    }

    EVP_PKEY* key_ = nullptr;
    X509* certificate_ = nullptr;
    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    // Atomic because the server thread increments it while the test thread reads it.
    std::atomic<int> completed_{0};
    std::thread thread_;
};

}  // namespace orvanta::testing_support
