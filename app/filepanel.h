#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class DirList;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

// Keeps one panel's drive, directory and file lists in step and copies a clicked file name into
// the panel's name box. The window owns the widgets; the panel only wires them.
//
// Drives are the drive letters on Windows and the mount points elsewhere, the root first; each
// entry's item data (or, without it, its text) is the drive's root path. Every drive remembers
// the directory the panel last showed on it, so coming back to a drive comes back to that folder.
//
// The lists are read when the panel is first needed, not when it is made: when one of its widgets
// is first shown, or when the window asks for what only the lists know (a file to choose, a folder
// to move to). Until then the panel knows only its directory, and a window whose panels are never
// opened reads no folder and no drive for them.
class FilePanel : public QObject
{
    Q_OBJECT
public:
    enum Kind { Save, Open }; // the two panels differ in the colons of their drive messages

    FilePanel(Kind kind, QComboBox *drives, DirList *directories, QListWidget *files,
        QLineEdit *nameBox, QWidget *messageParent);

    // Current directory of the directory list (full native path).
    QString directory() const;
    // Name chosen in the file list; empty while none is chosen.
    QString chosenFileName() const;
    // Re-reads the current directory (after a save added a file, say).
    void refresh();
    // Shows the folder directory, with no file chosen; false where it cannot be listed.
    bool moveTo(const QString &directory);
    // Chooses the file name in the file list, where it is listed, and puts the name into the name
    // box either way.
    void chooseFile(const QString &name);
    // As at the start, in directory: the drives listed anew, no folder remembered on any.
    void reset(const QString &directory);
    // Reads the drives, the directory and its files, where they are not read yet.
    void list();

    // The message a failed drive change shows, for the platform's error number.
    static QString driveErrorMessage(Kind kind, int error);
    // Whether an error number means a drive that is not ready rather than another failure.
    static bool isDriveNotReady(int error);
    // The drive list for the mount points of the mounted file systems: the root first, always,
    // then every other mount point once, in order.
    static QStringList driveList(const QStringList &mountPoints);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The panel has begun to read its lists.
    void listed();

private:
    QList<QWidget *> lists() const;
    void startListing();
    void fillDrives();
    void changeDrive(int index);
    void followDirectory(const QString &path);
    void fillFiles(const QString &keepName);
    void selectFile(const QString &name);
    QString drivePath(int index) const;
    int driveIndexOf(const QString &path) const;

    Kind m_kind;
    QComboBox *m_drives;
    DirList *m_directories;
    QListWidget *m_files;
    QLineEdit *m_nameBox;
    QWidget *m_messageParent;
    QHash<QString, QString> m_lastDirectoryOfDrive;
    bool m_listed = false;
};
