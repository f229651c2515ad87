#include "trackformat.h"

#include "gpxfile.h"
#include "trackfile.h"

#include <QFile>

TrackFormat formatForName(const QString &path)
{
    return path.endsWith(QLatin1String(".gpx"), Qt::CaseInsensitive) ? TrackFormat::Gpx
                                                                     : TrackFormat::TrackFile;
}

bool beginsAsXml(const QByteArray &head)
{
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size()
        && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '<';
}

bool saveTrack(const QString &path, const TrackRecord &track, QString *errorMessage)
{
    if (formatForName(path) == TrackFormat::Gpx)
        return writeGpxFile(path, track, errorMessage);
    return writeTrackFile(path, track, errorMessage);
}

bool openTrack(const QString &path, TrackRecord &track, QString *errorMessage, QString *notice)
{
    notice->clear();
    if (formatForName(path) == TrackFormat::Gpx) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && beginsAsXml(file.read(4096)))
            return readGpxFile(path, track, errorMessage, notice);
    }
    return readTrackFile(path, track, errorMessage);
}
