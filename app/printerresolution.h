#pragma once

#include <QString>

// The resolution, in dots per inch, at which the print system renders for the named printer:
// its default resolution as the print system reports it (the smaller of the two directions),
// else REPORT_PDF_RESOLUTION.
int printerResolution(const QString &printerName);
