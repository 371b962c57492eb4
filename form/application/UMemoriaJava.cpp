#include "form/application/UMemoriaJava.h"

#include <unistd.h>

// Asked of the system, not read from a text: no number goes through a parser.
std::optional<double> MemoriaFisica() {
    const long paginas = sysconf(_SC_PHYS_PAGES);
    const long tam = sysconf(_SC_PAGESIZE);
    if (paginas <= 0 || tam <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(paginas) * static_cast<double>(tam) / 1024.0;
}

std::string OpcionMemoriaJava(std::optional<double> kilobytes) {
    if (!kilobytes) {
        return "-Xmx64M";
    }
    const auto mb = static_cast<long long>(*kilobytes / 1024);
    return mb < 384 ? "-Xmx" + std::to_string(mb) + "M" : "-Xmx384M";
}
