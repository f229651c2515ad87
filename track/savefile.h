#pragma once

#include <QByteArray>
#include <QString>

// The one way the program writes a file: every track file, page and exported track goes through
// here. The contents go to a temporary file beside path, which replaces any existing file only
// once it is complete. On failure returns false and puts the reason, in Japanese words for the
// user (why, not which file), into *reason; any existing file is then left as it was.
bool saveFileContents(const QString &path, const QByteArray &contents, QString *reason);
