#pragma once

// The ends of a transfer that the tests of its facts and of each program's words share: every
// outcome, what kind of end it is, and what the window and the companion both say of it
// (endStatement()). A program's whole message is that statement followed by its own words for
// what the kind calls for (wholeMessage()).

#include "transferend.h"

#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(TransferEnd)

namespace TransferEnds {

// What an end calls for beside the statement; a row's kind is a sum of these.
enum Kind {
    Plain = 0,
    Keepable = 1, // its complete points can be kept
    OutOfStep = 2, // completed but perhaps out of step: the advice to check it follows
    LoggerGoesOn = 4, // the logger may still be sending: the program's advice to send again follows
    NothingTaken = 8, // the program says that nothing was taken
    NoRecordNamed = 16, // out of step, shown only by bytes after the last group
};

// A program's own words for what an end's kind calls for.
struct ProgramWords
{
    QString noRecordNamed; // empty: the program says nothing of it
    QString sendAgain;
    QString nothingTaken;
};

// A program's whole message for a row: the statement, then its words as the kind calls for them.
QString wholeMessage(const QString &statement, int kind, const ProgramWords &words);

// Columns end (TransferEnd), kind (int) and statement (QString).
void addRows();

} // namespace TransferEnds
