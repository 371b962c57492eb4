// PNG pictures read without probing every image plugin first.
#pragma once

namespace praxa {

// Makes Qt read a PNG picture named by its suffix or format (the style's and the
// icon theme's pictures) with its own PNG reader at once. Without it, Qt first
// asks every installed image plugin whether it reads the format, which loads all
// of them and their libraries (TIFF, WebP, MNG, ...) at the first picture. Call
// once, before the first picture is read.
void instalarLectorPng();

} // namespace praxa
