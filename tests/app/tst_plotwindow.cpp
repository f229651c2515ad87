// The plot in the window: where the surface goes, what "グラフ処理" copies into the settings
// panel, and what a double-click redraws.

#include "dirlist.h"
#include "form1.h"
#include "modalwatcher.h"
#include "plotsurface.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

class TestPlotWindow : public QObject
{
    Q_OBJECT

private slots:
    void plotOfAnOpenedTrack();
};

void TestPlotWindow::plotOfAnOpenedTrack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // Three metric points east and then north, with fixes west and south of Greenwich.
        QFile file(dir.filePath(QStringLiteral("three.trk")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("3 5 1 0\r\n-139.5 -35.25 -3.4\r\n0 0 0\r\n100 0 0\r\n100 50 0\r\n"
                   "139.5 35.25 3.4\r\n");
    }
    ModalWatcher messages;
    Form1 window(QStringLiteral("/dev/null"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.findChild<QWidget *>("start"), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
    QVERIFY(window.findChild<DirList *>("Dir2")->setDirectory(dir.path()));
    auto *files = window.findChild<QListWidget *>("File2");
    files->setCurrentItem(files->findItems(QStringLiteral("three.trk"), Qt::MatchExactly).value(0));
    QTest::mouseClick(window.findChild<QWidget *>("Command4"), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QWidget *>("graph_disp"), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList());

    // 650, 650 and 10400 x 10400 twips in the 13000-twip window.
    auto *surface = window.findChild<PlotSurface *>("Picture1");
    QCOMPARE(surface->geometry(), QRect(43, 43, 693, 693));
    QVERIFY(surface->isVisible());
    const auto text = [&](const char *name) {
        return window.findChild<QLineEdit *>(QLatin1String(name))->text();
    };
    QCOMPARE(text("Text8"), QStringLiteral("100m"));
    QCOMPARE(text("Text9"), QStringLiteral("3"));
    QCOMPARE(text("Text18"), QStringLiteral("5s"));
    QCOMPARE(text("Text10"), QStringLiteral("西経139.5°"));
    QCOMPARE(text("Text11"), QStringLiteral("南緯35.25°"));
    QCOMPARE(text("Text12"), QStringLiteral("海抜－3ｍ"));
    QCOMPARE(text("Text15"), QStringLiteral("東経139.5°"));
    QCOMPARE(text("Text17"), QStringLiteral("海抜＋3ｍ"));
    QCOMPARE(text("Text14"), QStringLiteral("three.trk"));
    QCOMPARE(text("Text19"), text("Text10"));
    QCOMPARE(text("Text20"), text("Text11"));
    QCOMPARE(text("Text21"), text("Text8"));
    // The mapping used the exact surface size: 41.6 twips a metre.
    QCOMPARE(window.track().plotX[2], 9360.0f);
    QCOMPARE(window.track().plotY[3], 3120.0f);
    for (const char *name : { "graph_disp", "rs_start", "recieve_end", "start" })
        QVERIFY2(!window.findChild<QWidget *>(QLatin1String(name))->isVisible(), name);

    // A double-click redraws the same picture; the settings panel is not refreshed.
    const QImage drawn = surface->image().copy();
    QCOMPARE(drawn.pixelColor(346, 348), QColor(Qt::black)); // the dot of point 1, at the centre
    window.findChild<QLineEdit *>("Text19")->setText(QStringLiteral("edited"));
    surface->image().fill(Qt::white);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(surface->image(), drawn);
    QCOMPARE(text("Text19"), QStringLiteral("edited"));
    QCOMPARE(messages.texts(), QStringList());
}

QTEST_MAIN(TestPlotWindow)
#include "tst_plotwindow.moc"
