/*
 * Lists the entries of one type in a folder, sorted for display. Both public functions rely on
 * namesOf and differ in the type wanted and in whether names with a leading dot pass.
 */
#include "folderlisting.h"

#include "filenames.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The names in folder whose entry, links followed, has the type wanted.
QStringList namesOf(const QString &folder, mode_t type, bool hidden)
{
    QStringList names;
    DIR *list = ::opendir(fileNameBytes(folder).constData());
    // A folder that cannot be opened looks the same as an empty one.
    if (!list)
        return names;
    while (const dirent *entry = ::readdir(list)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || (!hidden && name.startsWith('.')))
            continue;
        struct stat status;
        // The flag 0 follows links, so a link that leads nowhere fails here and is left out.
        if (::fstatat(::dirfd(list), entry->d_name, &status, 0) == 0
            && (status.st_mode & S_IFMT) == type)
            names.append(fileNameFromBytes(name));
    }
    ::closedir(list);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case, such as "a" and "A", still get a fixed order.
        return folded != 0 ? folded < 0 : a < b;
    });
    return names;
}

} // namespace

QStringList filesInFolder(const QString &folder)
{
    return namesOf(folder, S_IFREG, true);
}

QStringList foldersInFolder(const QString &folder)
{
    return namesOf(folder, S_IFDIR, false);
}
