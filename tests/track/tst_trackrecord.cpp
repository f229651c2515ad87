// The one track back at its start, in place, and the points that begin its segments.

#include "filledtrack.h"
#include "trackcompare.h"
#include "trackrecord.h"

#include <QTest>

#include <memory>

class TestTrackRecord : public QObject
{
    Q_OBJECT
private slots:
    void clearedToTheStart();
    void segmentStarts_data();
    void segmentStarts();
};

// Every field of a track filled in each of its places is zero again, as at the program's start.
void TestTrackRecord::clearedToTheStart()
{
    auto track = std::make_unique<TrackRecord>(filledTrack());
    const auto start = std::make_unique<TrackRecord>();
    QVERIFY(!trackDifference(*track, *start).isEmpty());
    clearTrack(*track);
    QCOMPARE(trackDifference(*track, *start), QString());
    for (int i = 0; i <= MAX_POINT_INDEX; ++i) {
        QCOMPARE(track->plotX[i], 0.0f);
        QCOMPARE(track->plotY[i], 0.0f);
    }
}

void TestTrackRecord::segmentStarts_data()
{
    QTest::addColumn<SegmentStarts>("starts");
    QTest::addColumn<QList<int>>("beginning"); // of points 1 to 6, those that begin a segment

    QTest::newRow("one segment") << SegmentStarts {} << QList<int> {};
    QTest::newRow("three segments") << SegmentStarts { 3, 5 } << QList<int> { 3, 5 };
    QTest::newRow("a segment of one point") << SegmentStarts { 2, 3 } << QList<int> { 2, 3 };
}

void TestTrackRecord::segmentStarts()
{
    QFETCH(SegmentStarts, starts);
    QFETCH(QList<int>, beginning);
    QList<int> found;
    for (int point = 1; point <= 6; ++point) {
        if (startsSegment(starts, point))
            found.append(point);
    }
    QCOMPARE(found, beginning);
}

QTEST_MAIN(TestTrackRecord)
#include "tst_trackrecord.moc"
