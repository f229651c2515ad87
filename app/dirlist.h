#pragma once

#include <QListWidget>

// The panels' directory list: the ancestors of the current directory from the root down, each
// an open folder, then its subdirectories; a double-click (or Enter) on an entry moves there.
class DirList : public QListWidget
{
    Q_OBJECT
public:
    explicit DirList(QWidget *parent = nullptr);

    // Full native path of the current directory.
    QString directory() const { return m_directory; }
    enum class Listing { Now, Later };
    // Returns false (and stays where it was) when the directory cannot be listed; lastError()
    // then gives the platform's error number. Later moves there without reading it: directory()
    // says the new directory at once, the entries stay as they were until refresh(), and
    // directoryChanged is not emitted.
    bool setDirectory(const QString &path, Listing listing = Listing::Now);
    int lastError() const { return m_lastError; }
    // Lists the current directory again.
    void refresh();

signals:
    void directoryChanged(const QString &path);
    // A move chosen in the list itself failed; the list stays where it was.
    void moveFailed(const QString &path, int error);

private:
    void fill(const QString &cleanPath);

    QString m_directory;
    int m_lastError = 0;
};
