#pragma once

#include <QByteArray>
#include <QString>

// Texts that come from outside the program (file names, notes, a file's bytes quoted in a
// message) are shown, never obeyed: a character that would steer the text rather than show it
// (C0, DEL, C1, the line and paragraph separators, the byte-order mark and the direction marks,
// embeddings, overrides and isolates) is drawn as the escapes \xNN of its UTF-8 bytes, in
// upper-case hex.
bool isSteeringCharacter(char32_t c);

// text with every steering character escaped, and every byte of a file name that is not UTF-8
// (filenames.h) shown as its escape; everything else as it is.
QString visibleText(const QString &text);

// bytes as text: valid UTF-8 as its characters, every steering character and every byte of an
// invalid sequence escaped. Past maxLength characters the text is cut before the next character
// or escape and ends in "…".
QString visibleBytes(const QByteArray &bytes, qsizetype maxLength = -1);

// Length of the well-formed UTF-8 sequence at the start of bytes, 0 where there is none.
qsizetype utf8SequenceLength(QByteArrayView bytes);

// A file or folder path as a message shows it: native separators, steering characters escaped.
QString visiblePath(const QString &path);
