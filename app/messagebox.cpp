#include "messagebox.h"

#include <QMessageBox>

void showMessage(QWidget *parent, const QString &text)
{
    QMessageBox box(
        QMessageBox::NoIcon, QStringLiteral("ＱＥＬＶＯ"), text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("qelvoMessage"));
    box.exec();
}
