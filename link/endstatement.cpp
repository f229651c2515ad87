/*
 * Words the end of a transfer as Japanese text for the user. endStatement picks a helper by
 * outcome: a completed transfer gets only the signs of doubtful data, a failed open gets its
 * reason, often with advice, and the rest say why the transfer stopped. For a listening transfer,
 * listenFailure turns each port's refusal into a TransferEnd of its own and sends it through
 * openFailure, so both cases share one set of sentences. No state is kept between calls.
 */
#include "endstatement.h"

#include "trackrecord.h"
#include "visibletext.h"

#include <QStringList>

#include <algorithm>

namespace {

using Outcome = TransferEnd::Outcome;

// Empty when neither count is above 0, which is how a completed transfer without oddities ends up
// with no statement. Both sentences can appear, one after the other.
QString outOfStepSigns(const TransferEnd &end)
{
    QString signs;
    if (end.outOfStepRecords > 0) {
        signs += QStringLiteral("数字が 0〜9 でないレコードが %1 個ありました（最初は「%2」）。")
                     .arg(end.outOfStepRecords)
                     .arg(end.firstOutOfStepRecord);
    }
    if (end.leftoverBytes > 0) {
        signs += QStringLiteral("最後のデータのあとに余分な %1 バイトが届いたので、捨てました。")
                     .arg(end.leftoverBytes);
    }
    return signs;
}

// Declared ahead because listenFailure and openFailure call each other.
QString openFailure(const TransferEnd &end);

// Each program name is escaped by itself, since the process chose it. A holder reads 「cat」（プロセス番号
// 4321）.
QString holderNames(const QList<DeviceHolder> &holders)
{
    QStringList names;
    for (const DeviceHolder &holder : holders)
        names.append(QStringLiteral("「%1」（プロセス番号 %2）")
                         .arg(visibleText(holder.program))
                         .arg(holder.pid));
    return names.join(QStringLiteral("、"));
}

// Why a port is not listened on, in a phrase.
QString refusalPhrase(const PortRefusal &refusal)
{
    // Shorter than openFailure's sentences and without advice, to fit in the brackets of
    // skippedPortsText. Errors without a case, NotFound among them, show the detail text.
    switch (refusal.openError) {
    case SerialLine::OpenError::HeldOpen:
        return QStringLiteral("ほかのプログラムが開いています: %1")
            .arg(holderNames(refusal.holders));
    case SerialLine::OpenError::InUse:
        return QStringLiteral("ほかのプログラムが使っています（%1）")
            .arg(visibleText(refusal.detail));
    case SerialLine::OpenError::NoPermission:
        return QStringLiteral("使う権限がありません");
    default:
        return visibleText(refusal.detail);
    }
}

// Listening on every port, none could be opened: each port's own refusal, with its advice.
QString listenFailure(const TransferEnd &end)
{
    // With no refusal recorded there is nothing to list, so the user is told that there is no port
    // at all.
    if (end.refusedPorts.isEmpty())
        return noSerialPortMessage();
    QStringList refusals;
    for (const PortRefusal &refusal : end.refusedPorts) {
        // listening is not copied: with it set, openFailure would come back to listenFailure
        // instead of wording this one port.
        TransferEnd port;
        port.outcome = Outcome::OpenFailed;
        port.portName = refusal.portName;
        port.openError = refusal.openError;
        port.permissionGroup = refusal.permissionGroup;
        port.holders = refusal.holders;
        port.detail = refusal.detail;
        refusals.append(openFailure(port));
    }
    return QStringLiteral("受信を待てるシリアルポートがありません。\n")
        + refusals.join(QLatin1Char('\n'));
}

QString openFailure(const TransferEnd &end)
{
    // Tested before openError, because listenFailure works from refusedPorts and not from the
    // single-port fields used below.
    if (end.listening)
        return listenFailure(end);
    const QString head = QStringLiteral("シリアルポート %1 を開けません。").arg(end.portName);
    switch (end.openError) {
    case SerialLine::OpenError::NotFound:
        return head
            + QStringLiteral("この装置はありません。ＱＥＬＶＯのケーブル（USB 変換器）が"
                             "つながっているか確かめてください。");
    case SerialLine::OpenError::NoPermission:
        // The command can only be spelled out when the group is known. The one arg call fills all
        // three places marked %1.
        if (!end.permissionGroup.isEmpty()) {
            return head
                + QStringLiteral("この装置を使う権限がありません。装置はグループ「%1」のものです。"
                                 "利用者をグループ「%1」に加え（例: sudo usermod -aG %1 "
                                 "ユーザー名）、ログインし直してください。")
                      .arg(end.permissionGroup);
        }
        return head
            + QStringLiteral("この装置を使う権限がありません。管理者に使用の許可を"
                             "求めてください。");
    case SerialLine::OpenError::HeldOpen: {
        return head
            + QStringLiteral("ほかのプログラムがこの装置を開いていて、受信するデータを横取りする"
                             "おそれがあります: %1。そのプログラムを終えてから、もう一度受信して"
                             "ください。")
                  .arg(holderNames(end.holders));
    }
    case SerialLine::OpenError::InUse:
        return head
            + QStringLiteral("ほかのプログラムが使っています。そのプログラムを終えてから、"
                             "もう一度受信してください（%1）。")
                  .arg(end.detail);
    default:
        return head + QStringLiteral("理由: %1").arg(end.detail);
    }
}

// What the stream held that could not be taken; the transfer stopped there.
QString refusal(const TransferEnd &end)
{
    if (end.outcome == Outcome::TooManyPoints) {
        return QStringLiteral("ヘッダーの点数 %1 点は、受け取れる上限の %2 点を超えています"
                              "（シリアルポート %3）。受信を中止しました。")
            .arg(end.announcedPoints)
            .arg(MAX_POINT_INDEX)
            .arg(end.portName);
    }
    // The three texts go in with one arg call, so a "%2" inside the first is not taken for a place
    // to fill. A value of 1e39 shows as 1e+39.
    return QStringLiteral("%1の値 %2 は単精度の範囲を超えていて、保存できません"
                          "（シリアルポート %3）。受信を中止しました。")
        .arg(end.stoppedAtRecord, QString::number(end.stoppedValue, 'g', 8), end.portName);
}

// The line or the user ended the transfer before its end: what happened and how far it came.
QString earlyEnd(const TransferEnd &end)
{
    // A negative announced count is shown as 0.
    const int announced = std::max(end.announcedPoints, 0);
    switch (end.outcome) {
    case Outcome::HungUp:
        return QStringLiteral("シリアルポート %1 との接続が切れました（ケーブルか USB "
                              "変換器が外れた可能性があります）。受信を中止しました（受信できた点 "
                              "%2 / %3）。")
            .arg(end.portName)
            .arg(end.keptPoints)
            .arg(announced);
    case Outcome::ReadFailed:
        return QStringLiteral("シリアルポート %1 から読み取れません（%2）。受信を中止しました"
                              "（受信できた点 %3 / %4）。")
            .arg(end.portName, end.detail)
            .arg(end.keptPoints)
            .arg(announced);
    case Outcome::Stalled:
        // The count is divided as a double to keep fractions: 2500 shows as 2.5 seconds.
        return QStringLiteral(
            "シリアルポート %1 から %2 秒間データが届かないため、受信を中止しました"
            "（受信できた点 %3 / %4）。")
            .arg(end.portName)
            .arg(double(end.stallTimeout.count()) / 1000.0)
            .arg(end.keptPoints)
            .arg(announced);
    // Of the outcomes that endStatement sends here, only Cancelled has no case of its own.
    default:
        return QStringLiteral("受信を中止しました（シリアルポート %1、受信できた点 %2 / %3）。")
            .arg(end.portName)
            .arg(end.keptPoints)
            .arg(announced);
    }
}

} // namespace

QString endStatement(const TransferEnd &end)
{
    // Without a default, a compiler that checks enum switches can point out an outcome added
    // later. The return after the switch covers a value that matches no case.
    switch (end.outcome) {
    case Outcome::Running:
        return {};
    case Outcome::Completed:
        return outOfStepSigns(end);
    case Outcome::OpenFailed:
        return openFailure(end);
    case Outcome::TooManyPoints:
    case Outcome::ValueOutOfRange:
        return refusal(end);
    case Outcome::HungUp:
    case Outcome::ReadFailed:
    case Outcome::Stalled:
    case Outcome::Cancelled:
        return earlyEnd(end);
    }
    return {};
}

QString skippedPortsText(const QList<PortRefusal> &skipped)
{
    // Without this, an empty list would still give the sentence, with no port in it.
    if (skipped.isEmpty())
        return {};
    QStringList ports;
    // A port refused for lack of permission reads, for example, COM3（使う権限がありません）.
    for (const PortRefusal &refusal : skipped)
        ports.append(
            QStringLiteral("%1（%2）").arg(visiblePath(refusal.portName), refusalPhrase(refusal)));
    return QStringLiteral("次のシリアルポートは開けないので聞いていません: %1。")
        .arg(ports.join(QStringLiteral("、")));
}

// endStatement does not add this advice to the signs of a completed transfer; a caller that wants
// both has to join them.
QString outOfStepAdvice()
{
    return QStringLiteral("受信したデータは、ＱＥＬＶＯの送信とずれている可能性があります。"
                          "データを確かめ、おかしければもう一度受信してください。");
}

// The platform is chosen at compile time, because port names and the ways to look them up differ.
// listenFailure gives this same text when it has no refusals.
QString noSerialPortMessage()
{
#ifdef Q_OS_WIN
    return QStringLiteral(
        "シリアルポートが一つもありません。ＱＥＬＶＯのケーブルの USB 変換器をつなぐと、COM3 "
        "などの COM ポートとして現れます。つないでから、デバイス マネージャーの「ポート (COM と "
        "LPT)」か「qelvo-track ports」でその番号を確かめてください。");
#else
    return QStringLiteral(
        "シリアルポートが一つもありません（/dev/ttyUSB*、/dev/ttyACM*、UART のある /dev/ttyS*）。"
        "ＱＥＬＶＯのケーブルの USB 変換器をつなぐと、/dev/ttyUSB0（FTDI などの変換器）か "
        "/dev/ttyACM0（CDC-ACM の変換器）として現れます。つないでから「ls -l /dev/ttyUSB* "
        "/dev/ttyACM*」か「dmesg | tail」で確かめてください。");
#endif
}
