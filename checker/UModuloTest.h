// The checker's tests: the proxy-consistency test with the internet probe, and
// the test of one service address. Results go into entries of the address list.
#pragma once

#include "checker/USocketNoVisual.h"

#include <memory>
#include <string>
#include <vector>

// One test and its result.
struct TURLObj {
    tfConexion conexion;
    // Empty when passed, "PROXY" for a proxy-configuration warning, else the
    // request's failure code.
    std::string codigo;
    std::string texto;
    // Display name (the address's description).
    std::string nombre;
};

// Index 0 is the internet probe, indexes from 1 the service addresses.
using TListaURLObj = std::vector<TURLObj>;

struct TProxy {
    bool activo = false;
    std::string servidor;
    int puerto = 0;
    bool autentificacion = false;
    std::string usuario;
    std::string password;
};

class TProvalix {
public:
    explicit TProvalix(const std::string& idioma = {}) : Idioma(idioma) {}
    ~TProvalix();

    // True when the internet probe passed. The application's proxy is compared
    // with the system's for the scheme of the first service address; a mismatch
    // leaves the probe entry with the code "PROXY" and the warning, whatever the
    // probe gives (its own result is in the entry's request), and the list whole:
    // the probe and the addresses go out with the application's settings.
    bool ComprobarInternet(const std::string& proxyHost, const std::string& proxyPuerto,
                           const std::string& proxyUsuario, const std::string& proxyPassword,
                           TListaURLObj& lista, IhttpGrafico* grafico);
    // Tests one service address (15 seconds to receive the reply).
    void ComprobarURL(IhttpGrafico* grafico, TURLObj& entrada);
    // Ends the request in progress and drops the receiver.
    void DetenerPrueba();

    std::string Idioma;

private:
    bool ejecutar(TURLObj& entrada, bool sonda);
    void mostrarError();

    IhttpGrafico* Grafico = nullptr;
    std::unique_ptr<TPeticionHTTP> Peticion;
};

// The text with the proxy password masked where it stands as the password of an
// address ("user:password@host"); the rest of the text is left as it is.
std::string sinPassword(std::string texto, const std::string& password);

// The probe host used when praxa.ini has no [checker] probe_host.
inline constexpr const char* kProvalixSondaPorDefecto = "example.com";
