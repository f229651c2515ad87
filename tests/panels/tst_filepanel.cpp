#include "dirlist.h"
#include "filecontents.h"
#include "filepanel.h"
#include "joinpath.h"
#include "modaluser.h"
#include "trackfile.h"
#include "trackformat.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One panel's widgets, built the way the window builds them, and shown at once unless told.
struct Panel
{
    explicit Panel(FilePanel::Kind kind, bool shown = true)
    {
        drives = new QComboBox(&host);
        directories = new DirList(&host);
        files = new QListWidget(&host);
        nameBox = new QLineEdit(kind == FilePanel::Save ? "Text1" : "Text3", &host);
        panel = new FilePanel(kind, drives, directories, files, nameBox, &host);
        if (shown)
            host.show();
    }
    QStringList fileNames() const
    {
        QStringList names;
        for (int i = 0; i < files->count(); ++i)
            names.append(files->item(i)->text());
        return names;
    }
    QStringList directoryEntries() const
    {
        QStringList names;
        for (int i = 0; i < directories->count(); ++i)
            names.append(directories->item(i)->text().trimmed());
        return names;
    }
    void clickFile(const QString &name)
    {
        const QList<QListWidgetItem *> found = files->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        const QRect rect = files->visualItemRect(found.first());
        QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void enterDirectory(const QString &entry)
    {
        const QList<QListWidgetItem *> found = directories->findItems(entry, Qt::MatchEndsWith);
        QVERIFY(!found.isEmpty());
        directories->setCurrentItem(found.last());
        QTest::keyClick(directories, Qt::Key_Return);
    }

    // Parent of the widgets below, which it deletes when a Panel goes out of scope.
    QWidget host;
    QComboBox *drives;
    DirList *directories;
    QListWidget *files;
    QLineEdit *nameBox;
    FilePanel *panel;
};

} // namespace

class TestFilePanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startsInTheCurrentDirectory();
    void readWhenFirstNeeded_data();
    void readWhenFirstNeeded();
    void listsFollowEachOther();
    void clickCopiesTheName();
    void saveTargetIsTheFolderAndTheName_data();
    void saveTargetIsTheFolderAndTheName();
    void openReadsTheChosenFile();
    void openWithNoFileChosen();
    void driveChangeFailures_data();
    void driveChangeFailures();
#ifdef Q_OS_UNIX
    void driveListStartsAtTheRoot_data();
    void driveListStartsAtTheRoot();
    void listsOnlyWhatIsThere();
#endif

private:
    // Runs action and returns the texts of the message boxes it opened, each closed at once.
    QStringList messagesDuring(const std::function<void()> &action);

    // Answers every message box while a test runs, so that one the test does not expect shows
    // as a failure rather than holding the test up until its time limit.
    std::unique_ptr<ModalUser> m_user;
    QStringList m_unexpected;
    QTemporaryDir *m_tree = nullptr;
    QString m_savedCurrent;
    QString path(const QString &relative) const
    {
        return m_tree->path() + '/' + relative;
    }
};

QStringList TestFilePanel::messagesDuring(const std::function<void()> &action)
{
    m_unexpected += m_user->messages();
    m_user->clear();
    action();
    const QStringList texts = m_user->messages();
    m_user->clear();
    return texts;
}

void TestFilePanel::init()
{
    m_user = std::make_unique<ModalUser>();
    m_tree = new QTemporaryDir;
    QVERIFY(m_tree->isValid());
    QDir root(m_tree->path());
    QVERIFY(root.mkpath("a/b/c") && root.mkpath("a/b/d"));
    QVERIFY(writeFile(path("a/b/one.dat"), "0 1 0 0\r\n"));
    QVERIFY(writeFile(path("a/b/two.dat"), "1 2 0 0\r\n 1 2 3 \r\n"));
    QVERIFY(writeFile(path("a/b/.hidden"), "x"));
    QVERIFY(writeFile(path("a/b/c/deep.dat"), "x"));
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(path("a/b")));
}

void TestFilePanel::cleanup()
{
    m_unexpected += m_user->messages();
    m_user.reset();
    QDir::setCurrent(m_savedCurrent);
    delete m_tree;
    m_tree = nullptr;
    const QStringList unexpected = std::exchange(m_unexpected, {});
    QVERIFY2(unexpected.isEmpty(),
        qPrintable(
            QStringLiteral("unexpected messages: ") + unexpected.join(QLatin1String(" | "))));
}

void TestFilePanel::startsInTheCurrentDirectory()
{
    Panel save(FilePanel::Save), open(FilePanel::Open);
    const QString b = QDir::toNativeSeparators(QDir::currentPath());
    QCOMPARE(save.panel->directory(), b);
    QCOMPARE(open.panel->directory(), b);
    QCOMPARE(save.fileNames(), (QStringList { ".hidden", "one.dat", "two.dat" }));
    QCOMPARE(save.directoryEntries().mid(save.directoryEntries().size() - 4),
        (QStringList { "a", "b", "c", "d" }));
#ifdef Q_OS_WIN
    // The root of the folder's drive, and the drives the Wine prefix of the tests maps.
    const QString root = b.left(3);
#else
    const QString root = QStringLiteral("/");
#endif
    QCOMPARE(save.directoryEntries().first(), root);
    QCOMPARE(save.directories->currentItem()->text().trimmed(), QStringLiteral("b"));
    QVERIFY(save.panel->chosenFileName().isEmpty());
    QCOMPARE(save.nameBox->text(), QStringLiteral("Text1"));

    QVERIFY(save.drives->count() >= 1);
#ifdef Q_OS_WIN
    QStringList drives;
    for (int i = 0; i < save.drives->count(); ++i)
        drives.append(save.drives->itemText(i));
    QVERIFY2(drives.contains(QStringLiteral("C:\\")) && drives.contains(QStringLiteral("Z:\\")),
        qPrintable(drives.join(QLatin1Char(' '))));
    QCOMPARE(save.drives->currentText(), root);
#else
    QCOMPARE(save.drives->itemText(0), root);
#endif
    const QString drive = save.drives->currentText();
    QVERIFY2(b.startsWith(drive), qPrintable(drive));
}

void TestFilePanel::readWhenFirstNeeded_data()
{
    QTest::addColumn<QString>("asked"); // of the panel before it is shown; empty: nothing
    QTest::addColumn<QString>("folder"); // below the tree, where the panel then is
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("read"); // whether what was asked reads the lists at once
    const QStringList atStart { ".hidden", "late.dat", "one.dat", "two.dat" };
    QTest::newRow("nothing") << ""
                             << "a/b" << atStart << "" << false;
    QTest::newRow("a file chosen") << "choose"
                                   << "a/b" << atStart << "late.dat" << true;
    QTest::newRow("moved") << "move"
                           << "a/b/c" << QStringList { "deep.dat" } << "" << true;
    QTest::newRow("reset") << "reset"
                           << "a" << QStringList() << "" << false;
}

// A panel reads its folder when it is first shown or asked for what only its lists know, not
// when it is made: a file written in between is listed. Whatever is asked before it is shown is
// answered as by a panel shown.
void TestFilePanel::readWhenFirstNeeded()
{
    QFETCH(QString, asked);
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    QFETCH(QString, chosen);
    QFETCH(bool, read);
    Panel open(FilePanel::Open, false);
    QVERIFY(writeFile(path("a/b/late.dat"), "0 0 0 0"));
    QVERIFY(QDir().mkpath(path("a/b/late")));
    if (asked == "choose")
        open.panel->chooseFile("late.dat");
    else if (asked == "move")
        QVERIFY(open.panel->moveTo(path(folder)));
    else if (asked == "reset")
        open.panel->reset(path(folder));
    const QString directory = QDir::toNativeSeparators(path(folder));
    QCOMPARE(open.panel->directory(), directory);
    QCOMPARE(open.directories->directory(), directory);
    QCOMPARE(open.panel->chosenFileName(), chosen);
    if (read)
        QCOMPARE(open.fileNames(), files);

    open.host.show();
    QCOMPARE(open.panel->directory(), directory);
    QCOMPARE(open.fileNames(), files);
    QCOMPARE(open.panel->chosenFileName(), chosen);
    QCOMPARE(open.directories->currentItem()->text().trimmed(), QFileInfo(folder).fileName());
    QCOMPARE(open.directoryEntries().contains(QStringLiteral("late")), folder == "a/b");
    // The drives are read too: the first is the root, or on Windows the first drive letter.
#ifdef Q_OS_WIN
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]:\\\\$"))
                 .match(open.drives->itemText(0))
                 .hasMatch(),
        qPrintable(open.drives->itemText(0)));
#else
    QCOMPARE(open.drives->itemText(0), QStringLiteral("/"));
#endif
    QVERIFY2(
        directory.startsWith(open.drives->currentText()), qPrintable(open.drives->currentText()));
}

void TestFilePanel::listsFollowEachOther()
{
    Panel save(FilePanel::Save), open(FilePanel::Open);
    save.enterDirectory("c");
    QCOMPARE(save.panel->directory(), QDir::toNativeSeparators(path("a/b/c")));
    QCOMPARE(save.fileNames(), QStringList { "deep.dat" });
    QCOMPARE(save.directoryEntries().last(), QStringLiteral("c"));

    save.enterDirectory("a");
    QCOMPARE(save.panel->directory(), QDir::toNativeSeparators(path("a")));
    QCOMPARE(save.fileNames(), QStringList());
    QCOMPARE(save.directoryEntries().last(), QStringLiteral("b"));

    // The other panel follows only its own lists.
    QCOMPARE(open.panel->directory(), QDir::toNativeSeparators(path("a/b")));
    QCOMPARE(open.fileNames().size(), 3);

    // A new file shows after a refresh, and the chosen name stays chosen.
    open.clickFile("two.dat");
    QVERIFY(writeFile(path("a/b/three.dat"), "0 0 0 0"));
    open.panel->refresh();
    QCOMPARE(open.fileNames(), (QStringList { ".hidden", "one.dat", "three.dat", "two.dat" }));
    QCOMPARE(open.panel->chosenFileName(), QStringLiteral("two.dat"));
}

void TestFilePanel::clickCopiesTheName()
{
    Panel save(FilePanel::Save), open(FilePanel::Open);
    save.clickFile("two.dat");
    QCOMPARE(save.nameBox->text(), QStringLiteral("two.dat"));
    QCOMPARE(save.panel->chosenFileName(), QStringLiteral("two.dat"));
    QCOMPARE(open.nameBox->text(), QStringLiteral("Text3"));
    open.clickFile("one.dat");
    QCOMPARE(open.nameBox->text(), QStringLiteral("one.dat"));
    // Clicking the chosen file again copies it again over an edited name.
    open.nameBox->setText("typed");
    open.clickFile("one.dat");
    QCOMPARE(open.nameBox->text(), QStringLiteral("one.dat"));
}

void TestFilePanel::saveTargetIsTheFolderAndTheName_data()
{
    QTest::addColumn<QString>("folder"); // entered from a/b; empty: none
    QTest::addColumn<QString>("clicked"); // in the file list; empty: none
    QTest::addColumn<QString>("target"); // below the tree
    QTest::newRow("untouched: the box's first text") << ""
                                                     << ""
                                                     << "a/b/Text1";
    QTest::newRow("a file clicked") << ""
                                    << "one.dat"
                                    << "a/b/one.dat";
    QTest::newRow("a file clicked in another folder") << "c"
                                                      << "deep.dat"
                                                      << "a/b/c/deep.dat";
}

// What the save panel gives the save: the folder it shows and the name in its box, joined.
void TestFilePanel::saveTargetIsTheFolderAndTheName()
{
    QFETCH(QString, folder);
    QFETCH(QString, clicked);
    QFETCH(QString, target);
    Panel save(FilePanel::Save);
    if (!folder.isEmpty())
        save.enterDirectory(folder);
    if (!clicked.isEmpty())
        save.clickFile(clicked);
    QCOMPARE(joinPath(save.panel->directory(), save.nameBox->text()),
        QDir::toNativeSeparators(path(target)));
}

void TestFilePanel::openReadsTheChosenFile()
{
    Panel open(FilePanel::Open);
    open.clickFile("two.dat");
    open.nameBox->setText("one.dat"); // typed afterwards: shown as the name, not read
    TrackRecord track;
    QString error;
    QVERIFY2(readTrackFile(
                 joinPath(open.panel->directory(), open.panel->chosenFileName()), track, &error),
        qPrintable(error));
    // Tells the two files apart: two.dat starts with a count of 1 and one.dat with 0. The 3.0
    // below is the third number of two.dat's only point line.
    QCOMPARE(track.pointCount, 1);
    QCOMPARE(track.pointZ[1], 3.0f);
    QCOMPARE(open.nameBox->text(), QStringLiteral("one.dat"));
}

void TestFilePanel::openWithNoFileChosen()
{
    Panel open(FilePanel::Open);
    TrackRecord track;
    // A recognisable value: it must still be 7 after the failed read, which shows that the
    // caller's track was left as it was.
    track.pointCount = 7;
    QString error;
    QVERIFY(open.panel->chosenFileName().isEmpty());
    QVERIFY(!readTrackFile(
        joinPath(open.panel->directory(), open.panel->chosenFileName()), track, &error));
    QVERIFY2(
        error.contains("ファイルが選ばれていません") && error.contains(open.panel->directory()),
        qPrintable(error));
    QCOMPARE(track.pointCount, 7);
}

// The kind travels as an int, which needs no registration as a meta-type, and is cast back in the
// test. The two "not ready" texts differ on purpose in the table: save has full-width colons and
// open has plain ones, so they cannot share one string.
void TestFilePanel::driveChangeFailures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>(
        "drive"); // "gone": a mount point that no longer exists; "file": not a directory
    QTest::addColumn<QString>("message");
    QTest::newRow("save, not ready") << int(FilePanel::Save) << "gone"
                                     << "エラー６８：：ドライブの準備ができていません。";
    QTest::newRow("open, not ready") << int(FilePanel::Open) << "gone"
                                     << "エラー６８::ドライブの準備ができていません。";
    QTest::newRow("save, other error") << int(FilePanel::Save) << "file"
                                       << "エラー20が発生しました。";
    QTest::newRow("open, other error") << int(FilePanel::Open) << "file"
                                       << "エラー20が発生しました。";
}

void TestFilePanel::driveChangeFailures()
{
    QFETCH(int, kind);
    QFETCH(QString, drive);
    QFETCH(QString, message);
    const QString root = path("drive");
    if (drive == "file")
        QVERIFY(writeFile(root, "not a directory"));
    Panel panel { FilePanel::Kind(kind) };
    const QString directoryBefore = panel.panel->directory();
    const QStringList entriesBefore = panel.directoryEntries();
    const QStringList filesBefore = panel.fileNames();
    panel.drives->addItem(root, root);

    const QStringList messages
        = messagesDuring([&] { panel.drives->setCurrentIndex(panel.drives->count() - 1); });
    QCOMPARE(messages, QStringList { message });
    QCOMPARE(panel.drives->currentText(), root);
    QCOMPARE(panel.panel->directory(), directoryBefore);
    QCOMPARE(panel.directoryEntries(), entriesBefore);
    QCOMPARE(panel.fileNames(), filesBefore);

    // The drive comes back: choosing it works, and the lists move there.
    QFile::remove(root);
    QVERIFY(QDir().mkpath(root + "/sub"));
    QVERIFY(writeFile(root + "/x.dat", "0 0 0 0"));
    panel.drives->setCurrentIndex(0);
    QVERIFY(messagesDuring([&] {
        panel.drives->setCurrentIndex(panel.drives->count() - 1);
    }).isEmpty());
    QCOMPARE(panel.panel->directory(), QDir::toNativeSeparators(root));
    QCOMPARE(panel.fileNames(), QStringList { "x.dat" });
}

#ifdef Q_OS_UNIX
void TestFilePanel::driveListStartsAtTheRoot_data()
{
    QTest::addColumn<QStringList>("mountPoints");
    QTest::addColumn<QStringList>("drives");
    QTest::newRow("root first") << QStringList { "/mnt/usb", "/", "/home" }
                                << QStringList { "/", "/home", "/mnt/usb" };
    // In a chroot or a container whose root is not a mount point no volume reports the root.
    QTest::newRow("root not mounted")
        << QStringList { "/proc", "/dev" } << QStringList { "/", "/dev", "/proc" };
    QTest::newRow("nothing mounted") << QStringList {} << QStringList { "/" };
    QTest::newRow("mounted twice")
        << QStringList { "/", "/data/", "/data", "/" } << QStringList { "/", "/data" };
}
#endif

#ifdef Q_OS_UNIX
void TestFilePanel::driveListStartsAtTheRoot()
{
    QFETCH(QStringList, mountPoints);
    QFETCH(QStringList, drives);
    QCOMPARE(FilePanel::driveList(mountPoints), drives);
}
#endif

#ifdef Q_OS_UNIX
void TestFilePanel::listsOnlyWhatIsThere()
{
    // Links count as what they lead to: a folder, a file, a device (a pseudo-terminal, say), or
    // nothing at all.
    QVERIFY(QDir().mkpath(path("links/folder")));
    QVERIFY(writeFile(path("links/file.dat"), "0 1 0 0\r\n"));
    QVERIFY(QFile::link(path("links/folder"), path("links/to-folder")));
    QVERIFY(QFile::link(path("links/file.dat"), path("links/to-file")));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), path("links/to-device")));
    QVERIFY(QFile::link(path("links/missing"), path("links/to-nothing")));

    Panel open(FilePanel::Open);
    QVERIFY(open.directories->setDirectory(path("links")));
    const QStringList entries = open.directoryEntries();
    QCOMPARE(entries.mid(entries.indexOf(QStringLiteral("links")) + 1),
        (QStringList { "folder", "to-folder" }));
    QCOMPARE(open.fileNames(), (QStringList { "file.dat", "to-file" }));

    // Every folder listed can be entered.
    const QStringList moves = messagesDuring([&] {
        open.enterDirectory(QStringLiteral("to-folder"));
        QCOMPARE(open.panel->directory(), QDir::toNativeSeparators(path("links/to-folder")));
    });
    QCOMPARE(moves, QStringList());
}
#endif

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestFilePanel)
#include "tst_filepanel.moc"
