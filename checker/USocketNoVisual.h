// One request of the checker, run without a window on the HTTP client in its
// "a code for every failure" mode; a failure code becomes a user text.
#pragma once

#include "foundation/net/UThttpRTC.h"

#include <memory>
#include <string>

class TPeticionHTTP {
public:
    // Language "es" unless another, non-empty one is given.
    explicit TPeticionHTTP(const std::string& idioma = {});
    ~TPeticionHTTP();
    TPeticionHTTP(const TPeticionHTTP&) = delete;
    TPeticionHTTP& operator=(const TPeticionHTTP&) = delete;

    // The request to run (owned by the caller).
    void set_conf_conexion(tfConexion* conexion) { conexion_ = conexion; }
    void SetGrafico(IhttpGrafico* grafico);
    void SetIdioma(const std::string& idioma);

    // Prepares the client: proxy, SSL, time-out. False (and UltimoError) on failure.
    bool iniciar();
    // Runs the request; true when a GET or POST was run, whatever its outcome.
    bool Ejecutar();
    void Liberar();
    // Ends the request in progress; always false.
    bool Abortar();

    // The proxy password of the request, so messages can leave it out.
    std::string passwordProxy() const;

    std::string Idioma = "es";
    std::string UltimoError;

private:
    // The server without "https://" or "http://" and the port defaulted to 80,
    // stored back into the request.
    void prepararDestino();
    void PeticionPost();
    void PeticionGet();

    IhttpGrafico* Grafico = nullptr;
    tfConexion* conexion_ = nullptr;
    std::unique_ptr<ThttpRTC> Http;
};
