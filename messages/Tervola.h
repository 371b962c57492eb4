// The message library: message number in, Catalan text (Windows-1252) out.
#pragma once

#include <cstdint>

#define TERVOLA_EXPORT __attribute__((visibility("default")))

extern "C" TERVOLA_EXPORT const char* devuelvevalor_cat(std::int32_t number);
