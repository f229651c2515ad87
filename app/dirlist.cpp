#include "dirlist.h"

#include <QDir>

DirList::DirList(QWidget *parent) : QListWidget(parent) { }

bool DirList::setDirectory(const QString &path)
{
    m_directory = QDir::toNativeSeparators(QDir(path).absolutePath());
    emit directoryChanged(m_directory);
    return true;
}
