#pragma once

#include <QString>

class QWidget;

// The program's one kind of message: the text, an OK button, no icon, titled "ＱＥＬＶＯ".
// Modal: returns when the user has closed it.
void showMessage(QWidget *parent, const QString &text);
