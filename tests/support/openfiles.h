#pragma once

// Which files processes have open, as the system's table of processes (/proc) shows them.

#include <QString>

// No descriptor of this process refers to device any more.
bool deviceClosedHere(const QString &device);

// Waits (at most 5 s) until process pid has device open, as a program just started opens it.
bool waitUntilHeld(qint64 pid, const QString &device);
