#include "windowsystem.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QMutex>

#include <cstdio>
#include <cstdlib>

namespace {

// Owns copies of the strings, since a QMessageLogContext only points at them.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QMutex g_mutex;
QString g_program;
QList<HeldMessage> g_held;

// Qt ends with a fatal message when no platform plugin can be brought up.
void holdMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fflush(stdout);
        std::fputs(QStringLiteral("%1: ウィンドウを開く画面に接続できません。デスクトップの中で"
                                  "起動するか、環境変数 DISPLAY（X）または WAYLAND_DISPLAY"
                                  "（Wayland）で画面を指定してください。\n")
                       .arg(g_program)
                       .toUtf8()
                       .constData(),
            stderr);
        std::fflush(stderr);
        // Qt's objects are half built: nothing of them is to be run on the way out.
        std::_Exit(1);
    }
    const QMutexLocker lock(&g_mutex);
    g_held.append({ type, context.file, context.function, context.category, context.line, text });
}

} // namespace

std::unique_ptr<QApplication> openWindowSystem(const QString &program, int &argc, char *argv[])
{
    g_program = program;
    const QtMessageHandler previous = qInstallMessageHandler(holdMessages);
    auto app = std::make_unique<QApplication>(argc, argv);
    // Restored before the replay: a message reaching holdMessages from there would wait for
    // g_mutex, which this same thread holds.
    qInstallMessageHandler(previous);
    const QMutexLocker lock(&g_mutex);
    for (const HeldMessage &m : std::as_const(g_held)) {
        // A null pointer was stored as a null QByteArray and is turned back here.
        const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
            m.function.isNull() ? nullptr : m.function.constData(),
            m.category.isNull() ? nullptr : m.category.constData());
        previous(m.type, context, m.text);
    }
    g_held.clear();
    return app;
}

void useApplicationFontEverywhere()
{
    // Setting the application's font for no class in particular drops the fonts set for classes.
    QApplication::setFont(QApplication::font());
}
