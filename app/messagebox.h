#pragma once

#include <QString>

class QWidget;

// The program's one kind of message: the text, an OK button, no icon, titled "ＱＥＬＶＯ".
// Modal: returns when the user has closed it.
void showMessage(QWidget *parent, const QString &text);

// A question with the buttons "はい" and "いいえ" ("はい" the default, Escape "いいえ"), titled
// "ＱＥＬＶＯ", no icon; objectName names the box for whoever looks for it. Modal: returns true
// when the user chose "はい".
bool askYesNo(QWidget *parent, const QString &text, const char *objectName = "qelvoQuestion");
