#pragma once

#include <QString>

class QFile;

// Opens the file at path for reading. On failure returns false and puts a Japanese message for
// the user into *message: no file chosen, links that loop, a missing file, a folder, a device, no
// permission.
bool openReadableFile(const QString &path, QFile &file, QString *message);
