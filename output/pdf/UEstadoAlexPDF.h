// A saved position of the PDF lexer, to read an object elsewhere and come back.
#pragma once

#include <cstdint>

struct TEstadoAlexPDF {
    std::int64_t Desplazamiento = 0; // where the next unread token starts
};
