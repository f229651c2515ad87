#include "form1.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>
#include <memory>

namespace {

// Returns the device given with --port, or empty. Answers --help and --version, and refuses a
// wrong option, by ending the program.
QString portFromCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ＱＥＬＶＯ のデータを受信し、保存し、表示し、印刷します。"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("シリアルポート 1 の代わりに、この装置から受信する（例: /dev/ttyUSB1、"
                       "試験用送信器の /dev/pts/3）。"),
        QStringLiteral("device"));
    parser.addOption(portOption);
    parser.process(app);
    return parser.value(portOption);
}

// Help and version answer on a terminal without a display too: the window system is not reached.
bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : { "-h", "-?", "--help", "--help-all", "-v", "--version" }) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> app;
    if (asksForHelpOrVersion(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qelvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QELVO_VERSION));
    // No display name: the window system would append it to every caption, and the window's
    // caption is "Form1" alone. The desktop entry and the message boxes carry the program's name.
    QGuiApplication::setDesktopFileName(QStringLiteral("qelvo"));
    const QString port = portFromCommandLine(*app);

    Form1 window(port);
    window.show();
    return app->exec();
}
