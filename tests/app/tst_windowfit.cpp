// How the window meets a screen: the design's size where the screen's free area holds it, else
// that area, with room for the one scroll bar that comes.

#include "windowfit.h"

#include <QTest>

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void placed_data();
    void placed();
};

namespace {

// The design's client area within openbox's frame, 867 x 867 outside; scroll bars 14 across.
const QSize DESIGN(865, 842);
const QMargins FRAME(1, 20, 1, 5);
constexpr int BAR = 14;

} // namespace

void TestWindowFit::fit_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("1280 x 1024: the design's") << QSize(1280, 1024) << DESIGN << false;
    QTest::newRow("exactly the design's outer size") << QSize(867, 867) << DESIGN << false;
    QTest::newRow("1366 x 768: as tall as the area, wider by the bar")
        << QSize(1366, 768) << QSize(865 + BAR, 768 - 25) << true;
    QTest::newRow("a panel of 32 below") << QSize(1366, 736) << QSize(865 + BAR, 736 - 25) << true;
    QTest::newRow("narrow and tall: as wide as the area, taller by the bar")
        << QSize(800, 1200) << QSize(800 - 2, 842 + BAR) << true;
    QTest::newRow("no room for the bar across: both ways scroll")
        << QSize(870, 768) << QSize(870 - 2, 768 - 25) << true;
    QTest::newRow("the bar just fits beside")
        << QSize(867 + BAR, 768) << QSize(865 + BAR, 768 - 25) << true;
    QTest::newRow("smaller both ways") << QSize(800, 600) << QSize(798, 575) << true;
}

void TestWindowFit::fit()
{
    QFETCH(QSize, available);
    const WindowFit fit = fitWindow(DESIGN, FRAME, available, BAR);
    QTEST(fit.client, "client");
    QTEST(fit.scrolls, "scrolls");
    // Whatever the screen, the window with its frame lies within the free area.
    QVERIFY(fit.client.width() + 2 <= available.width());
    QVERIFY(fit.client.height() + 25 <= available.height());
}

void TestWindowFit::placed_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("at");

    const QRect laptop(0, 0, 1366, 768);
    QTest::newRow("within: stays") << QRect(100, 0, 881, 768) << laptop << QPoint(100, 0);
    QTest::newRow("below the bottom edge: up")
        << QRect(100, 40, 881, 768) << laptop << QPoint(100, 0);
    QTest::newRow("past the right edge: left")
        << QRect(600, 0, 881, 768) << laptop << QPoint(1366 - 881, 0);
    QTest::newRow("under a panel at the top: down")
        << QRect(0, 0, 881, 736) << QRect(0, 32, 1366, 736) << QPoint(0, 32);
    QTest::newRow("larger than the area: at its top-left")
        << QRect(50, 50, 1400, 800) << laptop << QPoint(0, 0);
}

void TestWindowFit::placed()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QTEST(placeWithin(frame, available), "at");
}

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
