// Prints everything the GPX reader gives for each file named: for the first three tracks asked
// for, whether it read, the reason it did not, the record (every value by its bits, the points'
// and the fixes') and the description of the file with the program's notices of it. The record
// is filled beforehand, so that one left as it was shows too. Built against two revisions of the
// reader, the outputs compare byte for byte (see differential.sh).

#include "gpxmessages.h"
#include "gpxreader.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Gives the pattern in hexadecimal without leading zeros: 1.0f is 3f800000, 0.0f is 0 and -0.0f is
// 80000000. Printed as decimals, values that differ in the last bit could look alike.
QByteArray bits(float v)
{
    quint32 b;
    std::memcpy(&b, &v, sizeof b);
    return QByteArray::number(b, 16);
}

// The same for double precision, where 1.0 gives 3ff0000000000000.
QByteArray bits(double v)
{
    quint64 b;
    std::memcpy(&b, &v, sizeof b);
    return QByteArray::number(b, 16);
}

// A line break within a string becomes the two characters \n, so that each value stays on its line
// of the output and a difference points at one value.
QByteArray text(const QString &s)
{
    return s.toUtf8().replace('\n', "\\n");
}

// Reads one file for one wanted track and writes the whole account at once. A file that does not
// open gives a single line and no record.
void dump(const QString &path, int wanted)
{
    auto track = std::make_unique<TrackRecord>();
    // Each slot gets a value that depends on its index, slot 0 and those past the point count
    // included, so that a stray write or a slot cleared by the reader is visible.
    for (int i = 0; i <= MAX_POINT_INDEX; ++i) {
        track->pointX[i] = float(i) + 0.25f;
        track->pointY[i] = -float(i);
        track->pointZ[i] = float(i) * 3.0f;
    }
    track->pointCount = 77;
    track->headerWord = 5;
    track->sampleInterval = 9;
    track->coordMode = 1;
    track->auxCode = 3;
    track->originFix = { 1.5f, 2.5f, 3.5f };
    track->endFix = { 4.5f, 5.5f, 6.5f };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("cannot open %s\n", qPrintable(path));
        return;
    }
    // Both texts start with a marker, which tells a string the reader left alone from one it set
    // to empty.
    QString reason = QStringLiteral("(untouched)");
    GpxFileDescription d;
    d.ownValuesReason = QStringLiteral("(untouched)");
    const bool ok = readGpx(file, *track, &reason, &d, wanted);
    QByteArray out = "track " + QByteArray::number(wanted) + (ok ? " read" : " not read") + "\n";
    out += "reason " + text(reason) + "\n";
    const TrackRecord &t = *track;
    out += "record " + QByteArray::number(t.pointCount) + " " + QByteArray::number(t.headerWord)
        + " " + QByteArray::number(t.sampleInterval) + " " + QByteArray::number(t.coordMode) + " "
        + QByteArray::number(t.auxCode) + "\n";
    for (const Fix &f : { t.originFix, t.endFix })
        out += "fix " + bits(f.x) + " " + bits(f.y) + " " + bits(f.z) + "\n";
    // Goes to MAX_POINT_INDEX rather than to pointCount, so that what the reader does with unused
    // slots is compared too.
    for (int i = 0; i <= MAX_POINT_INDEX; ++i)
        out += bits(t.pointX[i]) + " " + bits(t.pointY[i]) + " " + bits(t.pointZ[i]) + "\n";
    out += "source " + QByteArray::number(int(d.source)) + " chosen " + QByteArray::number(d.chosen)
        + " routes " + QByteArray::number(d.routes) + " waypoints "
        + QByteArray::number(d.waypoints) + "\n";
    out += "segments of tracks";
    for (int s : d.trackSegments)
        out += " " + QByteArray::number(s);
    for (const GpxFileDescription::TrackFacts &f : d.trackFacts)
        out += "\nfacts " + text(f.name) + " " + QByteArray::number(f.points) + " "
            + (f.firstTime.isValid() ? QByteArray::number(f.firstTime.toMSecsSinceEpoch()) + " "
                        + text(f.firstTime.toString(Qt::ISODateWithMs))
                                     : QByteArray("no time"));
    out += "\nread " + QByteArray::number(d.pointsRead) + " kept "
        + QByteArray::number(d.pointsKept) + "\nsegment starts";
    for (int s : d.segmentStarts)
        out += " " + QByteArray::number(s);
    out += "\ntimes " + QByteArray::number(int(d.times)) + " with "
        + QByteArray::number(d.pointsWithTime) + " unreadable "
        + QByteArray::number(d.unreadableTimes) + " first " + text(d.firstUnreadableTime) + "\n";
    out += "every " + QByteArray::number(d.everyPointTimed) + " " + QByteArray::number(d.firstTime)
        + " " + QByteArray::number(d.lastTime) + " " + bits(d.spanSeconds) + " "
        + bits(d.pauseSeconds) + "\n";
    out += "interval " + QByteArray::number(d.interval) + " " + bits(d.medianSeconds) + " "
        + bits(d.shortestSeconds) + " " + bits(d.longestSeconds) + "\n";
    out += "names " + QByteArray::number(d.names) + " extensions "
        + QByteArray::number(d.extensions) + " other " + text(d.otherElements.join(u'|')) + "\n";
    out += "rounded " + QByteArray::number(d.roundedForGpx) + " "
        + QByteArray::number(d.roundedForTrackFile) + "\n";
    out += "own " + QByteArray::number(int(d.ownValues)) + " " + text(d.ownValuesReason) + " "
        + QByteArray::number(d.fixWaypoints) + "\n";
    // The notices describe a file that was read, so they are left out after a refusal; the
    // description above is printed either way.
    if (ok) {
        out += "notice " + text(gpxReadNoticeOf(QStringLiteral("ファイル「x.gpx」"), d)) + "\n";
        out += "dropped " + text(gpxDroppedNotice(d, TrackFormat::TrackFile)) + " / "
            + text(gpxDroppedNotice(d, TrackFormat::Gpx)) + "\n";
    }
    // Written by size to the same stream that printf uses, which keeps the account after its
    // file's "==" heading.
    std::fwrite(out.constData(), 1, std::size_t(out.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        std::printf("== %s\n", argv[i]);
        // Each number opens the file afresh in dump() and starts from a newly filled record, so no
        // read depends on the one before. A file with fewer than three tracks shows its refusals
        // here.
        for (int wanted = 1; wanted <= 3; ++wanted)
            dump(path, wanted);
    }
    return 0;
}
