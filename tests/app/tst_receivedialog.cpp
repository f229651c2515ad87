/*
 * Runs whole receives against a fake logger process and checks the returned result, the track
 * record and what the user saw. Each test starts the logger first, because its device path is what
 * the receive opens. The receive blocks until it ends, so the checks made during it run from
 * callbacks: the line printer, the simulated user and an event filter on the bar. What these
 * collect in local variables is judged after the call returns.
 */
#include "fakeloggerrun.h"
#include "fakeloggerwire.h"
#include "modaluser.h"
#include "openfiles.h"
#include "receivedialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

class TestReceiveDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void completedTransferFillsTrack();
    void failureLeavesTrackAndShowsMessage_data();
    void failureLeavesTrackAndShowsMessage();
    void countsAreShownAtTheirPace();
};

// A skip here skips every test of the class, so a logger that was not built does not count as a
// failure.
void TestReceiveDialog::initTestCase()
{
    if (!QFileInfo(FakeLoggerRun::program()).isExecutable())
        QSKIP("the fake logger has not been built");
}

void TestReceiveDialog::completedTransferFillsTrack()
{
    FakeLoggerRun logger;
    const QString device = logger.start({ "--generate", "40", "--mode", "1", "--lockstep" });
    QVERIFY(!device.isEmpty());
    QWidget window;
    window.show();
    TrackRecord track;
    QStringList lines;
    bool sawDialog = false;
    // Starts as true so that the test fails if the nested call is never reached.
    bool secondCallCompleted = true;
    // The count line comes from inside the running dialog: the moment to look at it and to try
    // a second transfer.
    const auto printLine = [&](const QString &line) {
        lines.append(line);
        // The first line is the heading and the second the count; only the second triggers the
        // look at the dialog, so the nested transfer is tried once.
        if (lines.size() != 2)
            return;
        auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("receiveProgress"));
        sawDialog = dialog && dialog->isVisible() && dialog->isModal();
        const QList<QPushButton *> buttons
            = dialog ? dialog->findChildren<QPushButton *>() : QList<QPushButton *>();
        sawDialog
            = sawDialog && buttons.size() == 1 && buttons[0]->text() == QStringLiteral("中止");
        // The nested call gets its own record and no line printer, so it can disturb neither track
        // nor lines.
        TrackRecord other;
        secondCallCompleted = runTrackReceive(&window, device, other, {}).completed;
    };
    const ReceiveResult result = runTrackReceive(&window, device, track, printLine);
    QVERIFY(result.completed);
    QVERIFY(result.warning.isEmpty());
    QCOMPARE(lines, QStringList({ "**** Data recieve ****", " 40 " }));
    // The record's count is two below the announced one: 40 gives 38. Index 38 is then the last
    // one filled and 39 stays zero.
    QCOMPARE(track.pointCount, 38);
    QCOMPARE(track.coordMode, std::int16_t(1));
    QCOMPARE(track.headerWord, 0x1234);
    QCOMPARE(track.originFix.x, 139.7671f);
    QCOMPARE(track.endFix.z, -2.25f);
    QVERIFY(track.pointX[38] != 0.0f);
    QCOMPARE(track.pointX[39], 0.0f);
    QVERIFY(sawDialog);
    QVERIFY(!secondCallCompleted);
    QVERIFY(logger.finish());
}

void TestReceiveDialog::failureLeavesTrackAndShowsMessage_data()
{
    QTest::addColumn<QStringList>("logger");
    QTest::addColumn<bool>("catReads"); // a cat reads the device before the transfer starts
    QTest::addColumn<QString>("shows");
    // The logger generates 10 points but announces 4000.
    QTest::newRow("too many points")
        << QStringList { "--count", "4000" } << false << QStringLiteral("4000 点");
    // The process number is known only once cat runs, so %1 is filled in by the test itself.
    QTest::newRow("another program reads the device") << QStringList { "--stall-after",
        "0" } << true << QStringLiteral("「cat」（プロセス番号 %1）");
}

void TestReceiveDialog::failureLeavesTrackAndShowsMessage()
{
    QFETCH(QStringList, logger);
    QFETCH(bool, catReads);
    QFETCH(QString, shows);
    FakeLoggerRun fake;
    const QString device = fake.start(QStringList { "--generate", "10", "--lockstep" } + logger);
    QVERIFY(!device.isEmpty());
    QProcess cat;
    if (catReads) {
        cat.setStandardOutputFile(QProcess::nullDevice());
        cat.start(QStringLiteral("cat"), { device });
        QVERIFY(cat.waitForStarted());
        // A started process has not necessarily opened the device yet; without this wait the
        // transfer could get there first.
        QVERIFY(waitUntilHeld(cat.processId(), device));
        shows = shows.arg(cat.processId());
    }
    QWidget window;
    window.show();
    // Values set beforehand show whether a failed transfer wrote to the record; coordMode is left
    // at its default of 0 for the same purpose.
    TrackRecord track;
    track.pointCount = 12;
    track.pointX[3] = 42.0f;
    ModalUser user;
    const ReceiveResult result = runTrackReceive(&window, device, track, {});
    QVERIFY(!result.completed);
    QCOMPARE(user.messages().size(), 1);
    const QString shown = user.messages().first();
    QVERIFY2(shown.contains(shows), qPrintable(shown));
    QVERIFY(shown.contains(device));
    QCOMPARE(track.pointCount, 12);
    QCOMPARE(track.pointX[3], 42.0f);
    QCOMPARE(track.coordMode, std::int16_t(0));
    QVERIFY(deviceClosedHere(device));
    if (catReads) {
        cat.kill();
        cat.waitForFinished();
        return;
    }
    QVERIFY(fake.finish());
}

namespace {

// The counts the receive dialog's bar paints, each with when it was first painted.
class PaintedCounts : public QObject
{
public:
    // Notes a text only when it differs from the last one, so repaints of the same count add
    // nothing, and texts and at stay in step by index. Returning false lets the bar paint as
    // usual. The cast requires that only a QProgressBar is watched.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString text = static_cast<QProgressBar *>(watched)->text();
            if (!text.isEmpty() && (texts.isEmpty() || texts.last() != text)) {
                texts.append(text);
                at.append(clock.elapsed());
            }
        }
        return false;
    }

    // Must be started before the filter is installed, since each entry reads it.
    QElapsedTimer clock;
    QStringList texts;
    QList<qint64> at;
};

} // namespace

// Points come as fast as they are read, then stop: each new count waits its turn with the ticks,
// never shown more often than the dialog's pace, and the last one is still shown once no more
// points come.
void TestReceiveDialog::countsAreShownAtTheirPace()
{
    // 998 complete points of 3000 and one record of the next.
    FakeLoggerRun logger;
    // Of the 3000 groups sent, 998 points take three each, 2994 in all; one more begins the next
    // point and five are not point data.
    const QString device
        = logger.start({ "--generate", "3000", "--lockstep", "--stall-after", "3000" });
    QVERIFY(!device.isEmpty());
    QWidget window;
    window.show();
    TrackRecord track;
    PaintedCounts painted;
    painted.clock.start();
    bool watching = false;
    ModalUser user;
    user.answerMessagesWith(QStringLiteral("いいえ"));
    user.watch(QStringLiteral("receiveProgress"), [&](QWidget *dialog) {
        // The callback can run again while the dialog is up; the flag has the filter installed
        // once and later proves that the dialog appeared.
        if (!watching)
            dialog->findChild<QProgressBar *>(QStringLiteral("receiveBar"))
                ->installEventFilter(&painted);
        watching = true;
    });
    const ReceiveResult result
        = runTrackReceive(&window, device, track, {}, std::chrono::milliseconds(1000));
    QVERIFY(!result.completed);
    QVERIFY(watching);
    // With fewer than two texts the loop below would compare nothing and pass.
    QVERIFY2(painted.texts.size() >= 2, qPrintable(painted.texts.join(QLatin1Char('|'))));
    QCOMPARE(painted.texts.last(), QStringLiteral("受信した点: 998 / 3000"));
    // Paints at 0, 200 and 410 ms give gaps of 200 and 210 and pass; a gap of 120 fails.
    for (qsizetype i = 1; i < painted.texts.size(); ++i) {
        // A paint may come a little after its showing, never a showing before its time.
        QVERIFY2(painted.at[i] - painted.at[i - 1] >= 150,
            qPrintable(QStringLiteral("%1 ms after %2: %3")
                           .arg(painted.at[i] - painted.at[i - 1])
                           .arg(painted.texts[i - 1], painted.texts[i])));
    }
    QVERIFY(logger.finish());
}

QTEST_MAIN(TestReceiveDialog)
#include "tst_receivedialog.moc"
