/*
 * A table of the ways a transfer can end, each with the Japanese statement expected for it and
 * flags for the sentences that follow. addRows fills the data table of a Qt test, and wholeMessage
 * joins a row's statement to those sentences, most of them in the words of the program tested. The
 * rows start from ended or openFailed, whose port name, 5 announced points and 10 s timeout
 * reappear in the expected texts, so a default and the texts must change together.
 */
#include "transferends.h"

#include <QTest>

#include <chrono>

namespace TransferEnds {

namespace {

const QString OUT_OF_STEP_ADVICE
    = QStringLiteral("受信したデータは、ＱＥＬＶＯの送信とずれている可能性があります。"
                     "データを確かめ、おかしければもう一度受信してください。");

// An announced count of -1 stands for a transfer that ended before the header came.
TransferEnd ended(TransferEnd::Outcome outcome, int kept = 0, int announced = 5)
{
    TransferEnd end;
    end.outcome = outcome;
    end.portName = QStringLiteral("/dev/ttyUSB0");
    end.keptPoints = kept;
    end.announcedPoints = announced;
    end.stallTimeout = std::chrono::seconds(10);
    return end;
}

// Nothing can have been announced on a port that did not open, hence -1.
TransferEnd openFailed(SerialLine::OpenError error, const QString &group, const QString &detail)
{
    TransferEnd end = ended(TransferEnd::Outcome::OpenFailed, 0, -1);
    end.openError = error;
    end.permissionGroup = group;
    end.detail = detail;
    return end;
}

} // namespace

// Each flag is tested by itself, and the order of the tests is the order of the sentences:
// LoggerGoesOn with NothingTaken gives the statement, then sendAgain, then nothingTaken.
QString wholeMessage(const QString &statement, int kind, const ProgramWords &words)
{
    QString message = statement;
    if (kind & NoRecordNamed)
        message += words.noRecordNamed;
    if (kind & OutOfStep)
        message += OUT_OF_STEP_ADVICE;
    if (kind & LoggerGoesOn)
        message += words.sendAgain;
    if (kind & NothingTaken)
        message += words.nothingTaken;
    return message;
}

void addRows()
{
    using Outcome = TransferEnd::Outcome;
    // A test has to fetch the columns by these names and types. The statement column holds only
    // the first part of the message, to be completed by wholeMessage from kind.
    QTest::addColumn<TransferEnd>("end");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("statement");

    // The empty statement says that there is nothing to report, neither while running nor after a
    // track that came whole and in step.
    QTest::newRow("running") << ended(Outcome::Running, 2) << int(Plain) << QString();
    QTest::newRow("completed in step") << ended(Outcome::Completed, 5) << int(Plain) << QString();

    // All 4 of 4 points came, so the track is complete and only its digits are in doubt.
    TransferEnd outOfStep = ended(Outcome::Completed, 4, 4);
    outOfStep.outOfStepRecords = 1;
    outOfStep.firstOutOfStepRecord = QStringLiteral("点3のX座標");
    outOfStep.leftoverBytes = 2;
    QTest::newRow("completed out of step, bytes left over")
        << outOfStep << int(OutOfStep)
        << QStringLiteral("数字が 0〜9 でないレコードが 1 個ありました（最初は「点3のX座標」）。"
                          "最後のデータのあとに余分な 2 バイトが届いたので、捨てました。");
    // Changing the object does not touch the row above, because the table took a copy of it.
    outOfStep.leftoverBytes = 0;
    outOfStep.outOfStepRecords = 7;
    QTest::newRow("completed out of step")
        << outOfStep << int(OutOfStep)
        << QStringLiteral("数字が 0〜9 でないレコードが 7 個ありました（最初は「点3のX座標」）。");
    TransferEnd leftOver = ended(Outcome::Completed, 5);
    leftOver.leftoverBytes = 3;
    // No record was out of step, so the statement has none to name; NoRecordNamed brings in the
    // program's own sentence for that, ahead of the shared advice.
    QTest::newRow("completed, only bytes left over")
        << leftOver << int(OutOfStep | NoRecordNamed)
        << QStringLiteral("最後のデータのあとに余分な 3 バイトが届いたので、捨てました。");

    const QString head = QStringLiteral("シリアルポート /dev/ttyUSB0 を開けません。");
    // The detail given here does not appear in the statement, which has its own wording for a
    // missing device.
    QTest::newRow("no such device")
        << openFailed(SerialLine::OpenError::NotFound, {}, QStringLiteral("No such file"))
        << int(Plain)
        << head
            + QStringLiteral("この装置はありません。ＱＥＬＶＯのケーブル（USB 変換器）がつながって"
                             "いるか確かめてください。");
    QTest::newRow("no permission, group known")
        << openFailed(SerialLine::OpenError::NoPermission, QStringLiteral("dialout"), {})
        << int(Plain)
        << head
            + QStringLiteral("この装置を使う権限がありません。装置はグループ「dialout」のものです。"
                             "利用者をグループ「dialout」に加え（例: sudo usermod -aG dialout "
                             "ユーザー名）、ログインし直してください。");
    // Without a group name there is no usermod command to suggest, so the user is sent to the
    // administrator.
    QTest::newRow("no permission, group unknown")
        << openFailed(SerialLine::OpenError::NoPermission, {}, {}) << int(Plain)
        << head
            + QStringLiteral(
                "この装置を使う権限がありません。管理者に使用の許可を求めてください。");
    // Here the detail is shown, in brackets at the end.
    QTest::newRow("in use") << openFailed(
        SerialLine::OpenError::InUse, {}, QStringLiteral("/var/lock/LCK..ttyUSB0 が使用中です"))
                            << int(Plain)
                            << head
            + QStringLiteral("ほかのプログラムが使っています。そのプログラムを終えてから、もう一度"
                             "受信してください（/var/lock/LCK..ttyUSB0 が使用中です）。");
    TransferEnd held
        = openFailed(SerialLine::OpenError::HeldOpen, {}, QStringLiteral("cat (4321)"));
    // The statement lists both holders with their process numbers. It is made from this list and
    // not from the detail, which names only cat.
    held.holders = { { 4321, QStringLiteral("cat") }, { 98765, QStringLiteral("minicom") } };
    QTest::newRow("held open by other programs") << held << int(Plain)
                                                 << head
            + QStringLiteral("ほかのプログラムがこの装置を開いていて、受信するデータを横取りする"
                             "おそれがあります: 「cat」（プロセス番号 4321）、「minicom」"
                             "（プロセス番号 98765）。そのプログラムを終えてから、もう一度受信"
                             "してください。");
    // With no wording of its own for this error, the statement gives the detail as the reason.
    QTest::newRow("other open failure")
        << openFailed(
               SerialLine::OpenError::Other, {}, QStringLiteral("シリアル装置ではありません"))
        << int(Plain) << head + QStringLiteral("理由: シリアル装置ではありません");

    // 65535 points are announced against a limit of 3000, so reception stops with none kept.
    QTest::newRow("too many points")
        << ended(Outcome::TooManyPoints, 0, 65535) << int(LoggerGoesOn | NothingTaken)
        << QStringLiteral("ヘッダーの点数 65535 点は、受け取れる上限の 3000 点を超えています"
                          "（シリアルポート /dev/ttyUSB0）。受信を中止しました。");
    TransferEnd huge = ended(Outcome::ValueOutOfRange, 1);
    huge.stoppedAtRecord = QStringLiteral("点2のY座標");
    // Single precision ends near 3.4e38. One point had been kept by then, yet the row expects
    // NothingTaken and not Keepable.
    huge.stoppedValue = 1.25e50;
    QTest::newRow("value beyond single precision, points had come")
        << huge << int(LoggerGoesOn | NothingTaken)
        << QStringLiteral("点2のY座標の値 1.25e+50 は単精度の範囲を超えていて、保存できません"
                          "（シリアルポート /dev/ttyUSB0）。受信を中止しました。");

    const QString hungUp = QStringLiteral(
        "シリアルポート /dev/ttyUSB0 との接続が切れました（ケーブルか USB 変換器が外れた可能性が"
        "あります）。受信を中止しました（受信できた点 %1 / %2）。");
    QTest::newRow("hung up with points")
        << ended(Outcome::HungUp, 2) << int(Keepable) << hungUp.arg(2).arg(5);
    // The unknown count of -1 has to be shown as 0, giving 0 / 0.
    QTest::newRow("hung up before the header")
        << ended(Outcome::HungUp, 0, -1) << int(NothingTaken) << hungUp.arg(0).arg(0);

    TransferEnd unread = ended(Outcome::ReadFailed, 3);
    unread.detail = QStringLiteral("Input/output error");
    // Only the kept count is left open, as both rows announce 5 points.
    const QString readFailed = QStringLiteral(
        "シリアルポート /dev/ttyUSB0 から読み取れません（Input/output error）。受信を中止しました"
        "（受信できた点 %1 / 5）。");
    QTest::newRow("read failed with points") << unread << int(Keepable) << readFailed.arg(3);
    // With no point kept, the same failure turns from Keepable into NothingTaken.
    unread.keptPoints = 0;
    QTest::newRow("read failed without points") << unread << int(NothingTaken) << readFailed.arg(0);

    const QString stalled
        = QStringLiteral("シリアルポート /dev/ttyUSB0 から %1 秒間データが届かない"
                         "ため、受信を中止しました（受信できた点 %2 / 5）。");
    // Unlike a connection that was cut, a stall carries LoggerGoesOn, so wholeMessage adds the
    // sendAgain sentence.
    QTest::newRow("stalled with points")
        << ended(Outcome::Stalled, 1) << int(Keepable | LoggerGoesOn)
        << stalled.arg(QStringLiteral("10")).arg(1);
    TransferEnd quick = ended(Outcome::Stalled, 0);
    // The timeout is printed in seconds without needless decimals: 10 s as 10, 300 ms as 0.3.
    quick.stallTimeout = std::chrono::milliseconds(300);
    QTest::newRow("stalled without points, short timeout")
        << quick << int(LoggerGoesOn | NothingTaken) << stalled.arg(QStringLiteral("0.3")).arg(0);

    const QString cancelled = QStringLiteral(
        "受信を中止しました（シリアルポート /dev/ttyUSB0、受信できた点 %1 / %2）。");
    QTest::newRow("cancelled with points")
        << ended(Outcome::Cancelled, 4) << int(Keepable | LoggerGoesOn) << cancelled.arg(4).arg(5);
    // Signs of a track out of step count only for a track that came whole.
    TransferEnd cut = ended(Outcome::Cancelled, 4);
    cut.outOfStepRecords = 1;
    cut.firstOutOfStepRecord = QStringLiteral("点3のX座標");
    QTest::newRow("cancelled with points, a record out of step")
        << cut << int(Keepable | LoggerGoesOn) << cancelled.arg(4).arg(5);
    // Cancelled before the header, so the count reads 0 / 0, and LoggerGoesOn still applies.
    QTest::newRow("cancelled while waiting")
        << ended(Outcome::Cancelled, 0, -1) << int(LoggerGoesOn | NothingTaken)
        << cancelled.arg(0).arg(0);
}

} // namespace TransferEnds
