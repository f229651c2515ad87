#pragma once

// Whether a text meant for the user is Japanese: English words left in it, as a library's own
// untranslated text would leave them.

#include <QString>
#include <QStringList>

bool hasJapanese(const QString &text);

// The first line of text that reads as English, or an empty text: two English words in a row,
// or an English word on a line without Japanese. A word is two letters or more, not all capitals
// (PDF, GPX, OK are not English here), standing alone; a word inside a path, an option or
// <placeholder> is none, and so is any of names (the program's own name, say).
QString englishLine(const QString &text, const QStringList &names = {});
