#pragma once

#include <QListWidget>

// A directory list in the classic manner: the ancestors of the current directory from the root
// down, then its subdirectories; a double-click (or Enter) on an entry moves there.
class DirList : public QListWidget
{
    Q_OBJECT
public:
    explicit DirList(QWidget *parent = nullptr);

    // Full native path of the current directory.
    QString directory() const { return m_directory; }
    // Returns false (and stays where it was) when the directory cannot be listed.
    bool setDirectory(const QString &path);

signals:
    void directoryChanged(const QString &path);

private:
    QString m_directory;
};
