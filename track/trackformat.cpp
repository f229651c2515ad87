#include "trackformat.h"

#include "gpxfile.h"
#include "gpxmessages.h"
#include "readablefile.h"
#include "savefile.h"
#include "savemessages.h"
#include "trackfile.h"
#include "visibletext.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

namespace {

// What a track's file is called in the messages that name it.
const QString FILE_KIND = QStringLiteral("ファイル");

} // namespace

TrackFormat formatForName(const QString &path)
{
    return path.endsWith(QLatin1String(".gpx"), Qt::CaseInsensitive) ? TrackFormat::Gpx
                                                                     : TrackFormat::TrackFile;
}

bool beginsAsXml(const QByteArray &head)
{
    // A byte order mark, or the zero bytes around a '<' in UTF-16 and UTF-32, say the encoding.
    QStringDecoder decoder(
        QStringConverter::encodingForData(head, u'<').value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(head);
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    while (i < text.size()
        && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    return i < text.size() && text[i] == u'<';
}

bool trackBytes(const TrackRecord &track, TrackFormat format, QByteArray *bytes, QString *reason)
{
    if (format == TrackFormat::Gpx)
        return gpxBytes(track, bytes, reason);
    return trackFileBytes(track, bytes, reason);
}

bool writeTrackFile(const QString &path, const TrackRecord &track, QString *errorMessage,
    QString *warning, std::optional<TrackFormat> format)
{
    warning->clear();
    QByteArray bytes;
    QString reason;
    if (!trackBytes(track, format.value_or(formatForName(path)), &bytes, &reason)
        || !saveFileContents(path, bytes, &reason, warning)) {
        *errorMessage = cannotSaveMessage(FILE_KIND, path, reason);
        return false;
    }
    if (!warning->isEmpty())
        *warning = savedButMessage(FILE_KIND, path, *warning);
    return true;
}

TrackFormat formatForContents(const QByteArray &head)
{
    return beginsAsXml(head) ? TrackFormat::Gpx : TrackFormat::TrackFile;
}

namespace {

QString onlyOneTrack(const QString &subject, int wantedTrack)
{
    return QStringLiteral("%1は航跡ファイルで、航跡は一つだけです（%2 本目はありません）。")
        .arg(subject)
        .arg(wantedTrack);
}

} // namespace

bool openTrack(const QString &path, TrackRecord &track, QString *errorMessage, OpenedTrack *opened,
    int wantedTrack, std::optional<TrackFormat> format)
{
    *opened = OpenedTrack();
    // Opened as for reading, so that a pipe or a device is refused rather than waited on.
    QFile file;
    if (!openReadableFile(path, file, errorMessage))
        return false;
    opened->format = format ? *format : formatForContents(file.read(4096));
    file.close();
    if (opened->format == TrackFormat::Gpx)
        return readGpxFile(path, track, errorMessage, &opened->notice, &opened->gpx, wantedTrack);
    if (wantedTrack != 1) {
        *errorMessage
            = onlyOneTrack(QStringLiteral("ファイル「%1」").arg(visiblePath(path)), wantedTrack);
        return false;
    }
    return readTrackFile(path, track, errorMessage);
}

bool readTrackBytes(const QByteArray &bytes, const QString &subject, TrackRecord &track,
    QString *errorMessage, OpenedTrack *opened, int wantedTrack, std::optional<TrackFormat> format)
{
    *opened = OpenedTrack();
    if (bytes.isEmpty()) {
        *errorMessage = QStringLiteral("%1が空です（航跡がありません）。").arg(subject);
        return false;
    }
    opened->format = format ? *format : formatForContents(bytes.left(4096));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString reason;
    if (opened->format == TrackFormat::Gpx) {
        if (!readGpx(buffer, track, &reason, &opened->gpx, wantedTrack)) {
            *errorMessage
                = QStringLiteral("%1を GPX として読み出せません。%2").arg(subject, reason);
            return false;
        }
        opened->notice = gpxReadNoticeOf(subject, opened->gpx);
        return true;
    }
    if (wantedTrack != 1) {
        *errorMessage = onlyOneTrack(subject, wantedTrack);
        return false;
    }
    if (!readTrack(buffer, track, &reason)) {
        *errorMessage
            = QStringLiteral("%1を航跡ファイルとして読み出せません。%2").arg(subject, reason);
        return false;
    }
    return true;
}

bool openTrack(const QString &path, TrackRecord &track, QString *errorMessage, QString *notice)
{
    OpenedTrack opened;
    const bool ok = openTrack(path, track, errorMessage, &opened);
    *notice = opened.notice;
    return ok;
}
