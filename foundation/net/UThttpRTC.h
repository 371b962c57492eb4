// HTTP transport of the program: the request record `tfConexion`, the progress
// interface `IhttpGrafico` and the client `ThttpRTC`, which runs one request at a
// time over libcurl on a worker thread of its own. Every event of the worker is
// handed to the thread that owns the client (the GUI thread) before any of our
// code runs, so the record, the reply and the receiver are touched there only.
// `Post` and `Get` wait in a local event loop, so windows keep working meanwhile.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct tfProxy {
    std::string servidor;
    std::string port;
    std::string usuario;
    std::string password;
};

// One request and, after it has run, its outcome. Texts are UTF-8; parameter
// values go out in Windows-1252.
class tfConexion {
public:
    std::string servidor;
    std::string port;
    std::string ruta;
    bool ssl = false;
    std::string metodo; // "POST" or "GET"
    tfProxy proxy;
    std::vector<std::string> parametros;  // "name=value" lines, in order
    std::optional<std::string> respuesta; // the reply body; present means success
    std::string codigo;
    std::string texto;
    // Time-out in seconds: the whole exchange, from connecting to the last byte of
    // the reply, ends within it. 0 keeps the default (20 s).
    int timeout = 0;
    // The Winsock/WinINet number of a failure to connect, of a time-out, of a
    // reply that broke off or never came, past the size limit or in an
    // unreadable coding, or of the user's cancel. The main program's client
    // leaves `codigo` empty or "0" (or the status that came first) then; this
    // keeps the cause for its texts.
    std::string fallo;
    // The address a redirect (3xx) named, absolute; empty when it named none.
    // Redirects are not followed.
    std::string redireccion;
};

class IhttpGrafico {
public:
    virtual ~IhttpGrafico() = default;
    virtual void recibirDatos(std::int64_t bytes) = 0;
    virtual void enviarDatos(std::int64_t bytes) = 0;
};

namespace praxa {

// How a libcurl failure is told to the rest of the program: the Winsock or WinINet
// error number the user texts are keyed on, and what kind of failure it was (a
// failure to connect, a reply that was cut short, or our own cancel).
enum class FailureKind { Connect, Abort, Cancelled };
struct WindowsFailure {
    const char* code;
    FailureKind kind;
};
// The one table from libcurl results (with the system's errno where it tells
// more) to those codes. `curlCode` is a CURLcode.
WindowsFailure windowsFailureFor(int curlCode, int osErrno);
// The code of a time-out: the exchange went past its time-out, or an upload
// stalled past the send limit.
inline constexpr const char* kTimeoutCode = "10060";
// The code of a reply that went past the limit of what a reply may bring (a
// message too long): a cause of its own, not the garbled or missing reply of
// 12152, so that its text can say that the reply was not read whole.
inline constexpr const char* kOversizedReplyCode = "10040";
// The code of a reply that broke off after its status line, in its header block
// or in its body (the connection with the server was aborted).
inline constexpr const char* kCutShortReplyCode = "12030";
// The code of a request the user cancelled.
inline constexpr const char* kCancelledCode = "12017";
// The code of a reply in a content coding that cannot be decoded.
inline constexpr const char* kUndecodableReplyCode = "12175";

} // namespace praxa

class ThttpRTC : public QObject {
public:
    // StatusOnly: the main program's client; `codigo` carries an HTTP status, or
    // "0" for a reply cut short, and stays empty after a failure to connect.
    // EveryFailure: the checker's client; every failure leaves a code (the HTTP
    // status of a complete reply, else the Winsock/WinINet number of the failure,
    // also for a reply that broke off after its status).
    enum class FailureCodes { StatusOnly, EveryFailure };

    explicit ThttpRTC(FailureCodes codes = FailureCodes::StatusOnly, QObject* parent = nullptr);
    ~ThttpRTC() override;
    ThttpRTC(const ThttpRTC&) = delete;
    ThttpRTC& operator=(const ThttpRTC&) = delete;

    // Run one request and wait for its end; true on a complete reply with status 200.
    // `parametros` may be null. The reply, when one arrived complete, is respuesta().
    bool Post(const std::string& servidor, const std::string& port, const std::string& ruta,
              const std::vector<std::string>* parametros);
    bool Get(const std::string& servidor, const std::string& port, const std::string& ruta,
             const std::vector<std::string>* parametros);

    // address: "http://host:port". Credentials go to the proxy only, never to a log.
    void ConfigurarProxy(const std::string& direccion, const std::string& usuario,
                         const std::string& password);
    void AsignarGrafico(IhttpGrafico* grafico) { grafico_ = grafico; }
    // Time-out in seconds of the whole exchange; ignored unless > 0.
    void AsignarTimeout(int segundos);
    void setUseSSL(bool on) { useSSL_ = on; }
    bool useSSL() const { return useSSL_; }
    // Ends the request in progress; returns once the worker has stopped.
    void Desconectar();

    // "a=1", "b=x y" -> "a=1&b=x+y"; values URL-encoded over their Windows-1252 bytes.
    static std::string CodificarParametros(const std::vector<std::string>& parametros);

    bool error() const { return error_; }
    const std::string& codigo() const { return codigo_; }
    // The Winsock/WinINet number of the last failure to connect, time-out, cancel,
    // reply that broke off or never came (a proxy that drops the tunnel among
    // them), reply past the size limit ([network] max_reply_bytes, 4 MiB by
    // default) or undecodable reply, in both modes; empty after a reply with a
    // status of its own.
    const std::string& fallo() const { return fallo_; }
    // The absolute address the last reply redirected to (3xx with a Location).
    const std::string& redireccion() const { return redireccion_; }
    // The body of the last complete reply (whatever its status), or null.
    const std::string* respuesta() const { return respuesta_ ? &*respuesta_ : nullptr; }

    // Limits in seconds; the defaults are 20 each. Connecting ends within the
    // connect limit; a stalled upload within the send limit; the whole exchange
    // within the receive limit, the time-out.
    int connectTimeout() const { return connectTimeout_; }
    int sendTimeout() const { return sendTimeout_; }
    int receiveTimeout() const { return receiveTimeout_; }

    struct Shared;

private:
    bool run(bool post, const std::string& servidor, const std::string& port,
             const std::string& ruta, const std::vector<std::string>* parametros);
    void finish(const struct TransferOutcome& outcome);

    FailureCodes codes_;
    IhttpGrafico* grafico_ = nullptr;
    bool useSSL_ = false;
    bool error_ = false;
    std::string codigo_;
    std::string fallo_;
    std::string redireccion_;
    std::optional<std::string> respuesta_;
    std::string proxyAddress_;
    std::string proxyUser_;
    std::string proxyPassword_;
    int connectTimeout_ = 20;
    int sendTimeout_ = 20;
    int receiveTimeout_ = 20;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool running_ = false;
    bool delivered_ = false;
    class QEventLoop* loop_ = nullptr;
};

#include <functional>

namespace praxa {

// The server text with every "https://" and then every "http://" removed, in any
// letter case.
std::string stripHttpPrefixes(std::string servidor);

// What every runner of a `tfConexion` does before the request: the proxy (with
// "http://" put in front unless the text holds it, port "80" when empty; both
// written back into the record), TLS, and the time-out when set.
void prepareClient(ThttpRTC& http, tfConexion& conexion);

// Runs the record's method ("POST" or "GET", exact) on a prepared client and
// judges the outcome into the record: the reply on success, else the client's
// code and, when there is one, `textFor(code)` as the text, the cause as `fallo`
// and a redirect's address. Returns false when the method is neither, and then
// leaves the record as it was.
bool runRequest(ThttpRTC& http, tfConexion& conexion,
                const std::function<std::string(const std::string&)>& textFor);

} // namespace praxa
