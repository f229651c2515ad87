/*
 * Collects labelled numbers from printed text into a table: "Length: 12.5 km" gives 12.5 under
 * "Length". A label that comes twice keeps its last number.
 */
#include "infofigures.h"

#include <QRegularExpression>

QHash<QString, double> infoFigures(const QByteArray &out)
{
    QHash<QString, double> figures;
    static const QRegularExpression line(
        QStringLiteral("^([^:]+): (-?[0-9.]+)"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        figures.insert(m.captured(1), m.captured(2).toDouble());
    }
    return figures;
}
