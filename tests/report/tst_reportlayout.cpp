/*
 * Checks the printed report page by laying it out on a canvas that logs the drawing calls. A test
 * builds a TrackRecord from a small TrackCase, takes the page's texts from texts(), hands both to
 * layoutReport and compares the logged lines, texts or limits with expected positions in
 * millimetres. The layout also writes the plotted positions into the track, so several tests read
 * plotX and plotY after the call. Functions ending in _data supply the rows that Qt Test feeds to
 * the test of the same name. The date line and the scale text are also tested on their own,
 * without a canvas.
 */
#include "recordingcanvas.h"
#include "report.h"

#include <QTest>

#include <memory>

namespace {

struct TrackCase
{
    QList<Fix> points;
    int coordMode = 1;
    int sampleInterval = 5;
    Fix origin;
    Fix end;
};

std::unique_ptr<TrackRecord> makeTrack(const TrackCase &sample)
{
    auto track = std::make_unique<TrackRecord>();
    track->pointCount = int(sample.points.size());
    // The record counts its points from 1: points[0] goes to pointX[1], and slot 0 is not written
    // here. This is why the tests read plotX[i + 1] for the entry at i in a list. The number of
    // points must fit the record's arrays; the longest case fills them up to index
    // MAX_POINT_INDEX.
    for (int i = 0; i < sample.points.size(); ++i) {
        track->pointX[i + 1] = sample.points[i].x;
        track->pointY[i + 1] = sample.points[i].y;
        track->pointZ[i + 1] = sample.points[i].z;
    }
    track->coordMode = qint16(sample.coordMode);
    track->sampleInterval = qint16(sample.sampleInterval);
    track->originFix = sample.origin;
    track->endFix = sample.end;
    return track;
}

ReportTexts texts(const QString &fileName = QStringLiteral("/data/trk1.txt"),
    const QString &note = QStringLiteral("テスト"), const QString &scale = QStringLiteral("800m"))
{
    // The time is fixed so that the date line can be compared letter by letter. Without a chosen
    // view the layout scales the track itself; tests that want a view or segment starts set them
    // on the returned value.
    return { fileName, note, scale, QDateTime(QDate(2005, 2, 7), QTime(9, 5)), {} };
}

// The farthest offset from point 1 is 800 northwards and the frame reaches 75 mm from its centre
// at 125,105, so a metre becomes 0.09375 mm. Point 2 lands at 125 + 28.125 and 105 - 37.5, which
// is 153.125,67.5, and point 3 at 115.625,30. Several tests rest on these positions, so new points
// here mean new numbers there.
const TrackCase THREE_METRIC { { { 0, 0, 0 }, { 300, 400, 0 }, { -100, 800, 0 } }, 1, 5,
    { 139.75f, 35.5f, 12.5f }, { -139.75f, -35.5f, -3 } };

} // namespace

Q_DECLARE_METATYPE(TrackCase)
Q_DECLARE_METATYPE(ReportTexts)
Q_DECLARE_METATYPE(std::optional<PlotView>)

class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void wholePage();
    void trackPositions_data();
    void trackPositions();
    void longTrackStaysInFrame();
    void segmentsDrawnApart_data();
    void segmentsDrawnApart();
    void viewOnThePage_data();
    void viewOnThePage();
    void pageTexts_data();
    void pageTexts();
    void dateLine_data();
    void dateLine();
    void scaleText_data();
    void scaleText();
    void outsideTextsLimits_data();
    void outsideTextsLimits();
};

// Comparing the complete log pins the order of the calls as well as their content: a font or line
// width is set before what uses it, and the frame and axes come before the track. Moving a call in
// the layout breaks this test even if the page looks the same.
void TestReportLayout::wholePage()
{
    auto track = makeTrack(THREE_METRIC);
    const auto pointsBefore = track->pointX;
    RecordingCanvas canvas;
    QVERIFY(layoutReport(canvas, *track, texts()));
    const QStringList expected {
        "font 15",
        "text 30,20 ＱＥＬＶＯ",
        "font 10",
        "text 80,20 描写ファイル名　/data/trk1.txt",
        "text 80,25  2005 年 2 月 7 日 9 : 5 ",
        "text 130,25 注釈：\tテスト",
        "width 3",
        "box 50,180 200,30 #000000",
        "line 50,105 200,105 #000000",
        "line 125,30 125,180 #000000",
        "width 6",
        "line 125,105 153.125,67.5 #000000",
        "line 153.125,67.5 115.625,30 #000000",
        "font 10",
        "text 127,32 北",
        "text 127,175 南",
        "text 52,108 西",
        "text 195,108 東",
        "text 190,100 800m",
        "text 202,20 測定点数",
        "text 210,25 3",
        "text 202,30 サンプリング時間",
        "text 210,35 5s",
        "text 202,40 原点",
        "text 205,45 経度",
        "text 210,50 139.75°",
        "text 205,55 緯度",
        "text 210,60  35.5°",
        "text 205,65 高度",
        "text 210,70 13ｍ",
        "text 202,75 終点",
        "text 205,80 経度",
        "text 210,85 -139.75°",
        "text 205,90 緯度",
        "text 210,95 - 35.5°",
        "text 205,100 高度",
        "text 210,105 -3ｍ",
        "end",
    };
    QCOMPARE(canvas.log, expected);
    QCOMPARE(canvas.texts.first().fontSize, 15.0);
    for (qsizetype i = 1; i < canvas.texts.size(); ++i)
        QCOMPARE(canvas.texts[i].fontSize, 10.0);
    QCOMPARE(track->pointX, pointsBefore);
    QCOMPARE(track->plotX[2], 153.125f);
    QCOMPARE(track->plotY[3], 30.0f);

    // A second page of the same track differs at most in its date line.
    ReportTexts later = texts();
    // Thirty hours after 9:05 on 7 February is 15:05 on 8 February, so the day and the hour both
    // change. The date line is entry 4 of the log, after two fonts, the title and the file name.
    later.now = later.now.addSecs(3600 * 30);
    RecordingCanvas again;
    QVERIFY(layoutReport(again, *track, later));
    QCOMPARE(again.log.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        if (i != 4)
            QCOMPARE(again.log[i], expected[i]);
    }
    QCOMPARE(again.log[4], QStringLiteral("text 80,25  2005 年 2 月 8 日 15 : 5 "));
}

// Point 1 goes to the centre, and the largest offset from it along either axis reaches the frame
// 75 mm away; both axes share that scale, and north is a smaller y. In the row "farthest due west"
// the offset is 200, so a unit is 0.375 mm and the point 50,100 lands at 125 + 18.75 and 105 -
// 37.5.
void TestReportLayout::trackPositions_data()
{
    QTest::addColumn<QList<Fix>>("points");
    QTest::addColumn<QList<QPointF>>("expected");
    QTest::addColumn<bool>("drawn");

    QTest::newRow("three metric points")
        << THREE_METRIC.points
        << QList<QPointF> { { 125, 105 }, { 153.125, 67.5 }, { 115.625, 30 } } << true;
    QTest::newRow("tie takes the width") << QList<Fix> { { 0, 0, 0 }, { 100, 100, 0 } }
                                         << QList<QPointF> { { 125, 105 }, { 200, 30 } } << true;
    QTest::newRow("north-south only")
        << QList<Fix> { { 10, 20, 0 }, { 10, 25, 0 }, { 10, 15, 0 } }
        << QList<QPointF> { { 125, 105 }, { 125, 30 }, { 125, 180 } } << true;
    QTest::newRow("farthest due west")
        << QList<Fix> { { 0, 0, 0 }, { -200, 0, 0 }, { 50, 100, 0 } }
        << QList<QPointF> { { 125, 105 }, { 50, 105 }, { 143.75, 67.5 } } << true;
    QTest::newRow("degrees, offsets from point 1")
        << QList<Fix> { { 139.5f, 35.25f, 0 }, { 139.75f, 35.25f, 0 } }
        << QList<QPointF> { { 125, 105 }, { 200, 105 } } << true;
    // This row and the two after it have no offset to scale by. A lone point or repeated points
    // stand at the centre, and no track line is drawn.
    QTest::newRow("no point") << QList<Fix> {} << QList<QPointF> {} << false;
    QTest::newRow("one point") << QList<Fix> { { 5, 5, 5 } } << QList<QPointF> { { 125, 105 } }
                               << false;
    QTest::newRow("all at one place")
        << QList<Fix> { { 1, 1, 0 }, { 1, 1, 0 }, { 1, 1, 0 } }
        << QList<QPointF> { { 125, 105 }, { 125, 105 }, { 125, 105 } } << false;
}

void TestReportLayout::trackPositions()
{
    QFETCH(QList<Fix>, points);
    QFETCH(QList<QPointF>, expected);
    QFETCH(bool, drawn);

    TrackCase sample;
    sample.points = points;
    auto track = makeTrack(sample);
    RecordingCanvas canvas;
    QVERIFY(layoutReport(canvas, *track, texts()));

    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(track->plotX[i + 1], float(expected[i].x()));
        QCOMPARE(track->plotY[i + 1], float(expected[i].y()));
    }
    const QList<RecordingCanvas::Line> segments = canvas.linesOfWidth(6);
    // Drawn points give one line fewer than there are points. The other rows need the separate 0,
    // since an empty list would ask for -1 lines and three points at one place for 2. Width 6
    // picks out the track, as the axes have width 3.
    QCOMPARE(segments.size(), drawn ? expected.size() - 1 : 0);
    for (qsizetype i = 0; i < segments.size(); ++i) {
        QCOMPARE(segments[i].from, expected[i]);
        QCOMPARE(segments[i].to, expected[i + 1]);
        QCOMPARE(segments[i].colour, QColor(0, 0, 0));
    }
    // The frame and the texts are there whatever the track.
    QCOMPARE(canvas.linesOfWidth(3).size(), 2);
    QVERIFY(canvas.log.contains(QStringLiteral("box 50,180 200,30 #000000")));
    QCOMPARE(canvas.textAt({ 127, 32 }), QStringLiteral("北"));
    QCOMPARE(canvas.log.last(), QStringLiteral("end"));
}

// The starts are the numbers, counted from 1, of the points that open a further segment; point 1
// is not listed. With 3 and 5 the six points fall into 1-2, 3-4 and 5-6, so the lines lead to 2, 4
// and 6. With 3 and 4, point 3 is a segment by itself and has no line to or from it.
void TestReportLayout::segmentsDrawnApart_data()
{
    QTest::addColumn<SegmentStarts>("starts");
    QTest::addColumn<QList<int>>("linesTo"); // the points the track's lines lead to, in order

    QTest::newRow("one segment") << SegmentStarts {} << QList<int> { 2, 3, 4, 5, 6 };
    QTest::newRow("three segments") << SegmentStarts { 3, 5 } << QList<int> { 2, 4, 6 };
    QTest::newRow("a segment of one point") << SegmentStarts { 3, 4 } << QList<int> { 2, 5, 6 };
}

// Each segment of a track is drawn on its own: no line leads from the last point of a segment to
// the first of the next.
void TestReportLayout::segmentsDrawnApart()
{
    QFETCH(SegmentStarts, starts);
    QFETCH(QList<int>, linesTo);
    TrackCase sample;
    sample.points = { { 0, 0, 0 }, { 100, 0, 0 }, { 100, 100, 0 }, { 0, 100, 0 }, { 0, 200, 0 },
        { 100, 200, 0 } };
    auto track = makeTrack(sample);
    RecordingCanvas canvas;
    ReportTexts chosen = texts();
    chosen.segmentStarts = starts;
    QVERIFY(layoutReport(canvas, *track, chosen));
    const QList<RecordingCanvas::Line> lines = canvas.linesOfWidth(6);
    QCOMPARE(lines.size(), linesTo.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int to = linesTo[i];
        QCOMPARE(lines[i].from, QPointF(track->plotX[to - 1], track->plotY[to - 1]));
        QCOMPARE(lines[i].to, QPointF(track->plotX[to], track->plotY[to]));
    }
}

void TestReportLayout::longTrackStaysInFrame()
{
    TrackCase sample;
    // Fills the record up to its last index. The height decides the scale: point 1 has y = -0.75
    // and the highest is point 2990 with 747.5, because 2990 is a multiple of 13 and nothing is
    // subtracted, while x stays between -40 and 56. Point 2990 should therefore touch the top of
    // the frame.
    for (int i = 1; i <= MAX_POINT_INDEX; ++i)
        sample.points.append({ float(i % 97) - 40.0f, float(i) * 0.25f - float(i % 13), 0 });
    auto track = makeTrack(sample);
    RecordingCanvas canvas;
    QVERIFY(layoutReport(canvas, *track, texts()));

    QCOMPARE(canvas.textAt({ 210, 25 }), QStringLiteral("3000"));
    const QList<RecordingCanvas::Line> segments = canvas.linesOfWidth(6);
    QCOMPARE(segments.size(), 2999);
    bool onFrame = false;
    for (const RecordingCanvas::Line &segment : segments) {
        // The tolerance of 0.001 mm leaves room for rounding in the float positions. A track drawn
        // far too small would also stay inside, so onFrame asks that at least one line end reaches
        // the top or bottom edge.
        for (QPointF p : { segment.from, segment.to }) {
            QVERIFY2(p.x() >= 50 - 1e-3 && p.x() <= 200 + 1e-3 && p.y() >= 30 - 1e-3
                    && p.y() <= 180 + 1e-3,
                qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
            onFrame = onFrame || std::abs(p.y() - 30) < 1e-3 || std::abs(p.y() - 180) < 1e-3;
        }
    }
    QVERIFY(onFrame);
}

void TestReportLayout::viewOnThePage_data()
{
    QTest::addColumn<std::optional<PlotView>>("view");
    QTest::addColumn<QList<QPointF>>("positions");
    QTest::addColumn<QList<QLineF>>("segments");

    QTest::newRow("automatic view as before")
        << std::optional<PlotView>(PlotView { 0, 0, 800, ViewAxis::Height })
        << QList<QPointF> { { 125, 105 }, { 153.125, 67.5 }, { 115.625, 30 } }
        << QList<QLineF> { { 125, 105, 153.125, 67.5 }, { 153.125, 67.5, 115.625, 30 } };
    // Point 2 at the centre, 200 m to the frame: 0.375 mm a metre; points 1 and 3 lie outside
    // and their segments are cut at the frame.
    QTest::newRow("point 2 at the centre")
        << std::optional<PlotView>(PlotView { 300, 400, 200, ViewAxis::Width })
        << QList<QPointF> { { 12.5, 255 }, { 125, 105 }, { -25, -45 } }
        << QList<QLineF> { { 68.75, 180, 125, 105 }, { 125, 105, 50, 30 } };
    // With 100 m to the frame a metre is 0.75 mm, so point 1, 5000 m west of the centre, lands at
    // 125 - 3750 = -3625. The position is still expected in the record although no line is drawn.
    QTest::newRow("all outside") << std::optional<PlotView>(PlotView { 5000, 0, 100,
        ViewAxis::Width }) << QList<QPointF> { { -3625, 105 }, { -3400, -195 }, { -3700, -495 } }
                                 << QList<QLineF> {};
}

void TestReportLayout::viewOnThePage()
{
    QFETCH(std::optional<PlotView>, view);
    QFETCH(QList<QPointF>, positions);
    QFETCH(QList<QLineF>, segments);

    auto track = makeTrack(THREE_METRIC);
    // The scale text is 200m in all rows, even in the first, whose view reaches 800 m. A layout
    // that worked the text out from the view would fail there.
    ReportTexts chosen = texts({}, {}, QStringLiteral("200m"));
    chosen.view = view;
    RecordingCanvas canvas;
    QVERIFY(layoutReport(canvas, *track, chosen));
    // The record holds the positions uncut, and the cut applies to the lines alone. In the second
    // row point 1 is at 12.5,255 and point 2 at 125,105; their line crosses the bottom edge, y =
    // 180, halfway, so it must begin at 68.75,180.
    for (qsizetype i = 0; i < positions.size(); ++i) {
        QCOMPARE(track->plotX[i + 1], float(positions[i].x()));
        QCOMPARE(track->plotY[i + 1], float(positions[i].y()));
    }
    const QList<RecordingCanvas::Line> drawn = canvas.linesOfWidth(6);
    QCOMPARE(drawn.size(), segments.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QVERIFY2(QLineF(drawn[i].from, drawn[i].to).p1() == segments[i].p1()
                && QLineF(drawn[i].from, drawn[i].to).p2() == segments[i].p2(),
            qPrintable(QStringLiteral("%1,%2 %3,%4")
                           .arg(drawn[i].from.x())
                           .arg(drawn[i].from.y())
                           .arg(drawn[i].to.x())
                           .arg(drawn[i].to.y())));
    }
    // The scale text is the screen's, which shows the width in effect.
    QCOMPARE(canvas.textAt({ 190, 100 }), QStringLiteral("200m"));

    // The view that matches the automatic one gives the automatic page, call by call.
    if (QTest::currentDataTag() == QByteArray("automatic view as before")) {
        RecordingCanvas automatic;
        QVERIFY(layoutReport(automatic, *track, texts({}, {}, QStringLiteral("200m"))));
        QCOMPARE(canvas.log, automatic.log);
    }
}

void TestReportLayout::pageTexts_data()
{
    QTest::addColumn<TrackCase>("sample");
    QTest::addColumn<ReportTexts>("reportTexts");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QString>("expected"); // null: nothing printed there

    // In mode 0 the origin and end on the page are the first and last point, so the 1.5 and 3
    // given here must not show. The copies keep the same points: mode 1 prints 1.5 and 3 at those
    // places, and mode 2 prints no origin and end block.
    const TrackCase degrees { { { -139.75f, -35.5f, 12.5f }, { -139.5f, -35.25f, 2.4f },
                                  { 139.25f, 36.5f, -3 } },
        0, 0, { 1.5f, 2.25f, 0 }, { 3, 4, 100.4f } };
    TrackCase fixes = degrees;
    fixes.coordMode = 1;
    TrackCase other = degrees;
    other.coordMode = 2;
    TrackCase negativeInterval = THREE_METRIC;
    negativeInterval.sampleInterval = -5;
    const ReportTexts plain = texts();

    QTest::newRow("mode 0 origin longitude") << degrees << plain << QPointF(210, 50) << "-139.75°";
    QTest::newRow("mode 0 origin latitude") << degrees << plain << QPointF(210, 60) << "- 35.5°";
    QTest::newRow("mode 0 origin altitude") << degrees << plain << QPointF(210, 70) << "13ｍ";
    QTest::newRow("mode 0 end longitude") << degrees << plain << QPointF(210, 85) << "139.25°";
    QTest::newRow("mode 0 end latitude") << degrees << plain << QPointF(210, 95) << " 36.5°";
    QTest::newRow("mode 0 end altitude") << degrees << plain << QPointF(210, 105) << "-3ｍ";
    QTest::newRow("mode 1 origin from fix") << fixes << plain << QPointF(210, 50) << "1.5°";
    QTest::newRow("mode 1 origin latitude") << fixes << plain << QPointF(210, 60) << " 2.25°";
    // A zero prints as no digits, which leaves the bare unit; an interval of 0 gives "s" in the
    // same way, and a count of 0 an empty text. Other altitudes are rounded to whole metres, 12.5
    // to 13 and 100.4 to 100.
    QTest::newRow("mode 1 altitude 0") << fixes << plain << QPointF(210, 70) << "ｍ";
    QTest::newRow("mode 1 end from fix") << fixes << plain << QPointF(210, 85) << "3.°";
    QTest::newRow("mode 1 end altitude") << fixes << plain << QPointF(210, 105) << "100ｍ";
    QTest::newRow("mode 2 no origin") << other << plain << QPointF(202, 40) << QString();
    QTest::newRow("mode 2 no longitude") << other << plain << QPointF(210, 50) << QString();
    QTest::newRow("mode 2 no end") << other << plain << QPointF(202, 75) << QString();
    QTest::newRow("mode 2 no end altitude") << other << plain << QPointF(210, 105) << QString();
    QTest::newRow("mode 2 metre scale")
        << other << texts({}, {}, QStringLiteral("250")) << QPointF(190, 100) << "250m";
    QTest::newRow("mode 2 still counts") << other << plain << QPointF(210, 25) << "3";
    QTest::newRow("interval 0") << degrees << plain << QPointF(210, 35) << "s";
    QTest::newRow("negative interval") << negativeInterval << plain << QPointF(210, 35) << "-5s";
    QTest::newRow("no point counted") << TrackCase {} << plain << QPointF(210, 25) << "";
    // Braces pass an empty string; the default of texts() comes in only where an argument is left
    // out. The caption must stay on the page, with its tab, when there is nothing to put after it.
    QTest::newRow("empty note") << THREE_METRIC << texts({}, {}) << QPointF(130, 25) << "注釈：\t";
    QTest::newRow("empty file name")
        << THREE_METRIC << texts({}, {}) << QPointF(80, 20) << "描写ファイル名　";
    QTest::newRow("scale text kept")
        << THREE_METRIC << texts({}, {}, QStringLiteral("1234m")) << QPointF(190, 100) << "1234m";
    QTest::newRow("scale number, metres")
        << THREE_METRIC << texts({}, {}, QStringLiteral("250")) << QPointF(190, 100) << "250m";
    QTest::newRow("scale number, degrees")
        << degrees << texts({}, {}, QStringLiteral("0.5")) << QPointF(190, 100) << ".5°";
    QTest::newRow("screen's degree scale kept")
        << degrees << texts({}, {}, QStringLiteral(".0123°")) << QPointF(190, 100) << ".0123°";
}

void TestReportLayout::pageTexts()
{
    QFETCH(TrackCase, sample);
    QFETCH(ReportTexts, reportTexts);
    QFETCH(QPointF, at);
    QFETCH(QString, expected);

    auto track = makeTrack(sample);
    RecordingCanvas canvas;
    QVERIFY(layoutReport(canvas, *track, reportTexts));
    QCOMPARE(canvas.textAt(at), expected);
    // Whatever text the row is about, the whole page is searched. A track without points has no
    // offset to scale by, and a NaN from that must not reach the position of a text.
    for (const RecordingCanvas::Text &text : canvas.texts) {
        QVERIFY2(!text.text.contains(QLatin1Char('<')), qPrintable(text.text));
        QVERIFY(!std::isnan(text.at.x()) && !std::isnan(text.at.y()));
    }
}

void TestReportLayout::dateLine_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("9:05, 7 Feb 2005")
        << QDateTime(QDate(2005, 2, 7), QTime(9, 5)) << " 2005 年 2 月 7 日 9 : 5 ";
    QTest::newRow("end of a year")
        << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << " 2026 年 12 月 31 日 23 : 59 ";
    QTest::newRow("midnight") << QDateTime(QDate(2010, 1, 1), QTime(0, 0))
                              << " 2010 年 1 月 1 日 0 : 0 ";
}

void TestReportLayout::dateLine()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, expected);

    // The items alternate between number and text: year, 年, month, 月, day, 日, hour, colon, minute.
    // Even indices therefore hold the numbers. Seconds are left out, so 23:59:59 gives 23 : 59.
    const QList<PrintItem> items = reportDateLine(now);
    QCOMPARE(items.size(), 9);
    QString line;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Numbers go as whole numbers, so the device writes their sign place and trailing space.
        QCOMPARE(std::holds_alternative<qint64>(items[i].value), i % 2 == 0);
        QCOMPARE(items[i].separator, i == 8 ? PrintSeparator::EndOfLine : PrintSeparator::Join);
        line += std::holds_alternative<qint64>(items[i].value)
            ? printedInteger(std::get<qint64>(items[i].value))
            : std::get<QString>(items[i].value);
    }
    QCOMPARE(line, expected);
}

void TestReportLayout::scaleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QString>("expected");
    // A bare number is written anew with the unit of its mode, ° for 0 and m for 1 and 2: the zero
    // before the point goes, and 12.34567 is rounded to 12.3457. A text that already carries its
    // unit is kept as it is.
    QTest::newRow("screen metres") << "1234m" << 1 << "1234m";
    QTest::newRow("screen degrees") << ".0123°" << 0 << ".0123°";
    QTest::newRow("whole metres") << "250" << 1 << "250m";
    QTest::newRow("mode 2 metres") << "250" << 2 << "250m";
    QTest::newRow("half degree") << "0.5" << 0 << ".5°";
    QTest::newRow("rounded degrees") << "+12.34567" << 0 << "12.3457°";
    QTest::newRow("spaces and exponent") << " -2.5e1 " << 1 << "-25m";
    QTest::newRow("point first") << ".25" << 0 << ".25°";
    QTest::newRow("zero metres") << "0" << 1 << "m";
    // From this row on the text comes back exactly as given, spaces included and with no unit
    // added. 1e400 and 1e20 are written like numbers but are left alone for their size; the first
    // does not fit a double, the second does.
    QTest::newRow("empty") << "" << 1 << "";
    QTest::newRow("spaces only") << "   " << 1 << "   ";
    QTest::newRow("lone point") << "." << 0 << ".";
    QTest::newRow("comma") << "1,5" << 1 << "1,5";
    QTest::newRow("two points") << "1.2.3" << 1 << "1.2.3";
    QTest::newRow("inner space") << "1 5" << 1 << "1 5";
    QTest::newRow("hex") << "0x10" << 1 << "0x10";
    QTest::newRow("infinity") << "inf" << 1 << "inf";
    QTest::newRow("beyond double") << "1e400" << 1 << "1e400";
    QTest::newRow("wider than a page") << "1e20" << 1 << "1e20";
    QTest::newRow("full-width digits") << "１２" << 1 << "１２";
}

void TestReportLayout::scaleText()
{
    QFETCH(QString, text);
    QFETCH(int, coordMode);
    QFETCH(QString, expected);
    QCOMPARE(reportScaleText(text, coordMode), expected);
}

void TestReportLayout::outsideTextsLimits_data()
{
    // The numbers follow from the neighbours on the page: 201 from the caption at 202,20, 209 from
    // the count at 210,25, and 204 from the altitude caption at 205,100. Mode 2 lacks that last
    // caption, so the scale may run to the edge.
    QTest::addColumn<int>("coordMode");
    QTest::addColumn<QStringList>("limits");
    // Each text from outside ends 1 mm before the next text on its line, or at the page's edge;
    // the fixed captions have no limit.
    const QStringList header { "80,20 to 201", "130,25 to 209", "210,25 to edge",
        "210,35 to edge" };
    const QStringList fixValues { "210,50 to edge", "210,60 to edge", "210,70 to edge",
        "210,85 to edge", "210,95 to edge", "210,105 to edge" };
    QTest::newRow("degrees") << 0 << header + QStringList { "190,100 to 204" } + fixValues;
    QTest::newRow("fixes") << 1 << header + QStringList { "190,100 to 204" } + fixValues;
    // Without the origin and end block nothing stands right of the scale.
    QTest::newRow("no fixes") << 2 << header + QStringList { "190,100 to edge" };
}

void TestReportLayout::outsideTextsLimits()
{
    QFETCH(int, coordMode);
    QFETCH(QStringList, limits);
    TrackCase sample = THREE_METRIC;
    sample.coordMode = coordMode;
    auto track = makeTrack(sample);
    RecordingCanvas canvas;
    QVERIFY(layoutReport(canvas, *track, texts()));
    QStringList found;
    // An infinite right end means that no text follows on the line, and is written as "edge". Both
    // lists are sorted before the comparison, so the order in which the limits were recorded does
    // not matter.
    for (const RecordingCanvas::Limit &limit : std::as_const(canvas.limits)) {
        QCOMPARE(limit.minPoints, 6.0);
        found << QStringLiteral("%1,%2 to %3")
                     .arg(limit.at.x())
                     .arg(limit.at.y())
                     .arg(std::isinf(limit.rightMm) ? QStringLiteral("edge")
                                                    : QString::number(limit.rightMm));
    }
    found.sort();
    limits.sort();
    QCOMPARE(found, limits);
}

QTEST_APPLESS_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
