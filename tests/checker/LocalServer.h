// A small HTTP server on 127.0.0.1 (a port of the system's choosing) for the
// checker's network tests. It also stands in for a proxy: a request in proxy
// form ("GET http://host:port/path") reaches the same handlers. `RawServer`
// answers with bytes of the test's choosing: replies cut anywhere, or silence.
#pragma once

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace praxa::test {

class LocalServer {
public:
    // handler: called for every GET and POST; sets the reply.
    explicit LocalServer(httplib::Server::Handler handler) {
        server_.set_keep_alive_max_count(1);
        auto counted = [this, handler](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            handler(req, res);
        };
        server_.Get(".*", counted);
        server_.Post(".*", counted);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~LocalServer() {
        server_.stop();
        thread_.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

    std::atomic<int> hits{0};

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// What a `RawServer` sends for one request: the bytes, then either a close or
// silence on the open connection until the server stops.
struct RawReply {
    std::string bytes;
    bool thenSilence = false;
};

// Reads each request's head, sends what the script gives for it, then closes
// the connection or keeps it silent.
class RawServer {
public:
    using Script = std::function<RawReply(const std::string& requestHead)>;

    explicit RawServer(Script script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::listen(listen_, 8) == 0 &&
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port_ = ntohs(addr.sin_port);
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    int port() const { return port_; }
    std::string portText() const { return std::to_string(port_); }

    std::atomic<int> hits{0};

private:
    // True when `fd` has something to read within 50 ms.
    static bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }
    void serve() {
        while (!stop_) {
            if (!readable(listen_)) {
                continue;
            }
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) {
                continue;
            }
            std::string head;
            char buf[4096];
            while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
                if (!readable(fd)) {
                    continue;
                }
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    break;
                }
                head.append(buf, static_cast<size_t>(n));
            }
            ++hits;
            const RawReply reply = script_(head);
            ::send(fd, reply.bytes.data(), reply.bytes.size(), MSG_NOSIGNAL);
            while (reply.thenSilence && !stop_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }

    Script script_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port on which nothing listens (bound once, then released).
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd); // never listened: a connect is refused
    return port;
}

// The reply of the tests' service: "/ok" 200, "/missing" 404.
inline void serviceReply(const httplib::Request& req, httplib::Response& res) {
    std::string path = req.path;
    if (const auto scheme = path.find("://"); scheme != std::string::npos) {
        const auto slash = path.find('/', scheme + 3); // proxy form: drop "http://host:port"
        path = slash == std::string::npos ? "/" : path.substr(slash);
    }
    if (path.rfind("/missing", 0) == 0) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    } else {
        res.set_content("hola", "text/plain");
    }
}

} // namespace praxa::test
