// Showing a produced PDF in the PDF reader found by the reader check.
#pragma once

#include <QString>

// `lector` is the reader's program path, the marker "acrobat" (open the PDF with
// the desktop's program for PDF files) or empty (no reader: nothing is opened).
// The reader gets the PDF path as its only argument and is not waited for.
// False when nothing could be started.
bool AbrirPDF(const QString& lector, const QString& pdf);
