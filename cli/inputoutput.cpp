/*
 * Sends a track's reading and writing to the named file or, for "-", to the standard streams, and
 * supplies the message when either fails. The file branches hand over to the file functions, while
 * the stream branches read from a StandardInputDevice or write bytes prepared in memory.
 */
#include "inputoutput.h"

#include "filefacts.h"
#include "standardinput.h"
#include "standardoutput.h"
#include "visibletext.h"

namespace {

const QString STANDARD_INPUT = QStringLiteral("標準入力");

} // namespace

QString shownInput(const QString &path)
{
    return isStandardStream(path) ? STANDARD_INPUT : visiblePath(path);
}

QString sameFileRefusal(const QString &in, const QString &out)
{
    // An output that does not exist yet cannot be the input, so the keys count only once it is
    // there.
    if (isStandardStream(in) || isStandardStream(out) || !fileFacts(out).exists
        || writtenFileKey(in) != writtenFileKey(out))
        return QString();
    return QStringLiteral(
        "出力の「%1」は入力の「%2」と同じファイルです。別の名前で書いてください。")
        .arg(visiblePath(out), visiblePath(in));
}

bool readTrackInput(const QString &path, std::optional<TrackFormat> from, int wanted,
    TrackRecord &track, OpenedTrack *opened, QString *message)
{
    if (!isStandardStream(path))
        return readTrackFile(path, track, message, opened, wanted, from);
    StandardInputDevice input;
    if (readTrackStream(input, STANDARD_INPUT, track, message, opened, wanted, from))
        return true;
    // What stopped the reading says more than what the reader made of it.
    if (input.exceedsLimit())
        *message = standardInputTooLong();
    else if (input.failure() != 0)
        *message = standardInputFailure(input.failure());
    return false;
}

bool writeTrackOutput(const QString &path, TrackFormat format, const TrackRecord &track,
    QString *message, QString *warning)
{
    // Cleared first because the standard output branch never sets it.
    warning->clear();
    if (!isStandardStream(path))
        return writeTrackFile(path, track, message, warning, format);
    // The whole track is turned into bytes before any is written, so a failed conversion puts
    // nothing on standard output.
    QByteArray bytes;
    QString reason;
    if (!trackBytes(track, format, &bytes, &reason)) {
        *message = QStringLiteral("航跡を書き出せません。%1").arg(reason);
        return false;
    }
    return writeStandardOutput(bytes, message);
}
