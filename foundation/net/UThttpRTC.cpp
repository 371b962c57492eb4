#include "foundation/net/UThttpRTC.h"

#include "foundation/app/AppPaths.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/net/CurlApi.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/Errors.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <curl/curl.h>
#include <filesystem>

namespace praxa {

namespace {

struct FailureRow {
    int curlCode;
    int osErrno; // 0: any
    const char* code;
    FailureKind kind;
};

// libcurl result (+ errno) -> Winsock (100xx, 110xx) or WinINet (12xxx) number.
constexpr FailureRow kFailures[] = {
    {CURLE_COULDNT_RESOLVE_PROXY, 0, "11001", FailureKind::Connect},
    {CURLE_COULDNT_RESOLVE_HOST, 0, "11001", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, ECONNREFUSED, "10061", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, ENETUNREACH, "10051", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, EHOSTUNREACH, "10065", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, ETIMEDOUT, "10060", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, EADDRNOTAVAIL, "10049", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, ENETDOWN, "10050", FailureKind::Connect},
    {CURLE_COULDNT_CONNECT, 0, "10061", FailureKind::Connect},
    {CURLE_OPERATION_TIMEDOUT, 0, "10060", FailureKind::Connect},
    {CURLE_URL_MALFORMAT, 0, "12005", FailureKind::Connect},
    {CURLE_UNSUPPORTED_PROTOCOL, 0, "12006", FailureKind::Connect},
    {CURLE_SSL_CONNECT_ERROR, 0, "12157", FailureKind::Connect},
    {CURLE_SSL_CERTPROBLEM, 0, "12157", FailureKind::Connect},
    {CURLE_SSL_CIPHER, 0, "12157", FailureKind::Connect},
    {CURLE_SSL_CACERT_BADFILE, 0, "12157", FailureKind::Connect},
    {CURLE_PEER_FAILED_VERIFICATION, 0, "12045", FailureKind::Connect},
    {CURLE_GOT_NOTHING, 0, "12152", FailureKind::Abort},
    {CURLE_WEIRD_SERVER_REPLY, 0, "12152", FailureKind::Abort},
    {CURLE_RECV_ERROR, ECONNRESET, "10054", FailureKind::Abort},
    {CURLE_RECV_ERROR, 0, "10053", FailureKind::Abort},
    {CURLE_SEND_ERROR, ECONNRESET, "10054", FailureKind::Abort},
    {CURLE_SEND_ERROR, 0, "10053", FailureKind::Abort},
    {CURLE_PARTIAL_FILE, 0, "12030", FailureKind::Abort},
    {CURLE_BAD_CONTENT_ENCODING, 0, "12175", FailureKind::Abort},
    {CURLE_ABORTED_BY_CALLBACK, 0, "12017", FailureKind::Cancelled},
};

constexpr WindowsFailure kUnknownFailure{"12004", FailureKind::Connect};

} // namespace

WindowsFailure windowsFailureFor(int curlCode, int osErrno) {
    const FailureRow* fallback = nullptr;
    for (const auto& row : kFailures) {
        if (row.curlCode != curlCode) {
            continue;
        }
        if (row.osErrno != 0 && row.osErrno == osErrno) {
            return {row.code, row.kind};
        }
        if (row.osErrno == 0 && !fallback) {
            fallback = &row;
        }
    }
    return fallback ? WindowsFailure{fallback->code, fallback->kind} : kUnknownFailure;
}

std::string stripHttpPrefixes(std::string servidor) {
    for (const std::string prefix : {"https://", "http://"}) {
        for (;;) {
            const auto it = std::search(
                servidor.begin(), servidor.end(), prefix.begin(), prefix.end(),
                [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
            if (it == servidor.end()) {
                break;
            }
            servidor.erase(it, it + static_cast<std::ptrdiff_t>(prefix.size()));
        }
    }
    return servidor;
}

void prepareClient(ThttpRTC& http, tfConexion& conexion) {
    if (!conexion.proxy.servidor.empty()) {
        if (conexion.proxy.servidor.find("http://") == std::string::npos) {
            conexion.proxy.servidor = "http://" + conexion.proxy.servidor;
        }
        if (conexion.proxy.port.empty()) {
            conexion.proxy.port = "80";
        }
        http.ConfigurarProxy(conexion.proxy.servidor + ":" + conexion.proxy.port,
                             conexion.proxy.usuario, conexion.proxy.password);
    }
    http.setUseSSL(conexion.ssl);
    if (conexion.timeout > 0) {
        http.AsignarTimeout(conexion.timeout);
    }
}

bool runRequest(ThttpRTC& http, tfConexion& conexion,
                const std::function<std::string(const std::string&)>& textFor) {
    bool ran = false;
    for (const bool post : {true, false}) {
        if (conexion.metodo != (post ? "POST" : "GET")) {
            continue;
        }
        ran = true;
        conexion.servidor = stripHttpPrefixes(conexion.servidor);
        if (conexion.port.empty()) {
            conexion.port = "80";
        }
        try {
            if (post) {
                http.Post(conexion.servidor, conexion.port, conexion.ruta, &conexion.parametros);
            } else {
                http.Get(conexion.servidor, conexion.port, conexion.ruta, &conexion.parametros);
            }
        } catch (...) {
            // Ends as a failure without a code.
            praxa::logSwallowed("ThttpRTC request");
        }
        if (http.error() || !http.respuesta()) {
            conexion.codigo = http.codigo();
            conexion.fallo = http.fallo();
            conexion.redireccion = http.redireccion();
            if (!conexion.codigo.empty()) {
                conexion.texto = textFor(conexion.codigo);
            }
        } else {
            conexion.respuesta = *http.respuesta();
            conexion.codigo.clear();
            conexion.fallo.clear();
            conexion.redireccion.clear();
        }
    }
    return ran;
}

} // namespace praxa

struct TransferOutcome {
    int curlCode = CURLE_OK;
    int osErrno = 0;
    long status = 0;
    long connectStatus = 0;
    bool timedOut = false;
    bool cancelled = false;
    bool tooLarge = false;
    std::string redirect;
    std::string body;
};

struct ThttpRTC::Shared {
    std::atomic<bool> abort{false};
    std::atomic<bool> finished{false};
    std::atomic<std::int64_t> received{0};
    std::atomic<bool> receivedQueued{false};
    const praxa::CurlApi* curl = nullptr; // loaded before the first transfer
    CURLM* multi = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

// Bytes that go out unchanged in a form value.
constexpr std::array<bool, 256> kPassesUnencoded = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        t[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    for (const unsigned char c : std::string_view("$()*,-./:@_")) {
        t[c] = true;
    }
    return t;
}();

void urlEncodeInto(std::string& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.reserve(out.size() + bytes.size());
    size_t run = 0; // start of the current run of bytes that pass unchanged
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (kPassesUnencoded[c]) {
            continue;
        }
        out.append(bytes.data() + run, i - run);
        run = i + 1;
        if (c == ' ') {
            out.push_back('+');
        } else {
            const char escaped[3] = {'%', kHex[c >> 4], kHex[c & 15]};
            out.append(escaped, 3);
        }
    }
    out.append(bytes.data() + run, bytes.size() - run);
}

// URL encoding of the Windows-1252 bytes of a UTF-8 text. ASCII, the bulk of a
// posted package, is the same in both and is encoded without a copy.
void encodeTextInto(std::string& out, std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    urlEncodeInto(out, ascii ? utf8 : std::string_view(praxa::Cp1252::encode(utf8)));
}

// The most a reply may bring: [network] max_reply_bytes, else 4 MiB. The service's
// replies are a word, a code or a company's data, a few kilobytes at most; a
// reply past the limit is not read on and counts as a broken transfer.
constexpr std::int64_t kDefaultReplyLimit = 4 * 1024 * 1024;

std::int64_t replyLimit() {
    const auto v = praxa::Settings::value("network", "max_reply_bytes");
    std::int64_t limit = 0;
    if (v) {
        const char* first = v->data();
        const char* last = first + v->size();
        const auto [ptr, ec] = std::from_chars(first, last, limit);
        if (ec != std::errc() || ptr != last) {
            limit = 0;
        }
    }
    return limit > 0 ? limit : kDefaultReplyLimit;
}

// Extra trusted CA for TLS: the setting [network] cafile (relative to the program
// folder). The system's own CAs stay trusted; checking is never switched off.
std::string extraCaFile() {
    const auto v = praxa::Settings::value("network", "cafile");
    if (!v || v->empty()) {
        return {};
    }
    std::filesystem::path p = std::filesystem::u8path(*v);
    if (p.is_relative()) {
        p = praxa::AppPaths::programDir() / p;
    }
    return p.string();
}

struct Job {
    bool post = true;
    std::string url;
    std::string body;
    std::string host;
    std::string proxy;
    std::string proxyUser;
    std::string proxyPassword;
    std::string caFile;
    int connectTimeout = 20;
    int sendTimeout = 20;
    int receiveTimeout = 20;
    std::int64_t replyLimit = kDefaultReplyLimit;
};

// State of one transfer on the worker thread.
struct Transfer {
    ThttpRTC::Shared* shared;
    std::function<void(std::int64_t)> sent;
    std::function<void()> received;
    std::string body;
    std::int64_t headerBytes = 0;
    // The header block of the last status line has ended (its blank line came).
    bool headerEnded = false;
    std::int64_t limit = kDefaultReplyLimit;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (static_cast<std::int64_t>(t->body.size() + n) > t->limit) {
        // Returning less than was given ends the transfer.
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    t->shared->received += static_cast<std::int64_t>(n);
    t->received();
    return n;
}

// libcurl hands over one whole header line at a time, the blank line that ends a
// block included; every status line (a proxy's, an interim 1xx) starts a block.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    t->headerBytes += static_cast<std::int64_t>(line.size());
    if (line.starts_with("HTTP/")) {
        t->headerEnded = false;
    } else if (line == "\r\n" || line == "\n") {
        t->headerEnded = true;
    }
    return line.size();
}

// Only the sizes of what went out are used; nothing of it is kept or logged.
int onDebug(CURL*, curl_infotype type, char*, size_t size, void* user) {
    if ((type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT) && size > 0) {
        static_cast<Transfer*>(user)->sent(static_cast<std::int64_t>(size));
    }
    return 0;
}

TransferOutcome transfer(const Job& job, Transfer& t) {
    TransferOutcome outcome;
    const praxa::CurlApi& curl = *t.shared->curl;
    CURL* easy = curl.easy_init();
    if (!easy) {
        outcome.curlCode = CURLE_FAILED_INIT;
        return outcome;
    }
    curl_slist* headers = nullptr;
    headers = curl.slist_append(headers, ("Host: " + job.host).c_str());
    headers = curl.slist_append(headers, "Expect:");
    if (job.post) {
        headers = curl.slist_append(headers, "Content-type: application/x-www-form-urlencoded");
    }
    curl.easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl.easy_setopt(easy, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // One connection per request, never reused: a post is never sent twice.
    curl.easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl.easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(job.connectTimeout));
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Asks for the reply as it is; a server that encodes it anyway (gzip,
    // deflate) has it decoded, and the size limit counts the decoded bytes.
    curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "identity");
    if (job.post) {
        curl.easy_setopt(easy, CURLOPT_POST, 1L);
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(job.body.size()));
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.data());
        curl.easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    } else {
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.caFile.empty()) {
        curl.easy_setopt(easy, CURLOPT_CAINFO, job.caFile.c_str());
        if (std::filesystem::is_directory("/etc/ssl/certs")) {
            curl.easy_setopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
        }
    }
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.replyLimit));
    // The proxy is always set: an empty one is a direct connection, which libcurl
    // would otherwise replace with the environment's http_proxy.
    curl.easy_setopt(easy, CURLOPT_PROXY, job.proxy.c_str());
    if (!job.proxy.empty()) {
        curl.easy_setopt(easy, CURLOPT_NOPROXY, "");
        if (!job.proxyUser.empty()) {
            // Basic only: credentials go with the first request, so it is sent once.
            curl.easy_setopt(easy, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
            curl.easy_setopt(easy, CURLOPT_PROXYUSERNAME, job.proxyUser.c_str());
            curl.easy_setopt(easy, CURLOPT_PROXYPASSWORD, job.proxyPassword.c_str());
        }
    }
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl.easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl.easy_setopt(easy, CURLOPT_DEBUGFUNCTION, onDebug);
    curl.easy_setopt(easy, CURLOPT_DEBUGDATA, &t);
    curl.easy_setopt(easy, CURLOPT_VERBOSE, 1L);

    CURLM* multi = t.shared->multi;
    const auto deadline = Clock::now() + std::chrono::seconds(job.receiveTimeout);
    curl.multi_add_handle(multi, easy);
    curl_off_t lastUp = -1;
    auto lastActivity = Clock::now();
    for (;;) {
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            outcome.curlCode = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        bool done = false;
        while (CURLMsg* msg = curl.multi_info_read(multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                outcome.curlCode = msg->data.result;
                done = true;
            }
        }
        if (done) {
            break;
        }
        if (t.shared->abort) {
            outcome.cancelled = true;
            break;
        }
        // The time-out bounds the whole exchange, however the bytes trickle in;
        // an upload that stalls ends sooner, at the send limit (counted once
        // connected; the connect limit is libcurl's own).
        const auto now = Clock::now();
        if (now >= deadline) {
            outcome.timedOut = true;
            break;
        }
        curl_off_t pretransfer = 0;
        curl.easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
        if (pretransfer > 0 && job.post) {
            curl_off_t up = 0;
            curl.easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &up);
            if (up != lastUp) {
                lastUp = up;
                lastActivity = now;
            }
            const bool sending = up < static_cast<curl_off_t>(job.body.size());
            if (sending && now - lastActivity > std::chrono::seconds(job.sendTimeout)) {
                outcome.timedOut = true;
                break;
            }
        }
        curl.multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    long osErrno = 0;
    curl.easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &outcome.status);
    curl.easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &outcome.connectStatus);
    outcome.osErrno = static_cast<int>(osErrno);
    outcome.tooLarge = t.tooLarge || outcome.curlCode == CURLE_FILESIZE_EXCEEDED;
    long connects = 0;
    curl.easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
    if (outcome.curlCode == CURLE_COULDNT_CONNECT && connects > 0 && outcome.connectStatus == 0) {
        // The proxy took the connection and closed it on the tunnel's request
        // without a status: ended by the intermediary, not a server that is not
        // there.
        outcome.curlCode = CURLE_RECV_ERROR;
    }
    if (outcome.curlCode == CURLE_OK && !outcome.timedOut && !outcome.cancelled && !t.headerEnded) {
        // libcurl takes a connection closed inside the header block for a whole
        // reply without body: it is a reply cut short.
        outcome.curlCode = CURLE_PARTIAL_FILE;
    }
    if (outcome.status >= 300 && outcome.status < 400) {
        char* redirect = nullptr;
        if (curl.easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect) {
            outcome.redirect = redirect;
        }
    }
    curl.multi_remove_handle(multi, easy);
    curl.easy_cleanup(easy);
    curl.slist_free_all(headers);
    outcome.body = std::move(t.body);
    return outcome;
}

} // namespace

ThttpRTC::ThttpRTC(FailureCodes codes, QObject* parent) : QObject(parent), codes_(codes) {}

ThttpRTC::~ThttpRTC() {
    Desconectar();
    if (worker_.joinable()) {
        worker_.join();
    }
    grafico_ = nullptr;
    std::fill(proxyPassword_.begin(), proxyPassword_.end(), '\0');
}

void ThttpRTC::ConfigurarProxy(const std::string& direccion, const std::string& usuario,
                               const std::string& password) {
    proxyAddress_ = direccion;
    proxyUser_ = usuario;
    proxyPassword_ = password;
}

void ThttpRTC::AsignarTimeout(int segundos) {
    if (segundos > 0) {
        receiveTimeout_ = segundos;
    }
}

std::string ThttpRTC::CodificarParametros(const std::vector<std::string>& parametros) {
    std::string out;
    for (size_t i = 0; i < parametros.size(); ++i) {
        const std::string& line = parametros[i];
        const auto eq = line.find('=');
        if (i > 0) {
            out.push_back('&');
        }
        out += praxa::Cp1252::encode(std::string_view(line).substr(0, eq));
        out.push_back('=');
        if (eq != std::string::npos) {
            encodeTextInto(out, std::string_view(line).substr(eq + 1));
        }
    }
    return out;
}

bool ThttpRTC::Post(const std::string& servidor, const std::string& port, const std::string& ruta,
                    const std::vector<std::string>* parametros) {
    return run(true, servidor, port, ruta, parametros);
}

bool ThttpRTC::Get(const std::string& servidor, const std::string& port, const std::string& ruta,
                   const std::vector<std::string>* parametros) {
    return run(false, servidor, port, ruta, parametros);
}

bool ThttpRTC::run(bool post, const std::string& servidor, const std::string& port,
                   const std::string& ruta, const std::vector<std::string>* parametros) {
    if (running_) {
        // One request at a time per client.
        return false;
    }
    error_ = false;
    codigo_.clear();
    fallo_.clear();
    redireccion_.clear();
    respuesta_.reset();
    Job job;
    try {
        job.post = post;
        job.host = post ? praxa::stripHttpPrefixes(servidor) : servidor;
        std::string encoded = parametros ? CodificarParametros(*parametros) : std::string();
        std::string path = ruta;
        if (path.empty() || path.front() != '/') {
            path.insert(path.begin(), '/');
        }
        if (!post && !encoded.empty()) {
            path += "?" + encoded;
        }
        job.url = std::string(useSSL_ ? "https://" : "http://") + job.host + ":" +
                  (port.empty() ? std::string("80") : port) + path;
        if (post) {
            job.body = std::move(encoded);
        }
        job.proxy = proxyAddress_;
        job.proxyUser = proxyUser_;
        job.proxyPassword = proxyPassword_;
        job.caFile = useSSL_ ? extraCaFile() : std::string();
        job.connectTimeout = connectTimeout_;
        job.sendTimeout = sendTimeout_;
        job.receiveTimeout = receiveTimeout_;
        job.replyLimit = replyLimit();
    } catch (...) {
        error_ = true;
        return false;
    }

    std::string why;
    const praxa::CurlApi* curl = praxa::curlApi(&why);
    if (!curl) {
        // No transport: the request fails as an internal error of the connection.
        qWarning("%s", why.c_str());
        TransferOutcome outcome;
        outcome.curlCode = CURLE_FAILED_INIT;
        finish(outcome);
        return false;
    }
    shared_ = std::make_shared<Shared>();
    shared_->curl = curl;
    shared_->multi = curl->multi_init();
    running_ = true;
    delivered_ = false;
    auto shared = shared_;
    worker_ = std::thread([this, shared, job = std::move(job)]() mutable {
        Transfer t;
        t.shared = shared.get();
        t.limit = job.replyLimit;
        t.sent = [this](std::int64_t n) {
            QMetaObject::invokeMethod(
                this,
                [this, n] {
                    if (grafico_) {
                        grafico_->enviarDatos(n);
                    }
                },
                Qt::QueuedConnection);
        };
        t.received = [this, shared] {
            // One pending report at a time; it reads the count when it runs.
            if (shared->receivedQueued.exchange(true)) {
                return;
            }
            QMetaObject::invokeMethod(
                this,
                [this, shared] {
                    shared->receivedQueued = false;
                    if (grafico_ && !shared->finished) {
                        grafico_->recibirDatos(shared->received);
                    }
                },
                Qt::QueuedConnection);
        };
        TransferOutcome outcome = transfer(job, t);
        // The job's copy of the proxy password goes as soon as it is not needed.
        std::fill(job.proxyPassword.begin(), job.proxyPassword.end(), '\0');
        shared->finished = true;
        QMetaObject::invokeMethod(
            this,
            [this, outcome = std::move(outcome)] {
                finish(outcome);
                delivered_ = true;
                if (loop_) {
                    loop_->quit();
                }
            },
            Qt::QueuedConnection);
    });
    {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    if (!delivered_) {
        // The loop was ended from outside (the application is quitting): stop the
        // transfer and take its outcome now.
        shared_->abort = true;
        shared_->curl->multi_wakeup(shared_->multi);
    }
    worker_.join();
    if (!delivered_) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    shared_->curl->multi_cleanup(shared_->multi);
    shared_.reset();
    running_ = false;
    return !error_;
}

void ThttpRTC::finish(const TransferOutcome& outcome) {
    const bool everyFailure = codes_ == FailureCodes::EveryFailure;
    if (outcome.cancelled) {
        // No code in the main program's mode, but the cause, so that the user is
        // told the request ended at their own word.
        error_ = true;
        fallo_ = praxa::kCancelledCode;
        if (everyFailure) {
            codigo_ = fallo_;
        }
        return;
    }
    redireccion_ = outcome.redirect;
    if (!outcome.timedOut && outcome.curlCode == CURLE_OK) {
        respuesta_ = outcome.body;
        if (outcome.status != 200) {
            codigo_ = std::to_string(outcome.status);
            error_ = true;
        }
        if (grafico_) {
            grafico_->recibirDatos(static_cast<std::int64_t>(respuesta_->size()));
        }
        return;
    }
    error_ = true;
    if (outcome.tooLarge || outcome.curlCode == CURLE_BAD_CONTENT_ENCODING) {
        // Cut off at the limit, or not readable: a broken transfer, whatever
        // status came first.
        fallo_ = outcome.tooLarge ? praxa::kOversizedReplyCode : praxa::kUndecodableReplyCode;
        codigo_ = everyFailure ? fallo_ : std::string("0");
        return;
    }
    if (outcome.connectStatus >= 300) {
        // The proxy refused the tunnel: its status is the reply's.
        codigo_ = std::to_string(outcome.connectStatus);
        return;
    }
    const praxa::WindowsFailure failure =
        outcome.timedOut ? praxa::WindowsFailure{praxa::kTimeoutCode, praxa::FailureKind::Abort}
                         : praxa::windowsFailureFor(outcome.curlCode, outcome.osErrno);
    if (failure.kind == praxa::FailureKind::Abort) {
        // The cause, for a text that says it: the code alone ("0", or the status
        // that came before the time ran out) would not. A reply that broke off
        // after its status line is told as a connection cut short: a "200" would
        // read as success.
        fallo_ = !outcome.timedOut && outcome.status > 0 ? praxa::kCutShortReplyCode : failure.code;
        // The checker's client gives the cause as the code: the status that came
        // before the break ("200") reads as a result.
        codigo_ = everyFailure         ? fallo_
                  : outcome.status > 0 ? std::to_string(outcome.status)
                                       : std::string("0");
        return;
    }
    fallo_ = failure.code;
    if (everyFailure) {
        codigo_ = failure.code;
    }
}

void ThttpRTC::Desconectar() {
    if (!shared_) {
        return;
    }
    try {
        shared_->abort = true;
        shared_->curl->multi_wakeup(shared_->multi);
        for (int i = 0; i < 300 && !shared_->finished; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    } catch (...) {
        praxa::logSwallowed("ThttpRTC::Desconectar");
    }
}
