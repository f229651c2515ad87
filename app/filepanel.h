#pragma once

#include <QObject>
#include <QString>

class DirList;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

// Keeps one panel's drive, directory and file lists in step and copies a clicked file name into
// the panel's name box. The window owns the widgets; the panel only wires them.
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

private:
    Kind m_kind;
    QComboBox *m_drives;
    DirList *m_directories;
    QListWidget *m_files;
    QLineEdit *m_nameBox;
    QWidget *m_messageParent;
};
