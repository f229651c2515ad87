/*
 * Decides, before anything is written, which conversions may go ahead and words the reason where
 * one may not. For several inputs, outputFolderRefusal() judges the folder and planConversions()
 * pairs each input with its output; for a single output, singleOutputRefusal() does the judging.
 * An empty refusal means that the conversion may be done. Files are compared by writtenFileKey(),
 * not by the names as typed.
 */
#include "convertplan.h"

#include "filefacts.h"
#include "formatchoice.h"
#include "inputoutput.h"
#include "joinpath.h"
#include "saveplatform.h"
#include "trackformat.h"
#include "visibletext.h"

#include <QFileInfo>
#include <QHash>

#include <memory>

QString outputFolderRefusal(const QString &folder)
{
    const FileFacts place = fileFacts(folder);
    if (place.isDir)
        return QString();
    // Tested before the general answer, which would otherwise call a looping link missing or not a
    // folder.
    if (isLinkLoop(folder))
        return QStringLiteral("フォルダー「%1」に書けません。リンクがループしていて、フォルダーに"
                              "たどり着けません。")
            .arg(visiblePath(folder));
    return (place.exists ? QStringLiteral("「%1」はフォルダーではありません。")
                         : QStringLiteral("フォルダー「%1」がありません。"))
        .arg(visiblePath(folder));
}

QList<PlannedConversion> planConversions(
    const QStringList &inputs, const QString &folder, TrackFormat format, bool force)
{
    // The files the inputs are, by what the names reach: a name, a link or "./" more is the same
    // file.
    QHash<QString, QString> inputFiles; // key of a file -> the first input that is that file
    // All inputs are gathered before any output is judged, so an output can be matched with an
    // input further on. With a.gpx and out/a.trk converted to trk into out, the first is refused
    // because it would overwrite the second. Of inputs that are the same file the first is kept,
    // and the message names it.
    for (const QString &input : inputs) {
        const QString key = writtenFileKey(input);
        if (fileFacts(input).exists && !inputFiles.contains(key))
            inputFiles.insert(key, input);
    }
    QList<PlannedConversion> plan;
    QHash<QString, PlannedConversion> takenBy; // file key of an output -> its conversion
    for (const QString &input : inputs) {
        PlannedConversion c;
        c.input = input;
        // Only the last ending goes: "walk.2.trk" gives "walk.2", and ".trk" gives an empty name.
        QString base = QFileInfo(input).completeBaseName();
        if (base.isEmpty()) {
            base = QStringLiteral("_");
            c.notice
                = QStringLiteral("「%1」は名前が拡張子だけなので、「%2」に書きます"
                                 "（「%3」では隠しファイルになります）。")
                      .arg(visiblePath(input),
                          visiblePath(joinPath(folder, base + endingOf(format))), endingOf(format));
        }
        c.output = joinPath(folder, base + endingOf(format));
        const QString key = writtenFileKey(c.output);
        const FileFacts there = fileFacts(c.output);
        // The order matters: force lifts only the last of the three refusals. Writing over an
        // input, or over the output of an earlier input, is refused even with it.
        if (const auto read = inputFiles.constFind(key); read != inputFiles.constEnd()) {
            c.refusal
                = QStringLiteral("「%1」は入力の「%2」と同じファイルなので、「%3」を変換しません"
                                 "（入力を書き換えることになります）。")
                      .arg(visiblePath(c.output), visiblePath(*read), visiblePath(input));
        } else if (const auto taken = takenBy.constFind(key); taken != takenBy.constEnd()) {
            c.refusal = taken->output == c.output
                ? QStringLiteral("「%1」は「%2」と同じ名前の「%3」になるので、変換しません。")
                      .arg(visiblePath(input), visiblePath(taken->input), visiblePath(c.output))
                : QStringLiteral("「%1」の出力「%2」は、「%3」の出力「%4」と同じファイルに"
                                 "つながっているので、変換しません。")
                      .arg(visiblePath(input), visiblePath(c.output), visiblePath(taken->input),
                          visiblePath(taken->output));
        } else if (!force && (there.exists || there.isLink)) {
            // isLink counts as well, so a link is taken as something already there even when
            // exists is false.
            c.refusal = QStringLiteral("「%1」はすでにあるので、「%2」を変換しません"
                                       "（置き換えるときは --force を付けてください）。")
                            .arg(visiblePath(c.output), visiblePath(input));
        }
        // A refused conversion claims its output too. A later input with the same output is then
        // told of the first one, not of the file in the folder.
        if (!takenBy.contains(key))
            takenBy.insert(key, c);
        plan.append(c);
    }
    return plan;
}

namespace {

QString formatName(TrackFormat format)
{
    return format == TrackFormat::Gpx ? QStringLiteral("GPX") : QStringLiteral("航跡ファイル");
}

} // namespace

QString singleOutputRefusal(const QString &in, const QString &out, std::optional<TrackFormat> to,
    bool force, const QStringList &words)
{
    if (const QString same = sameFileRefusal(in, out); !same.isEmpty())
        return same;
    if (isStandardStream(out))
        return QString();
    const FileFacts there = fileFacts(out);
    // Without --to, with force, or where out is not a regular file, its content is not looked at.
    if (!there.exists || !to || force || !there.isFile)
        return QString();
    auto track = std::make_unique<TrackRecord>();
    OpenedTrack opened;
    QString unused;
    // The track is read only to learn its format and is then dropped. A file that does not read as
    // a track is not protected here, nor is one already in the format asked for.
    if (!readTrackFile(out, *track, &unused, &opened) || opened.format == *to)
        return QString();
    QStringList example { QStringLiteral("qelvo-track"), QStringLiteral("convert") };
    for (const QString &word : words)
        example.append(shellWord(word));
    // Inserted after the command name, ahead of the user's own words: "--to gpx a.trk b.gpx"
    // becomes "qelvo-track convert -d フォルダー --to gpx a.trk b.gpx".
    example.insert(2, QStringLiteral("-d"));
    example.insert(3, QStringLiteral("フォルダー"));
    return QStringLiteral(
        "出力の「%1」は%2の航跡です。--to %3 で書くとそれが失われるので、書きません。"
        "入力を二つとも変換するときは、-d で書き出すフォルダーを指定してください"
        "（例: %4）。「%1」を置き換えるときは --force を付けてください。")
        .arg(visiblePath(out), formatName(opened.format), endingOf(*to).mid(1),
            example.join(QLatin1Char(' ')));
}
