#include "filepanel.h"

#include "dirlist.h"
#include "folderlisting.h"
#include "messagebox.h"
#include "visibletext.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>

namespace {

// Drive roots in their native form.
QStringList driveRoots()
{
    QStringList roots;
#ifdef Q_OS_WIN
    for (const QFileInfo &drive : QDir::drives())
        roots.append(QDir::toNativeSeparators(drive.absolutePath()));
    // These skip driveList, which would drop them: QDir counts each drive's top directory as a
    // root.
    return roots;
#else
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // Single files bind-mounted into place are no drives.
        if (volume.isValid() && QFileInfo(volume.rootPath()).isDir())
            roots.append(volume.rootPath());
    }
    return FilePanel::driveList(roots);
#endif
}

bool isUnder(const QString &path, const QString &root)
{
    if (root.endsWith(QDir::separator()))
        return path.startsWith(root, Qt::CaseInsensitive) || path + QDir::separator() == root;
    return path == root || path.startsWith(root + QDir::separator());
}

} // namespace

FilePanel::FilePanel(Kind kind, QComboBox *drives, DirList *directories, QListWidget *files,
    QLineEdit *nameBox, QWidget *messageParent)
    : QObject(messageParent)
    , m_kind(kind)
    , m_drives(drives)
    , m_directories(directories)
    , m_files(files)
    , m_nameBox(nameBox)
    , m_messageParent(messageParent)
{
    m_files->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(m_drives, &QComboBox::currentIndexChanged, this, &FilePanel::changeDrive);
    connect(m_directories, &DirList::directoryChanged, this, &FilePanel::followDirectory);
    connect(m_directories, &DirList::moveFailed, this, [this](const QString &, int error) {
        showMessage(m_messageParent, QStringLiteral("エラー%1が発生しました。").arg(error));
    });
    auto copyName = [this] {
        const QString name = chosenFileName();
        if (!name.isEmpty())
            m_nameBox->setText(name);
    };
    connect(m_files, &QListWidget::itemSelectionChanged, this, copyName);
    connect(m_files, &QListWidget::itemClicked, this, copyName);

    m_directories->setDirectory(QDir::currentPath(), DirList::Listing::Later);
    bool shown = false;
    for (QWidget *widget : lists()) {
        widget->installEventFilter(this);
        shown = shown || widget->isVisible();
    }
    if (shown)
        list();
}

QStringList FilePanel::driveList(const QStringList &mountPoints)
{
    // Where the root is not a mount point of its own (a chroot, some containers) no volume
    // reports it, yet every path lies under it.
    QStringList roots { QDir::rootPath() };
    QStringList others;
    for (const QString &mountPoint : mountPoints) {
        // Cleaned before comparing, so that different spellings count as one: /mnt/b, /, /mnt/a/
        // and /mnt/a become /, /mnt/a, /mnt/b.
        const QString clean = QDir::cleanPath(mountPoint);
        if (!QDir(clean).isRoot())
            others.append(clean);
    }
    others.removeDuplicates();
    others.sort();
    for (const QString &root : std::as_const(others))
        roots.append(QDir::toNativeSeparators(root));
    return roots;
}

QString FilePanel::directory() const
{
    return m_directories->directory();
}

QString FilePanel::chosenFileName() const
{
    const QList<QListWidgetItem *> selected = m_files->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->data(Qt::UserRole).toString();
}

void FilePanel::refresh()
{
    // A panel not listed yet reads its directory as it is when it is listed.
    if (!m_listed)
        return;
    const QString kept = chosenFileName();
    m_directories->refresh();
    fillFiles(kept);
}

bool FilePanel::moveTo(const QString &directory)
{
    // Listed first, so that the drive of the folder left remembers it, as on a panel shown.
    list();
    const QString left = m_directories->directory();
    if (!m_directories->setDirectory(directory))
        return false;
    // A move to another folder is followed through directoryChanged, its files read once.
    if (m_directories->directory() == left)
        followDirectory(left);
    return true;
}

void FilePanel::chooseFile(const QString &name)
{
    list();
    selectFile(name);
    m_nameBox->setText(name);
}

void FilePanel::reset(const QString &directory)
{
    if (!m_listed) {
        m_directories->setDirectory(directory, DirList::Listing::Later);
        return;
    }
    fillDrives();
    m_lastDirectoryOfDrive.clear();
    moveTo(directory);
}

void FilePanel::list()
{
    if (m_listed)
        return;
    startListing();
    const QString directory = m_directories->directory();
    if (directory.isEmpty())
        return;
    m_directories->refresh();
    followDirectory(directory);
}

bool FilePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show)
        list();
    return QObject::eventFilter(watched, event);
}

QList<QWidget *> FilePanel::lists() const
{
    return { m_drives, m_directories, m_files };
}

void FilePanel::startListing()
{
    m_listed = true;
    for (QWidget *widget : lists())
        widget->removeEventFilter(this);
    fillDrives();
    emit listed();
}

QString FilePanel::driveErrorMessage(Kind kind, int error)
{
    if (isDriveNotReady(error)) {
        return kind == Save ? QStringLiteral("エラー６８：：ドライブの準備ができていません。")
                            : QStringLiteral("エラー６８::ドライブの準備ができていません。");
    }
    // Other failures show their own number: EACCES, 13 on Linux, gives エラー13が発生しました。
    return QStringLiteral("エラー%1が発生しました。").arg(error);
}

bool FilePanel::isDriveNotReady(int error)
{
    switch (error) {
    case ENOENT: // the mount point is gone
    case ENXIO:
    case ENODEV:
    // DirList also reports this number when opendir fails without setting one.
    case EIO:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
#ifdef ESTALE
    case ESTALE:
#endif
#ifdef ENOTCONN
    case ENOTCONN: // a file system whose server has gone
#endif
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
#ifdef ETIMEDOUT
    case ETIMEDOUT:
#endif
        return true;
    default:
        return false;
    }
}

void FilePanel::fillDrives()
{
    const QSignalBlocker blocker(m_drives);
    m_drives->clear();
    for (const QString &root : driveRoots())
        m_drives->addItem(root, root);
}

QString FilePanel::drivePath(int index) const
{
    const QVariant data = m_drives->itemData(index);
    return data.isValid() ? data.toString() : m_drives->itemText(index);
}

int FilePanel::driveIndexOf(const QString &path) const
{
    // The longest root that holds the path wins: with / and /mnt/usb listed, /mnt/usb/a lies under
    // both and belongs to /mnt/usb. The result is -1 when no root holds it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < m_drives->count(); ++i) {
        const QString root = QDir::toNativeSeparators(drivePath(i));
        if (isUnder(path, root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    return best;
}

void FilePanel::changeDrive(int index)
{
    // A combo box reports -1 when no entry is current.
    if (index < 0)
        return;
    const QString root = drivePath(index);
    const QString remembered = m_lastDirectoryOfDrive.value(QDir::toNativeSeparators(root));
    // A remembered directory that can no longer be listed falls through to the drive's root, and
    // an error is shown only if that fails as well; lastError() then belongs to the root.
    if (!remembered.isEmpty() && m_directories->setDirectory(remembered))
        return;
    if (m_directories->setDirectory(root))
        return;
    showMessage(m_messageParent, driveErrorMessage(m_kind, m_directories->lastError()));
}

void FilePanel::followDirectory(const QString &path)
{
    // Moved through the directory list itself before the panel was listed: the drives are read
    // first, for the drive list to follow.
    if (!m_listed)
        startListing();
    const int drive = driveIndexOf(path);
    if (drive >= 0) {
        m_lastDirectoryOfDrive.insert(QDir::toNativeSeparators(drivePath(drive)), path);
        if (drive != m_drives->currentIndex()) {
            const QSignalBlocker blocker(m_drives);
            m_drives->setCurrentIndex(drive);
        }
    }
    fillFiles(QString());
}

void FilePanel::fillFiles(const QString &keepName)
{
    const QSignalBlocker blocker(m_files);
    m_files->clear();
    // Each item shows its name as visible text (a name may hold control characters, or bytes
    // that are no UTF-8) and keeps the name itself, by which the file is reached.
    for (const QString &name : filesInFolder(m_directories->directory())) {
        auto *item = new QListWidgetItem(visibleText(name), m_files);
        item->setData(Qt::UserRole, name);
    }
    m_files->setCurrentItem(nullptr);
    if (!keepName.isEmpty())
        selectFile(keepName);
}

// By the file's own name, which its item keeps: the text shown may differ from it.
void FilePanel::selectFile(const QString &name)
{
    for (int row = 0; row < m_files->count(); ++row) {
        QListWidgetItem *item = m_files->item(row);
        if (item->data(Qt::UserRole).toString() == name) {
            m_files->setCurrentItem(item);
            item->setSelected(true);
            return;
        }
    }
}
