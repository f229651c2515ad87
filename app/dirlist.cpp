/*
 * Shows one directory as an indented list and moves when an entry is activated. setDirectory()
 * probes the target first; on failure only the error number changes, on success the path is
 * stored, the list filled and a change announced. Each entry carries its real path as item data,
 * because its text is indented and altered for display. The current path is kept in native form
 * and turned back to forward slashes for a refresh.
 */
#include "dirlist.h"

#include "filefacts.h"
#include "filenames.h"
#include "folderlisting.h"
#include "visibletext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStyle>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace {

constexpr int PATH_ROLE = Qt::UserRole;

// 0 when the directory can be listed, the platform's error number otherwise.
int listingError(const QString &path)
{
#ifdef Q_OS_UNIX
    errno = 0;
    // Opening the directory is itself the test, so the error number is the system's own reason for
    // the refusal.
    DIR *dir = ::opendir(fileNameBytes(path).constData());
    if (!dir)
        return errno ? errno : EIO;
    ::closedir(dir);
    return 0;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return ENOENT;
    if (!info.isDir())
        return ENOTDIR;
    return info.isReadable() ? 0 : EACCES;
#endif
}

// The folder icons of every list. The style finds them in the icon theme, which it reads on the
// first look-up: they are made once, when a list is first filled, and end with the application.
class FolderIcons : public QObject
{
public:
    FolderIcons(const QStyle *style, QObject *owner)
        : QObject(owner)
        , open(style->standardIcon(QStyle::SP_DirOpenIcon))
        , closed(style->standardIcon(QStyle::SP_DirClosedIcon))
    { }

    const QIcon open;
    const QIcon closed;
};

const FolderIcons &folderIcons(const QWidget *list)
{
    // The application owns the icons, so the guarded pointer turns null when it ends and a later
    // call makes them anew.
    static QPointer<FolderIcons> icons;
    if (!icons)
        icons = new FolderIcons(list->style(), QCoreApplication::instance());
    return *icons;
}

} // namespace

DirList::DirList(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        // Copied out before the move, because a successful one clears the list and deletes this
        // item.
        const QString path = item->data(PATH_ROLE).toString();
        if (!setDirectory(path))
            emit moveFailed(QDir::toNativeSeparators(path), m_lastError);
    });
}

bool DirList::setDirectory(const QString &path, Listing listing)
{
    const QString clean = absoluteFileName(QDir::fromNativeSeparators(path));
    m_lastError = listingError(clean);
    if (m_lastError != 0)
        return false;
    const QString native = QDir::toNativeSeparators(clean);
    const bool changed = native != m_directory;
    m_directory = native;
    // The path is already stored here, so a later call with Now for the same directory fills the
    // list but sees no change to announce.
    if (listing == Listing::Later)
        return true;
    fill(clean);
    if (changed)
        emit directoryChanged(m_directory);
    return true;
}

void DirList::refresh()
{
    if (!m_directory.isEmpty())
        fill(QDir::fromNativeSeparators(m_directory));
}

void DirList::fill(const QString &cleanPath)
{
    QStringList ancestors;
    // Walks up until a path is its own parent: "/home/a" gives "/", "/home", "/home/a", in that
    // order because each parent is put in front.
    for (QString p = cleanPath;;) {
        ancestors.prepend(p);
        const QString parent = QFileInfo(p).path();
        if (parent == p || parent.isEmpty() || parent == QLatin1String("."))
            break;
        p = parent;
    }

    clear();
    const QIcon &open = folderIcons(this).open;
    const QIcon &closed = folderIcons(this).closed;
    int depth = 0;
    for (const QString &p : ancestors) {
        // A root has no file name, so the first entry shows its whole path.
        const QString name
            = visibleText(depth == 0 ? QDir::toNativeSeparators(p) : QFileInfo(p).fileName());
        auto *item = new QListWidgetItem(open, QString(2 * depth, QLatin1Char(' ')) + name, this);
        item->setData(PATH_ROLE, p);
        ++depth;
    }
    // The last ancestor is the current directory. For "/home/a" that is row 2, and its subfolders
    // are indented by six spaces.
    const int currentRow = count() - 1;
    // Only what a link leads to counts: a link to a device is no folder.
    for (const QString &name : foldersInFolder(cleanPath)) {
        auto *item = new QListWidgetItem(
            closed, QString(2 * depth, QLatin1Char(' ')) + visibleText(name), this);
        // A root already ends in a slash; adding another would give "//usr" instead of "/usr".
        item->setData(PATH_ROLE,
            cleanPath.endsWith(QLatin1Char('/')) ? cleanPath + name
                                                 : cleanPath + QLatin1Char('/') + name);
    }
    setCurrentRow(currentRow);
}
