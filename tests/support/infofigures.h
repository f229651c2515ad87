#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The numbers that the companion's info prints after each label.
QHash<QString, double> infoFigures(const QByteArray &out);
