#include "form/application/UMemoriaJava.h"

#include <fstream>
#include <sstream>

std::optional<double> MemoriaFisica() {
    std::ifstream f("/proc/meminfo");
    std::string linea;
    while (std::getline(f, linea)) {
        std::istringstream in(linea);
        std::string clave;
        double kb = 0;
        if (in >> clave >> kb && clave == "MemTotal:") {
            return kb;
        }
    }
    return std::nullopt;
}

std::string OpcionMemoriaJava(std::optional<double> kilobytes) {
    if (!kilobytes) {
        return "-Xmx64M";
    }
    const auto mb = static_cast<long long>(*kilobytes / 1024);
    return mb < 384 ? "-Xmx" + std::to_string(mb) + "M" : "-Xmx384M";
}
