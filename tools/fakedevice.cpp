// A stand-in for a device other than the logger on a serial port: an NMEA GPS that streams its
// sentences at 19200 bit/s, continuously or in a burst each interval, or a device that stays
// silent. It opens a pseudo-terminal, prints its device name and runs until it is stopped.

#include "pacing.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One sentence with its checksum and line end: "$GPGGA,...*47\r\n".
QByteArray sentence(const QByteArray &body)
{
    unsigned char sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// The sentences a GPS sends for one fix, second after second.
QByteArray fixSentences(int second)
{
    const QByteArray time = QStringLiteral("%1%2%3.00")
                                .arg(second / 3600 % 24, 2, 10, QLatin1Char('0'))
                                .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(second % 60, 2, 10, QLatin1Char('0'))
                                .toLatin1();
    const QByteArray minutes = QByteArray::number(39.1234 + second * 0.0001, 'f', 4);
    return sentence("GPGGA," + time + ",35" + minutes + ",N,13945.6789,E,1,08,0.9,45.4,M,39.9,M,,")
        + sentence("GPGSA,A,3,04,05,09,12,,,,,,,,,2.5,1.3,2.1")
        + sentence("GPRMC," + time + ",A,35" + minutes + ",N,13945.6789,E,0.5,54.7,191194,,")
        + sentence("GPVTG,54.7,T,,M,0.5,N,0.9,K");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakedevice"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "ＱＥＬＶＯ "
        "ではない機器の代わりに、疑似端末を作り、その装置名を標準出力に一行で書きます。\n"
        "既定では NMEA の GPS のように、文を 19200 bit/s で休みなく送り続けます。\n"
        "止めるまで（SIGTERM、SIGINT）動きます。"));
    parser.addHelpOption();
    const QCommandLineOption silentOption(
        QStringLiteral("silent"), QStringLiteral("何も送らない機器になる。"));
    const QCommandLineOption intervalOption(QStringLiteral("interval"),
        QStringLiteral("NMEA の文を、この間隔（ミリ秒）ごとに一回分ずつまとめて送る。0 は休みなく"
                       "送り続ける。既定 0。"),
        QStringLiteral("ms"), QStringLiteral("0"));
    parser.addOptions({ silentOption, intervalOption });
    parser.process(app);
    bool ok = false;
    const double interval = parser.value(intervalOption).toDouble(&ok) / 1000.0;
    if (!ok || interval < 0) {
        std::fprintf(stderr, "fakedevice: --interval は 0 以上のミリ秒です\n");
        return 2;
    }

    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        std::perror("fakedevice: posix_openpt");
        return 1;
    }
    // Our own descriptor of the other side keeps the pair alive while no receiver has it open, and
    // makes that side raw: a terminal's echo would fill the line's other direction.
    const int peer = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (peer < 0) {
        std::perror("fakedevice: open");
        return 1;
    }
    termios tio {};
    if (::tcgetattr(peer, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B19200);
        ::tcsetattr(peer, TCSANOW, &tio);
    }
    std::printf("%s\n", ::ptsname(master));
    std::fflush(stdout);

    if (parser.isSet(silentOption)) {
        while (!g_stop)
            ::pause();
        return 0;
    }
    // Byte after byte on the wire's schedule; a byte the line has no room for is lost, as it is
    // on a real wire that nobody reads.
    const double byteTime = 10.0 / 19200.0;
    double next = nowSeconds();
    for (int second = 0; !g_stop; ++second) {
        const double burstStart = next;
        const QByteArray burst = fixSentences(second);
        for (const char byte : burst) {
            if (g_stop)
                break;
            sleepUntil(next);
            if (::write(master, &byte, 1) < 0 && errno != EAGAIN && errno != EINTR) {
                std::perror("fakedevice: write");
                return 1;
            }
            next += byteTime;
        }
        if (interval > 0)
            next = std::max(next, burstStart + interval);
    }
    return 0;
}
