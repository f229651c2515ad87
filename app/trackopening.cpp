#include "trackopening.h"

#include "gpxmessages.h"
#include "messagebox.h"
#include "trackchoicebox.h"
#include "trackformat.h"

#include <QMimeData>
#include <QUrl>

#include <memory>

bool openTrackFile(
    QWidget *parent, const QString &path, TrackRecord &track, SegmentStarts &segmentStarts)
{
    // The file is read beside the held track first, so that a choice cancelled leaves it as it was.
    const auto read = std::make_unique<TrackRecord>();
    QString error;
    OpenedTrack opened;
    if (!readTrackFile(path, *read, &error, &opened)) {
        showMessage(parent, error);
        return false;
    }
    const bool gpx = opened.format == TrackFormat::Gpx;
    if (gpx && opened.gpx.tracks() > 1) {
        const std::optional<int> chosen = chooseGpxTrack(parent, opened.subject, opened.gpx);
        if (!chosen)
            return false;
        if (*chosen != opened.gpx.chosen && !readTrackFile(path, *read, &error, &opened, *chosen)) {
            showMessage(parent, error);
            return false;
        }
    }
    track = *read;
    segmentStarts = gpx ? opened.gpx.segmentStarts : SegmentStarts();
    // The user has seen the tracks in the choice and sees the segments apart on the plot.
    const QString notice = gpx ? gpxReadNoticeOf(opened.subject, opened.gpx, false) : opened.notice;
    if (!notice.isEmpty())
        showMessage(parent, notice);
    return true;
}

QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}
