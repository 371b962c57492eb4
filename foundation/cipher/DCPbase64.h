// Base64 of the cipher library's text forms (standard alphabet, '=' fill).
#pragma once

#include <string>
#include <string_view>

std::string Base64EncodeStr(std::string_view bytes);
// Groups of four characters; a trailing incomplete group is ignored and '='
// ends the group's bytes.
std::string Base64DecodeStr(std::string_view text);
