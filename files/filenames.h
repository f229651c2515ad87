#pragma once

#include <QByteArray>
#include <QString>

// File names as the system holds them. On POSIX systems a name is bytes, and a name written on an
// older PC (Shift_JIS, say) is not UTF-8: its bytes are kept, each byte that is no part of a
// well-formed UTF-8 sequence held as the lone surrogate U+DC80 + (byte - 0x80), so that the name
// reaches the same file again and shows its bytes as \xNN (visibletext.h). On Windows names are
// UTF-16 already and pass as they are.

// The name of bytes as the system gave it (a command-line argument, a folder's entry).
QString fileNameFromBytes(const QByteArray &bytes);

// The bytes of a name for the system's calls: fileNameFromBytes undone.
QByteArray fileNameBytes(const QString &name);

// The byte a held byte of a name stands for, or -1 for any other character.
int heldNameByte(QChar c);
