/*
 * Asks the print system the build was made for about a printer's resolution, and under CUPS
 * whether its server can be reached. Without an answer the resolution falls back to the report's
 * own.
 */
#include "printerresolution.h"

#include "reportpdf.h"
#include "visibletext.h"

#if defined(QELVO_HAVE_CUPS)
#include <cups/cups.h>
#elif defined(Q_OS_WIN)
#include <QPrinter>
#include <QPrinterInfo>
#endif

#include <algorithm>
#include <cmath>

int printerResolution(const QString &printerName)
{
    // Stays 0 when the printer is unknown or reports nothing, which the return turns into the
    // fallback.
    int dpi = 0;
#if defined(QELVO_HAVE_CUPS)
    const QByteArray name = printerName.toLocal8Bit();
    if (cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr)) {
        if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
            if (ipp_attribute_t *resolution
                = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
                int y = 0;
                ipp_res_t units = IPP_RES_PER_INCH;
                const int x = ippGetResolution(resolution, 0, &y, &units);
                // Dots per centimetre become dots per inch: 118 by 118 per centimetre gives
                // 299.72, rounded to 300.
                const double perInch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
                dpi = int(std::lround(std::min(x, y) * perInch));
            }
            // The attribute read above belongs to info, so it must not be used after this.
            cupsFreeDestInfo(info);
        }
        cupsFreeDests(1, dest);
    }
#elif defined(Q_OS_WIN)
    // The Windows print engine takes the high resolution from the device itself.
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (!info.isNull())
        dpi = QPrinter(info, QPrinter::HighResolution).resolution();
#else
    Q_UNUSED(printerName);
#endif
    return dpi > 0 ? dpi : REPORT_PDF_RESOLUTION;
}

QString silentPrintServer()
{
#if defined(QELVO_HAVE_CUPS)
    const char *server = cupsServer();
    if (!server || !*server)
        return {};
    // The connection is only a probe, closed as soon as it is made; a failure within the wait
    // leads to the server's name below.
    if (http_t *http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
            PRINT_SERVER_WAIT_MS, nullptr)) {
        httpClose(http);
        return {};
    }
    return visibleText(QString::fromLocal8Bit(server));
#else
    return {};
#endif
}
