#pragma once

#include <QString>

class QXmlStreamReader;

// Why a library call failed, in the program's own Japanese words: a library's own reason is
// English, or in a translation of its own, and is never shown as it stands.

// Why reader stopped, as one sentence without the place (the caller adds the line and column).
// Quoted names from the document are shown with their steering characters escaped.
QString xmlReaderReason(const QXmlStreamReader &reader);
