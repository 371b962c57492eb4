// Showing a produced PDF in the PDF reader found by the reader check.
#pragma once

#include <QString>
#include <functional>

// `lector` is the reader's program path, the marker "acrobat" (open the PDF with
// the desktop's program for PDF files) or empty (no reader: nothing is opened).
// The reader gets the PDF path as its only argument and is not waited for.
// `siFalla` runs, on the GUI thread, when nothing could be started or when the
// reader ends with a failure within its first seconds: the desktop's opener does
// so when the desktop has no viewer for PDF files.
void AbrirPDF(const QString& lector, const QString& pdf, std::function<void()> siFalla);

// How long a reader's failure still counts as not having opened the PDF.
constexpr int kSegundosAperturaPDF = 15;
