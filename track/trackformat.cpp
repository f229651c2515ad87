#include "trackformat.h"

#include "gpxfile.h"
#include "readablefile.h"
#include "trackfile.h"
#include "visibletext.h"

#include <QFile>
#include <QStringDecoder>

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

bool saveTrack(
    const QString &path, const TrackRecord &track, QString *errorMessage, QString *warning)
{
    if (formatForName(path) == TrackFormat::Gpx)
        return writeGpxFile(path, track, errorMessage, warning);
    return writeTrackFile(path, track, errorMessage, warning);
}

TrackFormat formatForContents(const QByteArray &head)
{
    return beginsAsXml(head) ? TrackFormat::Gpx : TrackFormat::TrackFile;
}

bool openTrack(const QString &path, TrackRecord &track, QString *errorMessage, OpenedTrack *opened,
    int wantedTrack)
{
    *opened = OpenedTrack();
    // Opened as for reading, so that a pipe or a device is refused rather than waited on.
    QFile file;
    if (!openReadableFile(path, file, errorMessage))
        return false;
    opened->format = formatForContents(file.read(4096));
    file.close();
    if (opened->format == TrackFormat::Gpx)
        return readGpxFile(path, track, errorMessage, &opened->notice, &opened->gpx, wantedTrack);
    if (wantedTrack != 1) {
        *errorMessage = QStringLiteral("ファイル「%1」は航跡ファイルで、航跡は一つだけです"
                                       "（%2 本目はありません）。")
                            .arg(visiblePath(path))
                            .arg(wantedTrack);
        return false;
    }
    return readTrackFile(path, track, errorMessage);
}

bool openTrack(const QString &path, TrackRecord &track, QString *errorMessage, QString *notice)
{
    OpenedTrack opened;
    const bool ok = openTrack(path, track, errorMessage, &opened);
    *notice = opened.notice;
    return ok;
}
