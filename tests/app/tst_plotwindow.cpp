// The plot in the window: where the surface goes, what "グラフ処理" copies into the settings
// panel, what a double-click redraws, and the view the settings panel and the mouse choose.

#include "dirlist.h"
#include "form1.h"
#include "modaluser.h"
#include "plotsurface.h"
#include "reportprinting.h"
#include "viewfields.h"

#include <QApplication>
#include <QPrinterInfo>
#include <QPushButton>
#include <QWheelEvent>

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

class TestPlotWindow : public QObject
{
    Q_OBJECT

private slots:
    void plotOfAnOpenedTrack();
    void otherModeKeepsTheOriginAndEndFields();
    void settingsPanelSetsTheView();
    void typedOriginMovesAMetricTrack();
    void unreadableFieldsChangeNothing_data();
    void unreadableFieldsChangeNothing();
    void mouseZoomsAndPans();
    void pagePrintsTheViewOnScreen();
};

namespace {

// Three points in degrees: 0.01 degrees east of point 1, then 0.005 degrees north.
constexpr char DEGREE_TRACK[] = "3 2 0 0\r\n139.5 35.25 10\r\n139.51 35.25 11\r\n"
                                "139.51 35.255 12\r\n";

// A window in which the track file `name` holding `contents` was opened through the open panel
// and drawn; `ready` says whether that worked.
struct PlottedTrack
{
    PlottedTrack(const QString &name, const QByteArray &contents)
    {
        QFile file(dir.filePath(name));
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(contents) < 0)
            return;
        file.close();
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        QTest::mouseClick(window.findChild<QWidget *>("start"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QWidget *>("Command3"), Qt::LeftButton);
        if (!window.findChild<DirList *>("Dir2")->setDirectory(dir.path()))
            return;
        auto *files = window.findChild<QListWidget *>("File2");
        files->setCurrentItem(files->findItems(name, Qt::MatchExactly).value(0));
        QTest::mouseClick(window.findChild<QWidget *>("Command4"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QWidget *>("graph_disp"), Qt::LeftButton);
        ready = surface->isVisible();
    }

    QTemporaryDir dir;
    Form1 window { QStringLiteral("/dev/null") };
    PlotSurface *surface = window.findChild<PlotSurface *>("Picture1");
    bool ready = false;
};

// Three metric points east and then north, with fixes west and south of Greenwich.
constexpr char METRIC_TRACK[] = "3 5 1 0\r\n-139.5 -35.25 -3.4\r\n0 0 0\r\n100 0 0\r\n"
                                "100 50 0\r\n139.5 35.25 3.4\r\n";

QLineEdit *field(Form1 &window, const char *name)
{
    return window.findChild<QLineEdit *>(QLatin1String(name));
}

QStringList panelTexts(Form1 &window)
{
    return { field(window, "Text19")->text(), field(window, "Text20")->text(),
        field(window, "Text21")->text(), field(window, "Text8")->text() };
}

void typeInto(Form1 &window, const char *name, const QString &text)
{
    // Key clicks carry Latin-1 only: the text is set as an input method would.
    field(window, name)->setText(text);
}

void press(Form1 &window, const char *name)
{
    QTest::mouseClick(window.findChild<QPushButton *>(QLatin1String(name)), Qt::LeftButton);
}

QPointF pointAt(Form1 &window, int i)
{
    return { window.track().plotX[i], window.track().plotY[i] };
}

bool near(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

QString text(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

void TestPlotWindow::plotOfAnOpenedTrack()
{
    ModalUser user;
    PlottedTrack plot(QStringLiteral("three.trk"), METRIC_TRACK);
    QVERIFY(plot.ready);
    Form1 &window = plot.window;
    PlotSurface *surface = plot.surface;
    QCOMPARE(user.messages(), QStringList());

    // 650, 650 and 10400 x 10400 twips in the 13000-twip window.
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
    QCOMPARE(text("Text16"), QStringLiteral("北緯35.25°"));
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
    QCOMPARE(user.messages(), QStringList());

    // A picture whose density no longer matches the screen's is made and drawn anew.
    surface->image().setDevicePixelRatio(3);
    surface->repaint();
    QTRY_COMPARE(surface->image(), drawn);
    QCOMPARE(surface->image().devicePixelRatio(), surface->devicePixelRatioF());
}

void TestPlotWindow::otherModeKeepsTheOriginAndEndFields()
{
    ModalUser user;
    PlottedTrack plot(QStringLiteral("mode2.trk"), "2 7 2 0\r\n0 0 0\r\n-120 30 0\r\n");
    QVERIFY(plot.ready);
    QCOMPARE(user.messages(), QStringList());
    QStringList shown;
    for (const char *name : { "Text14", "Text8", "Text9", "Text18", "Text10", "Text11", "Text12",
             "Text15", "Text16", "Text17" })
        shown << field(plot.window, name)->text();
    QCOMPARE(shown,
        (QStringList { u"mode2.trk"_qs, u"120m"_qs, u"2"_qs, u"7s"_qs, u"text10"_qs, u"text11"_qs,
            u"text12"_qs, u"Text15"_qs, u"Text16"_qs, u"Text17"_qs }));
}

void TestPlotWindow::settingsPanelSetsTheView()
{
    ModalUser user;
    PlottedTrack plot(QStringLiteral("degrees.trk"), DEGREE_TRACK);
    QVERIFY(plot.ready);
    Form1 &window = plot.window;
    PlotSurface *surface = plot.surface;
    const QImage automatic = surface->image().copy();
    const QStringList filled = panelTexts(window);
    QCOMPARE(filled, (QStringList { u"東経139.5°"_qs, u"北緯35.25°"_qs, u".01°"_qs, u".01°"_qs }));
    const QPointF third = pointAt(window, 3);

    // "決定" on the fields as filled changes nothing.
    press(window, "Command7");
    QCOMPARE(surface->image(), automatic);
    QCOMPARE(panelTexts(window), filled);
    QCOMPARE(pointAt(window, 3), third);

    // Point 3 at the centre, 0.005 degrees to the frame box, typed in plain and full-width forms.
    typeInto(window, "Text19", u"139.51"_qs);
    typeInto(window, "Text20", u"北緯３５．２５５°"_qs);
    typeInto(window, "Text21", u".005"_qs);
    press(window, "Command7");
    QCOMPARE(user.messages(), QStringList());
    // Single-precision points lie a few twips off the typed degrees.
    QVERIFY2(near(pointAt(window, 3), { 5200, 5200 }, 8), qPrintable(text(pointAt(window, 3))));
    // Point 2 lies the width south of the centre: on the frame box's bottom edge.
    QVERIFY2(near(pointAt(window, 2), { 5200, 9360 }, 8), qPrintable(text(pointAt(window, 2))));
    const QImage &chosen = surface->image();
    QCOMPARE(chosen.pixelColor(347, 624), QColor(Qt::black));
    QCOMPARE(chosen.pixelColor(347, 347), QColor(Qt::black));
    QCOMPARE(chosen.pixelColor(69, 200), QColor(Qt::red)); // the frame stays where it was
    // Point 1 lies 0.01 degrees west: outside the surface, its segment cut at the edge.
    QVERIFY(pointAt(window, 1).x() < 0);
    QCOMPARE(chosen.pixelColor(0, 624), QColor(Qt::cyan));
    QCOMPARE(panelTexts(window),
        (QStringList { u"東経139.51°"_qs, u"北緯35.255°"_qs, u".005°"_qs, u".005°"_qs }));

    // "取消" gives back the automatic picture and fields.
    press(window, "Command8");
    QCOMPARE(surface->image(), automatic);
    QCOMPARE(panelTexts(window), filled);
    QCOMPARE(pointAt(window, 3), third);
    QCOMPARE(user.messages(), QStringList());
}

void TestPlotWindow::typedOriginMovesAMetricTrack()
{
    ModalUser user;
    PlottedTrack plot(QStringLiteral("three.trk"), METRIC_TRACK);
    QVERIFY(plot.ready);
    Form1 &window = plot.window;
    // 0.0011 degrees east and 0.0009 north of the origin fix: 100.1106 m east and 99.8506 m north
    // on the WGS84 ellipsoid, by an independent geodesy library. At 41.6 twips a metre point 2,
    // 100 m east of point 1, lands that far from the centre.
    typeInto(window, "Text19", u"西経139.4989°"_qs);
    typeInto(window, "Text20", u"-35.2491"_qs);
    press(window, "Command7");
    QCOMPARE(user.messages(), QStringList());
    const QPointF expected(5200 + (100 - 100.1106) * 41.6, 5200 + 99.8506 * 41.6);
    QVERIFY2(near(pointAt(window, 2), expected, 0.5), qPrintable(text(pointAt(window, 2))));
    QCOMPARE(field(window, "Text19")->text(), u"西経139.4989°"_qs);
    QCOMPARE(field(window, "Text20")->text(), u"南緯35.2491°"_qs);
    QCOMPARE(field(window, "Text21")->text(), u"100m"_qs);
}

void TestPlotWindow::unreadableFieldsChangeNothing_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("longitude") << "Text19" << u"北緯35°"_qs << u"原点の経度「北緯35°」"_qs;
    QTest::newRow("latitude") << "Text20" << u"abc"_qs << u"原点の緯度「abc」"_qs;
    QTest::newRow("width of 0") << "Text21" << u"0"_qs << u"幅「0」"_qs;
    QTest::newRow("width in metres") << "Text21" << u"100m"_qs << u"幅「100m」"_qs;
}

void TestPlotWindow::unreadableFieldsChangeNothing()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ModalUser user;
    PlottedTrack plot(QStringLiteral("degrees.trk"), DEGREE_TRACK);
    QVERIFY(plot.ready);
    Form1 &window = plot.window;
    PlotSurface *surface = plot.surface;
    const QImage automatic = surface->image().copy();
    typeInto(window, "Text21", u".002"_qs);
    typeInto(window, qPrintable(fieldName), typed);
    press(window, "Command7");
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().startsWith(message), qPrintable(user.messages().first()));
    QCOMPARE(surface->image(), automatic);
    QCOMPARE(field(window, "Text8")->text(), u".01°"_qs);
}

void TestPlotWindow::mouseZoomsAndPans()
{
    ModalUser user;
    PlottedTrack plot(QStringLiteral("degrees.trk"), DEGREE_TRACK);
    QVERIFY(plot.ready);
    Form1 &window = plot.window;
    PlotSurface *surface = plot.surface;

    // One notch away from the user, over point 3: it stays under the pointer, the rest comes
    // closer to it, and the width is 0.8 of what it was.
    const QPointF third = pointAt(window, 3);
    const QPointF first = pointAt(window, 1);
    const QPointF cursor = third / 15;
    QWheelEvent wheel(cursor, surface->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    QVERIFY2(near(pointAt(window, 3), third, 0.01), qPrintable(text(pointAt(window, 3))));
    QVERIFY(near(pointAt(window, 1), third + (first - third) / 0.8, 0.01));
    QCOMPARE(field(window, "Text8")->text(), u".008°"_qs);
    QCOMPARE(field(window, "Text21")->text(), u".008°"_qs);
    // The fields say where the centre now is.
    const double twipsPerDegree = 4160 / 0.008;
    const double centreLon = 139.5 + (5200 - pointAt(window, 1).x()) / twipsPerDegree;
    QVERIFY(std::abs(centreLon - 139.502) < 1e-6);
    QVERIFY(
        std::abs(*readLongitudeField(field(window, "Text19")->text()).value - centreLon) < 6e-5);

    // A drag of 30 pixels right and 20 down moves what is shown with it.
    const QPointF before = pointAt(window, 1);
    const QPoint from(200, 200);
    QMouseEvent down(QEvent::MouseButtonPress, from, surface->mapToGlobal(from), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &down);
    for (const QPoint to : { QPoint(215, 210), QPoint(230, 220) }) {
        QMouseEvent move(QEvent::MouseMove, to, surface->mapToGlobal(to), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPoint(230, 220),
        surface->mapToGlobal(QPoint(230, 220)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &release);
    QVERIFY2(near(pointAt(window, 1), before + QPointF(450, 300), 0.01),
        qPrintable(text(pointAt(window, 1))));
    const double lon = *readLongitudeField(field(window, "Text19")->text()).value;
    const double lat = *readLatitudeField(field(window, "Text20")->text()).value;
    QVERIFY(std::abs(lon - (centreLon - 450 / twipsPerDegree)) < 6e-5);
    QVERIFY(std::abs(lat - (35.25 + (before.y() + 300 - 5200) / twipsPerDegree)) < 6e-5);
    QCOMPARE(field(window, "Text21")->text(), u".008°"_qs);

    // A double-click redraws at the view in effect; "決定" then keeps it as it is.
    const QImage panned = surface->image().copy();
    surface->image().fill(Qt::white);
    QTest::mouseDClick(surface, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(surface->image(), panned);
    press(window, "Command7");
    QCOMPARE(surface->image(), panned);
    QVERIFY(near(pointAt(window, 1), before + QPointF(450, 300), 0.01));
    QCOMPARE(user.messages(), QStringList());
}

void TestPlotWindow::pagePrintsTheViewOnScreen()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a default printer is still visible although CUPS_SERVER points nowhere");
    PlottedTrack plot(QStringLiteral("degrees.trk"), DEGREE_TRACK);
    QVERIFY(plot.ready);
    Form1 &window = plot.window;
    QTemporaryDir &dir = plot.dir;
    const auto printTo = [&](const QString &name) {
        ModalUser user;
        user.expect(QLatin1String(REPORT_PDF_QUESTION_NAME), [](QWidget *box) {
            static_cast<QMessageBox *>(box)->button(QMessageBox::Yes)->click();
        });
        user.expect(QLatin1String(REPORT_PDF_DIALOG_NAME), [path = dir.filePath(name)](QWidget *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        press(window, "Command6");
        QVERIFY(user.allAnswered());
        QCOMPARE(user.unexpected(), QStringList());
        QCOMPARE(user.messages(), QStringList());
        QVERIFY(QFile::exists(dir.filePath(name)));
    };

    // The automatic view: point 2 on the frame's right edge, 75 mm east of the centre.
    printTo(QStringLiteral("automatic.pdf"));
    QCOMPARE(pointAt(window, 2), QPointF(200, 105));
    // Point 3 at the centre, 0.0025 degrees to the frame: the page shows the same.
    typeInto(window, "Text19", u"139.51"_qs);
    typeInto(window, "Text20", u"35.255"_qs);
    typeInto(window, "Text21", u"0.0025"_qs);
    press(window, "Command7");
    printTo(QStringLiteral("view.pdf"));
    QVERIFY2(near(pointAt(window, 3), { 125, 105 }, 0.2), qPrintable(text(pointAt(window, 3))));
    QVERIFY2(near(pointAt(window, 2), { 125, 255 }, 0.2), qPrintable(text(pointAt(window, 2))));
}

int main(int argc, char **argv)
{
    // Qt asks CUPS for its printers: with the server's socket missing there is none, and the page
    // is offered as a PDF file.
    qputenv("CUPS_SERVER", "/nonexistent/qelvo-test/cups.sock");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QApplication app(argc, argv);
    TestPlotWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_plotwindow.moc"
