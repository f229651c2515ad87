#pragma once

#include "report.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

inline std::unique_ptr<TrackRecord> sampleTrack()
{
    auto track = std::make_unique<TrackRecord>();
    const Fix points[] = { { 0, 0, 0 }, { 300, 400, 0 }, { -100, 800, 0 } };
    track->pointCount = 3;
    for (int i = 0; i < 3; ++i) {
        track->pointX[i + 1] = points[i].x;
        track->pointY[i + 1] = points[i].y;
        track->pointZ[i + 1] = points[i].z;
    }
    track->coordMode = 1;
    track->sampleInterval = 5;
    track->originFix = { 139.75f, 35.5f, 12.5f };
    track->endFix = { -139.75f, -35.5f, -3 };
    return track;
}

// Four metric points whose middle segment runs straight across, 75 mm long at y = 67.5 mm, so
// that the track's line width can be measured beside the frame's.
inline std::unique_ptr<TrackRecord> straightSegmentTrack()
{
    auto track = std::make_unique<TrackRecord>();
    const Fix points[] = { { 0, 0, 0 }, { -50, 50, 0 }, { 50, 50, 0 }, { 0, -100, 0 } };
    track->pointCount = 4;
    for (int i = 0; i < 4; ++i) {
        track->pointX[i + 1] = points[i].x;
        track->pointY[i + 1] = points[i].y;
    }
    track->coordMode = 1;
    track->sampleInterval = 5;
    return track;
}

inline ReportTexts sampleTexts()
{
    return { QStringLiteral("trk1.txt"), QStringLiteral("テスト"), QStringLiteral("800m"),
        QDateTime(QDate(2005, 2, 7), QTime(9, 5)), {} };
}

// Page 1 rendered in grey at dpi, or a null image with the reason in error.
inline QImage renderFirstPage(const QString &pdf, int dpi, QString &error)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf });
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        error = QStringLiteral("pdftoppm failed: ")
            + QString::fromLocal8Bit(render.readAllStandardError());
        return {};
    }
    // Binary PGM: "P5", width, height, maxval, then one byte a pixel.
    const QByteArray pgm = render.readAllStandardOutput();
    static const QRegularExpression header(QStringLiteral(R"re(^P5\s+(\d+)\s+(\d+)\s+255\s)re"));
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(pgm.left(64)));
    if (!m.hasMatch()) {
        error = QStringLiteral("pdftoppm gave no PGM image");
        return {};
    }
    const int width = m.captured(1).toInt();
    const int height = m.captured(2).toInt();
    const QByteArray data = pgm.right(qsizetype(width) * height);
    QImage page(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::copy_n(data.constData() + qsizetype(y) * width, width, page.scanLine(y));
    return page;
}

// Dark pixels of page 1 rendered at a low resolution, or -1 with the reason in error.
inline int inkOfFirstPage(const QString &pdf, QString &error)
{
    const QImage page = renderFirstPage(pdf, 30, error);
    if (page.isNull())
        return -1;
    int dark = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar *row = page.constScanLine(y);
        dark += int(std::count_if(row, row + page.width(), [](uchar c) { return c < 128; }));
    }
    return dark;
}

// A straight line on a rendered page, in millimetres.
struct RenderedLine
{
    bool horizontal;
    double lengthMm;
    double widthMm;
};

// The horizontal and vertical dark lines at least minLengthMm long. A line's width is the ink
// across it, summed over the rows (or columns) it covers and some beside them, so that smoothed
// edges count by their coverage; the median over the middle half of its length leaves out the
// lines that cross it.
inline QList<RenderedLine> straightLines(const QImage &page, int dpi, double minLengthMm)
{
    const double mmPerPixel = 25.4 / dpi;
    const int minLength = int(minLengthMm / mmPerPixel);
    QList<RenderedLine> lines;
    for (const bool horizontal : { true, false }) {
        const int across = horizontal ? page.height() : page.width();
        const int along = horizontal ? page.width() : page.height();
        const auto grey = [&](int a, int b) {
            return horizontal ? page.constScanLine(a)[b] : page.constScanLine(b)[a];
        };
        // The longest dark run of each row (or column): start and length.
        QList<std::pair<int, int>> runs(across, { 0, 0 });
        for (int a = 0; a < across; ++a) {
            int start = 0;
            for (int b = 0; b <= along; ++b) {
                if (b < along && grey(a, b) < 128)
                    continue;
                if (b - start > runs[a].second)
                    runs[a] = { start, b - start };
                start = b + 1;
            }
        }
        for (int a = 0; a < across;) {
            if (runs[a].second < minLength) {
                ++a;
                continue;
            }
            int end = a;
            while (end + 1 < across && runs[end + 1].second >= minLength)
                ++end;
            const auto [start, length] = runs[(a + end) / 2];
            QList<double> ink;
            for (int b = start + length / 4; b < start + 3 * length / 4; ++b) {
                double sum = 0;
                for (int k = std::max(0, a - 3); k <= std::min(across - 1, end + 3); ++k)
                    sum += (255 - grey(k, b)) / 255.0;
                ink.append(sum);
            }
            std::sort(ink.begin(), ink.end());
            lines.append({ horizontal, length * mmPerPixel, ink[ink.size() / 2] * mmPerPixel });
            a = end + 1;
        }
    }
    return lines;
}

// Checks the lines of the page against printer dots of 1/dpi inch: the frame's and the cross's six
// lines, 150 mm long, are 3 dots wide, and the straight segment of straightSegmentTrack(), some
// 75 mm long, is 6 dots wide. Prints what it measured; returns what does not hold.
inline QString lineWidthProblems(const QList<RenderedLine> &lines, int dpi)
{
    const double dotMm = 25.4 / dpi;
    QStringList problems;
    int frameLines = 0;
    int trackLines = 0;
    for (const RenderedLine &line : lines) {
        const bool frame = line.lengthMm > 140;
        const int dots = frame ? 3 : 6;
        (frame ? frameLines : trackLines) += 1;
        qInfo("%s line %.1f mm long: %.3f mm wide, %.2f dots of 1/%d inch (%d expected)",
            line.horizontal ? "horizontal" : "vertical", line.lengthMm, line.widthMm,
            line.widthMm / dotMm, dpi, dots);
        if (std::abs(line.widthMm - dots * dotMm) > 0.03)
            problems << QStringLiteral("a line %1 mm long is %2 mm wide, not %3 mm")
                            .arg(line.lengthMm, 0, 'f', 1)
                            .arg(line.widthMm, 0, 'f', 3)
                            .arg(dots * dotMm, 0, 'f', 3);
    }
    if (frameLines != 6 || trackLines != 1)
        problems << QStringLiteral("%1 frame lines and %2 track segments found")
                        .arg(frameLines)
                        .arg(trackLines);
    return problems.join(QLatin1String("; "));
}
