// Saves a track from the window's save panel as a user does, in a process of its own, so that a
// test can run the window under strace and break or hold the system calls of its save. Usage:
// windowsave FOLDER NAME. Receives six points from the fake logger, types NAME into the panel
// opened on FOLDER and presses its button; then prints each message the window showed, with the
// controls as they were while it was up, the controls after the save, and whether the file holds
// the received track. Exits with 1 when the window could not be driven so far.

#include "fakeloggerrun.h"
#include "form1.h"
#include "modaluser.h"
#include "trackfile.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {

void print(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool click(Form1 &window, const char *name)
{
    auto *w = window.findChild<QWidget *>(QLatin1String(name));
    if (!w || !w->isVisibleTo(&window) || !w->isEnabled()) {
        print(QStringLiteral("cannot press %1").arg(QLatin1String(name)));
        return false;
    }
    QTest::mouseClick(w, Qt::LeftButton);
    return true;
}

// The controls a save changes: the save panel, the name of the file held, the plot button.
QString controls(Form1 &window)
{
    auto seen = [&](const char *name) {
        return window.findChild<QWidget *>(QLatin1String(name))->isVisibleTo(&window)
            ? QStringLiteral("shown")
            : QStringLiteral("hidden");
    };
    return QStringLiteral("frame1 %1, Text3 %2, graph_disp %3")
        .arg(seen("frame1"), window.findChild<QLineEdit *>(QStringLiteral("Text3"))->text(),
            seen("graph_disp"));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 3 || !QDir::setCurrent(QString::fromLocal8Bit(argv[1])))
        return 2;
    const QString name = QString::fromLocal8Bit(argv[2]);

    FakeLoggerRun logger;
    const QString device = logger.start({ "--lockstep", "--generate", "6", "--mode", "0" });
    if (device.isEmpty())
        return 1;
    ModalUser user;
    Form1 window(device);
    user.setOnMessage(
        [&] { print(QStringLiteral("while the message is up: ") + controls(window)); });
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !click(window, "start")
        || !click(window, "Command3") || !click(window, "rs_start") || !logger.finish())
        return 1;
    window.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(name);
    if (!click(window, "Command1"))
        return 1;

    for (const QString &text : user.messages())
        print(QStringLiteral("message: ") + text);
    print(QStringLiteral("after the save: ") + controls(window));
    QByteArray expected;
    QString reason;
    QFile saved(name);
    const bool same = trackFileBytes(window.track(), &expected, &reason)
        && saved.open(QIODevice::ReadOnly) && saved.readAll() == expected;
    print(same ? QStringLiteral("the file holds the track")
               : QStringLiteral("the file does not hold the track"));
    return 0;
}
