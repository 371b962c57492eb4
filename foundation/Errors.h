// Exceptions of the program. Every exception carries a text meant for the user
// (UTF-8); a guard at the top of each event handler shows it (UiServices.h).
#pragma once

#include <stdexcept>
#include <string>

namespace praxa {

class PraxaError : public std::runtime_error {
public:
    explicit PraxaError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace praxa
