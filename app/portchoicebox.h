#pragma once

#include "serialports.h"

#include <QList>
#include <QString>

#include <chrono>

class QWidget;

// Offers the serial ports that are there, with their descriptions, below the text why (what went
// wrong with the port tried): a box of the program's own (objectName "portChoice", titled
// "ＱＥＬＶＯ") with the list ("portList"), "受信" and "中止". A port another program holds is
// shown with who holds it and cannot be chosen. The first free port is chosen at the start;
// Enter or a double-click receives from the port chosen, Escape cancels. Modal: returns the
// device chosen, empty when the user cancelled.
//
// The box comes up after Return on the receive button; a second Return a moment later (a double
// tap) or the key's repeat would receive from a port the user never looked at. So Return is taken
// only once the box has been shown for returnAfter (the box's property "takesReturn" turns true
// then), and a repeated Return never; the arrow keys, Escape and the mouse work at once.
inline constexpr std::chrono::milliseconds RETURN_AFTER_SHOWN { 500 };
QString choosePort(QWidget *parent, const QString &why, const QList<SerialPortEntry> &ports,
    std::chrono::milliseconds returnAfter = RETURN_AFTER_SHOWN);
