#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

class QListWidgetItem;
class QWidget;

// The object names of a choice box and of its parts, for tools and tests that look for them.
struct ChoiceBoxNames
{
    const char *box; // the window's, also its role on the window system
    const char *text;
    const char *list;
    const char *accept;
    const char *cancel;
};

// A box of the program's own, titled "ＱＥＬＶＯ", that offers items to choose from: the text
// above the list, then the buttons acceptCaption and "中止". An item that is not enabled cannot be
// chosen. The first item that can is chosen at the start; Enter or a double-click accepts the item
// chosen, Escape cancels. Modal: returns the row of the item accepted, -1 when the user cancelled.
//
// With returnAfter given, Return is taken only once the box has been shown for that long (the
// box's property "takesReturn" turns true then), and a repeated Return never: a box that comes up
// after a Return would otherwise take a double tap or the key's repeat for an answer the user
// never gave. The arrow keys, Escape and the mouse work at once.
int chooseFromList(QWidget *parent, const ChoiceBoxNames &names, const QString &text,
    const QList<QListWidgetItem *> &items, const QString &acceptCaption,
    std::optional<std::chrono::milliseconds> returnAfter = std::nullopt);
