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

// A refused value or failed conversion: its text is the message number ("1001",
// "2004", ...) that the message lookup (UMenErr) turns into the user's text.
class MessageNumberError : public PraxaError {
public:
    explicit MessageNumberError(const std::string& number) : PraxaError(number) {}
    const std::string& number() const noexcept { return number_; }

private:
    std::string number_ = what();
};

// For a catch that deliberately goes on: writes the exception being handled
// (its text, or that it was not a standard one) to the warning log, naming the
// place. Call it only inside a catch block.
void logSwallowed(const char* where) noexcept;

} // namespace praxa
