/*
 * Works out from the arguments and the output name which format and resolution a page gets. --to
 * decides alone when given; otherwise the name's ending is looked up among the page's own formats,
 * then among the refused ones, and PDF is what remains. The ending tables are built on first use
 * and shared by reference from then on.
 */
#include "pageformat.h"

#include "formatchoice.h"
#include "inputoutput.h"
#include "reportimage.h"
#include "visibletext.h"

#include <QList>

#include <utility>

namespace {

struct PageEnding
{
    QString ending;
    PageFormat format;
};

const QList<PageEnding> &pageEndings()
{
    static const QList<PageEnding> endings { { QStringLiteral(".pdf"), PageFormat::Pdf },
        { QStringLiteral(".png"), PageFormat::Png }, { QStringLiteral(".svg"), PageFormat::Svg } };
    return endings;
}

// Image formats of other programs, by their endings and names.
const QList<std::pair<QString, QString>> &otherImageEndings()
{
    static const QList<std::pair<QString, QString>> endings {
        { QStringLiteral(".jpg"), QStringLiteral("JPEG") },
        { QStringLiteral(".jpeg"), QStringLiteral("JPEG") },
        { QStringLiteral(".gif"), QStringLiteral("GIF") },
        { QStringLiteral(".bmp"), QStringLiteral("BMP") },
        { QStringLiteral(".tif"), QStringLiteral("TIFF") },
        { QStringLiteral(".tiff"), QStringLiteral("TIFF") },
        { QStringLiteral(".webp"), QStringLiteral("WebP") },
    };
    return endings;
}

// The name of the format path's name points at that the page is not written in, or empty.
QString refusedFormatOf(const QString &path)
{
    // The order of the table does not matter: "a.tiff" does not end in ".tif", so no entry hides
    // another.
    for (const auto &[ending, name] : otherImageEndings()) {
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return name;
    }
    if (const std::optional<ForeignFormat> foreign = foreignFormatOf(path))
        return foreign->name;
    return {};
}

} // namespace

bool pageFormat(const Arguments &parsed, const QString &path, PageFormat *format, QString *reason)
{
    // The name is not looked at here, so "--to png" with "page.jpg" writes a PNG under that name.
    if (parsed.isSet(TO_OPTION)) {
        const QString value = parsed.value(TO_OPTION);
        for (const PageEnding &e : pageEndings()) {
            // mid(1) drops the dot, so "PNG" matches ".png" while a value of ".png" is refused.
            if (value.compare(e.ending.mid(1), Qt::CaseInsensitive) == 0) {
                *format = e.format;
                return true;
            }
        }
        *reason = QStringLiteral("page の「--to」には pdf、png か svg を指定してください"
                                 "（「%1」は書ける形式ではありません）。")
                      .arg(visibleText(value));
        return false;
    }
    *format = PageFormat::Pdf;
    // Standard output has no name to judge by and keeps the PDF set above.
    if (isStandardStream(path))
        return true;
    for (const PageEnding &e : pageEndings()) {
        if (path.endsWith(e.ending, Qt::CaseInsensitive)) {
            *format = e.format;
            return true;
        }
    }
    // Reached only when none of the page's own endings fits. "page.JPG" is refused as JPEG, while
    // "page" or "page.txt" falls through to PDF.
    if (const QString refused = refusedFormatOf(path); !refused.isEmpty()) {
        *reason = QStringLiteral("「%1」は名前が %2 の形式を指していますが、ページを書ける形式は"
                                 " PDF（.pdf）、PNG（.png）、SVG（.svg）だけです。"
                                 "この名前のまま書くときは、--to pdf、--to png か --to svg を"
                                 "付けてください。")
                      .arg(visiblePath(path), refused);
        return false;
    }
    return true;
}

bool pageResolution(const Arguments &parsed, int *dpi, QString *reason)
{
    *dpi = REPORT_PNG_RESOLUTION;
    if (!parsed.isSet(DPI_OPTION))
        return true;
    const QString text = parsed.value(DPI_OPTION);
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt ignores white space around a number, so " 300" would convert; comparing with the
    // trimmed text refuses it. On a refusal *dpi keeps the default set at the start.
    if (!ok || text.trimmed() != text || value < REPORT_PNG_MIN_RESOLUTION
        || value > REPORT_PNG_MAX_RESOLUTION) {
        *reason = QStringLiteral("「--dpi」には %1 から %2 までの整数を指定してください"
                                 "（「%3」）。")
                      .arg(REPORT_PNG_MIN_RESOLUTION)
                      .arg(REPORT_PNG_MAX_RESOLUTION)
                      .arg(visibleText(text));
        return false;
    }
    *dpi = value;
    return true;
}

QString pageFileKind(PageFormat format)
{
    // With no default label, a compiler that checks switches can point out a format added to the
    // enum but not here.
    switch (format) {
    case PageFormat::Png:
        return QStringLiteral("PNGファイル");
    case PageFormat::Svg:
        return QStringLiteral("SVGファイル");
    case PageFormat::Pdf:
        break;
    }
    return QStringLiteral("PDFファイル");
}
