/*
 * Appends a modulo-10 check digit to a text; a non-digit adds nothing to the sum but still
 * switches the weight.
 */
#include "output/CodBarras/bcchksum.h"

namespace bcchksum {

std::string CheckSumModulo10(const std::string& data) {
    int sum = 0;
    int weight = 3;
    for (auto it = data.rbegin(); it != data.rend(); ++it) {
        if (*it >= '0' && *it <= '9') {
            sum = (sum + (*it - '0') * weight) % 10;
        }
        weight = weight == 3 ? 1 : 3;
    }
    // For example "12": 2×3 + 1×1 = 7, so the digit is 3 and the result is "123".
    const int digit = sum % 10 == 0 ? 0 : 10 - sum % 10;
    return data + static_cast<char>('0' + digit);
}

} // namespace bcchksum
