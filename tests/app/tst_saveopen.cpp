// Saving and opening from the window: what the panels read, what they change on success, and
// that a failure keeps the panel, the name and the held track for another try.

#include "dirlist.h"
#include "fakeloggerrun.h"
#include "filecontents.h"
#include "form1.h"
#include "gpxwriter.h"
#include "modaluser.h"
#include "smalltmpfs.h"
#include "trackcompare.h"
#include "trackfile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A failed check returns from this helper alone: the test is marked as failed, but the caller goes
// on to its next line. The widget has to be visible and enabled first, because a click sent to a
// hidden or disabled one would do nothing and the fault would show up later, somewhere else.
void click(QWidget &window, const char *name)
{
    auto *w = window.findChild<QWidget *>(QLatin1String(name));
    QVERIFY2(w && w->isVisibleTo(&window) && w->isEnabled(), name);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Visibility is judged relative to the window, so a widget inside a hidden panel counts as unseen
// even if it was never hidden itself. The name must belong to a widget of the window, since the
// result of the search is used directly.
bool seen(QWidget &window, const char *name)
{
    return window.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&window);
}

// The search is by type as well as name, so this works for line edits and not for labels or other
// widgets.
QString text(QWidget &window, const char *name)
{
    return window.findChild<QLineEdit *>(QLatin1String(name))->text();
}

// Selects an entry as a user would, by a click in the middle of its row. The click goes to the
// viewport because an item view takes its mouse events there and visualItemRect() gives viewport
// coordinates. The name must match exactly one entry, so the file has to be in the folder before
// the list is filled.
void chooseFile(QWidget &window, const char *list, const QString &name)
{
    auto *files = window.findChild<QListWidget *>(QLatin1String(list));
    const QList<QListWidgetItem *> items = files->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    QTest::mouseClick(
        files->viewport(), Qt::LeftButton, {}, files->visualItemRect(items.first()).center());
}

} // namespace

// Each test drives a real Form1 by clicks and then compares three things: the messages that came
// up, the track the window holds and which panels show. Receiving tests start the fake logger
// first, build the window on the device it returns and call receive(); opening tests use /dev/null
// and call toOpenPanel(). frame1 is the panel for saving and Frame3 the one for opening, and
// graph_disp shows up once either has succeeded.
class TestSaveOpen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openReadsTheChosenFileNotTheTypedName();
    void refusedFileKeepsTrackAndPanel();
    void saveUntouchedUsesTheInitialName();
    void failedSaveKeepsPanelForAnotherTry();
    void fullDiskKeepsOldFileAndPanel();
    void oneSentPointSavedAndOpenedAgain();
    void droppedBytesAreReportedAfterCompletion();
    void saveFormatFollowsTheName_data();
    void saveFormatFollowsTheName();
    void typedNameLeadsWhereItSays_data();
    void typedNameLeadsWhereItSays();
    void openGpxNames_data();
    void openGpxNames();

private:
    // A window on the save panel after a transfer from the fake logger.
    void receive(Form1 &window);
    // A window on the open panel.
    void toOpenPanel(Form1 &window);

    // One folder serves the whole run, as Qt Test calls all test functions on the same object.
    // Files written by one test or data row are still there for the next.
    QTemporaryDir m_dir;
    // The directory to go back to; init() fills it before moving away and cleanup() uses it.
    QString m_previousDir;
    // Replaced for each test and data row, so no logger process or state carries over from the one
    // before.
    std::unique_ptr<FakeLoggerRun> m_logger;
};

// Qt Test calls this before each test function, and before each row of the data-driven ones.
void TestSaveOpen::init()
{
    QVERIFY(m_dir.isValid());
    // The panels start in the program's current directory.
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    m_logger = std::make_unique<FakeLoggerRun>();
}

// Runs after a failed or skipped test too, so a test may change the current directory without
// restoring it, as fullDiskKeepsOldFileAndPanel() and typedNameLeadsWhereItSays() do.
void TestSaveOpen::cleanup()
{
    QDir::setCurrent(m_previousDir);
    m_logger.reset();
}

// Needs m_logger started and the window built on its device. The panel is checked straight after
// finish() with no wait of its own, so the transfer must be fully handled by the time that call
// returns. Like click(), a failed check here does not stop the calling test.
void TestSaveOpen::receive(Form1 &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(window, "start");
    click(window, "Command3");
    click(window, "rs_start");
    QVERIFY(m_logger->finish());
    QVERIFY(seen(window, "frame1"));
}

// Differs from receive() in choosing Option2 before Command3; without that choice Command3 leads
// towards a transfer. The files to be opened are written before this is called.
void TestSaveOpen::toOpenPanel(Form1 &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(window, "start");
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    click(window, "Command3");
    QVERIFY(seen(window, "Frame3"));
}

void TestSaveOpen::openReadsTheChosenFileNotTheTypedName()
{
    // The two files differ in point count (2 against 1) and interval (7 against 9), so the checks
    // below tell which of them was read.
    QVERIFY(writeFile(m_dir.filePath("chosen.trk"), "2 7 0 0\r\n10 20 30\r\n11 21 31\r\n"));
    QVERIFY(writeFile(m_dir.filePath("typed.trk"), "1 9 0 0\r\n1 2 3\r\n"));

    // Declared before the window, so it is destroyed after it and can take any message the window
    // raises during its life.
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    toOpenPanel(window);
    chooseFile(window, "File2", QStringLiteral("chosen.trk"));
    QCOMPARE(text(window, "Text3"), QStringLiteral("chosen.trk"));
    // Changing the text leaves the selection in the list alone, so from here on the two name
    // different files.
    window.findChild<QLineEdit *>("Text3")->setText(QStringLiteral("typed.trk"));
    click(window, "Command4");

    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(window.track().pointCount, 2);
    QCOMPARE(window.track().sampleInterval, 7);
    // Points are counted from 1: index 2 is the second point line, "11 21 31", and its third
    // number is z.
    QCOMPARE(window.track().pointZ[2], 31.0f);
    // The plot shows the typed text as the file name.
    click(window, "graph_disp");
    QCOMPARE(text(window, "Text14"), QStringLiteral("typed.trk"));
}

void TestSaveOpen::refusedFileKeepsTrackAndPanel()
{
    QVERIFY(writeFile(m_dir.filePath("good.trk"), "2 7 0 0\r\n10 20 30\r\n11 21 31\r\n"));
    // The header promises 3 points, but the second line lacks a number and the third line is not
    // there at all.
    QVERIFY(writeFile(m_dir.filePath("short.trk"), "3 1 0 0\r\n1 2 3\r\n4 5\r\n"));

    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    toOpenPanel(window);
    // A copy, not a reference, so the comparison after the refused open is against the state
    // before it.
    const TrackRecord before = window.track();

    chooseFile(window, "File2", QStringLiteral("short.trk"));
    click(window, "Command4");
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().contains(QStringLiteral("short.trk")),
        qPrintable(user.messages().first()));
    QCOMPARE(trackDifference(window.track(), before), QString());
    QVERIFY(seen(window, "Frame3"));
    QVERIFY(!seen(window, "graph_disp"));

    // Another choice in the same panel goes through.
    chooseFile(window, "File2", QStringLiteral("good.trk"));
    click(window, "Command4");
    // The list of messages grows over the whole test. A count still at 1 shows that the second
    // open raised none.
    QCOMPARE(user.messages().size(), 1);
    QCOMPARE(window.track().pointCount, 2);
    QVERIFY(!seen(window, "Frame3"));
    QVERIFY(seen(window, "graph_disp"));
}

void TestSaveOpen::saveUntouchedUsesTheInitialName()
{
    // In mode 1 two of the generated records are the origin and the end, so 4 generated leave the
    // 2 points checked below.
    const QString device = m_logger->start({ "--lockstep", "--generate", "4", "--mode", "1" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    receive(window);
    QCOMPARE(window.track().pointCount, 2);

    click(window, "Command1");
    QCOMPARE(user.messages(), QStringList());
    // The name field starts out holding its own widget name, so an untouched save makes a file
    // called "Text1" with no extension.
    QVERIFY(QFile::exists(m_dir.filePath("Text1")));
    QCOMPARE(text(window, "Text3"), QStringLiteral("Text1"));
    QVERIFY(!seen(window, "frame1"));
    QVERIFY(seen(window, "graph_disp"));
}

void TestSaveOpen::failedSaveKeepsPanelForAnotherTry()
{
    // Mode 0 has no separate origin and end, so the 6 generated points are all counted.
    const QString device = m_logger->start({ "--lockstep", "--generate", "6", "--mode", "0" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    receive(window);
    const TrackRecord received = window.track();
    QCOMPARE(received.pointCount, 6);

    // A name that is a directory cannot be saved to: the panel stays for another name.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("folder"));
    click(window, "Command1");
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().contains(QStringLiteral("folder")),
        qPrintable(user.messages().first()));
    QVERIFY(seen(window, "frame1"));
    QVERIFY(!seen(window, "graph_disp"));
    // Text3 still holds its initial text, which shows that the refused name was not taken over.
    QCOMPARE(text(window, "Text3"), QStringLiteral("Text3"));
    QCOMPARE(trackDifference(window.track(), received), QString());

    window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("walk.trk"));
    click(window, "Command1");
    // Still the one message from the first try; the second save went through without another.
    QCOMPARE(user.messages().size(), 1);
    QVERIFY(QFile::exists(m_dir.filePath("walk.trk")));
    QCOMPARE(text(window, "Text3"), QStringLiteral("walk.trk"));
    QVERIFY(seen(window, "graph_disp"));
}

// Saves over an existing file on a tiny file system with no room left. The old bytes, the folder's
// listing, the panel, the typed name and the held track must all come out unchanged.
void TestSaveOpen::fullDiskKeepsOldFileAndPanel()
{
    const QString full = m_dir.filePath(QStringLiteral("full"));
    if (const QString problem = mountSmallTmpfs(full, 64 * 1024); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // Set only after the mount succeeded, and run on every way out, failed checks included. Being
    // declared before the window and the opened file, it runs after both are destroyed.
    auto unmount = qScopeGuard([&] { unmountSmallTmpfs(full); });
    const QString existing = QDir(full).filePath(QStringLiteral("walk.trk"));
    const QByteArray old = "2 7 0 0\r\n10 20 30\r\n11 21 31\r\n";
    QVERIFY(writeFile(existing, old));
    // The old file has to be written before the space is used up, otherwise there would be nothing
    // to keep.
    QVERIFY(fillLeaving(full, 0));
    // Taken after the filling, so whatever that left in the folder is part of the comparison.
    // Hidden files are listed too, so a leftover temporary file with a leading dot would be
    // noticed at the end.
    const QStringList before = QDir(full).entryList(QDir::Files | QDir::Hidden);
    // Must come before the window is made, so that its save panel starts in the full folder and
    // the bare name "walk.trk" means the existing file.
    QVERIFY(QDir::setCurrent(full));

    const QString device = m_logger->start({ "--lockstep", "--generate", "6", "--mode", "0" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    receive(window);
    const TrackRecord received = window.track();
    window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("walk.trk"));
    click(window, "Command1");

    QCOMPARE(user.messages(),
        QStringList {
            QStringLiteral("ファイル「%1」に保存できません。ディスクの空き容量が足りません。")
                .arg(existing) });
    QVERIFY(seen(window, "frame1"));
    QVERIFY(!seen(window, "graph_disp"));
    QCOMPARE(text(window, "Text1"), QStringLiteral("walk.trk"));
    QCOMPARE(text(window, "Text3"), QStringLiteral("Text3"));
    QCOMPARE(trackDifference(window.track(), received), QString());
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    QCOMPARE(QDir(full).entryList(QDir::Files | QDir::Hidden), before);
}

void TestSaveOpen::oneSentPointSavedAndOpenedAgain()
{
    // In coordinate mode 1 the logger counts the origin and the end: one number sent leaves -1.
    const QString device = m_logger->start({ "--lockstep", "--generate", "1", "--mode", "1" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    receive(window);
    const TrackRecord received = window.track();
    QCOMPARE(received.pointCount, -1);
    window.findChild<QLineEdit *>("Text1")->setText(QStringLiteral("one.trk"));
    click(window, "Command1");
    QCOMPARE(user.messages(), QStringList());
    QVERIFY(seen(window, "graph_disp"));

    // A second window that never received anything, so the values compared below can only have
    // come from the file.
    Form1 reader(QStringLiteral("/dev/null"));
    toOpenPanel(reader);
    chooseFile(reader, "File2", QStringLiteral("one.trk"));
    click(reader, "Command4");
    QCOMPARE(user.messages(), QStringList());
    const TrackRecord &opened = reader.track();
    // A count of -1 is a valid track here: it must survive the file and must not be taken for a
    // failed open.
    QCOMPARE(opened.pointCount, -1);
    QCOMPARE(opened.sampleInterval, received.sampleInterval);
    QCOMPARE(opened.coordMode, qint16(1));
    QCOMPARE(opened.auxCode, received.auxCode);
    QCOMPARE(opened.originFix.x, received.originFix.x);
    QCOMPARE(opened.originFix.z, received.originFix.z);
    QCOMPARE(opened.endFix.y, received.endFix.y);
    QVERIFY(seen(reader, "graph_disp"));
}

// The argument "6:3" puts 3 extra bytes after the first 6, which is one record. The transfer still
// completes with 3 points, and the message must give the number of bytes dropped.
void TestSaveOpen::droppedBytesAreReportedAfterCompletion()
{
    // Three stray bytes right after the first record shift every later one: out of step.
    const QString device = m_logger->start(
        { "--lockstep", "--generate", "3", "--mode", "0", "--extra-bytes", "6:3" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    QStringList seenDuringMessage;
    // Runs while the message is up and notes what the window shows at that moment. Looking after
    // receive() returned could not tell whether the panels changed before or after the message.
    user.setOnMessage([&] {
        for (const char *name : { "recieve_end", "frame1" })
            if (seen(window, name))
                seenDuringMessage << QLatin1String(name);
        if (!window.findChild<QWidget *>("rs_start")->isEnabled())
            seenDuringMessage << QStringLiteral("rs_start disabled");
    });
    receive(window);

    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().contains(QStringLiteral("3 バイト")),
        qPrintable(user.messages().first()));
    // The message comes once the transfer shows as complete, and the track is kept.
    QCOMPARE(seenDuringMessage, QStringList({ "recieve_end", "frame1", "rs_start disabled" }));
    QCOMPARE(window.track().pointCount, 3);
}

void TestSaveOpen::saveFormatFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("gpx");
    QTest::addColumn<bool>("overExisting"); // a file of that name is there: replaced unasked
    QTest::newRow("gpx") << QStringLiteral("walk.gpx") << true << false;
    QTest::newRow("gpx in capitals") << QStringLiteral("WALK.GPX") << true << false;
    QTest::newRow("track file") << QStringLiteral("walk.trk") << false << false;
    // Just the ending counts: ".gpx" followed by ".bak" is saved as a track file.
    QTest::newRow("gpx within the name") << QStringLiteral("walk.gpx.bak") << false << false;
    QTest::newRow("track file over another") << QStringLiteral("walk.trk") << false << true;
}

// The expected bytes come from the same writers, applied to the track the window holds. This
// checks which format was chosen and that the file is complete, not whether the writers themselves
// are right.
void TestSaveOpen::saveFormatFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(bool, gpx);
    QFETCH(bool, overExisting);
    if (overExisting)
        QVERIFY(writeFile(m_dir.filePath(name), "1 9 0 0\r\n1 2 3\r\n"));
    const QString device = m_logger->start({ "--lockstep", "--generate", "5", "--mode", "1" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    receive(window);
    window.findChild<QLineEdit *>("Text1")->setText(name);
    click(window, "Command1");
    QCOMPARE(user.messages(), QStringList());
    QVERIFY(seen(window, "graph_disp"));

    QByteArray expected;
    QString reason;
    QVERIFY(gpx ? gpxBytes(window.track(), &expected, &reason)
                : trackFileBytes(window.track(), &expected, &reason));
    QFile saved(m_dir.filePath(name));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Comparing the whole content also shows, in the row with an existing file, that nothing of
    // the old one remains.
    QCOMPARE(saved.readAll(), expected);
}

// The rows use placeholders because the real folders are temporary and get their paths when the
// test function runs.
void TestSaveOpen::typedNameLeadsWhereItSays_data()
{
    // Where the file lands: "panel/", "home/" and "elsewhere/" stand for the panel's folder, the
    // home folder and a folder apart from both; "elsewhere/" in a typed name too.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain name") << "a.trk"
                                << "panel/a.trk";
    QTest::newRow("relative folder part") << "sub/a.trk"
                                          << "panel/sub/a.trk";
    QTest::newRow("absolute name") << "elsewhere/a.trk"
                                   << "elsewhere/a.trk";
    QTest::newRow("home folder") << "~/a.trk"
                                 << "home/a.trk";
    QTest::newRow("home folder's subfolder") << "~/sub/a.trk"
                                             << "home/sub/a.trk";
    // With "./" in front, the "~" is no longer the start of the name and is an ordinary folder
    // name.
    QTest::newRow("folder named ~") << "./~/a.trk"
                                    << "panel/~/a.trk";
    // Here no slash follows the "~", so it is part of the file name and does not mean the home
    // folder.
    QTest::newRow("name beginning with ~") << "~a.trk"
                                           << "panel/~a.trk";
}

void TestSaveOpen::typedNameLeadsWhereItSays()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    // Folders of this row's own, the panel's made current so the panel starts there.
    QTemporaryDir panel, home, elsewhere;
    QVERIFY(panel.isValid() && home.isValid() && elsewhere.isValid());
    QVERIFY(QDir::setCurrent(panel.path()));
    const QStringList folders { panel.path(), home.path(), elsewhere.path() };
    for (const QString &folder : folders) {
        // All three folders get both subfolders, so a name resolved against the wrong one is saved
        // there and found by the search at the end, instead of failing for want of a folder.
        for (const char *sub : { "sub", "~" })
            QVERIFY(QDir(folder).mkpath(QLatin1String(sub)));
    }
    const QByteArray oldHome = qgetenv("HOME");
    // Qt takes the home folder from HOME on Unix, so "~/" leads into the temporary folder and not
    // into that of the user running the tests.
    qputenv("HOME", QFile::encodeName(home.path()));
    auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    // Turns a row's placeholder into a real path: "home/sub/a.trk" becomes the temporary home's
    // path followed by "/sub/a.trk".
    const auto place = [&](QString path) {
        return path.replace(QLatin1String("panel/"), panel.path() + QLatin1Char('/'))
            .replace(QLatin1String("home/"), home.path() + QLatin1Char('/'))
            .replace(QLatin1String("elsewhere/"), elsewhere.path() + QLatin1Char('/'));
    };
    // Changes the "elsewhere/" row alone; the other typed names hold no placeholder and reach the
    // panel as written.
    typed = place(typed);

    const QString device = m_logger->start({ "--lockstep", "--generate", "4", "--mode", "0" });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    receive(window);
    window.findChild<QLineEdit *>("Text1")->setText(typed);
    click(window, "Command1");

    QCOMPARE(user.messages(), QStringList());
    QVERIFY2(QFileInfo(place(saved)).isFile(), qPrintable(place(saved)));
    QByteArray expected;
    QString reason;
    QVERIFY(trackFileBytes(window.track(), &expected, &reason));
    QFile file(place(saved));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    // Nothing else was written into any of the folders.
    for (const QString &folder : folders) {
        // Looks for files at any depth, hidden ones included, so a leftover temporary file fails
        // the test while the prepared subfolders do not count.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString found = it.next();
            QVERIFY2(found == place(saved), qPrintable(found));
        }
    }
    // The window keeps the name as it was typed, "~/" included, and not the path it led to.
    QCOMPARE(text(window, "Text3"), typed);
    QVERIFY(seen(window, "graph_disp"));
}

void TestSaveOpen::openGpxNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("contents");
    // -1 marks a row where nothing may be read: the test then expects the old track and the open
    // panel. Otherwise this is the number of points held after the open.
    QTest::addColumn<int>("pointCount");
    QTest::addColumn<int>("interval");
    // A part of the one message expected, or empty when none may come.
    QTest::addColumn<QString>("message");
    // The track taken in the box that asks which to read, 0 for its "中止"; -1: no box comes.
    QTest::addColumn<int>("chosen");
    QByteArray longTrack = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                           "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    // Writes one point more than MAX_POINT_INDEX, the smallest number that forces thinning. The
    // points carry no times, so the row expects an interval of 0.
    for (int i = 0; i < MAX_POINT_INDEX + 1; ++i)
        longTrack += "<trkpt lat=\"35\" lon=\"" + QByteArray::number(135 + i / 10000.0) + "\"/>\n";
    longTrack += "</trkseg></trk></gpx>\n";
    QTest::newRow("long gpx, thinned") << QStringLiteral("long.gpx") << longTrack << MAX_POINT_INDEX
                                       << 0 << QStringLiteral("3001個") << -1;
    // The content decides, not the name: old track file text is read as such in spite of the
    // ".GPX".
    QTest::newRow("track file under a gpx name")
        << QStringLiteral("old.GPX") << QByteArray("2 7 0 0\r\n10 20 30\r\n11 21 31\r\n") << 2 << 7
        << QString() << -1;
    // The closing gpx tag on the fourth line meets a trk still open, and the message must name
    // that line.
    QTest::newRow("broken gpx") << QStringLiteral("broken.gpx")
                                << QByteArray("<?xml version=\"1.0\"?>\n<gpx>\n<trk>\n</gpx>") << -1
                                << 0 << QStringLiteral("4行目") << -1;
    // Points 5 s apart, the track of the given times (seconds) and latitude.
    auto timedTrack = [](const QList<int> &seconds, int latitude) {
        // The seconds double as the decimals of the latitude: with latitude 35, t = 5 gives 35.5
        // and t = 15 gives 35.15. The result is one trk element, to be put between head and the
        // closing gpx tag.
        QByteArray gpx = "<trk><trkseg>";
        for (int t : seconds)
            gpx += QStringLiteral("<trkpt lat=\"%1.%2\" lon=\"135\"><time>%3</time></trkpt>")
                       .arg(latitude)
                       .arg(t)
                       .arg(QDateTime::fromSecsSinceEpoch(1714521600 + t, Qt::UTC)
                                .toString(Qt::ISODate))
                       .toUtf8();
        return gpx + "</trkseg></trk>\n";
    };
    const QByteArray head = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    // The user chose among the tracks: nothing is told of them.
    const QByteArray twoTracks
        = head + timedTrack({ 0, 5, 10 }, 35) + timedTrack({ 0, 5 }, 36) + "</gpx>\n";
    QTest::newRow("two tracks, the first chosen")
        << QStringLiteral("two.gpx") << twoTracks << 3 << 5 << QString() << 1;
    QTest::newRow("two tracks, the second chosen")
        << QStringLiteral("two.gpx") << twoTracks << 2 << 5 << QString() << 2;
    QTest::newRow("two tracks, the choice cancelled")
        << QStringLiteral("two.gpx") << twoTracks << -1 << 0 << QString() << 0;
    // The gaps are 5, 5, 5 and 45 seconds. The row expects the usual gap of 5, not the mean of 15,
    // along with a message about the uneven times.
    QTest::newRow("irregular times told")
        << QStringLiteral("steps.gpx") << head + timedTrack({ 0, 5, 10, 15, 60 }, 35) + "</gpx>\n"
        << 5 << 5 << QStringLiteral("時刻の間隔が一定ではありません") << -1;
    QTest::newRow("gpx under a track file's name")
        << QStringLiteral("walk.trk") << head + timedTrack({ 0, 2, 4 }, 35) + "</gpx>\n"
        << 3 << 2 << QString() << -1;
    // Well-formed XML with a foreign root element: the refusal must name that element and list the
    // formats that can be read.
    QTest::newRow("kml") << QStringLiteral("walk.kml")
                         << QByteArray("<?xml version=\"1.0\"?>\n<kml "
                                       "xmlns=\"http://www.opengis.net/kml/2.2\"/>\n")
                         << -1 << 0
                         << QStringLiteral("最初の要素が「kml」です）。読める形式は GPX（1.1 と "
                                           "1.0）と航跡ファイルです。")
                         << -1;
}

void TestSaveOpen::openGpxNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(int, pointCount);
    QFETCH(int, interval);
    QFETCH(QString, message);
    QFETCH(int, chosen);
    QVERIFY(writeFile(m_dir.filePath(name), contents));
    ModalUser user;
    if (chosen >= 0) {
        // Registered before the click that opens the file, since the box appears during that click
        // and has to be answered there. The choice is captured by value.
        user.expect(QStringLiteral("trackChoice"), [chosen](QWidget *box) {
            if (chosen == 0) {
                box->findChild<QPushButton *>("trackChoiceCancel")->click();
                return;
            }
            // Rows of the list count from 0 and the chosen column from 1, so track 2 is row 1.
            box->findChild<QListWidget *>("trackList")->setCurrentRow(chosen - 1);
            box->findChild<QPushButton *>("trackChoiceRead")->click();
        });
    }
    Form1 window(QStringLiteral("/dev/null"));
    toOpenPanel(window);
    const TrackRecord before = window.track();
    chooseFile(window, "File2", name);
    click(window, "Command4");

    QVERIFY(user.allAnswered());
    // In rows with -1 no answer was prepared, so a box coming up there is caught here.
    QCOMPARE(user.unexpected(), QStringList());
    QCOMPARE(user.messages().size(), message.isEmpty() ? 0 : 1);
    // The message must also name the file, whatever else it says.
    if (!message.isEmpty())
        QVERIFY2(
            user.messages().first().contains(message) && user.messages().first().contains(name),
            qPrintable(user.messages().first()));
    if (pointCount < 0) {
        // Refused files and the cancelled choice end alike: the track is as before and the panel
        // stays open for another try.
        QCOMPARE(trackDifference(window.track(), before), QString());
        QVERIFY(seen(window, "Frame3"));
    } else {
        QCOMPARE(window.track().pointCount, pointCount);
        QCOMPARE(window.track().sampleInterval, qint16(interval));
        QVERIFY(!seen(window, "Frame3"));
        QVERIFY(seen(window, "graph_disp"));
    }
}

// This form of main creates the application object the widgets need; the guiless one would not do.
QTEST_MAIN(TestSaveOpen)
#include "tst_saveopen.moc"
