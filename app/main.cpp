#include "form1.h"
#include "serialport1.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvo"));
    QApplication::setApplicationVersion(QStringLiteral(QELVO_VERSION));
    // No display name: the window system would append it to every caption, and the window's
    // caption is "Form1" alone. The desktop entry and the message boxes carry the program's name.
    QApplication::setDesktopFileName(QStringLiteral("qelvo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("ＱＥＬＶＯ のデータを受信し、保存し、表示し、印刷します。"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(app);

    Form1 window(serialPort1Name());
    window.show();
    return app.exec();
}
