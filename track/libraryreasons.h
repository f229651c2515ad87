#pragma once

#include <QString>
#include <QXmlStreamReader>

// Why a library call failed, in the program's own Japanese words: a library's own reason is
// English, or in a translation of its own, and is never shown as it stands.

// Why reader stopped, as one sentence without the place (the caller adds the line and column).
// Quoted names from the document are shown with their steering characters escaped.
QString xmlReaderReason(const QXmlStreamReader &reader);

// The same of an error of the reader's kind with the reader's own text for it, for a reader
// that its caller stopped where the reader itself would have stopped.
QString xmlReason(QXmlStreamReader::Error error, const QString &readerText);
