/*
 * Reads the command line, opens the window system, then builds the one window and runs it until
 * the event loop ends. The order matters: a command line that settles the run by itself returns
 * its status before any window system is opened, and the toolkit is started with the argument list
 * the reader hands on. The port and the file reach the window as plain strings, empty when not
 * given.
 */
#include "form1.h"
#include "japaneseapplication.h"
#include "windowcommandline.h"
#include "windowsystem.h"

#include <QApplication>
#include <QFont>

int main(int argc, char *argv[])
{
    const QString program = QStringLiteral("qelvo");
    WindowCommandLine commandLine(program,
        QStringLiteral("ＱＥＬＶＯ のデータを受信し、保存し、表示し、印刷します。"),
        QStringLiteral(QELVO_VERSION));
    const QCommandLineOption portOption(QStringLiteral("port"),
#ifdef Q_OS_WIN
        QStringLiteral("シリアルポート 1（COM1）の代わりに、このポートから受信する（例: COM3。"
                       "USB 変換器の番号はデバイス マネージャーの「ポート (COM と LPT)」にある）。"
                       "auto なら、すべてのシリアルポートで待ち、ＱＥＬＶＯ が送り始めたポートから"
                       "受信する（ポートを開くとモデム制御線が上がる）。"),
#else
        QStringLiteral("シリアルポート 1 の代わりに、この装置から受信する（例: /dev/ttyUSB1、"
                       "/dev/serial/by-id の名前、試験用送信器の /dev/pts/3）。auto なら、"
                       "すべてのシリアルポートで待ち、ＱＥＬＶＯ が送り始めたポートから受信する"
                       "（ポートを開くとモデム制御線が上がる）。"),
#endif
        QStringLiteral("device"));
    commandLine.addOption(portOption);
    commandLine.addPositionalArgument(QStringLiteral("ファイル"),
        QStringLiteral("この航跡ファイルまたは GPX ファイルを開き、「グラフ処理」の前まで進む"
                       "（両方のパネルはそのフォルダを開く）。"),
        QStringLiteral("[ファイル]"));
    // The test is whether a status is there, not its value: a status of 0 ends the program here
    // too.
    if (const std::optional<int> status = commandLine.read(argc, argv))
        return *status;

    const std::unique_ptr<QApplication> app
        = openWindowSystem(program, commandLine.toolkitArgc(), commandLine.toolkitArgv());
    QCoreApplication::setApplicationName(program);
    QCoreApplication::setApplicationVersion(QStringLiteral(QELVO_VERSION));
    // No display name: the window system would append it to every caption, and the window's
    // caption is "Form1" alone. The desktop entry and the message boxes carry the program's name.
    QGuiApplication::setDesktopFileName(program);
    makeApplicationJapanese();
#ifdef Q_OS_WIN
    useApplicationFontEverywhere();
#endif

    // Declared after app, so it is destroyed before it, as widgets must be. value(0) gives an
    // empty string when no file was named.
    Form1 window(commandLine.value(portOption), commandLine.positionalArguments().value(0));
    window.show();
    return app->exec();
}
