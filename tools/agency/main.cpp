// praxa-agency: a stand-in of the agency's web service on 127.0.0.1, for tests and
// for trying the submission by hand. Plain HTTP by default, HTTPS with --cert and
// --key. Fault options make it answer with an HTTP error, close without a reply,
// answer late or answer a given word, so every branch of the program can be driven.
#include "tools/agency/AgencyService.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <iostream>
#include <memory>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: praxa-agency [--port N] [--data DIR] [--cert FILE --key FILE]\n"
    "                    [--fail-status CODE] [--close] [--delay-ms N] [--reply WORD]\n"
    "                    [--fault-on SERVICE]... [--max-body BYTES] [--version TEXT]\n"
    "Serves POST and GET on /praxa/obtener, /praxa/procesar, /praxa/registrar and\n"
    "/praxa/datosempresa on 127.0.0.1 (default port 8718; 0 picks a free port).\n"
    "Faults apply to the posts of the services named by --fault-on (default: all).\n";

// A port of 0 asks for a free port. A failStatus of 0 disables that fault. An empty faultOn
// applies the faults to every service. maxBody caps the body a post may collect.
struct Options {
    int port = 8718;
    std::string data = "agency-data";
    std::string cert;
    std::string key;
    int failStatus = 0;
    bool close = false;
    int delayMs = 0;
    std::string reply;
    std::set<std::string> faultOn;
    size_t maxBody = 256u * 1024u * 1024u;
    praxa::agency::ServiceOptions service;
};

// Every option except --close takes a value, and --fault-on may be repeated. A missing value, an
// unknown option, --help or a value std::stoi cannot read returns false, which prints the usage
// and exits with 2. --cert and --key must be given together or not at all.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the value it returns, or returns null when the arguments have run out.
        const auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--close") {
            o.close = true;
            continue;
        }
        if (a == "--help" || a == "-h" || !(v = next())) {
            return false;
        }
        try {
            if (a == "--port") {
                o.port = std::stoi(v);
            } else if (a == "--data") {
                o.data = v;
            } else if (a == "--cert") {
                o.cert = v;
            } else if (a == "--key") {
                o.key = v;
            } else if (a == "--fail-status") {
                o.failStatus = std::stoi(v);
            } else if (a == "--delay-ms") {
                o.delayMs = std::stoi(v);
            } else if (a == "--reply") {
                o.reply = v;
            } else if (a == "--fault-on") {
                o.faultOn.insert(v);
            } else if (a == "--max-body") {
                o.maxBody = std::stoull(v);
            } else if (a == "--version") {
                o.service.version = v;
            } else {
                return false;
            }
        } catch (const std::exception&) {
            return false;
        }
    }
    return o.cert.empty() == o.key.empty() && o.port >= 0 && o.port <= 65535;
}

// Ends a client's connection without any reply: the HTTP library owns the socket,
// so it is found by the client's address among our open descriptors.
void dropConnection(const httplib::Request& req) {
    // Skips descriptors 0 to 2 and any descriptor that is not a connected IPv4 socket. shutdown
    // ends the matching connection but leaves its descriptor open for the library to close.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) {
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fd <= 2 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
            peer.sin_family != AF_INET) {
            continue;
        }
        char address[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
        if (ntohs(peer.sin_port) == req.remote_port && req.remote_addr == address) {
            shutdown(fd, SHUT_RDWR);
        }
    }
    closedir(dir);
}

void log(const std::string& line) {
    std::cerr << "praxa-agency: " << line << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // Exit code 2 marks a usage mistake; later failures exit with 1.
    if (!parse(argc, argv, o)) {
        std::cerr << kUsage;
        return 2;
    }
    // With SIGPIPE ignored, writing to a client that has gone away returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The signals are blocked before any thread starts, so threads created later inherit the mask
    // and only the sigwait in stopper receives them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<praxa::agency::AgencyService> service;
    try {
        service = std::make_unique<praxa::agency::AgencyService>(o.data, o.service);
    } catch (const std::exception& e) {
        log(std::string("cannot use the data folder: ") + e.what());
        return 1;
    }
    std::unique_ptr<httplib::Server> server;
    if (o.cert.empty()) {
        server = std::make_unique<httplib::Server>();
    } else {
        auto tls = std::make_unique<httplib::SSLServer>(o.cert.c_str(), o.key.c_str());
        // is_valid is false when the certificate or key cannot be loaded.
        if (!tls->is_valid()) {
            log("the certificate or key cannot be used");
            return 1;
        }
        server = std::move(tls);
    }

    using Handler = std::string (praxa::agency::AgencyService::*)(const praxa::agency::Form&);
    // registrar has no handler: a post to it that parses answers "OK".
    const std::pair<const char*, Handler> services[] = {
        {"obtener", &praxa::agency::AgencyService::obtener},
        {"procesar", &praxa::agency::AgencyService::procesar},
        {"registrar", nullptr},
        {"datosempresa", &praxa::agency::AgencyService::datosempresa},
    };
    for (const auto& [name, handler] : services) {
        const std::string path = std::string("/praxa/") + name;
        const std::string serviceName = name;
        const Handler h = handler;
        // A GET never reaches the service and only names the path, so it shows the program is up.
        server->Get(path, [path](const httplib::Request&, httplib::Response& res) {
            res.set_content("praxa-agency " + path + "\r\n", "text/plain");
        });
        // o and service are captured by reference; both live in main until listen_after_bind
        // returns.
        server->Post(path, [&o, &service, serviceName, path,
                            h](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) {
            // Read the whole body even when it is too big, so the client gets our
            // answer instead of a broken connection.
            std::string body;
            bool tooBig = false;
            // The callback always returns true, so reading continues. Once the body would exceed
            // maxBody it is cleared and later chunks are dropped: with --max-body 1000, a
            // 5000-byte body ends empty with tooBig set.
            reader([&](const char* data, size_t length) {
                if (body.size() + length > o.maxBody) {
                    tooBig = true;
                    body.clear();
                } else if (!tooBig) {
                    body.append(data, length);
                }
                return true;
            });
            // The faults apply in this order: delay, close, HTTP status, then the given reply
            // word. So a delay also postpones a close.
            const bool faulty = o.faultOn.empty() || o.faultOn.count(serviceName) != 0;
            if (faulty && o.delayMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(o.delayMs));
            }
            if (faulty && o.close) {
                // The handler returns with the response untouched, and the shut-down socket
                // carries no reply.
                dropConnection(req);
                log("POST " + path + " -> closed without reply");
                return;
            }
            if (faulty && o.failStatus > 0) {
                res.status = o.failStatus;
                res.set_content("Error " + std::to_string(o.failStatus) + "\r\n", "text/plain");
                log("POST " + path + " -> HTTP " + std::to_string(o.failStatus));
                return;
            }
            std::string answer;
            // A given reply word takes precedence even over a body that is too big or malformed.
            if (faulty && !o.reply.empty()) {
                answer = o.reply;
            } else if (tooBig) {
                // datosempresa reports failures as "wserror:" text, while the other services use
                // HASHROIN.
                answer =
                    serviceName == "datosempresa" ? "wserror: Petici\xF3 massa gran." : "HASHROIN";
            } else if (const auto form = praxa::agency::parseForm(body); !form) {
                answer =
                    serviceName == "datosempresa" ? "wserror: Petici\xF3 mal formada." : "HASHROIN";
            } else if (!h) {
                answer = "OK";
            } else {
                try {
                    // An exception from the service, such as a failed file write, becomes the
                    // reply word BORRAR.
                    answer = ((*service).*h)(*form);
                } catch (const std::exception& e) {
                    log("POST " + path + " failed: " + e.what());
                    answer = "BORRAR";
                }
            }
            // The service replies are Windows-1252 bytes, and the content type says so.
            res.set_content(answer, "text/plain; charset=windows-1252");
            // The reply word only; parameter values and codes stay out of the log.
            log("POST " + path + " -> " +
                (answer.rfind("<", 0) == 0 ? std::string("company data")
                                           : answer.substr(0, answer.find_first_of("\r\n:"))));
        });
    }
    server->Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("praxa-agency\r\n", "text/plain");
    });

    // The library's default also sets SO_REUSEPORT, with which a second stand-in
    // on the same port would start and share the requests: keep SO_REUSEADDR only.
    server->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // bind_to_any_port returns the chosen port, while bind_to_port returns only success. Every
    // failure ends with port at or below 0, and the message names the requested port.
    int port = o.port;
    if (port == 0) {
        port = server->bind_to_any_port("127.0.0.1");
    } else if (!server->bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port <= 0) {
        log("cannot listen on 127.0.0.1:" + std::to_string(o.port) +
            " (is another program, or another praxa-agency, using the port?)");
        return 1;
    }
    // The stopper waits for SIGINT or SIGTERM and then stops the server. listen_after_bind then
    // returns and main exits with 0.
    std::thread stopper([&server, &stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server->stop();
    });
    stopper.detach();
    // The printed line gives the bound port, which is the only place to learn it when port 0 was
    // requested; std::endl flushes it at once.
    std::cout << "praxa-agency listening on " << (o.cert.empty() ? "http" : "https")
              << "://127.0.0.1:" << port << std::endl;
    server->listen_after_bind();
    return 0;
}
