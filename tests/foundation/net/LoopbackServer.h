// A scripted HTTP server on 127.0.0.1 (port 0) for the transport's tests: each
// connection's request is read and handed to the test's handler, which answers,
// closes, resets or hangs, or plays one of the named faults of a hostile service
// (a header cut short, an endless trickle, a redirect, a gzip-encoded body).
// Optionally TLS with a certificate made by the test. `gzip` needs zlib linked.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace praxa::test {

// `bytes` in the gzip format (RFC 1952).
inline std::string gzip(const std::string& bytes) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(bytes.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct HttpRequest {
    std::string head; // request line and headers
    std::string body;
    std::string requestLine() const { return head.substr(0, head.find("\r\n")); }
    // Value of a header (name compared without regard to case), or "".
    std::string header(const std::string& name) const {
        size_t pos = head.find("\r\n");
        while (pos != std::string::npos && pos + 2 < head.size()) {
            const size_t end = head.find("\r\n", pos + 2);
            const std::string line = head.substr(pos + 2, end - pos - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos && colon == name.size() &&
                strncasecmp(line.c_str(), name.c_str(), colon) == 0) {
                return line.substr(line.find_first_not_of(' ', colon + 1));
            }
            pos = end;
        }
        return {};
    }
};

class Connection {
public:
    Connection(int fd, SSL* ssl, const std::atomic<bool>& stop) : fd_(fd), ssl_(ssl), stop_(stop) {}
    // False once the peer is gone.
    bool send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const int n =
                ssl_ ? SSL_write(ssl_, bytes.data() + done, int(bytes.size() - done))
                     : int(::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
            if (n <= 0) {
                return false;
            }
            done += size_t(n);
        }
        return true;
    }
    void reply(int status, const std::string& body, const std::string& extraHeaders = "") {
        send("HTTP/1.1 " + std::to_string(status) +
             " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
             extraHeaders + "\r\n" + body);
    }
    // The status line and part of a header, then an orderly close.
    void cutInHeader() { send("HTTP/1.1 200 OK\r\nContent-Le"); }
    // A 200 reply in chunks of one byte every `everyMs`, never ending, until the
    // client goes away or `seconds` have passed.
    void trickle(int everyMs, int seconds) {
        if (!send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) {
            return;
        }
        for (int waited = 0; !stop_ && waited < seconds * 1000; waited += everyMs) {
            if (!send("1\r\n7\r\n")) {
                return;
            }
            usleep(useconds_t(everyMs) * 1000);
        }
    }
    // A redirect to `location` ("" sends none).
    void redirect(int status, const std::string& location) {
        reply(status, "<html>moved</html>",
              location.empty() ? "" : "Location: " + location + "\r\n");
    }
    // A 200 reply whose body is `body` gzip-encoded, whatever the request asked for.
    void replyGzip(const std::string& body) {
        reply(200, gzip(body), "Content-Encoding: gzip\r\n");
    }
    // Close with a TCP reset instead of an orderly close.
    void reset() {
        linger l{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ssl_ = nullptr;
    }
    // Keep the connection open, silent, until the server stops.
    void hang() {
        while (!stop_) {
            usleep(20000);
        }
    }
    bool receive(std::string& out) {
        char buf[65536];
        const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : int(::recv(fd_, buf, sizeof buf, 0));
        if (n <= 0) {
            return false;
        }
        out.append(buf, size_t(n));
        return true;
    }
    SSL* ssl() const { return ssl_; }

private:
    int fd_;
    SSL* ssl_;
    const std::atomic<bool>& stop_;
};

class LoopbackServer {
public:
    using Handler = std::function<void(Connection&, const HttpRequest&)>;

    explicit LoopbackServer(Handler handler, const std::string& certFile = {},
                            const std::string& keyFile = {})
        : handler_(std::move(handler)) {
        if (!certFile.empty()) {
            tls_ = SSL_CTX_new(TLS_server_method());
            if (SSL_CTX_use_certificate_chain_file(tls_, certFile.c_str()) != 1 ||
                SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
                throw std::runtime_error("test certificate not usable");
            }
        }
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 16) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
        if (tls_) {
            SSL_CTX_free(tls_);
        }
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }
    std::vector<HttpRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    void serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            handle(fd);
            ::close(fd);
        }
    }

    void handle(int fd) {
        SSL* ssl = nullptr;
        if (tls_) {
            ssl = SSL_new(tls_);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                SSL_free(ssl);
                return;
            }
        }
        Connection conn(fd, ssl, stop_);
        HttpRequest req;
        std::string data;
        size_t headEnd = std::string::npos;
        while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!conn.receive(data)) {
                break;
            }
            if (!tls_ && !data.empty() && data[0] == '\x16') {
                // A TLS hello on the plain port: answer as a plain server would.
                conn.reply(400, "plain HTTP port");
                return;
            }
        }
        if (headEnd != std::string::npos) {
            req.head = data.substr(0, headEnd + 2);
            req.body = data.substr(headEnd + 4);
            const std::string length = req.header("Content-Length");
            const size_t want = length.empty() ? 0 : std::stoul(length);
            while (req.body.size() < want && conn.receive(req.body)) {
            }
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(req);
            }
            handler_(conn, req);
        }
        if (conn.ssl()) {
            SSL_shutdown(conn.ssl());
        }
        if (ssl) {
            SSL_free(ssl);
        }
    }

    Handler handler_;
    SSL_CTX* tls_ = nullptr;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<HttpRequest> requests_;
};

// A self-signed certificate for 127.0.0.1 and localhost, made in `dir`.
inline bool makeTestCertificate(const QString& dir) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                        "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

} // namespace praxa::test
