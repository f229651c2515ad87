#pragma once

// The temporary file a save writes before it renames it over the file saved.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

// Its name: a prefix of the program's own, the saving process's number, a random part.
inline const QRegularExpression TEMPORARY_FILE(
    QStringLiteral("^\\.qelvo-([1-9][0-9]*)-[0-9a-f]{8}$"));

// Waits up to 30 s for a temporary file to appear in dir while process runs; its name, or an empty
// text.
inline QString awaitTemporary(const QString &dir, QProcess &process)
{
    for (int i = 0; i < 300 && process.state() != QProcess::NotRunning; ++i) {
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
            if (TEMPORARY_FILE.match(name).hasMatch())
                return name;
        QTest::qWait(100);
    }
    return {};
}

// Sets the time path (not what it links to) was last written to minutes ago, as of a temporary
// file a save left that long ago.
inline bool age(const QString &path, int minutes)
{
    const struct timespec then
    {
        ::time(nullptr) - minutes * 60, 0
    };
    const struct timespec times[2] { then, then };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
        == 0;
}
