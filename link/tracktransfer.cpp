#include "tracktransfer.h"

#include "printitems.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#endif

namespace {

constexpr int HEADER_GROUP_SIZES[] = { 2, 1, 1, 1, 2 };

QString untouched()
{
    return QStringLiteral("保持しているデータは変わっていません。");
}

// USB serial adapters of the FTDI kind hold received bytes for up to 16 ms before passing them
// on; a group would then be seen late, bunched with the first bytes of the next one. Asking for
// low latency shortens that to a millisecond. Ports without the setting (a pseudo-terminal, most
// built-in UARTs) refuse it harmlessly.
#ifdef Q_OS_LINUX
void requestLowLatency(int fd)
{
    serial_struct serial {};
    if (fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    if (serial.flags & ASYNC_LOW_LATENCY)
        return;
    serial.flags |= ASYNC_LOW_LATENCY;
    ::ioctl(fd, TIOCSSERIAL, &serial);
}
#endif

} // namespace

TrackTransfer::TrackTransfer(const QString &portName, const TrackRecord &heldTrack, QObject *parent)
    : QObject(parent)
    , m_portName(portName)
    , m_track(std::make_unique<TrackRecord>(heldTrack))
{
    m_port.setPortName(portName);
    connect(&m_port, &QSerialPort::readyRead, this, &TrackTransfer::readGroups);
    connect(&m_port, &QSerialPort::errorOccurred, this, &TrackTransfer::portError);
    connect(&m_watchdog, &QTimer::timeout, this, &TrackTransfer::checkStall);
}

TrackTransfer::~TrackTransfer()
{
    if (m_port.isOpen())
        m_port.close();
}

bool TrackTransfer::start()
{
    if (m_started)
        return m_outcome == Outcome::Running;
    m_started = true;

    m_port.setBaudRate(BAUD_RATE);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadOnly)) {
        finish(Outcome::OpenFailed, openFailureMessage());
        return false;
    }

#ifdef Q_OS_LINUX
    requestLowLatency(int(m_port.handle()));
#endif
    emit linePrinted(QStringLiteral("**** Data recieve ****"));
    m_sinceActivity.start();
    m_watchdog.start(std::clamp(
        m_stallTimeout / 5, std::chrono::milliseconds(20), std::chrono::milliseconds(500)));
    waitForBytes(groupSize());
    // Bytes may already wait (a port the logger wrote to before we set the wake-up threshold).
    if (m_port.bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TrackTransfer::readGroups, Qt::QueuedConnection);
    return true;
}

void TrackTransfer::cancel()
{
    if (m_outcome != Outcome::Running)
        return;
    finish(Outcome::Cancelled,
        QStringLiteral("受信を中止しました（シリアルポート %1、受信できた点 %2 / %3）。")
                .arg(m_portName)
                .arg(m_stage == Stage::Points ? m_recordIndex / 3 : 0)
                .arg(std::max(m_pointTotal, 0))
            + untouched());
}

int TrackTransfer::groupSize() const
{
    if (m_stage <= Stage::Word)
        return HEADER_GROUP_SIZES[int(m_stage)];
    return DecimalRecord::SIZE;
}

void TrackTransfer::readGroups()
{
    if (m_outcome != Outcome::Running || !m_port.isOpen())
        return;
    const qint64 waiting = m_port.bytesAvailable();
    if (waiting == 0)
        return;
    m_anyByte = true;
    m_sinceActivity.restart();

    const int size = groupSize();
    if (waiting < size) {
        waitForBytes(size - int(waiting));
        return;
    }
    // One read takes every waiting byte; only the group's own bytes are used.
    const QByteArray bytes = m_port.readAll();
    m_droppedBytes += bytes.size() - size;
    takeGroup(bytes.left(size));
    if (m_outcome == Outcome::Running)
        waitForBytes(groupSize());
}

void TrackTransfer::takeGroup(const QByteArray &group)
{
    const auto byteAt = [&](int i) { return int(std::uint8_t(group[i])); };
    TrackRecord &track = *m_track;
    switch (m_stage) {
    case Stage::Count:
        m_rawCount = byteAt(0) * 256 + byteAt(1);
        track.pointCount = m_rawCount;
        emit linePrinted(printedInteger(m_rawCount));
        if (m_outcome != Outcome::Running)
            return;
        break;
    case Stage::Interval:
        track.sampleInterval = std::int16_t(byteAt(0));
        break;
    case Stage::Mode:
        track.coordMode = std::int16_t(byteAt(0));
        m_pointTotal = track.coordMode == 1 ? m_rawCount - 2 : m_rawCount;
        track.pointCount = m_pointTotal;
        // Refused as soon as the count is known: points above the capacity could never be stored.
        if (m_pointTotal > MAX_POINT_INDEX) {
            finish(Outcome::TooManyPoints,
                QStringLiteral("ヘッダーの点数 %1 点は、受け取れる上限の %2 点を超えています"
                               "（シリアルポート %3）。受信を中止しました。")
                        .arg(m_pointTotal)
                        .arg(MAX_POINT_INDEX)
                        .arg(m_portName)
                    + untouched());
            return;
        }
        emit progressChanged(0, std::max(m_pointTotal, 0));
        if (m_outcome != Outcome::Running)
            return;
        break;
    case Stage::Aux:
        track.auxCode = std::int16_t(byteAt(0));
        break;
    case Stage::Word:
        track.headerWord = byteAt(0) * 256 + byteAt(1);
        break;
    case Stage::Origin:
    case Stage::Points:
    case Stage::End:
        if (!storeRecord(decodeDecimalRecord(QByteArrayView(group), m_signs)))
            return;
        ++m_recordIndex;
        if (m_stage == Stage::Points && m_recordIndex % 3 == 0)
            emit progressChanged(m_recordIndex / 3, m_pointTotal);
        if (m_outcome != Outcome::Running)
            return;
        if (m_recordIndex < (m_stage == Stage::Points ? 3 * m_pointTotal : 3))
            return;
        break;
    case Stage::Done:
        return;
    }
    enterNextStage();
}

bool TrackTransfer::storeRecord(double value)
{
    const float stored = float(value);
    if (std::isinf(stored)) {
        finish(Outcome::ValueOutOfRange,
            QStringLiteral("%1 の値 %2 は単精度の範囲を超えていて、保存できません"
                           "（シリアルポート %3）。受信を中止しました。")
                    .arg(recordName(), QString::number(value, 'g', 8), m_portName)
                + untouched());
        return false;
    }
    const int coordinate = m_recordIndex % 3;
    TrackRecord &track = *m_track;
    if (m_stage == Stage::Points) {
        const int index = m_recordIndex / 3 + 1;
        TrackRecord::PointArray &array
            = coordinate == 0 ? track.pointX : (coordinate == 1 ? track.pointY : track.pointZ);
        array[index] = stored;
    } else {
        Fix &fix = m_stage == Stage::Origin ? track.originFix : track.endFix;
        (coordinate == 0 ? fix.x : (coordinate == 1 ? fix.y : fix.z)) = stored;
    }
    return true;
}

QString TrackTransfer::recordName() const
{
    const QString axis = QStringList { QStringLiteral("x"), QStringLiteral("y"),
        QStringLiteral("z") }[m_recordIndex % 3];
    switch (m_stage) {
    case Stage::Origin:
        return QStringLiteral("原点の %1").arg(axis);
    case Stage::End:
        return QStringLiteral("終点の %1").arg(axis);
    default:
        return QStringLiteral("点 %1 の %2").arg(m_recordIndex / 3 + 1).arg(axis);
    }
}

void TrackTransfer::enterNextStage()
{
    const bool fixes = m_track->coordMode == 1;
    m_recordIndex = 0;
    do {
        m_stage = Stage(int(m_stage) + 1);
    } while ((m_stage == Stage::Origin && !fixes) || (m_stage == Stage::Points && m_pointTotal < 1)
        || (m_stage == Stage::End && !fixes));
    if (m_stage != Stage::Done)
        return;
    QString warning;
    if (m_droppedBytes > 0) {
        warning = QStringLiteral("受信中に、順番より先に届いた %1 バイトを捨てました。"
                                 "受信したデータがずれている可能性があります。")
                      .arg(m_droppedBytes);
    }
    finish(Outcome::Completed, warning);
}

void TrackTransfer::waitForBytes(int count)
{
#ifdef Q_OS_LINUX
    // The line discipline reports the port readable only once `count` bytes wait, so we wake
    // once a group rather than once a byte.
    const int fd = int(m_port.handle());
    termios tio {};
    if (fd < 0 || ::tcgetattr(fd, &tio) != 0)
        return;
    const cc_t wanted = cc_t(std::clamp(count, 1, 255));
    if (tio.c_cc[VMIN] == wanted && tio.c_cc[VTIME] == 0)
        return;
    tio.c_cc[VMIN] = wanted;
    tio.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &tio);
#else
    Q_UNUSED(count);
#endif
}

void TrackTransfer::checkStall()
{
    if (m_outcome != Outcome::Running)
        return;
    qint64 waiting = m_port.bytesAvailable();
#ifdef Q_OS_UNIX
    const int fd = int(m_port.handle());
    int kernelWaiting = 0;
    pollfd pfd { fd, POLLIN, 0 };
    if (::ioctl(fd, FIONREAD, &kernelWaiting) != 0
        || (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))) {
        portError(QSerialPort::ResourceError);
        return;
    }
    waiting += kernelWaiting;
#endif
    if (waiting != m_kernelWaiting) {
        m_kernelWaiting = waiting;
        if (waiting > 0) {
            m_anyByte = true;
            m_sinceActivity.restart();
        }
    }
    if (m_anyByte && m_sinceActivity.elapsed() >= m_stallTimeout.count()) {
        finish(Outcome::Stalled,
            QStringLiteral("シリアルポート %1 から %2 秒間データが届かないため、受信を中止しました"
                           "（受信できた点 %3 / %4）。ＱＥＬＶＯの送信を確かめて、"
                           "もう一度受信してください。")
                    .arg(m_portName)
                    .arg(double(m_stallTimeout.count()) / 1000.0)
                    .arg(m_stage == Stage::Points ? m_recordIndex / 3 : 0)
                    .arg(std::max(m_pointTotal, 0))
                + untouched());
    }
}

void TrackTransfer::portError(QSerialPort::SerialPortError error)
{
    if (m_outcome != Outcome::Running || !m_port.isOpen())
        return;
    if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
        return;
    bool hungUp = error == QSerialPort::ResourceError;
#ifdef Q_OS_UNIX
    pollfd pfd { int(m_port.handle()), POLLIN, 0 };
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)))
        hungUp = true;
#endif
    if (hungUp) {
        finish(Outcome::HungUp,
            QStringLiteral("シリアルポート %1 との接続が切れました（ケーブルか USB "
                           "変換器が外れた可能性があります）。受信を中止しました。")
                    .arg(m_portName)
                + untouched());
    } else {
        finish(Outcome::ReadFailed,
            QStringLiteral("シリアルポート %1 から読み取れません（%2）。受信を中止しました。")
                    .arg(m_portName, m_port.errorString())
                + untouched());
    }
}

void TrackTransfer::finish(Outcome outcome, const QString &message)
{
    if (m_outcome != Outcome::Running)
        return;
    m_outcome = outcome;
    m_message = message;
    m_watchdog.stop();
    if (m_port.isOpen())
        m_port.close();
    emit finished(outcome, message);
}

QString TrackTransfer::openFailureMessage() const
{
    const QString head = QStringLiteral("シリアルポート %1 を開けません。").arg(m_portName);
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return head
            + QStringLiteral("この装置はありません。ＱＥＬＶＯのケーブル（USB 変換器）が"
                             "つながっているか確かめてください。");
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        const QByteArray path = QFileInfo(m_port.portName()).isAbsolute()
            ? m_portName.toLocal8Bit()
            : QByteArray("/dev/") + m_port.portName().toLocal8Bit();
        if (::access(path.constData(), R_OK) != 0) {
            struct stat info
            {
            };
            QString group;
            if (::stat(path.constData(), &info) == 0) {
                if (const struct group *entry = ::getgrgid(info.st_gid))
                    group = QString::fromLocal8Bit(entry->gr_name);
                else
                    group = QString::number(info.st_gid);
            }
            if (!group.isEmpty()) {
                return head
                    + QStringLiteral(
                        "この装置を使う権限がありません。装置はグループ「%1」のものです。"
                        "利用者をグループ「%1」に加え（例: sudo usermod -aG %1 "
                        "ユーザー名）、ログインし直してください。")
                          .arg(group);
            }
            return head
                + QStringLiteral("この装置を使う権限がありません。管理者に使用の許可を"
                                 "求めてください。");
        }
#endif
        return head
            + QStringLiteral("ほかのプログラムが使っています。そのプログラムを終えてから、"
                             "もう一度受信してください（%1）。")
                  .arg(m_port.errorString());
    }
    default:
        return head + QStringLiteral("理由: %1").arg(m_port.errorString());
    }
}
