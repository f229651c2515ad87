/*
 * Backdates a file by setting both its access and its modification time to the same earlier
 * moment, in whole seconds.
 */
#include "savetemporary.h"

#include <QFile>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

bool age(const QString &path, int minutes)
{
    const struct timespec then
    {
        ::time(nullptr) - minutes * 60, 0
    };
    const struct timespec times[2] { then, then };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW)
        == 0;
}
