#include "form1.h"
#include "serialport1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qelvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("ＱＥＬＶＯ"));
    Form1 window(serialPort1Name());
    window.show();
    return app.exec();
}
