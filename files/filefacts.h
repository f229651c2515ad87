#pragma once

#include <QString>

class QFile;

// What a name leads to, asked of the system with the name's own bytes (filenames.h), so that a
// name that is not UTF-8 reaches its file. Links are followed. Nothing here waits for more than a
// look-up in the file system.
struct FileFacts
{
    bool exists = false; // something is there, at the end of any links
    bool isLink = false; // the name itself is a symbolic link
    bool isDir = false;
    bool isFile = false; // a regular file
    bool readable = false;
    bool writable = false;
    // The file system and file number of what is there: two names lead to the same file exactly
    // when these are equal. Empty when nothing is there.
    QString identity;
};

FileFacts fileFacts(const QString &path);

// path made absolute against the working folder and cleaned, its names kept as they are (Qt's own
// absolute paths pass through the locale's encoding and lose the bytes of names that are not
// UTF-8).
QString absoluteFileName(const QString &path);

// The folder of an absolute path: "/" for a name in the root.
QString folderOf(const QString &absolutePath);

// Where the links of path end: what is there, by its canonical path, or, where the last link
// names nothing, the name it gives (the file a save through the link creates); path itself,
// absolute, when it is no link.
QString linkEnd(const QString &path);

// The file that writing to path would write, as a key that two names share exactly when they
// lead to the same file: its identity when it is there, else the name where its links end.
QString writtenFileKey(const QString &path);

// Opens the regular file at path for reading in file. False with the system's error number in
// *error when it cannot.
bool openForReading(const QString &path, QFile &file, int *error);
