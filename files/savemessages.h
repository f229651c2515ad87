#pragma once

#include <QString>

// What the user is told of a save, naming the file as kind「path」: kind says what the file is
// ("ファイル", "PDFファイル"); the path is shown as visiblePath shows it.

// The file could not be saved, for reason (saveFileContents' reason, or why the contents could
// not be made).
QString cannotSaveMessage(const QString &kind, const QString &path, const QString &reason);

// The file was saved, but: warning is what saveFileContents put into *warning.
QString savedButMessage(const QString &kind, const QString &path, const QString &warning);
