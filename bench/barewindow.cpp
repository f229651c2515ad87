// The start benchmark's anchor: as little as a Japanese Qt window can be, a QApplication and one
// label in the design's font, shown at once.

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("ＱＥＬＶＯ のデータを受信し、保存し、表示し、印刷します。"));
    label.setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    label.setWindowTitle(QStringLiteral("barewindow"));
    label.show();
    return app.exec();
}
