// The words for the end of a transfer, from its facts alone: every outcome's whole message, and
// which ends leave the complete points to keep.

#include "transferend.h"

#include <QTest>

// Registering the type with Qt's meta-object system lets addColumn and QFETCH carry a whole
// TransferEnd through the data table.
Q_DECLARE_METATYPE(TransferEnd)

using namespace std::chrono_literals;
using Outcome = TransferEnd::Outcome;

namespace {

// Expected wherever the transfer stops while the sender may still be talking: too many points, a
// value out of range, a stall, a cancel. A hang-up or a read failure goes without it. message()
// also searches for this exact text to derive the companion's wording, so it has to match the
// product's string character for character.
const QString ADVICE = QStringLiteral(
    "ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が終わるのを待つか送信を止め"
    "てから、もう一度受信ボタンを押し、ＱＥＬＶＯで送信をやり直してください。");
// Expected at the end of a stopped transfer that leaves nothing to keep. Failures to open the port
// do not carry it.
const QString UNTOUCHED = QStringLiteral("保持しているデータは変わっていません。");
// The companion has no button and holds no track: it names its command and what it wrote.
const QString COMPANION_ADVICE = QStringLiteral(
    "ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が終わるのを待つか送信を止め"
    "てから、もう一度 qelvo-track receive を実行し、ＱＥＬＶＯで送信をやり直してください。");
// Takes the place of UNTOUCHED when message() turns the window's text into the companion's.
const QString COMPANION_UNTOUCHED = QStringLiteral("航跡は何も書いていません。");

// Fills the facts that the rows share, so that each row states only what differs. An announced
// count of -1 stands for a header that never came; the messages then show 0 as the total.
TransferEnd ended(Outcome outcome, int kept = 0, int announced = 5)
{
    TransferEnd end;
    end.outcome = outcome;
    end.portName = QStringLiteral("/dev/ttyUSB0");
    end.keptPoints = kept;
    end.announcedPoints = announced;
    end.stallTimeout = 10s;
    return end;
}

// Starts from -1 announced points, since no header can have been read through a port that did not
// open. The group matters to the permission rows alone.
TransferEnd openFailed(SerialLine::OpenError error, const QString &group, const QString &detail)
{
    TransferEnd end = ended(Outcome::OpenFailed, 0, -1);
    end.openError = error;
    end.permissionGroup = group;
    end.detail = detail;
    return end;
}

} // namespace

class TestTransferEnd : public QObject
{
    Q_OBJECT
private slots:
    void message_data();
    void message();
    void companionSaysWhenNoRecordCanBePointedTo();
};

// Each row gives the facts, whether the points may be kept, and the window's whole message. The
// companion's message has no column, because message() works it out from the window's.
void TestTransferEnd::message_data()
{
    QTest::addColumn<TransferEnd>("end");
    QTest::addColumn<bool>("keepable");
    QTest::addColumn<QString>("expected");

    // A transfer still running has no end to describe, so the text is empty, and its 2 points are
    // not offered for keeping.
    QTest::newRow("running") << ended(Outcome::Running, 2) << false << QString();
    QTest::newRow("completed in step") << ended(Outcome::Completed, 5) << false << QString();

    // One object serves two rows. Streaming it into a row stores a copy, so the changes made
    // further down do not reach the first row.
    TransferEnd outOfStep = ended(Outcome::Completed, 4, 4);
    outOfStep.outOfStepRecords = 1;
    outOfStep.firstOutOfStepRecord = QStringLiteral("点3のX座標");
    outOfStep.leftoverBytes = 2;
    const QString checkIt
        = QStringLiteral("受信したデータは、ＱＥＬＶＯの送信とずれている可能性があります。"
                         "データを確かめ、おかしければもう一度受信してください。");
    QTest::newRow("completed out of step, bytes left over")
        << outOfStep << false
        << QStringLiteral("数字が 0〜9 でないレコードが 1 個ありました（最初は「点3のX座標」）。"
                          "最後のデータのあとに余分な 2 バイトが届いたので、捨てました。")
            + checkIt;
    // With no bytes left over, the sentence about them must vanish while the closing request to
    // check the data stays. Seven records still name only the first one.
    outOfStep.leftoverBytes = 0;
    outOfStep.outOfStepRecords = 7;
    QTest::newRow("completed out of step")
        << outOfStep << false
        << QStringLiteral("数字が 0〜9 でないレコードが 7 個ありました（最初は「点3のX座標」）。")
            + checkIt;

    const QString head = QStringLiteral("シリアルポート /dev/ttyUSB0 を開けません。");
    // The detail given here, "No such file", must not show up: for a missing device the advice
    // about the cable replaces the system's own text.
    QTest::newRow("no such device")
        << openFailed(SerialLine::OpenError::NotFound, {}, QStringLiteral("No such file")) << false
        << head
            + QStringLiteral("この装置はありません。ＱＥＬＶＯのケーブル（USB 変換器）がつながって"
                             "いるか確かめてください。");
    // A known group is named twice, once as the owner and once in the advice, and it is also
    // filled into the example command. The next row, with an empty group, falls back to asking the
    // administrator.
    QTest::newRow("no permission, group known")
        << openFailed(SerialLine::OpenError::NoPermission, QStringLiteral("dialout"), {}) << false
        << head
            + QStringLiteral("この装置を使う権限がありません。装置はグループ「dialout」のものです。"
                             "利用者をグループ「dialout」に加え（例: sudo usermod -aG dialout "
                             "ユーザー名）、ログインし直してください。");
    QTest::newRow("no permission, group unknown")
        << openFailed(SerialLine::OpenError::NoPermission, {}, {}) << false
        << head
            + QStringLiteral(
                "この装置を使う権限がありません。管理者に使用の許可を求めてください。");
    // Here the detail is kept, in brackets at the end, because it says what marks the port as
    // taken.
    QTest::newRow("in use") << openFailed(
        SerialLine::OpenError::InUse, {}, QStringLiteral("/var/lock/LCK..ttyUSB0 が使用中です"))
                            << false
                            << head
            + QStringLiteral("ほかのプログラムが使っています。そのプログラムを終えてから、もう一度"
                             "受信してください（/var/lock/LCK..ttyUSB0 が使用中です）。");
    // The detail names one program and the holders list names two. The expected text is built from
    // the list, with a name and a process number for each holder, and the detail does not appear
    // in it.
    TransferEnd held
        = openFailed(SerialLine::OpenError::HeldOpen, {}, QStringLiteral("cat (4321)"));
    held.holders = { { 4321, QStringLiteral("cat") }, { 98765, QStringLiteral("minicom") } };
    QTest::newRow("held open by other programs") << held << false
                                                 << head
            + QStringLiteral("ほかのプログラムがこの装置を開いていて、受信するデータを横取りする"
                             "おそれがあります: 「cat」（プロセス番号 4321）、「minicom」"
                             "（プロセス番号 98765）。そのプログラムを終えてから、もう一度受信"
                             "してください。");
    QTest::newRow("other open failure")
        << openFailed(
               SerialLine::OpenError::Other, {}, QStringLiteral("シリアル装置ではありません"))
        << false << head + QStringLiteral("理由: シリアル装置ではありません");

    // 65535 is the largest count that two header bytes can announce, far above the limit of 3000
    // that the message quotes.
    QTest::newRow("too many points")
        << ended(Outcome::TooManyPoints, 0, 65535) << false
        << QStringLiteral("ヘッダーの点数 65535 点は、受け取れる上限の 3000 点を超えています"
                          "（シリアルポート /dev/ttyUSB0）。受信を中止しました。")
            + ADVICE + UNTOUCHED;
    // One complete point had come, yet the row expects that it cannot be kept, and the text says
    // that the held data is unchanged. 1.25e50 is far beyond the largest float, about 3.4e38.
    TransferEnd huge = ended(Outcome::ValueOutOfRange, 1);
    huge.stoppedAtRecord = QStringLiteral("点2のY座標");
    huge.stoppedValue = 1.25e50;
    QTest::newRow("value beyond single precision, points had come")
        << huge << false
        << QStringLiteral("点2のY座標の値 1.25e+50 は単精度の範囲を超えていて、保存できません"
                          "（シリアルポート /dev/ttyUSB0）。受信を中止しました。")
            + ADVICE + UNTOUCHED;

    // Each arg call fills the lowest numbered place still open, so the kept count has to be given
    // before the announced one.
    const QString hungUp = QStringLiteral(
        "シリアルポート /dev/ttyUSB0 との接続が切れました（ケーブルか USB 変換器が外れた可能性が"
        "あります）。受信を中止しました（受信できた点 %1 / %2）。");
    QTest::newRow("hung up with points")
        << ended(Outcome::HungUp, 2) << true << hungUp.arg(2).arg(5);
    // The -1 for a missing header must not leak into the text: it reads 0 / 0. With no point
    // received, the sentence about unchanged data is added.
    QTest::newRow("hung up before the header")
        << ended(Outcome::HungUp, 0, -1) << false << hungUp.arg(0).arg(0) + UNTOUCHED;

    TransferEnd unread = ended(Outcome::ReadFailed, 3);
    unread.detail = QStringLiteral("Input/output error");
    const QString readFailed = QStringLiteral(
        "シリアルポート /dev/ttyUSB0 から読み取れません（Input/output error）。受信を中止しました"
        "（受信できた点 %1 / 5）。");
    QTest::newRow("read failed with points") << unread << true << readFailed.arg(3);
    // Dropping the kept points from 3 to 0 is the only change, and it alone turns keepable to
    // false and adds UNTOUCHED.
    unread.keptPoints = 0;
    QTest::newRow("read failed without points") << unread << false << readFailed.arg(0) + UNTOUCHED;

    // The seconds are filled in as text, because the timeout may be a fraction.
    const QString stalled
        = QStringLiteral("シリアルポート /dev/ttyUSB0 から %1 秒間データが届かない"
                         "ため、受信を中止しました（受信できた点 %2 / 5）。");
    QTest::newRow("stalled with points")
        << ended(Outcome::Stalled, 1) << true << stalled.arg(QStringLiteral("10")).arg(1) + ADVICE;
    // 300 ms must read as 0.3 seconds, not be rounded to 0, while the 10 s of the row before must
    // read as a plain 10.
    TransferEnd quick = ended(Outcome::Stalled, 0);
    quick.stallTimeout = 300ms;
    QTest::newRow("stalled without points, short timeout")
        << quick << false << stalled.arg(QStringLiteral("0.3")).arg(0) + ADVICE + UNTOUCHED;

    const QString cancelled = QStringLiteral(
        "受信を中止しました（シリアルポート /dev/ttyUSB0、受信できた点 %1 / %2）。");
    QTest::newRow("cancelled with points")
        << ended(Outcome::Cancelled, 4) << true << cancelled.arg(4).arg(5) + ADVICE;
    QTest::newRow("cancelled while waiting") << ended(Outcome::Cancelled, 0, -1) << false
                                             << cancelled.arg(0).arg(0) + ADVICE + UNTOUCHED;
}

// Compares whole messages, so a changed word, a missing sentence or a different order in any row
// fails the test.
void TestTransferEnd::message()
{
    QFETCH(TransferEnd, end);
    QFETCH(bool, keepable);
    QFETCH(QString, expected);

    QCOMPARE(end.canKeepPartial(), keepable);
    QCOMPARE(transferMessage(end, Speaker::Window), expected);
    const QString companions = transferMessage(end, Speaker::Companion);
    // The replacement works on a copy of the expected text. A row that holds neither phrase
    // demands the same message from both speakers.
    QCOMPARE(companions,
        QString(expected)
            .replace(ADVICE, COMPANION_ADVICE)
            .replace(UNTOUCHED, COMPANION_UNTOUCHED));
    // Guards the rows themselves: window wording about a button or about held data, written into a
    // row outside the two replaced phrases, would pass the comparison above but is caught here.
    QVERIFY2(!companions.contains(QStringLiteral("ボタン"))
            && !companions.contains(QStringLiteral("保持")),
        qPrintable(companions));
}

// Bytes after the last group show that the track may be out of step but not from where; a script
// that would look for the record is told that none can be pointed to. The window shows its
// message unchanged.
void TestTransferEnd::companionSaysWhenNoRecordCanBePointedTo()
{
    // All points came and no record was flagged, so the leftover bytes are the only sign of
    // trouble. In the table above they come together with a flagged record, where the companion
    // adds nothing.
    TransferEnd end = ended(Outcome::Completed, 5);
    end.leftoverBytes = 3;
    QVERIFY(end.mayBeOutOfStep());
    const QString dropped
        = QStringLiteral("最後のデータのあとに余分な 3 バイトが届いたので、捨てました。");
    const QString checkIt
        = QStringLiteral("受信したデータは、ＱＥＬＶＯの送信とずれている可能性があります。"
                         "データを確かめ、おかしければもう一度受信してください。");
    QCOMPARE(transferMessage(end, Speaker::Window), dropped + checkIt);
    QCOMPARE(transferMessage(end, Speaker::Companion),
        dropped + QStringLiteral("どのレコードからずれたかは分かりません。") + checkIt);

    // Either sign is enough by itself: leftover bytes above, a flagged record here. With neither,
    // the track counts as in step.
    end.leftoverBytes = 0;
    QVERIFY(!end.mayBeOutOfStep());
    end.outOfStepRecords = 1;
    QVERIFY(end.mayBeOutOfStep());
    // The flagged record is still set, but the question applies only to a transfer that completed.
    end.outcome = Outcome::Cancelled;
    QVERIFY(!end.mayBeOutOfStep());
}

QTEST_APPLESS_MAIN(TestTransferEnd)
#include "tst_transferend.moc"
