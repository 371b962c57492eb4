#include "UutilsRegistre.h"

void LeerValorRegistro(praxa::RegistryRoot raiz, const std::string& clave,
                       const std::string& nombre, praxa::RegistryValue& valor) {
    if (auto v = praxa::RegistryView::programFolder().value(raiz, clave, nombre)) {
        valor = std::move(*v);
    }
}

std::vector<std::string> ListarSubclavesRegistro(praxa::RegistryRoot raiz,
                                                 const std::string& clave) {
    return praxa::RegistryView::programFolder().subkeys(raiz, clave);
}
