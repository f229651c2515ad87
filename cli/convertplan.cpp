/*
 * Decides, before anything is written, which output each input gets and which inputs are refused,
 * so that no two inputs of one run write the same file.
 */
#include "convertplan.h"

#include "formatchoice.h"
#include "joinpath.h"
#include "visibletext.h"

#include <QFileInfo>
#include <QHash>

QList<PlannedConversion> planConversions(
    const QStringList &inputs, const QString &folder, TrackFormat format, bool force)
{
    QList<PlannedConversion> plan;
    QHash<QString, QString> takenBy; // output -> the input that writes it
    for (const QString &input : inputs) {
        PlannedConversion c;
        c.input = input;
        // Only the last ending goes: a/walk.1.trk becomes walk.1.gpx. The input's own folder is
        // dropped too, so a/walk.trk and b/walk.trk collide.
        c.output = joinPath(folder, QFileInfo(input).completeBaseName() + endingOf(format));
        const QFileInfo there(c.output);
        if (const auto taken = takenBy.constFind(c.output); taken != takenBy.constEnd()) {
            // exists() follows links and is false for a dangling one, hence isSymLink().
            c.refusal = QStringLiteral("「%1」は「%2」と同じ名前の「%3」になるので、変換しません。")
                            .arg(visiblePath(input), visiblePath(*taken), visiblePath(c.output));
        } else if (!force && (there.exists() || there.isSymLink())) {
            c.refusal = QStringLiteral("「%1」はすでにあるので、「%2」を変換しません"
                                       "（置き換えるときは --force を付けてください）。")
                            .arg(visiblePath(c.output), visiblePath(input));
        }
        // The first input keeps the name even when it was itself refused.
        if (!takenBy.contains(c.output))
            takenBy.insert(c.output, input);
        plan.append(c);
    }
    return plan;
}
