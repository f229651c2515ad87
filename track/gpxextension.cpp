#include "gpxextension.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <charconv>
#include <cmath>

QString gpxPositionsDigest(const std::vector<GpxPosition> &positions)
{
    // Each value as the shortest text that reads back to it, so that the digest is of the values
    // and not of the way a file writes them.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const GpxPosition &position : positions) {
        for (const double value : position) {
            // A missing elevation is "-", which no number reads as.
            char text[64] = "-";
            const char *end
                = std::isnan(value) ? text + 1 : std::to_chars(text, text + sizeof text, value).ptr;
            hash.addData(QByteArrayView(text, end - text));
            hash.addData(QByteArrayView(" "));
        }
        hash.addData(QByteArrayView("\n"));
    }
    return QStringLiteral("sha1:") + QString::fromLatin1(hash.result().toHex());
}
