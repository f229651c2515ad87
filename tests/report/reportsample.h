#pragma once

#include "report.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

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

inline ReportTexts sampleTexts()
{
    return { QStringLiteral("trk1.txt"), QStringLiteral("テスト"), QStringLiteral("800m"),
        QDateTime(QDate(2005, 2, 7), QTime(9, 5)), {} };
}

// Dark pixels of page 1 rendered at a low resolution, or -1 with the reason in error.
inline int inkOfFirstPage(const QString &pdf, QString &error)
{
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
            QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf });
    if (!render.waitForFinished(60000) || render.exitCode() != 0) {
        error = QStringLiteral("pdftoppm failed: ")
            + QString::fromLocal8Bit(render.readAllStandardError());
        return -1;
    }
    // Binary PGM: "P5", width, height, maxval, then one byte a pixel.
    const QByteArray pgm = render.readAllStandardOutput();
    static const QRegularExpression header(QStringLiteral(R"re(^P5\s+(\d+)\s+(\d+)\s+(\d+)\s)re"));
    const QRegularExpressionMatch m = header.match(QString::fromLatin1(pgm.left(64)));
    if (!m.hasMatch()) {
        error = QStringLiteral("pdftoppm gave no PGM image");
        return -1;
    }
    const qsizetype pixels = m.captured(1).toLongLong() * m.captured(2).toLongLong();
    const QByteArray data = pgm.right(pixels);
    int dark = 0;
    for (char c : data)
        dark += uchar(c) < 128;
    return dark;
}
