#include "checker/UUtilShellProvalix.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/UutilsRegistre.h"
#include "foundation/text/UUtilidades.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

using praxa::RegistryRoot;

namespace {

// Every entry begins with its date and time as extendLogText writes them, so a
// log of ours begins so; what another pass phrase deciphers does not.
bool empiezaComoUnLog(const std::string& texto) {
    static constexpr std::string_view kForma = "00/00/0000 00:00:00: ";
    if (texto.size() < kForma.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kForma.size(); ++i) {
        const char c = texto[i];
        if (kForma[i] == '0' ? (c < '0' || c > '9') : c != kForma[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool LeerCadenaRegistro(RegistryRoot raiz, const std::string& clave, const std::string& nombre,
                        std::string& valor) {
    valor.clear();
    const praxa::RegistryView registro = praxa::RegistryView::programFolder();
    if (!registro.hasKey(raiz, clave)) {
        return false;
    }
    // A missing value reads as empty; one of another type (binary bytes included,
    // though they read as a string) is a failure.
    const auto tipo = registro.valueKind(raiz, clave, nombre);
    if (!tipo) {
        return true;
    }
    if (*tipo != praxa::RegistryValueKind::Text) {
        return false;
    }
    const auto leido = registro.value(raiz, clave, nombre);
    valor = std::get<std::string>(*leido);
    return true;
}

std::optional<std::vector<std::string>> SubclavesRegistro(RegistryRoot raiz,
                                                          const std::string& clave) {
    auto nombres = ListarSubclavesRegistro(raiz, clave);
    if (nombres.empty()) {
        return std::nullopt;
    }
    return nombres;
}

std::string ObtenerRutaJava(std::string& version) {
    const std::string jre = "SOFTWARE\\JavaSoft\\Java Runtime Environment\\";
    const std::string jdk = "SOFTWARE\\JavaSoft\\Java Development Kit\\";
    std::string ruta;
    try {
        std::string leida;
        // Versions compare by number, part by part: 1.10 is above 1.4.
        const auto menor = [&](const std::string& leida) {
            return UUtilidades::CompararVersiones(leida, version) < 0;
        };
        if (LeerCadenaRegistro(RegistryRoot::LocalMachine, "\\" + jre, "CurrentVersion", leida)) {
            if (menor(leida)) {
                if (LeerCadenaRegistro(RegistryRoot::LocalMachine, "\\" + jdk, "CurrentVersion",
                                       leida) &&
                    !menor(leida)) {
                    std::string home;
                    LeerCadenaRegistro(RegistryRoot::LocalMachine, jdk + leida, "JavaHome", home);
                    if (!home.empty()) {
                        ruta = home + "/bin/java";
                    }
                }
            } else {
                std::string home;
                LeerCadenaRegistro(RegistryRoot::LocalMachine, jre + leida, "JavaHome", home);
                if (!home.empty()) {
                    ruta = home + "/bin/java";
                }
            }
        }
        version = leida;
    } catch (const std::exception& e) {
        EscribirLog(std::string("Error en ObtenerRutaJava: ") + e.what(), "log.bd");
        ruta.clear();
    }
    return ruta;
}

std::string ObtenerRutaAcrobat(std::string& version) {
    if (version.empty()) {
        version = "0.0";
    }
    std::string ruta;
    try {
        ruta = praxa::pdfReaderPath(praxa::findPdfReader(version));
        // The reader test passes only for a program that is there, and the
        // desktop's opener only when it has an application to open PDFs with.
        if (!ruta.empty() && !praxa::isProgram(ruta)) {
            throw std::runtime_error("no existeix el programa " + ruta);
        }
        if (!ruta.empty() && std::filesystem::path(ruta).filename() == "xdg-open" &&
            !praxa::desktopHasPdfApplication()) {
            throw std::runtime_error("l'escriptori no t\u00e9 cap aplicaci\u00f3 per obrir "
                                     "fitxers PDF");
        }
    } catch (const std::exception& e) {
        EscribirLog(std::string("Error en ObtenerRutaAcrobat: ") + e.what(), "log.bd");
        ruta.clear();
    }
    return ruta;
}

namespace praxa {

bool desktopHasPdfApplication() {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("application/pdf")});
    if (!query.waitForFinished(10000) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    const QString id =
        QString::fromUtf8(query.readAllStandardOutput()).section(QChar('\n'), 0, 0).trimmed();
    if (!id.endsWith(QStringLiteral(".desktop"))) {
        return false;
    }
    // A desktop file's id is its path under an applications folder with '/' as '-'.
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(folder).relativeFilePath(it.next());
            if (QString(relative).replace(QChar('/'), QChar('-')) == id) {
                return true;
            }
        }
    }
    return false;
}

std::string extendLogText(std::string anterior, const std::string& texto, const QDateTime& ahora) {
    if (anterior.size() > kLogLimit) {
        anterior.clear();
    }
    if (!anterior.empty()) {
        anterior += "\r\n";
    }
    anterior += ahora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).toStdString();
    anterior += ": ";
    anterior += Cp1252::encode(texto);
    return anterior;
}

} // namespace praxa

bool EscribirLog(const std::string& texto, const std::string& fichero) {
    try {
        namespace fs = std::filesystem;
        const fs::path carpeta = praxa::AppPaths::file(praxa::AppPaths::kLog);
        // Every copy of the program shares the pass phrase: the log is for this
        // user's eyes only, as its folder is from the moment it is made.
        praxa::makePrivateFolder(carpeta);
        const fs::path nombre = carpeta / fs::u8path(fichero);
        TCrypto crypto;
        std::string anterior;
        std::error_code ec;
        if (fs::exists(nombre, ec)) {
            // Fewer bytes than the salt and vector: never a log of ours. Keep it
            // aside for whoever wants to look, and start a new one.
            if (fs::file_size(nombre) < 24) {
                fs::rename(nombre, fs::path(nombre).concat(".bad"));
            } else {
                // A log that does not decipher (another pass phrase, damage) is
                // left as it is: nothing is written, rather than noise and a line.
                anterior = crypto.LeerTextoCifrado(nombre);
                if (!anterior.empty() && !empiezaComoUnLog(anterior)) {
                    return false;
                }
            }
        }
        const std::string nuevo =
            praxa::extendLogText(std::move(anterior), texto, QDateTime::currentDateTime());
        praxa::writePrivateFileAtomic(nombre, crypto.CifrarStream(nuevo));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
