#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A test's hands and eyes on a window's controls, found by their names. A check that fails inside
// one fails the test; the caller looks at QTest::currentTestFailed() where it goes on.

// Clicks the control as the mouse would, once it is seen and enabled.
void clickControl(QWidget &window, const QString &name);
// Whether the control is shown within the window (the window itself need not be).
bool isSeen(const QWidget &window, const QString &name);
// Of names, those seen, in the order given.
QStringList seenOf(const QWidget &window, const QStringList &names);
// The text of the text box name.
QString textOf(const QWidget &window, const QString &name);
// Clicks the entry text in the list name, as the mouse would.
void clickListEntry(QWidget &window, const QString &list, const QString &text);
