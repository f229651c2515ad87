#pragma once

#include <QString>

// The resolution, in dots per inch, at which the print system renders for the named printer:
// its default resolution as the print system reports it (the smaller of the two directions),
// else REPORT_PDF_RESOLUTION.
int printerResolution(const QString &printerName);

// The print server the print system is set to use, as a message names it, when it does not
// answer (a stopped service, a socket or host that is not there); empty when it answers or there
// is no server to ask. The toolkit then sees no printer at all, though one may be set up. Waits at
// most PRINT_SERVER_WAIT_MS for the answer.
inline constexpr int PRINT_SERVER_WAIT_MS = 3000;
QString silentPrintServer();
