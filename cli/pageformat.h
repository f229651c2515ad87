#pragma once

#include "arguments.h"

#include <QString>

// The formats the page command writes, chosen by "--to pdf|png|svg" or else by the ending of the
// name written (any case): ".pdf", ".png", ".svg". An ending of an image format the page cannot
// be written in (".jpg", ".gif", ...) or of another tool's format is refused, as the file would
// hold what its name does not say; any other name, and "-", gets a PDF.
enum class PageFormat { Pdf, Png, Svg };

inline const QString DPI_OPTION = QStringLiteral("--dpi");

// The format to write path in; false with a Japanese reason when --to names none or the name is
// refused.
bool pageFormat(const Arguments &parsed, const QString &path, PageFormat *format, QString *reason);

// The dots per inch of a PNG (--dpi, else the default); false with a Japanese reason when --dpi
// is no whole number in the range.
bool pageResolution(const Arguments &parsed, int *dpi, QString *reason);

// What the format's file is called in messages: "PDFファイル".
QString pageFileKind(PageFormat format);
