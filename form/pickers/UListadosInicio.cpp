/*
 * Reads code lists into entries: the header line is dropped, each further line is split at its
 * first TAB and both texts get one blank appended. CargarListados fills ListaIAE and then
 * ListaCNAE from their stored files.
 */
#include "form/pickers/UListadosInicio.h"

#include "form/pickers/ListFiles.h"

L_registros ListaIAE;
L_registros ListaCNAE;

registro SepararLinea(std::string_view linea) {
    const std::size_t tab = linea.find('\t');
    if (tab == std::string_view::npos) {
        return {std::string(), std::string(linea)};
    }
    return {std::string(linea.substr(0, tab)), std::string(linea.substr(tab + 1))};
}

namespace {

// Index 0 is the header, so an empty input or a lone header line gives an empty list.
L_registros entradas(const std::vector<std::string>& lineas) {
    L_registros lista;
    if (lineas.size() > 1) {
        lista.reserve(lineas.size() - 1);
    }
    for (std::size_t i = 1; i < lineas.size(); ++i) {
        registro r = SepararLinea(lineas[i]);
        r.codigo += ' ';
        r.descripcion += ' ';
        lista.push_back(std::move(r));
    }
    return lista;
}

} // namespace

L_registros LeerListado(std::string_view texto) {
    return entradas(praxa::splitListLines(texto));
}

void CargarListado(L_registros& lista, const std::string& nombre) {
    lista = entradas(praxa::readStoredList(nombre + ".bd"));
}

void CargarListados() {
    CargarListado(ListaIAE, "IAE98");
    CargarListado(ListaCNAE, "cnae");
}
