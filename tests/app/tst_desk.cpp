// The window at the user's desk: on the screen it is given, the plot placed as designed whatever
// the window's own size, a second track without a restart, a file given to the program or dropped
// onto it, the name box ready for typing, and names too long for their boxes.

#include "cutnames.h"
#include "dirlist.h"
#include "fakeloggerrun.h"
#include "filecontents.h"
#include "form1.h"
#include "modaluser.h"
#include "plotsurface.h"
#include "trackcompare.h"
#include "twips.h"
#include "windowcontrols.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace {

// The controls whose being seen makes up a screen.
const QStringList SCREEN_PARTS { "start", "end1", "Frame2", "Text2", "rs_start", "recieve_end",
    "frame1", "Frame3", "graph_disp", "Picture1", "Frame4", "Command6", "Text13", "backToChoice" };

// A metric track of three points with its origin and end, and a GPX track of two points.
const QByteArray THREE_POINTS = "3 1 1 0\r\n1 2 3\r\n0 0 0\r\n100 0 0\r\n100 50 0\r\n4 5 6\r\n";
const QByteArray TWO_POINTS_GPX = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
                                  "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                                  "<trkpt lat=\"35\" lon=\"135\"/><trkpt lat=\"35.01\" "
                                  "lon=\"135.02\"/></trkseg></trk></gpx>\n";
const QStringList LOGGER_TRACK { "--lockstep", "--generate", "12", "--mode", "1" };

const QString LONG_FILE = QStringLiteral("鴨川サイクリング（出町柳から嵐山まで）.trk");
const QString LONG_FOLDER = QStringLiteral("ドキュメントと記録の保管場所");

// All a user sees of the window's controls: which are seen and which enabled, what each text box
// and option button holds, the folder of each folder list and the entry chosen in each file list.
QStringList looks(const QWidget &window)
{
    QStringList lines;
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QString line = name + (w->isVisibleTo(&window) ? u" seen"_qs : u" hidden"_qs)
            + (w->isEnabled() ? QString() : u" disabled"_qs);
        if (const auto *box = qobject_cast<const QLineEdit *>(w)) {
            line += u" 「%1」"_qs.arg(box->text());
        } else if (const auto *option = qobject_cast<const QRadioButton *>(w)) {
            line += option->isChecked() ? u" chosen"_qs : QString();
        } else if (const auto *folders = qobject_cast<const DirList *>(w)) {
            line += u" in "_qs + folders->directory();
        } else if (const auto *files = qobject_cast<const QListWidget *>(w)) {
            const QList<QListWidgetItem *> chosen = files->selectedItems();
            line += chosen.isEmpty() ? QString() : u" on "_qs + chosen.first()->text();
        }
        lines.append(line);
    }
    return lines;
}

QImage pictureOf(Form1 &window)
{
    return window.findChild<PlotSurface *>("Picture1")->image();
}

QScrollArea *clientAreaOf(Form1 &window)
{
    return window.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
}

// Whether the control lies whole within what the client area shows.
bool inView(Form1 &window, const char *name)
{
    const QWidget *viewport = clientAreaOf(window)->viewport();
    const auto *control = window.findChild<QWidget *>(QLatin1String(name));
    return viewport->rect().contains(
        QRect(control->mapTo(viewport, QPoint(0, 0)), control->size()));
}

// The name a tooltip over the entry text of the list name shows; empty when none comes.
QString tipOver(Form1 &window, const char *name, const QString &text)
{
    auto *list = window.findChild<QListWidget *>(QLatin1String(name));
    QListWidgetItem *item = nullptr;
    for (int row = 0; row < list->count() && !item; ++row) {
        if (list->item(row)->text().trimmed() == text)
            item = list->item(row);
    }
    if (!item)
        return u"(no entry %1)"_qs.arg(text);
    // A tooltip goes a moment after it is told to.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return u"(a tooltip stays)"_qs;
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QImage rendered(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether two pictures of a box look alike: where a glyph's smoothed edge is cut a pixel short,
// that pixel is a shade off; a character cut in half leaves pixels unlike by far more.
bool alike(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 32 || std::abs(qGreen(p) - qGreen(q)) > 32
                || std::abs(qBlue(p) - qBlue(q)) > 32)
                return false;
        }
    }
    return true;
}

// What of its text a box shows: the longest beginning, cut between whole characters, that looks
// as the box does, drawn whole in a plain box of the box's make; null when none does. The whole
// text is one where it fits; where it does not, a plain box draws it cut wherever its edge falls.
QString shownOf(QLineEdit *box)
{
    const QImage seen = rendered(box);
    QLineEdit plain(box->parentWidget());
    plain.setGeometry(box->geometry());
    plain.setFrame(box->hasFrame());
    plain.setFont(box->font());
    plain.show();
    const QString text = box->text();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    QList<qsizetype> ends;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary())
        ends.prepend(end);
    if (!box->toolTip().isEmpty())
        ends.removeFirst();
    for (qsizetype end : ends) {
        plain.setText(text.left(end));
        plain.setCursorPosition(0);
        if (alike(rendered(&plain), seen))
            return text.left(end);
    }
    return {};
}

// The room a box has for its text, in pixels, as a plain box of its make draws it.
int roomIn(QLineEdit *box)
{
    QStyleOptionFrame panel;
    panel.initFrom(box);
    panel.lineWidth = box->hasFrame()
        ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box)
        : 0;
    return box->style()->subElementRect(QStyle::SE_LineEditContents, &panel, box).width() - 2;
}

// The name seen in box, a long one that does not fit: its tooltip carries all of it, and what is
// seen of it is its characters that fit whole, every one of them, and nothing of the next.
void expectWholeCharactersSeen(QLineEdit *box, const QString &name)
{
    QCOMPARE(box->text(), name);
    QCOMPARE(box->toolTip(), name);
    const QString shown = shownOf(box);
    QVERIFY2(!shown.isEmpty() && shown.size() < name.size(),
        qPrintable(u"%1 shows no whole characters of %2"_qs.arg(box->objectName(), name)));
    QVERIFY2(box->fontMetrics().horizontalAdvance(shown) <= roomIn(box),
        qPrintable(u"%1 shows 「%2」, cut"_qs.arg(box->objectName(), shown)));
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    graphemes.setPosition(int(shown.size()));
    const qsizetype next = graphemes.toNextBoundary();
    QVERIFY2(box->fontMetrics().horizontalAdvance(name.left(next)) > roomIn(box),
        qPrintable(u"%1 shows only 「%2」 of 「%3」"_qs.arg(box->objectName(), shown, name)));
}

} // namespace

class TestDesk : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowOnItsScreen();
    void plotPlacedAsDesigned_data();
    void plotPlacedAsDesigned();
    void secondTrack_data();
    void secondTrack();
    void wayBackByKeyboard_data();
    void wayBackByKeyboard();
    void givenFile_data();
    void givenFile();
    void drops_data();
    void drops();
    void nameBoxReadyForTyping();
    void cutNamesShownWhole();
    void driveCutShownWhole();
    void panelsReadWhenOpened();

private:
    void reach(Form1 &window, const QString &step);
    // Points the program's device at a fake logger started anew, for one transfer.
    void startLogger();

    QTemporaryDir m_dir;
    QString m_previousDir;
    QString m_device; // a link that leads to the fake logger of the moment
    QList<std::shared_ptr<FakeLoggerRun>> m_loggers;
};

void TestDesk::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tracks"))));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("three.trk")), THREE_POINTS));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("tracks/walk.trk")), THREE_POINTS));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("tracks/walk.gpx")), TWO_POINTS_GPX));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("tracks/bad.trk")), "3 1 0 0\r\n1 2\r\n"));
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_device = m_dir.filePath(QStringLiteral("logger"));
}

void TestDesk::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_loggers.clear();
}

void TestDesk::startLogger()
{
    auto logger = std::make_shared<FakeLoggerRun>();
    const QString pty = logger->start(LOGGER_TRACK);
    QVERIFY(!pty.isEmpty());
    QFile::remove(m_device);
    QVERIFY(QFile::link(pty, m_device));
    m_loggers.append(logger);
}

// Takes one step of the work, as the mouse does: "show", "start", "receive" (to the plot, the
// track saved under the name the panel offers), "open" (three.trk, to the plot), "dead end" (the
// open panel's 取消 after 開始), "back".
void TestDesk::reach(Form1 &window, const QString &step)
{
    if (step == QLatin1String("show")) {
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    } else if (step == QLatin1String("start")) {
        clickControl(window, QStringLiteral("start"));
    } else if (step == QLatin1String("receive")) {
        startLogger();
        clickControl(window, QStringLiteral("Command3"));
        clickControl(window, QStringLiteral("rs_start"));
        QVERIFY(m_loggers.last()->finish());
        clickControl(window, QStringLiteral("Command1"));
        clickControl(window, QStringLiteral("graph_disp"));
    } else if (step == QLatin1String("open") || step == QLatin1String("dead end")) {
        QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
        clickControl(window, QStringLiteral("Command3"));
        if (step == QLatin1String("dead end")) {
            clickControl(window, QStringLiteral("Command5"));
            return;
        }
        clickListEntry(window, QStringLiteral("File2"), QStringLiteral("three.trk"));
        clickControl(window, QStringLiteral("Command4"));
        clickControl(window, QStringLiteral("graph_disp"));
    } else if (step == QLatin1String("back")) {
        clickControl(window, QStringLiteral("backToChoice"));
    } else {
        QFAIL(qPrintable(u"no step "_qs + step));
    }
}

// The window takes the screen's free area where that cannot hold it, and scrolls; the design's
// layout stays within. Run on a screen that holds the window and on one of 1366 x 768.
void TestDesk::windowOnItsScreen()
{
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    reach(window, QStringLiteral("show"));
    const QRect available = window.screen()->availableGeometry();
    QScrollArea *client = clientAreaOf(window);
    QVERIFY(client);
    const bool holds = available.height() >= 867 && available.width() >= 867;
    QTRY_VERIFY(available.contains(window.frameGeometry()));
    if (holds) {
        QCOMPARE(window.frameGeometry().size(), QSize(867, 867));
        QVERIFY(!client->verticalScrollBar()->isVisible());
        QVERIFY(!client->horizontalScrollBar()->isVisible());
    } else {
        // As tall as the area, as wide as the design's and its scroll bar.
        QCOMPARE(window.frameGeometry().height(), available.height());
        QVERIFY(client->verticalScrollBar()->isVisible());
        QVERIFY(!client->horizontalScrollBar()->isVisible());
    }
    // The design's places, within the client area, whatever it shows of it.
    QCOMPARE(window.findChild<QWidget *>("start")->geometry(), twipsRect(6360, 11640, 975, 375));
    QCOMPARE(window.findChild<QWidget *>("Frame3")->geometry(), twipsRect(5400, 3720, 3735, 3735));

    // Every control that gets the keyboard on the way to the plot and its print is in view.
    QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget *>("start"));
    QVERIFY(inView(window, "start"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QVERIFY(inView(window, "Command3"));
    reach(window, QStringLiteral("open"));
    QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget *>("Text13"));
    QVERIFY(inView(window, "Text13"));
    window.findChild<QWidget *>("Command6")->setFocus(Qt::TabFocusReason);
    QVERIFY(inView(window, "Command6"));
    QVERIFY(inView(window, "backToChoice"));
    QCOMPARE(user.messages(), QStringList());
}

void TestDesk::plotPlacedAsDesigned_data()
{
    QTest::addColumn<QString>("before"); // what is done to the window before its plot

    QTest::newRow("as shown") << "";
    QTest::newRow("maximized") << "maximize";
    QTest::newRow("made larger") << "larger";
    QTest::newRow("made smaller") << "smaller";
}

// Whatever size the window has, the plot's surface lies where the design's window puts it, and the
// picture and the fields over it are the same; the window asks for no maximize.
void TestDesk::plotPlacedAsDesigned()
{
    QFETCH(QString, before);
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    reach(window, QStringLiteral("show"));
    const QSize shown = window.size();
    if (before == QLatin1String("maximize"))
        window.showMaximized();
    else if (before == QLatin1String("larger"))
        window.resize(shown + QSize(300, 120));
    else if (before == QLatin1String("smaller"))
        window.resize(shown - QSize(200, 300));
    if (!before.isEmpty())
        QTRY_VERIFY(window.size() != shown);
    reach(window, QStringLiteral("start"));
    reach(window, QStringLiteral("open"));

    QCOMPARE(window.findChild<QWidget *>("Picture1")->geometry(), QRect(43, 43, 693, 693));
    Form1 designed(QStringLiteral("/dev/null"));
    reach(designed, QStringLiteral("show"));
    reach(designed, QStringLiteral("start"));
    reach(designed, QStringLiteral("open"));
    QCOMPARE(pictureOf(window), pictureOf(designed));
    QCOMPARE(looks(window), looks(designed));
}

void TestDesk::secondTrack_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    QTest::newRow("receive, then open") << "receive"
                                        << "open";
    QTest::newRow("open, then receive") << "open"
                                        << "receive";
    QTest::newRow("receive, then receive") << "receive"
                                           << "receive";
    QTest::newRow("the open panel's 取消, then open") << "dead end"
                                                      << "open";
}

// After the first track, the way back leads to the process choice exactly as a new start and
// "開始" would: the one track at its start values, nothing printed on the window, the controls
// and both panels as at the start, the receive button enabled; the second track then shows nothing
// of the first.
void TestDesk::secondTrack()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    ModalUser user;
    Form1 window(m_device);
    const TrackRecord *held = &window.track();
    for (const QString &step : { u"show"_qs, u"start"_qs, first })
        reach(window, step);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(isSeen(window, QStringLiteral("backToChoice")));
    QVERIFY(first == QLatin1String("dead end") || window.track().pointCount > 0);
    window.findChild<QLineEdit *>("Text13")->setText(QStringLiteral("a note"));
    reach(window, QStringLiteral("back"));

    Form1 fresh(m_device);
    for (const QString &step : { u"show"_qs, u"start"_qs })
        reach(fresh, step);
    QCOMPARE(&window.track(), held);
    QCOMPARE(trackDifference(window.track(), TrackRecord()), QString());
    QVERIFY(window.segmentStarts().empty());
    QCOMPARE(window.surfaceLines(), QStringList());
    QCOMPARE(seenOf(window, SCREEN_PARTS), QStringList({ "end1", "Frame2" }));
    QCOMPARE(looks(window), looks(fresh));
    QCOMPARE(window.focusWidget(), window.findChild<QWidget *>("Command3"));

    reach(window, second);
    reach(fresh, second);
    QCOMPARE(trackDifference(window.track(), fresh.track()), QString());
    QCOMPARE(window.surfaceLines(), fresh.surfaceLines());
    QCOMPARE(looks(window), looks(fresh));
    QCOMPARE(pictureOf(window), pictureOf(fresh));
    QCOMPARE(user.messages(), QStringList());
}

void TestDesk::wayBackByKeyboard_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("the plot, by Tab") << "open";
    QTest::newRow("the open panel's 取消, the keyboard on it") << "dead end";
}

void TestDesk::wayBackByKeyboard()
{
    QFETCH(QString, from);
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    for (const QString &step : { u"show"_qs, u"start"_qs, from })
        reach(window, step);
    QWidget *back = window.findChild<QWidget *>("backToChoice");
    for (int tabs = 0; tabs < 40 && QApplication::focusWidget() != back; ++tabs)
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), back);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QCOMPARE(seenOf(window, SCREEN_PARTS), QStringList({ "end1", "Frame2" }));
}

void TestDesk::givenFile_data()
{
    QTest::addColumn<QString>(
        "how"); // "started with", "dropped at the start", "dropped at the choice"
    QTest::addColumn<QString>("file"); // in the folder tracks
    QTest::addColumn<int>("points"); // -1: refused

    for (const char *how : { "started with", "dropped at the start", "dropped at the choice" }) {
        QTest::addRow("%s a track file", how) << how << "walk.trk" << 3;
        QTest::addRow("%s a GPX file", how) << how << "walk.gpx" << 2;
        QTest::addRow("%s a bad file", how) << how << "bad.trk" << -1;
    }
}

// A file given to the program opens as the open panel's "決定" would and leads to "グラフ処理",
// both panels in its folder; one that cannot be read is told and leaves the window where it was.
void TestDesk::givenFile()
{
    QFETCH(QString, how);
    QFETCH(QString, file);
    QFETCH(int, points);
    const QString folder = m_dir.filePath(QStringLiteral("tracks"));
    const QString relative = u"tracks/"_qs + file;
    ModalUser user;
    Form1 window(
        QStringLiteral("/dev/null"), how == QLatin1String("started with") ? relative : QString());
    reach(window, QStringLiteral("show"));
    if (how != QLatin1String("started with")) {
        if (how == QLatin1String("dropped at the choice"))
            reach(window, QStringLiteral("start"));
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(m_dir.filePath(relative)) });
        const QPoint at(300, 400);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        QVERIFY(drop.isAccepted());
    }
    const QStringList before = how == QLatin1String("dropped at the choice")
        ? QStringList { "end1", "Frame2" }
        : QStringList { "start" };
    if (points < 0) {
        QTRY_COMPARE(user.messages().size(), 1);
        QVERIFY2(user.messages().first().contains(QStringLiteral("bad.trk")),
            qPrintable(user.messages().first()));
        QCOMPARE(seenOf(window, SCREEN_PARTS), before);
        QCOMPARE(trackDifference(window.track(), TrackRecord()), QString());
        QCOMPARE(window.findChild<DirList *>("Dir2")->directory(),
            QDir::toNativeSeparators(m_dir.path()));
        return;
    }
    QTRY_COMPARE(seenOf(window, SCREEN_PARTS), QStringList({ "end1", "graph_disp" }));
    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(window.track().pointCount, points);
    QCOMPARE(QApplication::focusWidget(), window.findChild<QWidget *>("graph_disp"));
    for (const char *list : { "Dir1", "Dir2" })
        QCOMPARE(window.findChild<DirList *>(list)->directory(), QDir::toNativeSeparators(folder));
    QCOMPARE(window.findChild<QListWidget *>("File2")->selectedItems().value(0)->text(), file);
    QCOMPARE(textOf(window, QStringLiteral("Text3")), file);
    clickControl(window, QStringLiteral("graph_disp"));
    QCOMPARE(textOf(window, QStringLiteral("Text14")), file);

    // The way back finds the panels in the folder they showed at the start: the file's, for a
    // program started with it.
    reach(window, QStringLiteral("back"));
    QCOMPARE(window.findChild<DirList *>("Dir2")->directory(),
        QDir::toNativeSeparators(how == QLatin1String("started with") ? folder : m_dir.path()));
}

void TestDesk::drops_data()
{
    QTest::addColumn<QString>(
        "screen"); // the window's screen: "start", "choice", "open panel", "plot"
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("taken");

    const QUrl walk = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("tracks/walk.trk")));
    QTest::newRow("a file at the start") << "start" << QList<QUrl> { walk } << true;
    QTest::newRow("a file at the choice") << "choice" << QList<QUrl> { walk } << true;
    QTest::newRow("a file at the open panel") << "open panel" << QList<QUrl> { walk } << false;
    QTest::newRow("a file at the plot") << "plot" << QList<QUrl> { walk } << false;
    QTest::newRow("two files") << "start" << QList<QUrl> { walk, walk } << false;
    QTest::newRow("a web address")
        << "start" << QList<QUrl> { QUrl(QStringLiteral("https://example.org/w.gpx")) } << false;
    QTest::newRow("no address") << "start" << QList<QUrl> {} << false;
}

// Only the start screen and the process choice take a file, and only one file of this machine.
void TestDesk::drops()
{
    QFETCH(QString, screen);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, taken);
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    reach(window, QStringLiteral("show"));
    if (screen != QLatin1String("start"))
        reach(window, QStringLiteral("start"));
    if (screen == QLatin1String("open panel")) {
        QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
        clickControl(window, QStringLiteral("Command3"));
    } else if (screen == QLatin1String("plot")) {
        reach(window, QStringLiteral("open"));
    }
    const QStringList before = looks(window);
    QMimeData data;
    data.setUrls(urls);
    if (urls.isEmpty())
        data.setText(QStringLiteral("walk.trk"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    if (taken) {
        QTRY_VERIFY(isSeen(window, QStringLiteral("graph_disp")));
        QCOMPARE(window.track().pointCount, 3);
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(looks(window), before);
    }
    QCOMPARE(user.messages(), QStringList());
}

// After a transfer the name box has the keyboard with its whole text chosen: what is typed
// replaces it.
void TestDesk::nameBoxReadyForTyping()
{
    ModalUser user;
    Form1 window(m_device);
    reach(window, QStringLiteral("show"));
    reach(window, QStringLiteral("start"));
    startLogger();
    clickControl(window, QStringLiteral("Command3"));
    clickControl(window, QStringLiteral("rs_start"));
    QVERIFY(m_loggers.last()->finish());
    auto *name = window.findChild<QLineEdit *>("Text1");
    // The waiting window gives the keyboard back.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(name->selectedText(), QStringLiteral("Text1"));
    for (const QChar c : QStringLiteral("ride.trk"))
        QTest::keyClick(QGuiApplication::focusWindow(), c.toLatin1());
    QCOMPARE(name->text(), QStringLiteral("ride.trk"));
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("ride.trk"))));
    QCOMPARE(user.messages(), QStringList());
}

// A name too long for its list or box shows in a tooltip whole, and what the box shows of it
// ends with a whole character; a name that fits has no tooltip.
void TestDesk::cutNamesShownWhole()
{
    QVERIFY(writeFile(m_dir.filePath(LONG_FILE), THREE_POINTS));
    QVERIFY(QDir().mkpath(m_dir.filePath(LONG_FOLDER)));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("a"))));
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    reach(window, QStringLiteral("show"));
    reach(window, QStringLiteral("start"));
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    clickControl(window, QStringLiteral("Command3"));

    QCOMPARE(tipOver(window, "File2", LONG_FILE), LONG_FILE);
    QCOMPARE(tipOver(window, "File2", QStringLiteral("three.trk")), QString());
    QCOMPARE(tipOver(window, "Dir2", LONG_FOLDER), LONG_FOLDER);
    QCOMPARE(tipOver(window, "Dir2", QStringLiteral("a")), QString());
    QCOMPARE(tipOver(window, "Dir1", LONG_FOLDER), LONG_FOLDER);

    clickListEntry(window, QStringLiteral("File2"), LONG_FILE);
    auto *text3 = window.findChild<QLineEdit *>("Text3");
    expectWholeCharactersSeen(text3, LONG_FILE);
    clickControl(window, QStringLiteral("Command4"));
    clickControl(window, QStringLiteral("graph_disp"));
    expectWholeCharactersSeen(window.findChild<QLineEdit *>("Text14"), LONG_FILE);

    // A name that fits is seen whole, with no tooltip.
    reach(window, QStringLiteral("back"));
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    clickControl(window, QStringLiteral("Command3"));
    clickListEntry(window, QStringLiteral("File2"), QStringLiteral("three.trk"));
    QCOMPARE(text3->toolTip(), QString());
    QCOMPARE(shownOf(text3), QStringLiteral("three.trk"));
    QCOMPARE(user.messages(), QStringList());
}

// A drive too long for the drive list is drawn up to "…" after a whole character and shows whole
// in its tooltip; one that fits has none.
void TestDesk::driveCutShownWhole()
{
    QWidget window;
    DriveList drives(&window);
    drives.setGeometry(twipsRect(120, 3240, 1575, 300));
    const QString drive = QStringLiteral("/media/user/鴨川サイクリングの記録");
    drives.addItems({ QStringLiteral("/"), drive });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto tip = [&drives] {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return u"(a tooltip stays)"_qs;
        const QPoint at = drives.rect().center();
        QHelpEvent help(QEvent::ToolTip, at, drives.mapToGlobal(at));
        QApplication::sendEvent(&drives, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tip(), QString());
    const QImage root = rendered(&drives);
    drives.setCurrentIndex(1);
    QCOMPARE(tip(), drive);
    // What is drawn is the name's last whole characters that fit with "…" behind them: the
    // picture of a plain list holding just that text, whole, where one holding the whole name
    // shows it cut at the list's edge.
    QComboBox plain(&window);
    plain.setGeometry(drives.geometry());
    plain.show();
    QStyleOptionComboBox option;
    option.initFrom(&plain);
    const int room
        = plain.style()
              ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &plain)
              .width()
        - 2;
    plain.addItem(drive);
    QVERIFY(!alike(rendered(&plain), rendered(&drives)));
    QString seen;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, drive);
    for (qsizetype end = graphemes.toNextBoundary(); end > 0 && end < drive.size();
         end = graphemes.toNextBoundary()) {
        const QString candidate = drive.left(end) + u"…"_qs;
        if (plain.fontMetrics().horizontalAdvance(candidate) > room)
            break;
        plain.setItemText(0, candidate);
        if (alike(rendered(&plain), rendered(&drives)))
            seen = candidate;
    }
    QVERIFY2(!seen.isEmpty(), "the drive list shows no whole characters and \"…\"");
    QVERIFY(rendered(&drives) != root);
}

// The panels read their folder when the user first opens one, not at the start: a track put
// there after the window came up is listed in the open panel, and in the save panel read with it,
// and opens.
void TestDesk::panelsReadWhenOpened()
{
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    reach(window, QStringLiteral("show"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("later.trk")), THREE_POINTS));
    reach(window, QStringLiteral("start"));
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    clickControl(window, QStringLiteral("Command3"));
    for (const char *list : { "File1", "File2" }) {
        const auto *files = window.findChild<QListWidget *>(list);
        QVERIFY2(files->findItems(QStringLiteral("later.trk"), Qt::MatchExactly).size() == 1,
            qPrintable(list + u" does not list later.trk"_qs));
    }
    clickListEntry(window, QStringLiteral("File2"), QStringLiteral("later.trk"));
    clickControl(window, QStringLiteral("Command4"));
    QCOMPARE(window.track().pointCount, 3);
    QCOMPARE(user.messages(), QStringList());
}

QTEST_MAIN(TestDesk)
#include "tst_desk.moc"
