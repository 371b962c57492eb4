// The Java heap option every tool run gets: 384 MB, or the machine's physical
// memory when it has less.
#pragma once

#include <optional>
#include <string>

// Total physical memory in kilobytes; nothing when it cannot be read.
std::optional<double> MemoriaFisica();
// " -Xmx384M"-style option without its leading blank ("-Xmx384M"); "-Xmx64M"
// when the memory is unknown.
std::string OpcionMemoriaJava(std::optional<double> kilobytes);
