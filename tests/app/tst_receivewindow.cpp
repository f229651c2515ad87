// Receiving in the window: what it shows after a failed, a completed and a cut-short transfer
// (cancelled by the user, or stalled by the logger), and what the user's answer to keeping the
// points that arrived does.

#include "fakeloggerrun.h"
#include "fakeloggerwire.h"
#include "form1.h"
#include "modaluser.h"
#include "openfiles.h"
#include "programrun.h"
#include "smalltmpfs.h"
#include "trackcompare.h"

#include <QApplication>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Visible here means not hidden within the window, so a widget inside a hidden panel counts as not
// seen. A name that finds no widget counts as not seen too.
bool seen(QWidget &window, const char *name)
{
    const auto *w = window.findChild<QWidget *>(QLatin1String(name));
    return w && w->isVisibleTo(&window);
}

// The click runs its slot before returning. For "rs_start" that covers the whole transfer with its
// dialogs, so whoever is to answer them must exist before the call. A failed check returns from
// this helper alone, and the caller has to ask QTest::currentTestFailed() if it must stop.
void click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(button && button->isVisibleTo(&window) && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Plays the user while the window receives: presses "中止" on the progress dialog once its text
// contains cancelAt, and answers each message box with the button captioned answer (or its only
// one); records what the progress dialog showed. Gives up after a while, cancelling or answering
// whatever is up, so a dialog or a message that never comes fails the test instead of hanging it.
class ReceiveUser : public ModalUser
{
public:
    ReceiveUser(const QString &cancelAt, const QString &answer)
        : ModalUser(std::chrono::seconds(30))
    {
        answerMessagesWith(answer);
        watch(QStringLiteral("receiveProgress"), [this](QWidget *dialog) {
            const auto *bar = dialog->findChild<QProgressBar *>(QStringLiteral("receiveBar"));
            // A bar with an empty range is a busy indicator, repainting without end.
            sawBusyBar = sawBusyBar || (bar && bar->minimum() == bar->maximum());
            const QString text = static_cast<QProgressDialog *>(dialog)->labelText()
                + (bar && bar->isTextVisible() ? QStringLiteral("\n") + bar->text() : QString());
            if (progressTexts.isEmpty() || progressTexts.last() != text)
                progressTexts.append(text);
        });
        if (!cancelAt.isEmpty()) {
            whenever(QStringLiteral("receiveProgress"), [this, cancelAt](QWidget *dialog) {
                if (progressTexts.value(progressTexts.size() - 1).contains(cancelAt))
                    dialog->findChild<QPushButton *>(QStringLiteral("receiveCancel"))->click();
            });
        }
    }

    QStringList progressTexts;
    // Stays true once a bar with equal minimum and maximum has been seen, even if the bar gets a
    // range later.
    bool sawBusyBar = false;
};

// Brings a new window to the panel with "rs_start" and stops short of pressing it. Callers check
// currentTestFailed() afterwards, since a failure in here does not end their function.
void toReceiveButton(Form1 &window)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    click(window, "start");
    click(window, "Command3");
}

// Puts the options of one test after the common ones: a count of 7 with "--mode", "1" gives
// --lockstep --generate 7 --mode 1.
QStringList loggerArguments(int count, const QStringList &more)
{
    return QStringList { QStringLiteral("--lockstep"), QStringLiteral("--generate"),
        QString::number(count) }
    + more;
}

} // namespace

class TestReceiveWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void failedTransferThenRetry();
    void keepOrDeclineCutShortTransfer_data();
    void keepOrDeclineCutShortTransfer();
    void refusedPortMessageStandsAlone_data();
    void refusedPortMessageStandsAlone();
};

void TestReceiveWindow::initTestCase()
{
    // A skip in initTestCase skips the test functions of the whole class, so none of them has to
    // check for the program itself.
    if (!QFileInfo(FakeLoggerRun::program()).isExecutable())
        QSKIP("the fake logger has not been built");
}

void TestReceiveWindow::failedTransferThenRetry()
{
    // The window receives from one path; it leads to one logger and then to the next.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString port = dir.filePath(QStringLiteral("port"));
    FakeLoggerRun refused;
    const QString first = refused.start(loggerArguments(10, { "--count", "4000" }));
    QVERIFY(!first.isEmpty());
    QVERIFY(QFile::link(first, port));
    Form1 window(port);
    toReceiveButton(window);
    if (QTest::currentTestFailed())
        return;
    {
        ReceiveUser user({}, {});
        click(window, "rs_start");
        QVERIFY(!user.gaveUp());
        QCOMPARE(user.unexpected(), QStringList());
        QCOMPARE(user.messages().size(), 1);
        QVERIFY2(
            user.messages()[0].contains(QStringLiteral("4000 点")), qPrintable(user.messages()[0]));
        QVERIFY2(
            user.progressTexts.value(0).contains(port), qPrintable(user.progressTexts.value(0)));
    }
    QVERIFY(refused.finish());
    const QStringList firstLines { "**** Data recieve ****", " 4000 " };
    QCOMPARE(window.surfaceLines(), firstLines);
    QVERIFY(window.findChild<QWidget *>("rs_start")->isEnabled());
    QVERIFY(!seen(window, "recieve_end"));
    QVERIFY(!seen(window, "frame1"));
    QCOMPARE(window.track().pointCount, 0);

    FakeLoggerRun logger;
    const QString second = logger.start(loggerArguments(7, { "--mode", "1" }));
    QVERIFY(!second.isEmpty());
    QVERIFY(QFile::remove(port));
    QVERIFY(QFile::link(second, port));
    {
        ReceiveUser user({}, {});
        click(window, "rs_start");
        QVERIFY(!user.gaveUp());
        QCOMPARE(user.messages(), QStringList());
    }
    QVERIFY(logger.finish());
    const QStringList secondLines { "**** Data recieve ****", " 7 " };
    QCOMPARE(window.surfaceLines(), firstLines + secondLines);
    QVERIFY(!window.findChild<QWidget *>("rs_start")->isEnabled());
    QVERIFY(seen(window, "recieve_end"));
    QVERIFY(seen(window, "frame1"));
    QCOMPARE(window.track().pointCount, 5);
}

void TestReceiveWindow::keepOrDeclineCutShortTransfer_data()
{
    QTest::addColumn<int>("count"); // points the logger announces
    QTest::addColumn<int>("stallAfter"); // groups it sends before it pauses
    QTest::addColumn<QString>("cancelAt"); // the progress the user cancels at; empty: never
    QTest::addColumn<int>("kept"); // complete points that arrived
    QTest::addColumn<QString>("cause"); // what the message begins with; %1: the port
    QTest::addColumn<QString>("answer");
    // Three complete points of ten arrive, then the logger pauses and the user cancels.
    const QString cancelled
        = QStringLiteral("受信を中止しました（シリアルポート %1、受信できた点 3 / 10）");
    // Two complete points of six, and a third begun, before the logger falls silent for longer
    // than the window waits.
    const QString stalled = QStringLiteral("シリアルポート %1 から 10 秒間データが届かないため、"
                                           "受信を中止しました（受信できた点 2 / 6）");
    for (const bool keep : { true, false }) {
        const QString answer = keep ? QStringLiteral("はい") : QStringLiteral("いいえ");
        const char *choice = keep ? "kept" : "declined";
        QTest::addRow("cancelled, %s", choice)
            << 10 << 15 << QStringLiteral("受信した点: 3 / 10") << 3 << cancelled << answer;
        QTest::addRow("stalled, %s", choice) << 6 << 12 << QString() << 2 << stalled << answer;
    }
}

void TestReceiveWindow::keepOrDeclineCutShortTransfer()
{
    QFETCH(int, count);
    QFETCH(int, stallAfter);
    QFETCH(QString, cancelAt);
    QFETCH(int, kept);
    QFETCH(QString, cause);
    QFETCH(QString, answer);
    const bool keep = answer == QStringLiteral("はい");

    FakeLoggerRun logger;
    const QString device
        = logger.start(loggerArguments(count, { "--stall-after", QString::number(stallAfter) }));
    QVERIFY(!device.isEmpty());
    Form1 window(device);
    TrackRecord &track = window.track();
    track.pointCount = 1;
    track.pointX[1] = 42.0f;
    track.pointX[4] = 43.0f;
    const TrackRecord held = track;
    toReceiveButton(window);
    if (QTest::currentTestFailed())
        return;

    ReceiveUser user(cancelAt, answer);
    click(window, "rs_start");
    QVERIFY(!user.gaveUp());
    QCOMPARE(user.unexpected(), QStringList());
    QVERIFY(!user.sawBusyBar);
    QVERIFY2(user.progressTexts.value(0).contains(device), qPrintable(user.progressTexts.value(0)));
    QCOMPARE(user.messages().size(), 1);
    const QString message = user.messages()[0];
    QVERIFY2(message.startsWith(cause.arg(device)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("受信できた %1 点").arg(kept)), qPrintable(message));
    QVERIFY(logger.finish());
    QVERIFY(deviceClosedHere(device));

    QVERIFY(!seen(window, "recieve_end"));
    QCOMPARE(seen(window, "frame1"), keep);
    QCOMPARE(window.findChild<QWidget *>("rs_start")->isEnabled(), !keep);
    QStringList lines { "**** Data recieve ****", QStringLiteral(" %1 ").arg(count) };
    if (keep)
        lines.append(QStringLiteral("受信した点 %1 / %2 点を保持しました").arg(kept).arg(count));
    QCOMPARE(window.surfaceLines(), lines);

    const TrackRecord expected
        = keep ? trackAsReceived(generateLoggerTrack(count, 0), held, kept) : held;
    const QString difference = trackDifference(window.track(), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestReceiveWindow::refusedPortMessageStandsAlone_data()
{
    // Whether a companion program takes the port first. The other column is a piece of the message
    // that tells the two causes apart.
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing port") << false << QStringLiteral("この装置はありません");
    QTest::newRow("port held by another program") << true << QStringLiteral("ほかのプログラム");
}

// A port that cannot be opened is told in a message that has the keyboard and stands alone: no
// window of waiting comes with it, over it or after it.
void TestReceiveWindow::refusedPortMessageStandsAlone()
{
    QFETCH(bool, held);
    QFETCH(QString, reason);
    QString port = QStringLiteral("/dev/ttyNOPE");
    FakeLoggerRun logger;
    QProcess other;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString lockDirectory = QFileInfo(QStringLiteral("/var/lock")).canonicalFilePath();
    auto restore = qScopeGuard([&] {
        if (other.state() != QProcess::NotRunning) {
            other.terminate();
            other.waitForFinished(5000);
        }
        if (held)
            unmountSmallTmpfs(lockDirectory);
    });
    if (held) {
        // The companion waiting on the port holds it as any serial program does, by its lock
        // file in a lock directory of this test's own.
        if (!QFileInfo(companionProgram()).isExecutable())
            QSKIP("qelvo-track has not been built");
        QVERIFY(!lockDirectory.isEmpty());
        if (const QString problem = mountSmallTmpfs(lockDirectory, 64 * 1024); !problem.isEmpty())
            QSKIP(qPrintable(problem));
        port = logger.start(loggerArguments(4, { "--stall-after", "0" }));
        QVERIFY(!port.isEmpty());
        startCompanion(other,
            { QStringLiteral("receive"), QStringLiteral("--port"), port, QStringLiteral("-o"),
                dir.filePath(QStringLiteral("other.trk")) });
        QVERIFY(other.waitForStarted(10000));
        other.setReadChannel(QProcess::StandardError);
        QByteArray said;
        while (!said.contains("待っています") && other.waitForReadyRead(10000))
            said += other.readAllStandardError();
        QVERIFY2(said.contains("待っています"), said.constData());
    }

    Form1 window(port);
    toReceiveButton(window);
    if (QTest::currentTestFailed())
        return;
    const auto progressWindows = [] {
        QStringList found;
        for (QWidget *widget : QApplication::allWidgets()) {
            if (qobject_cast<QProgressDialog *>(widget))
                found.append(widget->objectName());
        }
        return found;
    };
    QStringList problems;
    ModalUser user;
    user.setOnMessage([&] {
        QWidget *box = QApplication::activeModalWidget();
        if (QApplication::activeWindow() != box)
            problems.append(QStringLiteral("the message does not have the keyboard"));
        if (!progressWindows().isEmpty())
            problems.append(QStringLiteral("a waiting window is there with the message"));
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top != box && top != &window)
                problems.append(QStringLiteral("another window is up: ") + top->objectName());
        }
    });
    // A waiting window that comes anyway would block the message: it is noted and sent away.
    user.whenever(QStringLiteral("receiveProgress"), [&](QWidget *dialog) {
        problems.append(QStringLiteral("a waiting window came up"));
        static_cast<QProgressDialog *>(dialog)->reject();
    });
    click(window, "rs_start");
    QCOMPARE(problems, QStringList());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY2(user.messages().first().contains(port) && user.messages().first().contains(reason),
        qPrintable(user.messages().first()));
    // Nor does one come once the message is closed.
    QTest::qWait(500);
    QCOMPARE(problems, QStringList());
    QCOMPARE(progressWindows(), QStringList());
    QCOMPARE(user.messages().size(), 1);
    QVERIFY(window.findChild<QWidget *>("rs_start")->isEnabled());
    QCOMPARE(window.surfaceLines(), QStringList());
}

QTEST_MAIN(TestReceiveWindow)
#include "tst_receivewindow.moc"
