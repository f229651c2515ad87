#include "tracktransfer.h"

#include "printitems.h"

#include <algorithm>

namespace {

QString untouched()
{
    return QStringLiteral("保持しているデータは変わっていません。");
}

// The logger goes on sending whatever the receiver did: a new transfer started meanwhile would
// take the middle of the old one for a header.
QString restartAdvice()
{
    return QStringLiteral("ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が"
                          "終わるのを待つか送信を止めてから、もう一度受信ボタンを押し、"
                          "ＱＥＬＶＯで送信をやり直してください。");
}

// The outcomes after which the complete points that had arrived may be kept: the line or the
// user ended the transfer, not something found in what arrived.
bool endsEarly(TrackTransfer::Outcome outcome)
{
    switch (outcome) {
    case TrackTransfer::Outcome::Stalled:
    case TrackTransfer::Outcome::HungUp:
    case TrackTransfer::Outcome::ReadFailed:
    case TrackTransfer::Outcome::Cancelled:
        return true;
    default:
        return false;
    }
}

} // namespace

TrackTransfer::TrackTransfer(const QString &portName, const TrackRecord &heldTrack, QObject *parent)
    : QObject(parent)
    , m_portName(portName)
    , m_reader(heldTrack)
{
    m_tick.setInterval(TICK);
    connect(&m_tick, &QTimer::timeout, this, &TrackTransfer::tick);
}

TrackTransfer::~TrackTransfer() = default;

bool TrackTransfer::start()
{
    if (m_started)
        return m_outcome == Outcome::Running;
    m_started = true;
    if (!m_line.open(m_portName)) {
        finish(Outcome::OpenFailed, openFailureMessage());
        return false;
    }
    emit linePrinted(QStringLiteral("**** Data recieve ****"));
    if (m_outcome != Outcome::Running)
        return false;
    m_sinceActivity.start();
    m_tick.start();
    return true;
}

void TrackTransfer::cancel()
{
    if (m_outcome != Outcome::Running)
        return;
    if (m_reader.state() == TrackStreamReader::State::Complete) {
        finish(Outcome::Completed, m_reader.completionWarning());
        return;
    }
    finishEarly(Outcome::Cancelled,
        QStringLiteral("受信を中止しました（シリアルポート %1、受信できた点 %2 / %3）。")
            .arg(m_portName)
            .arg(keptPoints())
            .arg(std::max(announcedPoints(), 0)));
}

bool TrackTransfer::canKeepPartial() const
{
    return endsEarly(m_outcome) && keptPoints() > 0;
}

void TrackTransfer::tick()
{
    if (m_outcome != Outcome::Running)
        return;
    // Asked first: a line that hangs up right after its last bytes still gives them to the read.
    const bool hungUp = m_line.hungUp();
    // Emptied, not freed: the same storage serves every tick.
    m_bytes.resize(0);
    const bool readOk = m_line.readWaiting(&m_bytes);
    if (!m_bytes.isEmpty()) {
        m_sinceActivity.restart();
        const bool wasComplete = m_reader.state() == TrackStreamReader::State::Complete;
        m_reader.feed(m_bytes);
        if (!wasComplete && m_reader.state() == TrackStreamReader::State::Complete)
            m_sinceComplete.start();
    }
    if (!reportProgress())
        return;

    switch (m_reader.state()) {
    case TrackStreamReader::State::Reading:
        break;
    case TrackStreamReader::State::Complete:
        if (!readOk || hungUp || m_sinceComplete.elapsed() >= TRAILING_WAIT.count())
            finish(Outcome::Completed, m_reader.completionWarning());
        return;
    case TrackStreamReader::State::TooManyPoints:
        finish(Outcome::TooManyPoints,
            QStringLiteral("ヘッダーの点数 %1 点は、受け取れる上限の %2 点を超えています"
                           "（シリアルポート %3）。受信を中止しました。")
                    .arg(m_reader.track().pointCount)
                    .arg(MAX_POINT_INDEX)
                    .arg(m_portName)
                + restartAdvice() + untouched());
        return;
    case TrackStreamReader::State::ValueOutOfRange:
        finish(Outcome::ValueOutOfRange,
            QStringLiteral("%1の値 %2 は単精度の範囲を超えていて、保存できません"
                           "（シリアルポート %3）。受信を中止しました。")
                    .arg(m_reader.stoppedAtRecord(),
                        QString::number(m_reader.stoppedValue(), 'g', 8), m_portName)
                + restartAdvice() + untouched());
        return;
    }

    if (hungUp) {
        finishEarly(Outcome::HungUp,
            QStringLiteral("シリアルポート %1 との接続が切れました（ケーブルか USB "
                           "変換器が外れた可能性があります）。受信を中止しました（受信できた点 "
                           "%2 / %3）。")
                .arg(m_portName)
                .arg(keptPoints())
                .arg(std::max(announcedPoints(), 0)));
    } else if (!readOk) {
        finishEarly(Outcome::ReadFailed,
            QStringLiteral("シリアルポート %1 から読み取れません（%2）。受信を中止しました"
                           "（受信できた点 %3 / %4）。")
                .arg(m_portName, m_line.errorText())
                .arg(keptPoints())
                .arg(std::max(announcedPoints(), 0)));
    } else if (m_reader.bytesTaken() > 0 && m_sinceActivity.elapsed() >= m_stallTimeout.count()) {
        finishEarly(Outcome::Stalled,
            QStringLiteral("シリアルポート %1 から %2 秒間データが届かないため、受信を中止しました"
                           "（受信できた点 %3 / %4）。")
                    .arg(m_portName)
                    .arg(double(m_stallTimeout.count()) / 1000.0)
                    .arg(keptPoints())
                    .arg(std::max(announcedPoints(), 0))
                + restartAdvice());
    }
}

// Emits what changed since the last tick; false once a receiver of the signals has ended the
// transfer.
bool TrackTransfer::reportProgress()
{
    if (!m_countShown && m_reader.countReceived()) {
        m_countShown = true;
        emit linePrinted(printedInteger(m_reader.rawCount()));
        if (m_outcome != Outcome::Running)
            return false;
    }
    const int expected = m_reader.announcedPoints();
    if (expected < 0 || m_reader.state() == TrackStreamReader::State::TooManyPoints)
        return true;
    const int received = m_reader.completePoints();
    if (received != m_shownReceived || expected != m_shownExpected) {
        m_shownReceived = received;
        m_shownExpected = expected;
        emit progressChanged(m_shownReceived, m_shownExpected);
    }
    return m_outcome == Outcome::Running;
}

void TrackTransfer::finishEarly(Outcome outcome, const QString &what)
{
    QString message = what;
    if (outcome == Outcome::Cancelled)
        message += restartAdvice();
    if (!(endsEarly(outcome) && keptPoints() > 0))
        message += untouched();
    finish(outcome, message);
}

void TrackTransfer::finish(Outcome outcome, const QString &message)
{
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_message = message;
    m_tick.stop();
    m_line.close();
    emit finished(outcome, message);
}

QString TrackTransfer::openFailureMessage() const
{
    const QString head = QStringLiteral("シリアルポート %1 を開けません。").arg(m_portName);
    switch (m_line.openError()) {
    case SerialLine::OpenError::NotFound:
        return head
            + QStringLiteral("この装置はありません。ＱＥＬＶＯのケーブル（USB 変換器）が"
                             "つながっているか確かめてください。");
    case SerialLine::OpenError::NoPermission: {
        const QString group = m_line.permissionGroup();
        if (!group.isEmpty()) {
            return head
                + QStringLiteral("この装置を使う権限がありません。装置はグループ「%1」のものです。"
                                 "利用者をグループ「%1」に加え（例: sudo usermod -aG %1 "
                                 "ユーザー名）、ログインし直してください。")
                      .arg(group);
        }
        return head
            + QStringLiteral("この装置を使う権限がありません。管理者に使用の許可を"
                             "求めてください。");
    }
    case SerialLine::OpenError::InUse:
        return head
            + QStringLiteral("ほかのプログラムが使っています。そのプログラムを終えてから、"
                             "もう一度受信してください（%1）。")
                  .arg(m_line.errorText());
    default:
        return head + QStringLiteral("理由: %1").arg(m_line.errorText());
    }
}
