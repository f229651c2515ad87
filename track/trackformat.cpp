#include "trackformat.h"

#include "gpxmessages.h"
#include "gpxreader.h"
#include "gpxwriter.h"
#include "readablefile.h"
#include "savefile.h"
#include "savemessages.h"
#include "trackfile.h"
#include "visibletext.h"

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
    // A head starting 3C 00 3F 00 is taken as UTF-16 and one with no such sign as UTF-8, so the
    // search below works on characters and not on bytes.
    const QString text = decoder.decode(head);
    qsizetype i = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    while (i < text.size()
        && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    // Running out of text, as with an empty or blank head, counts as not XML.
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

// How much of the beginning formatForContents is shown.
constexpr qint64 FORMAT_HEAD_BYTES = 4096;

QString onlyOneTrack(const QString &subject, int wantedTrack)
{
    return QStringLiteral("%1は航跡ファイルで、航跡は一つだけです（%2 本目はありません）。")
        .arg(subject)
        .arg(wantedTrack);
}

// Reads device, open for reading at its start, in format or the one its first bytes call for.
// subject names the input as a sentence's subject; a file that fails as a track file is only said
// not to be readable, an input that is no file is told what it was read as.
bool readOpenTrack(QIODevice &device, const QString &subject, bool isFile, TrackRecord &track,
    QString *errorMessage, OpenedTrack *opened, int wantedTrack, std::optional<TrackFormat> format)
{
    opened->format = format ? *format : formatForContents(device.peek(FORMAT_HEAD_BYTES));
    opened->subject = subject;
    QString reason;
    if (opened->format == TrackFormat::Gpx) {
        if (!readGpx(device, track, &reason, &opened->gpx, wantedTrack)) {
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
    if (!readTrack(device, track, &reason)) {
        *errorMessage = (isFile ? QStringLiteral("%1を読み出せません。%2")
                                : QStringLiteral("%1を航跡ファイルとして読み出せません。%2"))
                            .arg(subject, reason);
        return false;
    }
    return true;
}

} // namespace

bool readTrackFile(const QString &path, TrackRecord &track, QString *errorMessage,
    OpenedTrack *opened, int wantedTrack, std::optional<TrackFormat> format)
{
    OpenedTrack unwanted;
    OpenedTrack *found = opened ? opened : &unwanted;
    *found = OpenedTrack();
    QFile file;
    if (!openReadableFile(path, file, errorMessage))
        return false;
    return readOpenTrack(file, QStringLiteral("%1「%2」").arg(FILE_KIND, visiblePath(path)), true,
        track, errorMessage, found, wantedTrack, format);
}

bool readTrackStream(QIODevice &device, const QString &subject, TrackRecord &track,
    QString *errorMessage, OpenedTrack *opened, int wantedTrack, std::optional<TrackFormat> format)
{
    *opened = OpenedTrack();
    if (device.peek(1).isEmpty()) {
        *errorMessage = QStringLiteral("%1が空です（航跡がありません）。").arg(subject);
        return false;
    }
    return readOpenTrack(device, subject, false, track, errorMessage, opened, wantedTrack, format);
}
