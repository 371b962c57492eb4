#include "foundation/app/Principal.h"

#include "foundation/app/AppPaths.h"

namespace praxa {

QString IPrincipal::ObtenerDirAyuda() const {
    return QStringLiteral("Ajuda/");
}
QString IPrincipal::ObtenerDirListados() const {
    return QStringLiteral("Llistats/");
}
QString IPrincipal::ObtenerDirSolicitudes() const {
    return QStringLiteral("Sol\u00b7licituds/");
}
QString IPrincipal::ObtenerRutaSolicitudes() const {
    return QString::fromStdString((AppPaths::programDir() / "").string()) + ObtenerDirSolicitudes();
}
bool IPrincipal::ArchivosCifrados() const {
    return true;
}
QString IPrincipal::ObtenerExtension() const {
    return QStringLiteral(".mlv");
}
QString IPrincipal::ObtenerProyecto() const {
    return QStringLiteral("MELVA_2010");
}
QString IPrincipal::ObtenerAplicacion() const {
    return QStringLiteral("PRAXA18");
}
QString IPrincipal::ObtenerFechaVersion() const {
    return QStringLiteral("31/05/2018");
}
QString IPrincipal::ObtenerVersion() const {
    return QStringLiteral("1.0");
}

QString IPrincipal::BuscarJava() const {
    return QString::fromStdString(AppPaths::file("jre/bin/java").string());
}

namespace {
PrincipalConstants gDefault;
IPrincipal* gPrincipal = &gDefault;
} // namespace

IPrincipal& principal() {
    return *gPrincipal;
}
void setPrincipal(IPrincipal* p) {
    gPrincipal = p ? p : &gDefault;
}

} // namespace praxa
