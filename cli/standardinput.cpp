#include "standardinput.h"

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

QString failureMessage(int error)
{
    QString reason;
    switch (error) {
    case EISDIR:
        reason = QStringLiteral("標準入力がフォルダーです。");
        break;
    case EIO:
        reason = QStringLiteral("入出力エラーが発生しました（端末が閉じられたのかもしれません）。");
        break;
    default:
        reason = QStringLiteral("エラー%1が発生しました。").arg(error);
        break;
    }
    return QStringLiteral("標準入力を読み出せません。") + reason;
}

} // namespace

#ifdef Q_OS_UNIX

bool readStandardInput(QByteArray *bytes, QString *message)
{
    bytes->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got > 0) {
            bytes->append(buffer, got);
        } else if (errno != EINTR) {
            *message = failureMessage(errno);
            return false;
        }
    }
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

#else // without POSIX descriptors: the C library's stream

bool readStandardInput(QByteArray *bytes, QString *message)
{
    bytes->clear();
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0)
        bytes->append(buffer, qsizetype(got));
    if (std::ferror(stdin)) {
        *message = failureMessage(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool standardInputIsTerminal()
{
    return false;
}

#endif
