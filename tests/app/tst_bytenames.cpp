// The window's panels with names written on an older PC: a file and a folder named in Shift_JIS
// bytes are listed (their bytes shown as escapes), entered, opened and saved over by their own
// names, through the real window.

#include "bytenames.h"
#include "dirlist.h"
#include "fakeloggerrun.h"
#include "filecontents.h"
#include "form1.h"
#include "modaluser.h"
#include "windowcommandline.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

const QString WALK = QStringLiteral(QELVO_SOURCE_DIR "/examples/walk-degrees.trk"); // 300 points
const QString SHOWN_WALK = QStringLiteral("\\x8EU\\x95\\xE0.trk"); // how 散歩.trk's bytes show
const QByteArray SHIFT_JIS_MAPS("\x92\x6E\x90\x7D"); // 「地図」
const QString SHOWN_MAPS = QStringLiteral("\\x92n\\x90}");

void click(QWidget &window, const char *name)
{
    auto *w = window.findChild<QWidget *>(QLatin1String(name));
    QVERIFY2(w && w->isVisibleTo(&window) && w->isEnabled(), name);
    QTest::mouseClick(w, Qt::LeftButton);
}

// Clicks the item of list that shows text (a folder's is indented), twice for a double-click;
// false when there is none.
bool clickShown(QListWidget *list, const QString &text, bool twice = false)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text().trimmed() != text)
            continue;
        // A double-click is a click and then the second press.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return true;
    }
    return false;
}

} // namespace

class TestByteNames : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openedFromAFolderOfOldNames();
    void savedOverAnOldName();
    void givenByAnOldName();

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};

void TestByteNames::init()
{
    QVERIFY(m_dir.isValid());
    m_previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestByteNames::cleanup()
{
    QDir::setCurrent(m_previousDir);
    // QTemporaryDir cannot name what is below: the folder is emptied here, for the next test.
    QVERIFY(removeTree(m_dir.path()));
    QVERIFY(QDir().mkpath(m_dir.path()));
}

// The folder 地図 in Shift_JIS is listed and entered; 散歩.trk in it is listed and opened.
void TestByteNames::openedFromAFolderOfOldNames()
{
    QVERIFY(
        ::mkdir((QFile::encodeName(m_dir.path()) + '/' + SHIFT_JIS_MAPS).constData(), 0755) == 0);
    QVERIFY(
        writeFileNamedBytes(m_dir.path(), SHIFT_JIS_MAPS + '/' + SHIFT_JIS_WALK, contents(WALK)));
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(window, "start");
    QTest::mouseClick(window.findChild<QRadioButton *>("Option2"), Qt::LeftButton);
    click(window, "Command3");

    QVERIFY2(clickShown(window.findChild<DirList *>("Dir2"), SHOWN_MAPS, true),
        "the folder is not listed");
    QCOMPARE(user.messages(), QStringList());
    QVERIFY2(
        clickShown(window.findChild<QListWidget *>("File2"), SHOWN_WALK), "the file is not listed");
    click(window, "Command4");

    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(window.track().pointCount, 300);
    QVERIFY(window.findChild<QWidget *>("graph_disp")->isVisibleTo(&window));
}

// Chosen in the save panel, the file's own name goes into the name box, and "決定" writes the
// file of that name: no new file beside it.
void TestByteNames::savedOverAnOldName()
{
    QVERIFY(writeFileNamedBytes(m_dir.path(), SHIFT_JIS_WALK, "old\r\n"));
    FakeLoggerRun logger;
    const QString device = logger.start({ "--lockstep", "--track", WALK });
    QVERIFY(!device.isEmpty());
    ModalUser user;
    Form1 window(device);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(window, "start");
    click(window, "Command3");
    click(window, "rs_start");
    QVERIFY(logger.finish());
    QVERIFY(window.findChild<QWidget *>("frame1")->isVisibleTo(&window));

    QVERIFY2(
        clickShown(window.findChild<QListWidget *>("File1"), SHOWN_WALK), "the file is not listed");
    click(window, "Command1");

    QCOMPARE(user.messages(), QStringList());
    QCOMPARE(entryBytes(m_dir.path()), QList<QByteArray> { SHIFT_JIS_WALK });
    QCOMPARE(contentsNamedBytes(m_dir.path(), SHIFT_JIS_WALK), contents(WALK));
}

// A file given on the command line by its old name is opened, and chosen in the open panel: the
// name is the bytes given.
void TestByteNames::givenByAnOldName()
{
    QVERIFY(writeFileNamedBytes(m_dir.path(), SHIFT_JIS_WALK, contents(WALK)));
    WindowCommandLine commandLine(QStringLiteral("qelvo"), QString(), QString());
    commandLine.addPositionalArgument(
        QStringLiteral("file"), QStringLiteral("the file"), QStringLiteral("[FILE]"));
    QByteArray program("qelvo");
    QByteArray name = QFile::encodeName(m_dir.path()) + '/' + SHIFT_JIS_WALK;
    char *argv[] = { program.data(), name.data() };
    QCOMPARE(commandLine.read(2, argv), std::nullopt);
    ModalUser user;
    Form1 window(QStringLiteral("/dev/null"), commandLine.positionalArguments().value(0));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.track().pointCount, 300);
    QCOMPARE(user.messages(), QStringList());
    // The open panel has the file chosen by its own name, whatever its item shows.
    const QList<QListWidgetItem *> chosen
        = window.findChild<QListWidget *>("File2")->selectedItems();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first()->text(), SHOWN_WALK);
}

QTEST_MAIN(TestByteNames)
#include "tst_bytenames.moc"
