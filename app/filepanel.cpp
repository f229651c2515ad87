#include "filepanel.h"

#include "dirlist.h"

#include <QDir>
#include <QListWidget>

FilePanel::FilePanel(Kind kind, QComboBox *drives, DirList *directories, QListWidget *files,
                     QLineEdit *nameBox, QWidget *messageParent)
    : QObject(messageParent),
      m_kind(kind),
      m_drives(drives),
      m_directories(directories),
      m_files(files),
      m_nameBox(nameBox),
      m_messageParent(messageParent)
{
    m_directories->setDirectory(QDir::currentPath());
}

QString FilePanel::directory() const { return m_directories->directory(); }

QString FilePanel::chosenFileName() const
{
    const QListWidgetItem *item = m_files->currentItem();
    return item ? item->text() : QString();
}

void FilePanel::refresh() { }
