/*
 * Writes to standard output and remembers the first failure, after which nothing more is written.
 * Where descriptors exist, prepareStandardStreams can record a failure before any write, so it has
 * to run first. writeStandardOutput checks that record before each attempt, and
 * closeStandardOutput comes last, to catch an error the writes did not report.
 */
#include "standardoutput.h"

#include "savereasons.h"

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The error of the first write that failed, or EBADF for a standard output closed at the start;
// 0 while everything arrived.
int failure = 0;

QString failureMessage(int error)
{
    return QStringLiteral("標準出力に書き込めません。")
        + standardStreamReason(QStringLiteral("標準出力"), error);
}

} // namespace

QString standardStreamReason(const QString &stream, int error)
{
    QString reason;
    switch (error) {
    case EBADF:
        reason = stream + QStringLiteral("が閉じられています。");
        break;
    case EISDIR:
        reason = stream + QStringLiteral("がフォルダーです。");
        break;
    case EPIPE:
        reason = QStringLiteral("読み手のプログラム（パイプの先）が終了しています。");
        break;
    // A spent quota is told like a full disk; EDQUOT is guarded because not every system defines
    // it.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        reason = fullDiskReason();
        break;
    case EIO:
        reason = QStringLiteral("入出力エラーが発生しました（端末が閉じられたのかもしれません）。");
        break;
    default:
        reason = QStringLiteral("エラー%1が発生しました。").arg(error);
        break;
    }
    return reason;
}

#ifdef Q_OS_UNIX

void prepareStandardStreams()
{
    bool outputClosed = false;
    // Going from low to high makes open return the number being filled: with 0 and 1 both closed,
    // starting at 1 would return 0.
    for (int fd : { STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO }) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is the one just found closed.
        const int filler = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (filler >= 0 && filler != fd) {
            ::dup2(filler, fd);
            ::close(filler);
        }
        if (fd == STDOUT_FILENO)
            outputClosed = true;
    }
    // /dev/null would accept every byte and report success, so the closed output is recorded as a
    // failure here.
    if (outputClosed)
        failure = EBADF;
    std::signal(SIGPIPE, SIG_IGN);
}

bool writeStandardOutput(const QByteArray &bytes, QString *message)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    // write may take only part of the bytes: when it takes 60 of 100, the next call offers the
    // remaining 40. Empty input succeeds without a call unless a failure is already recorded.
    while (failure == 0 && left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, std::size_t(left));
        if (written < 0) {
            // After EINTR failure stays 0 and the same bytes are offered again; any other error
            // ends the loop through its condition.
            if (errno != EINTR)
                failure = errno;
            continue;
        }
        data += written;
        left -= written;
    }
    if (failure != 0)
        *message = failureMessage(failure);
    return failure == 0;
}

bool closeStandardOutput(QString *message)
{
    if (failure != 0)
        return true;
    // A file on a network drive may tell only at its close that a write did not arrive.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) {
        // Recorded as a write's error is, so that a write after this fails with the same message.
        failure = errno;
        *message = failureMessage(failure);
        return false;
    }
    return true;
}

#else // without POSIX descriptors: the C library's stream, checked the same way

void prepareStandardStreams() { }

bool writeStandardOutput(const QByteArray &bytes, QString *message)
{
    // The flush brings out an error in this call that would otherwise wait in the stream's buffer.
    // EIO stands in for an errno of 0, because a failure of 0 would count as success.
    if (failure == 0
        && (std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout)
                != std::size_t(bytes.size())
            || std::fflush(stdout) != 0))
        failure = errno ? errno : EIO;
    if (failure != 0)
        *message = failureMessage(failure);
    return failure == 0;
}

bool closeStandardOutput(QString *message)
{
    if (failure == 0 && std::fclose(stdout) != 0) {
        failure = errno ? errno : EIO;
        *message = failureMessage(failure);
        return false;
    }
    return true;
}

#endif
