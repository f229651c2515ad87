#include "commands.h"
#include "commandtable.h"
#include "filenames.h"
#include "inputoutput.h"
#include "japaneseapplication.h"
#include "standardoutput.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

QtMessageHandler defaultHandler = nullptr;

// Qt tells on standard error that it picked a runtime directory of its own when the session has
// none, which is the rule on a machine without a desktop session; it says nothing to act on.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    defaultHandler(type, context, message);
}

// The arguments after the program's name. On POSIX systems each is the bytes given, so that a file
// name that is not UTF-8 reaches its file (filenames.h); Windows gives them in UTF-16.
QStringList commandLineArguments(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments().mid(1);
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(fileNameFromBytes(QByteArray(argv[i])));
    return arguments;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    prepareStandardStreams();
    defaultHandler = qInstallMessageHandler(quietHandler);
    const CompanionCommand *command
        = argc > 1 ? findCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    // The page is painted with the fonts of a QGuiApplication; it needs no window system, so it
    // is made on the offscreen platform whatever platform the session names.
    std::unique_ptr<QCoreApplication> app;
    if (command && command->paints) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("qelvo-track"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QELVO_VERSION));
    // The page is the window's page: the same fonts, whatever the locale.
    makeApplicationJapanese();

    QStringList arguments = commandLineArguments(argc, argv);
    const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command)
        return endOutput(command->run(arguments));
    if (name == QLatin1String("--help") || name == QLatin1String("-h"))
        return endOutput(printOutput(programHelp()));
    if (name == QLatin1String("--version") || name == QLatin1String("-v"))
        return endOutput(printOutput(versionText()));
    if (name.isEmpty())
        return usageError(QString(), QStringLiteral("コマンドを指定してください。"));
    if (name.startsWith(QLatin1Char('-')) && name != STANDARD_STREAM)
        return usageError(QString(),
            QStringLiteral("「%1」というオプションはありません（オプションはコマンドのあとに"
                           "書きます）。")
                .arg(visibleText(name)));
    return usageError(
        QString(), QStringLiteral("「%1」というコマンドはありません。").arg(visibleText(name)));
}
