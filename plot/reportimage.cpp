/*
 * Renders the one-page report into memory as PNG or SVG bytes. Both functions run layoutReport at
 * REPORT_PDF_RESOLUTION, so the PNG's text fitting does not change with its dpi. Each run
 * overwrites the track's plotX and plotY.
 */
#include "reportimage.h"

#include "paintercanvas.h"
#include "reportpdf.h"
#include "svgcanvas.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>

#include <cmath>

namespace {

constexpr double METRES_PER_INCH = 0.0254;
constexpr double POINTS_PER_INCH = 72.0;

void setResolution(QImage &image, int dpi)
{
    image.setDotsPerMeterX(qRound(dpi / METRES_PER_INCH));
    image.setDotsPerMeterY(qRound(dpi / METRES_PER_INCH));
}

} // namespace

std::optional<QByteArray> reportPngFileContents(
    TrackRecord &track, const ReportTexts &texts, int dpi)
{
    const QPageLayout layout = reportPageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    // Rounded up so that a partial last pixel is kept: 595 points at 100 dpi make 826.4, hence
    // 827.
    QImage image(int(std::ceil(paper.width() * dpi / POINTS_PER_INCH)),
        int(std::ceil(paper.height() * dpi / POINTS_PER_INCH)), QImage::Format_RGB32);
    // A dpi of 0 or a failed allocation ends here.
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::white);
    // Laid out and measured as on the PDF's dots, then scaled onto the image's.
    const int resolution = REPORT_PDF_RESOLUTION;
    // Must come before the canvas, whose constructor derives its dots per millimetre from the
    // image.
    setResolution(image, resolution);
    const QRect printable = layout.paintRectPixels(resolution);
    QTransform toImage;
    // QTransform applies the later call first: points shift by the margins in layout dots, then
    // scale to pixels.
    toImage.scale(double(dpi) / resolution, double(dpi) / resolution);
    toImage.translate(printable.x(), printable.y());
    {
        PainterCanvas canvas(&image, printable.width(), nullptr, toImage);
        if (!layoutReport(canvas, track, texts))
            return std::nullopt;
    }
    // With painting over, the image takes its true dpi, which the PNG records.
    setResolution(image, dpi);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    if (!image.save(&file, "PNG"))
        return std::nullopt;
    return file.data();
}

std::optional<QByteArray> reportSvgFileContents(TrackRecord &track, const ReportTexts &texts)
{
    const QPageLayout layout = reportPageLayout();
    const int resolution = REPORT_PDF_RESOLUTION;
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    // The paper size stays fractional here, with no whole pixels to fill.
    SvgCanvas canvas(resolution,
        QSizeF(paper.width() * resolution / POINTS_PER_INCH,
            paper.height() * resolution / POINTS_PER_INCH),
        layout.paintRectPixels(resolution));
    if (!layoutReport(canvas, track, texts))
        return std::nullopt;
    return canvas.document();
}
