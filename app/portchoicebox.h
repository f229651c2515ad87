#pragma once

#include "serialports.h"

#include <QList>
#include <QString>

class QWidget;

// Offers the serial ports that are there, with their descriptions, below the text why (what went
// wrong with the port tried): a box of the program's own (objectName "portChoice", titled
// "ＱＥＬＶＯ") with the list ("portList"), "受信" and "中止". A port another program holds is
// shown with who holds it and cannot be chosen. The first free port is chosen at the start;
// Enter or a double-click receives from the port chosen, Escape cancels. Modal: returns the
// device chosen, empty when the user cancelled.
QString choosePort(QWidget *parent, const QString &why, const QList<SerialPortEntry> &ports);
