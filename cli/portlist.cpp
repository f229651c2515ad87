#include "commands.h"

#include "arguments.h"
#include "serialports.h"
#include "transferend.h"

#include <QStringList>

#include <cstdio>

QString portsHelp()
{
    return QStringLiteral("使い方: qelvo-track ports\n"
                          "いまあるシリアルポートを、一行に一つずつ表示します。\n"
                          "欄はタブで区切り、装置、状態（空き か 使用中）、\n"
                          "/dev/serial/by-id の名前（ないときは -）、\n"
                          "説明（USB 変換器ならメーカー、製品、シリアル番号）、\n"
                          "使っているプログラム（ないときは -）の順です。\n"
                          "装置を開かないので、ポートのモデム制御線は変わりません。\n"
                          "receive の --port には、装置の名前も\n"
                          "/dev/serial/by-id の名前も使えます。\n"
                          "ポートが一つもないときは、何も表示せず、\n"
                          "USB 変換器の見つけ方を標準エラーに書きます（終了状態 0）。\n"
                          "\n"
                          "  -h, --help      この説明を表示する\n");
}

int runPorts(const QStringList &arguments)
{
    Arguments parsed({}, { QStringLiteral("--help"), QStringLiteral("-h") });
    QString reason;
    if (!parsed.parse(arguments, &reason) || !parsed.positional().isEmpty()) {
        if (reason.isEmpty())
            reason
                = QStringLiteral("余分な引数「%1」があります。").arg(parsed.positional().first());
        std::fputs(QStringLiteral("qelvo-track: %1\n使い方は「qelvo-track ports --help」で"
                                  "表示します。\n")
                       .arg(reason)
                       .toUtf8()
                       .constData(),
            stderr);
        return EXIT_USAGE;
    }
    if (parsed.isSet(QStringLiteral("--help")) || parsed.isSet(QStringLiteral("-h")))
        return printOutput(portsHelp());
    const QList<SerialPortEntry> ports = serialPorts();
    if (ports.isEmpty()) {
        std::fputs(
            QStringLiteral("qelvo-track: %1\n").arg(noSerialPortMessage()).toUtf8().constData(),
            stderr);
        return EXIT_OK;
    }
    const auto orDash
        = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    QString text;
    for (const SerialPortEntry &port : ports) {
        text += QStringList { port.device,
            port.isHeld() ? QStringLiteral("使用中") : QStringLiteral("空き"),
            orDash(port.byIdLink), port.description(), orDash(port.heldText()) }
                    .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    return printOutput(text);
}
