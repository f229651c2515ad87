// A stand-in for the logger: sends one track in the wire format to a pseudo-terminal (or a
// serial device), group by group, paced like the wire or in lock step with the receiver, and
// misbehaves on request.

#include "decimalrecord.h"
#include "fakeloggerwire.h"
#include "pacing.h"
#include "trackstream.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Messages go to stderr, so the device name that main() prints on stdout stays easy for a calling
// script to read.
void say(const QString &text)
{
    std::fprintf(stderr, "fakelogger: %s\n", text.toLocal8Bit().constData());
}

// The line the logger talks on, and what it can tell about the receiver at the other end.
class Line
{
public:
    // Descriptors still at -1 are skipped, so this works after a failed open and after hangUp(),
    // which resets the two it closes.
    ~Line()
    {
        for (int fd : { m_watch, m_peer, m_fd }) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // The order matters: the receiver's side can be opened only after grantpt() and unlockpt(),
    // and its name is needed for both the open and the watch.
    bool openPty()
    {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0 || ::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)
            return fail(QStringLiteral("疑似端末を作れません"));
        m_deviceName = QString::fromLocal8Bit(::ptsname(m_fd));
        // Our own descriptor of the receiver's side shows its settings and its input queue, and
        // keeps the pair alive while the receiver has it closed.
        m_peer = ::open(::ptsname(m_fd), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_peer < 0)
            return fail(QStringLiteral("%1 を開けません").arg(m_deviceName));
        // The watch is added after our own open of the same path, so m_opens and m_closes count
        // the receiver's descriptors and not m_peer. Without inotify the run goes on, but
        // receiverClosed() stays false and waits that depend on it end by timeout or signal.
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_watch >= 0)
            ::inotify_add_watch(m_watch, ::ptsname(m_fd), IN_OPEN | IN_CLOSE);
        return true;
    }

    // Leaves m_peer at -1, which is how isPty() tells a real device from a pseudo-terminal.
    // O_NONBLOCK keeps the open from waiting for a carrier signal.
    bool openDevice(const QString &path)
    {
        m_deviceName = path;
        m_fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return fail(QStringLiteral("%1 を開けません").arg(path));
        termios tio {};
        // A path that is not a terminal fails here and is used as it is, without line settings.
        if (::tcgetattr(m_fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            // CLOCAL ignores the modem control lines. With no parity and one stop bit, a byte
            // takes 10 bit times, which is what byteTime in main() counts on.
            tio.c_cflag |= CLOCAL;
            tio.c_cflag &= ~(CRTSCTS | PARENB | CSTOPB);
            ::cfsetspeed(&tio, B19200);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
        return true;
    }

    QString deviceName() const { return m_deviceName; }
    bool isPty() const { return m_peer >= 0; }

    // The receiver has opened the device and set it up: raw bytes at 19200 bit/s and, as our
    // receiver does last, a wake-up threshold; a receiver that sets none gets 50 ms more.
    bool receiverReady()
    {
        // Called in a polling loop. Both ends of the check work through m_peer, because terminal
        // settings belong to the device and not to one descriptor: what the receiver sets shows up
        // here.
        readWatch();
        termios tio {};
        if (::tcgetattr(m_peer, &tio) != 0)
            return false;
        const bool raw = !(tio.c_lflag & ICANON) && ::cfgetispeed(&tio) == B19200;
        if (!raw) {
            // Falling out of raw mode restarts the 50 ms, so they measure one unbroken raw period.
            m_rawSince = 0;
            return false;
        }
        if (m_rawSince == 0)
            m_rawSince = nowSeconds();
        // A VMIN above 0 means ready at once. With VMIN at 0, the raw state must have lasted 50 ms
        // since the first poll that saw it.
        return tio.c_cc[VMIN] > 0 || nowSeconds() - m_rawSince >= 0.05;
    }

    // Every descriptor the receiver opened is closed again.
    bool receiverClosed()
    {
        // Having m_opens above 0 keeps "not opened yet" apart from "closed". With two opens and
        // one close the receiver still counts as present, and opening the device again makes this
        // false again.
        readWatch();
        return m_opens > 0 && m_closes >= m_opens;
    }

    // Bytes written that the receiver has not read yet.
    int waitingBytes()
    {
        // poll() on a terminal first moves bytes still in transit into its input queue.
        pollfd pfd { m_peer, POLLIN, 0 };
        ::poll(&pfd, 1, 0);
        // FIONREAD on m_peer sees the same input queue the receiver reads from. A failed query
        // counts as an empty queue.
        int count = 0;
        if (::ioctl(m_peer, FIONREAD, &count) != 0)
            return 0;
        return count;
    }

    // Waits until the receiver has read every byte, it closes the device, or timeout seconds.
    bool waitDrained(double timeout)
    {
        // On a real device tcdrain() waits until the output has been transmitted. It ignores the
        // timeout and tells nothing about whether the receiver has read the bytes.
        if (!isPty())
            return ::tcdrain(m_fd) == 0;
        const double end = nowSeconds() + timeout;
        while (!g_stop && nowSeconds() < end) {
            // The queue is checked before the close, so a receiver that reads everything and then
            // closes counts as success.
            if (waitingBytes() == 0)
                return true;
            if (receiverClosed())
                return false;
            sleepFor(0.0001);
        }
        // Reached on timeout and on a stop signal alike.
        return false;
    }

    // Returns true once all bytes are handed to the line. The descriptor is non-blocking, so one
    // call may take only part of the data, and the loop carries on from where it ended.
    bool write(const char *data, qsizetype size)
    {
        while (size > 0 && !g_stop) {
            const ssize_t written = ::write(m_fd, data, size_t(size));
            if (written > 0) {
                data += written;
                size -= written;
            } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                return fail(QStringLiteral("%1 に書き込めません").arg(m_deviceName));
            } else {
                // A full queue is retried every millisecond. Once the receiver has closed, nobody
                // empties the queue, and without this check the loop would go on until a signal.
                if (isPty() && receiverClosed())
                    return false;
                sleepFor(0.001);
            }
        }
        // A stop signal in the middle leaves size above 0 and so gives false.
        return size == 0;
    }

    // Both sides must go: while m_peer is open, the pair has a user besides the receiver. Setting
    // -1 keeps the destructor from closing a number that may have been reused.
    void hangUp()
    {
        for (int *fd : { &m_peer, &m_fd }) {
            if (*fd >= 0)
                ::close(*fd);
            *fd = -1;
        }
    }

private:
    // Reads errno, so call it before anything else can change it. It returns false so that callers
    // can report and leave in one statement.
    bool fail(const QString &what)
    {
        say(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }

    // Adds all pending events to the two counters. The descriptor is non-blocking, so read() fails
    // when the queue is empty and the loop ends without waiting.
    void readWatch()
    {
        if (m_watch < 0)
            return;
        // The events are read in place through a cast, so the buffer needs the alignment of
        // inotify_event.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        while ((length = ::read(m_watch, buffer, sizeof buffer)) > 0) {
            for (char *p = buffer; p < buffer + length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE))
                    ++m_closes;
                // Events have variable length: len counts the name bytes that follow the fixed
                // part, and is 0 when there is no name.
                p += sizeof(inotify_event) + event->len;
            }
        }
    }

    int m_fd = -1;
    // Our descriptor of the receiver's side; -1 for a real device and after hangUp().
    int m_peer = -1;
    int m_watch = -1;
    int m_opens = 0;
    int m_closes = 0;
    // Time of the first poll that found the line raw; 0 while it is not.
    double m_rawSince = 0;
    QString m_deviceName;
};

// A run of the stream put on the line by one write (or, paced, byte by byte).
struct Piece
{
    // An offset into the whole stream. The pieces follow each other without gaps or overlaps, so
    // sending them in order sends the stream exactly once.
    qsizetype from = 0;
    qsizetype size = 0;
    bool alone = false; // reaches the receiver on its own in lock step
};

struct GroupOption
{
    int group = 0; // 1-based; 0: not asked for
    int count = 0;
};

// Reads "k" or "k:c". With a default of 3, "7" gives group 7 and count 3, and "7:2" gives group 7
// and count 2. A count of 0 is accepted.
bool parseGroupOption(const QString &text, GroupOption *option, int defaultCount)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    option->group = parts[0].toInt(&ok);
    if (!ok || option->group < 1 || parts.size() > 2)
        return false;
    option->count = defaultCount;
    if (parts.size() == 2)
        option->count = parts[1].toInt(&ok);
    // Here ok belongs to the last conversion made: the count if there was one, else the group.
    return ok && option->count >= 0;
}

} // namespace

// Exit status 2 means a bad option and 1 a line that could not be opened or a receiver that did
// not come in time. A run the receiver cuts short by closing ends with 0. Options are checked
// before the line is opened, so a bad one leaves no device behind.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakelogger"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "ＱＥＬＶＯの代わりに、記録した航跡を通信の形式で送る試験用の送信器です。\n"
        "既定では疑似端末を作り、その装置名（例: /dev/pts/3）を標準出力に一行で書きます。\n"
        "受信側にその装置名を渡して受信を始めると、受信側が装置を開いて 19200 bit/s の\n"
        "生バイトに設定したことを確かめてから送り始めます（開くときに消される前の送信を\n"
        "避けるため）。--device のときは Enter キーを押すと送り始めます。\n"
        "送る順: 見出し 5 組（点数 2 バイト、間隔、座標モード、補助コード、語 2 バイト）、\n"
        "モード 1 なら原点 3 レコード、点ごとに 3 レコード、モード 1 なら終点 3 レコード。\n"
        "組の番号は 1 から数えます（見出しが 1〜5、最初のレコードが 6）。\n"
        "受信側が全部を読み、装置を閉じたら終わります。\n\n"
        "例: fakelogger --generate 150 --mode 1 --pause 2"));
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
        QStringLiteral("疑似端末の代わりに、この装置（シリアルポートなど）へ送る。"),
        QStringLiteral("path"));
    const QCommandLineOption noWaitOption(
        QStringLiteral("no-wait"), QStringLiteral("--device のとき Enter を待たずに送る。"));
    const QCommandLineOption trackOption(QStringLiteral("track"),
        QStringLiteral("航跡ファイルを送る（点数 間隔 座標モード 補助コード、原点、各点、終点）。"),
        QStringLiteral("file"));
    const QCommandLineOption generateOption(QStringLiteral("generate"),
        QStringLiteral("見出しの点数が n の航跡を作って送る（モード 1 では原点と終点を含む数）。"
                       "既定 10。"),
        QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption modeOption(QStringLiteral("mode"),
        QStringLiteral("作る航跡の座標モード: 1 はメートルで原点・終点つき、ほかの値は度。"
                       "既定 0。"),
        QStringLiteral("m"), QStringLiteral("0"));
    const QCommandLineOption lockstepOption(QStringLiteral("lockstep"),
        QStringLiteral("通信速度によらず、回線が受け取るかぎり速く送る（疑似端末のみ）。"
                       "--split、--groups-per-write、--write-size で分けた書き込みは、"
                       "受信側が前の分を読み終えてから書くので、一つずつ届く。"
                       "速く、負荷に左右されない試験用。"));
    const QCommandLineOption pauseOption(QStringLiteral("pause"),
        QStringLiteral("通信速度で送るとき、組と組の間の休み（ミリ秒、小数可）。0 は休みのない"
                       "連続した送信。既定 2。"),
        QStringLiteral("ms"), QStringLiteral("2"));
    const QCommandLineOption countOption(QStringLiteral("count"),
        QStringLiteral("見出しの点数をこの値（0〜65535）に書き換える。送るレコードは変えない。"),
        QStringLiteral("n"));
    const QCommandLineOption headerOption(QStringLiteral("header"),
        QStringLiteral(
            "見出しの 7 バイトをそのまま与える（16 進、コンマ区切り、例 00,03,05,02,00,00,00）。"),
        QStringLiteral("bytes"));
    const QCommandLineOption stallOption(QStringLiteral("stall-after"),
        QStringLiteral("k 組を送ったあと止まり、受信側が閉じるか終了の合図まで何も送らない。"),
        QStringLiteral("k"));
    const QCommandLineOption hangupOption(QStringLiteral("hangup-after"),
        QStringLiteral("k 組を送ったあと回線を切る（疑似端末を閉じる）。"), QStringLiteral("k"));
    const QCommandLineOption extraOption(QStringLiteral("extra-bytes"),
        QStringLiteral("k 番目の組のすぐ後に余分なバイトを c 個（既定 3）続けて送る。"),
        QStringLiteral("k[:c]"));
    const QCommandLineOption splitOption(QStringLiteral("split"),
        QStringLiteral("k 番目の組を二つに分けて送る（レコードは 4 バイトと 6 バイト）。"),
        QStringLiteral("k"));
    const QCommandLineOption groupsPerWriteOption(QStringLiteral("groups-per-write"),
        QStringLiteral("n 組ずつまとめて一度に書く（通信速度で送るときは、その n 組の最後の"
                       "バイトが回線を出る時刻に書く）。"),
        QStringLiteral("n"));
    const QCommandLineOption writeSizeOption(QStringLiteral("write-size"),
        QStringLiteral("組の区切りによらず、全体を n バイトずつに切って書く。"),
        QStringLiteral("n"));
    const QCommandLineOption rawRecordOption(QStringLiteral("raw-record"),
        QStringLiteral("k 番目の組（レコード）を、与えた 10 バイトに置き換える（16 進、例 "
                       "k:07010205000000000000）。符号コード 4〜255、9 を超える数字も送れる。"
                       "繰り返し指定できる。"),
        QStringLiteral("k:bytes"));
    const QCommandLineOption openTimeoutOption(QStringLiteral("open-timeout"),
        QStringLiteral("受信側が開くのを待つ秒数。既定 120。"), QStringLiteral("s"),
        QStringLiteral("120"));
    const QCommandLineOption startDelayOption(QStringLiteral("start-delay"),
        QStringLiteral("受信側の準備ができてから送り始めるまでの時間（ミリ秒、小数可）。"
                       "ＱＥＬＶＯ でキーを押している間の代わり。既定 0。"),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({ deviceOption, noWaitOption, trackOption, generateOption, modeOption,
        lockstepOption, pauseOption, countOption, headerOption, stallOption, hangupOption,
        extraOption, splitOption, groupsPerWriteOption, writeSizeOption, rawRecordOption,
        openTimeoutOption, startDelayOption });
    parser.process(app);

    const auto usage = [&](const QString &text) {
        say(text);
        return 2;
    };
    // Both limits are inclusive. The value is written even when the check fails, so callers must
    // not go on with it after false.
    const auto intValue = [&](const QCommandLineOption &option, int low, int high, int *value) {
        bool ok = false;
        *value = parser.value(option).toInt(&ok);
        return ok && *value >= low && *value <= high;
    };

    LoggerTrack track;
    // With --track, the options --generate and --mode are neither used nor checked.
    if (parser.isSet(trackOption)) {
        QString error;
        const std::optional<LoggerTrack> read
            = readLoggerTrackFile(parser.value(trackOption), &error);
        if (!read)
            return usage(error);
        track = *read;
    } else {
        int count = 0;
        int mode = 0;
        if (!intValue(generateOption, 0, 65535, &count))
            return usage(QStringLiteral("--generate は 0〜65535 の整数です"));
        if (!intValue(modeOption, 0, 255, &mode))
            return usage(QStringLiteral("--mode は 0〜255 の整数です"));
        track = generateLoggerTrack(count, mode);
    }
    // One entry per group, header groups first. The options below replace entries in place, so
    // group numbers stay valid from one option to the next.
    QList<QByteArray> groups = loggerWireGroups(track);
    if (parser.isSet(countOption)) {
        int count = 0;
        if (!intValue(countOption, 0, 65535, &count))
            return usage(QStringLiteral("--count は 0〜65535 の整数です"));
        // High byte first: 300 is 0x012C and goes out as 01 2C.
        groups[0] = QByteArray(1, char(count >> 8)) + char(count & 0xFF);
    }
    // Applied after --count, so the count given here wins when both are set.
    if (parser.isSet(headerOption)) {
        const QStringList bytes = parser.value(headerOption).split(QLatin1Char(','));
        if (bytes.size() != 7)
            return usage(QStringLiteral("--header は 7 バイトです"));
        QByteArray header;
        for (const QString &text : bytes) {
            bool ok = false;
            const int value = text.trimmed().toInt(&ok, 16);
            if (!ok || value < 0 || value > 255)
                return usage(QStringLiteral("--header のバイト「%1」が読めません").arg(text));
            header.append(char(value));
        }
        // Cuts the seven bytes to the header's group sizes, so each group keeps its own place and
        // pause on the line.
        qsizetype at = 0;
        for (size_t i = 0; i < HEADER_GROUP_SIZES.size(); ++i) {
            groups[qsizetype(i)] = header.mid(at, HEADER_GROUP_SIZES[i]);
            at += HEADER_GROUP_SIZES[i];
        }
    }
    for (const QString &text : parser.values(rawRecordOption)) {
        const QStringList parts = text.split(QLatin1Char(':'));
        bool ok = false;
        const int group = parts[0].toInt(&ok);
        // fromHex() skips characters that are not hex digits, so a mistyped digit shows up as a
        // wrong length in the check below.
        const QByteArray bytes
            = parts.size() == 2 ? QByteArray::fromHex(parts[1].toLatin1()) : QByteArray();
        // Header groups are refused, since a replacement must be exactly one record long. If a
        // group is named twice, the later value stays.
        if (!ok || group <= int(HEADER_GROUP_SIZES.size()) || group > groups.size()
            || bytes.size() != DecimalRecord::SIZE)
            return usage(
                QStringLiteral("--raw-record は k:10 バイトの 16 進で、k はレコードの組です"));
        groups[group - 1] = bytes;
    }
    // -1 stands for "not asked for", because 0 is a valid request: stop before the first group.
    // Group numbers start at 1, so splitGroup can use 0 for that.
    int stallAfter = -1;
    int hangupAfter = -1;
    int splitGroup = 0;
    GroupOption extra;
    if (parser.isSet(stallOption) && !intValue(stallOption, 0, 1 << 30, &stallAfter))
        return usage(QStringLiteral("--stall-after は 0 以上の整数です"));
    if (parser.isSet(hangupOption) && !intValue(hangupOption, 0, 1 << 30, &hangupAfter))
        return usage(QStringLiteral("--hangup-after は 0 以上の整数です"));
    if (parser.isSet(splitOption) && !intValue(splitOption, 1, 1 << 30, &splitGroup))
        return usage(QStringLiteral("--split は 1 以上の整数です"));
    if (parser.isSet(extraOption) && !parseGroupOption(parser.value(extraOption), &extra, 3))
        return usage(QStringLiteral("--extra-bytes は k または k:c です"));
    int groupsPerWrite = 1;
    int writeSize = 0;
    if (parser.isSet(groupsPerWriteOption)
        && !intValue(groupsPerWriteOption, 1, 1 << 30, &groupsPerWrite))
        return usage(QStringLiteral("--groups-per-write は 1 以上の整数です"));
    if (parser.isSet(writeSizeOption) && !intValue(writeSizeOption, 1, 1 << 30, &writeSize))
        return usage(QStringLiteral("--write-size は 1 以上の整数です"));
    bool ok = false;
    const double pause = parser.value(pauseOption).toDouble(&ok) / 1000.0;
    if (!ok || pause < 0)
        return usage(QStringLiteral("--pause は 0 以上のミリ秒です"));
    const double openTimeout = parser.value(openTimeoutOption).toDouble(&ok);
    if (!ok || openTimeout <= 0)
        return usage(QStringLiteral("--open-timeout は正の秒数です"));
    const double startDelay = parser.value(startDelayOption).toDouble(&ok) / 1000.0;
    if (!ok || startDelay < 0)
        return usage(QStringLiteral("--start-delay は 0 以上のミリ秒です"));
    const bool lockstep = parser.isSet(lockstepOption);
    // Lock step watches the receiver's input queue, which is visible only through the
    // pseudo-terminal's other side.
    if (lockstep && parser.isSet(deviceOption))
        return usage(QStringLiteral("--lockstep は疑似端末でだけ使えます"));

    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    // With SIGPIPE ignored, writing to a pipe whose reader has gone makes write() fail with an
    // error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    Line line;
    if (parser.isSet(deviceOption)) {
        if (!line.openDevice(parser.value(deviceOption)))
            return 1;
        // The state of a receiver behind a real port cannot be seen from here, so the user says
        // when it is ready.
        if (!parser.isSet(noWaitOption)) {
            std::fprintf(stderr, "fakelogger: 受信を始めてから Enter を押してください\n");
            std::getchar();
        }
    } else {
        if (!line.openPty())
            return 1;
        std::printf("%s\n", line.deviceName().toLocal8Bit().constData());
        // Output to a pipe is buffered; without the flush, a script waiting for the name would
        // never open the device and this side would time out.
        std::fflush(stdout);
        const double deadline = nowSeconds() + openTimeout;
        while (!g_stop && !line.receiverReady()) {
            if (nowSeconds() > deadline) {
                say(QStringLiteral("%1 秒待っても受信側が %2 を開きません")
                        .arg(openTimeout)
                        .arg(line.deviceName()));
                return 1;
            }
            sleepFor(0.001);
        }
    }

    sleepFor(startDelay);

    // What is sent, as one stream, cut into the writes that put it on the line. Sent up to the
    // group after which the logger stalls or hangs up.
    const int lastGroup = int(groups.size());
    // The smallest limit wins: with 12 groups, --stall-after 8 and --hangup-after 10, 8 groups are
    // sent.
    const int sentGroupCount = std::min({ lastGroup, stallAfter < 0 ? lastGroup : stallAfter,
        hangupAfter < 0 ? lastGroup : hangupAfter });
    QByteArray stream;
    QList<qsizetype> groupStarts;
    QList<Piece> pieces;
    for (int g = 0; g < sentGroupCount; ++g) {
        groupStarts.append(stream.size());
        QByteArray bytes = groups[g];
        // The extra bytes join the group's own bytes and do not count as a group, so later groups
        // keep their numbers and just start further on.
        if (g + 1 == extra.group)
            bytes.append(QByteArray(extra.count, char(0x55)));
        if (g + 1 == splitGroup && groups[g].size() > 1) {
            // At least one byte is left for the second piece: a 10-byte record splits into 4 and
            // 6, a 2-byte group into 1 and 1. Extra bytes go with the second piece, so 3 of them
            // make it 4 and 9.
            const qsizetype cut = std::min<qsizetype>(4, groups[g].size() - 1);
            pieces.append({ stream.size(), cut, true });
            pieces.append({ stream.size() + cut, bytes.size() - cut, true });
        } else {
            pieces.append({ stream.size(), bytes.size(), false });
        }
        stream.append(bytes);
    }
    // Shaped writes put a whole piece on the line at once instead of byte by byte. They replace
    // the pieces built above, so --split has no effect then, and --groups-per-write takes
    // precedence over --write-size.
    const bool shaped = groupsPerWrite > 1 || writeSize > 0;
    if (groupsPerWrite > 1) {
        pieces.clear();
        // With 12 groups and 5 per write, the pieces hold 5, 5 and 2 groups.
        for (qsizetype g = 0; g < groupStarts.size(); g += groupsPerWrite) {
            const qsizetype end = g + groupsPerWrite < groupStarts.size()
                ? groupStarts[g + groupsPerWrite]
                : stream.size();
            pieces.append({ groupStarts[g], end - groupStarts[g], true });
        }
    } else if (writeSize > 0) {
        pieces.clear();
        // A stream of 100 bytes with a write size of 32 gives 32, 32, 32 and 4.
        for (qsizetype at = 0; at < stream.size(); at += writeSize)
            pieces.append({ at, std::min<qsizetype>(writeSize, stream.size() - at), true });
    }

    const double byteTime = 10.0 / 19200.0; // start bit, 8 data bits, stop bit
    // The schedule is advanced by adding to this time, not by sleeping for fixed spans, so small
    // delays do not add up.
    double next = nowSeconds();
    double lastByteSent = 0;
    double firstWrite = 0; // CLOCK_MONOTONIC, for a receiver on the same machine to compare
    double lastWrite = 0;
    qint64 sentBytes = 0;
    // Runs on across pieces, because a shaped piece can hold several group starts or none.
    qsizetype nextGroup = 0;
    for (const Piece &piece : std::as_const(pieces)) {
        if (g_stop)
            break;
        bool written = true;
        if (lockstep) {
            // Paced by the receiver's reading; a piece asked for on its own reaches it alone.
            written = line.write(stream.constData() + piece.from, piece.size);
            // A receiver that has not read the piece within 30 s is treated like a failed write
            // and ends the run.
            if (piece.alone)
                written = written && line.waitDrained(30);
        } else {
            // The wire's schedule: each byte in turn, the pause before each group but the
            // first. A late wake-up may crowd the bytes of a group, never the pause before the
            // next group: that one is kept from when the group's last byte really went out.
            for (qsizetype i = piece.from; i < piece.from + piece.size && written && !g_stop; ++i) {
                const bool groupStart
                    = nextGroup < groupStarts.size() && groupStarts[nextGroup] == i;
                if (groupStart) {
                    ++nextGroup;
                    // Say next is 10.000 s, but the last byte went out late at 10.004 s. With a 2
                    // ms pause the group then starts at 10.004 + 0.00052 + 0.002 = 10.00652 s.
                    // Shaped writes send no single bytes, so there the pause is simply added to
                    // the schedule.
                    if (i > 0)
                        next = std::max(next, (shaped ? next : lastByteSent + byteTime) + pause);
                } else if (i == piece.from && piece.alone && !shaped) {
                    next += 0.005; // the second piece of a split group comes late
                }
                if (!shaped) {
                    sleepUntil(next);
                    written = line.write(stream.constData() + i, 1);
                    lastByteSent = nowSeconds();
                }
                // Shaped pieces advance the schedule too, without sleeping, so next ends at the
                // time their last byte would leave the wire. Two 10-byte groups with a 2 ms pause,
                // written first, go out 20 × 0.52 + 2 = 12.4 ms after the start.
                next += byteTime;
            }
            if (shaped && written) {
                sleepUntil(next);
                written = line.write(stream.constData() + piece.from, piece.size);
            }
        }
        // The close is asked for separately, because m_peer keeps the pair alive and a write can
        // succeed with no receiver left.
        if (!written || (line.isPty() && line.receiverClosed())) {
            say(QStringLiteral("受信側が %1 バイト目で装置を閉じたので送信をやめます")
                    .arg(sentBytes + piece.size));
            return 0;
        }
        // Taken once the whole first piece is out, so in paced sending it marks the end of that
        // piece and not its first byte.
        if (sentBytes == 0)
            firstWrite = nowSeconds();
        lastWrite = nowSeconds();
        sentBytes += piece.size;
    }
    // A limit at or beyond the last group does not get here: the track is complete and ends the
    // normal way.
    if (sentGroupCount < lastGroup && !g_stop) {
        // When both limits name the same group, stalling wins over hanging up.
        if (sentGroupCount == stallAfter) {
            say(QStringLiteral("%1 組を送って止まりました").arg(sentGroupCount));
            while (!g_stop && !(line.isPty() && line.receiverClosed()))
                sleepFor(0.01);
            return 0;
        }
        // In lock step ordinary groups are written without waiting for the reader, so it gets up
        // to 30 s to take what is queued before the pair is closed.
        if (lockstep)
            line.waitDrained(30);
        say(QStringLiteral("%1 組を送って回線を切りました").arg(sentGroupCount));
        line.hangUp();
        return 0;
    }
    const int sentGroups = sentGroupCount;
    // Leaving at once would close the pair under a receiver that is still reading. It gets up to
    // 30 s to empty the queue and then up to 30 s more to close the device.
    if (!g_stop && line.isPty()) {
        line.waitDrained(30);
        const double deadline = nowSeconds() + 30;
        while (!g_stop && !line.receiverClosed() && nowSeconds() < deadline)
            sleepFor(0.001);
    } else if (!g_stop) {
        line.waitDrained(30);
    }
    say(QStringLiteral("%1 組 %2 バイトを送りました（最初の書き込み %3 s、最後の書き込み %4 s）")
            .arg(sentGroups)
            .arg(sentBytes)
            .arg(firstWrite, 0, 'f', 6)
            .arg(lastWrite, 0, 'f', 6));
    return 0;
}
