/*
 * Builds tracks, turns them into the byte groups a logger sends and works out what a receiver
 * should then hold. A LoggerTrack comes from the generator or from a text file, and the same track
 * then feeds the encoder and the prediction. They share one flat list of values, three per
 * position, so its order must stay the same throughout.
 */
#include "fakeloggerwire.h"

#include "decimalrecord.h"
#include "trackstream.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

QList<QByteArray> loggerWireGroups(const LoggerTrack &track)
{
    // Two-byte fields go high byte first: a rawCount of 300 (0x012C) becomes 0x01, 0x2C. The
    // one-byte fields keep only their low eight bits.
    const auto byte = [](int value) { return char(value & 0xFF); };
    const char headerBytes[] = { byte(track.rawCount >> 8), byte(track.rawCount),
        byte(track.sampleInterval), byte(track.coordMode), byte(track.auxCode),
        byte(track.headerWord >> 8), byte(track.headerWord) };
    const QByteArray header(headerBytes, sizeof headerBytes);
    static_assert(HEADER_SIZE == 7);
    QList<QByteArray> groups;
    qsizetype at = 0;
    for (int size : HEADER_GROUP_SIZES) {
        groups.append(header.mid(at, size));
        at += size;
    }
    for (double value : track.values)
        groups.append(encodeDecimalRecord(value).toBytes());
    return groups;
}

TrackRecord trackAsReceived(const LoggerTrack &sent, TrackRecord held, int points)
{
    TrackRecord &track = held;
    track.sampleInterval = std::int16_t(sent.sampleInterval);
    track.coordMode = std::int16_t(sent.coordMode);
    track.auxCode = std::int16_t(sent.auxCode);
    track.headerWord = sent.headerWord;
    const bool fixes = sent.coordMode == 1;
    const bool whole = points < 0;
    // A whole mode 1 track with rawCount 12 gives 10 points. With rawCount 1 the count becomes -1
    // and the point loop does not run, yet both fixes are still taken.
    track.pointCount = whole ? (fixes ? sent.rawCount - 2 : sent.rawCount) : points;
    size_t next = 0;
    // Each call takes the next value, so the calls must follow wire order. Encoding and decoding
    // again gives the expected value the same rounding as the transfer.
    const auto value = [&] {
        DecimalSigns signs;
        return float(decodeDecimalRecord(encodeDecimalRecord(sent.values.at(next++)), signs));
    };
    if (fixes)
        track.originFix = { value(), value(), value() };
    for (int i = 1; i <= track.pointCount; ++i) {
        track.pointX[size_t(i)] = value();
        track.pointY[size_t(i)] = value();
        track.pointZ[size_t(i)] = value();
    }
    if (fixes && whole)
        track.endFix = { value(), value(), value() };
    return track;
}

LoggerTrack generateLoggerTrack(int rawCount, int coordMode)
{
    LoggerTrack track;
    track.rawCount = rawCount;
    track.coordMode = coordMode;
    track.sampleInterval = 5;
    track.auxCode = 3;
    track.headerWord = 0x1234;
    if (coordMode == 1) {
        track.values = { 139.7671, 35.6812, 12.5 };
        // The count includes both fixes: rawCount 5 makes 3 points and 15 values in all.
        for (int i = 1; i <= rawCount - 2; ++i) {
            track.values.push_back(3.0 * i * std::cos(i / 40.0));
            track.values.push_back(3.0 * i * std::sin(i / 40.0));
            track.values.push_back(20.0 * std::sin(i / 25.0));
        }
        track.values.insert(track.values.end(), { 139.7702, 35.6795, -2.25 });
    } else {
        for (int i = 1; i <= rawCount; ++i) {
            track.values.push_back(139.7671 + 0.0001 * i * std::cos(i / 50.0));
            track.values.push_back(35.6812 + 0.0001 * i * std::sin(i / 50.0));
            track.values.push_back(25.0 + 40.0 * std::sin(i / 30.0));
        }
    }
    return track;
}

std::optional<LoggerTrack> readLoggerTrackFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 を開けません: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QStringList words
        = QString::fromLatin1(file.readAll())
              .split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    qsizetype next = 0;
    // Moves on only after a successful read, so next + 1 in a message is the position, counted
    // from 1, of the missing or unreadable number.
    const auto number = [&](double *value) {
        if (next >= words.size()) {
            *error = QStringLiteral("%1: %2 番目の数がありません").arg(path).arg(next + 1);
            return false;
        }
        bool ok = false;
        *value = words[next].toDouble(&ok);
        if (!ok) {
            *error = QStringLiteral("%1: %2 番目「%3」は数ではありません")
                         .arg(path)
                         .arg(next + 1)
                         .arg(words[next]);
            return false;
        }
        ++next;
        return true;
    };

    double header[4];
    for (double &value : header) {
        if (!number(&value))
            return std::nullopt;
    }
    LoggerTrack track;
    const int points = int(header[0]);
    track.sampleInterval = int(header[1]);
    track.coordMode = int(header[2]);
    track.auxCode = int(header[3]);
    track.rawCount = track.coordMode == 1 ? points + 2 : points;
    // The wire count has two bytes, so mode 1 allows at most 65533 points, which the fixes bring
    // to 65535.
    if (points < 0 || track.rawCount > 0xFFFF) {
        *error = QStringLiteral("%1: 点数 %2 は送れません").arg(path).arg(points);
        return std::nullopt;
    }
    // Ten points need 36 values in mode 1 and 30 otherwise; numbers after them are ignored.
    const int records = 3 * points + (track.coordMode == 1 ? 6 : 0);
    for (int i = 0; i < records; ++i) {
        double value = 0.0;
        if (!number(&value))
            return std::nullopt;
        track.values.push_back(value);
    }
    return track;
}
