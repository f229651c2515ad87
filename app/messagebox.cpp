/*
 * Runs modal boxes on the stack; each gets its object name before setUpDialogWindow prepares it,
 * and the caller blocks in exec() until it closes.
 */
#include "messagebox.h"

#include "dialogwindow.h"

#include <QMessageBox>
#include <QPushButton>

void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QStringLiteral("ＱＥＬＶＯ"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("qelvoMessage"));
    setUpDialogWindow(&box);
    box.exec();
}

bool askYesNo(QWidget *parent, const QString &text, const char *objectName)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ＱＥＬＶＯ"), text,
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QLatin1String(objectName));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
    box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape, like closing the box, then counts as No, so true comes only from the Yes button.
    box.setEscapeButton(QMessageBox::No);
    setUpDialogWindow(&box);
    return box.exec() == QMessageBox::Yes;
}
