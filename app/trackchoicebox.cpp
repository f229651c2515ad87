/*
 * Lets the user pick one track of a GPX file from a list. Each track becomes a line of text, added
 * in file order, and the row picked is turned back into a track number. Numbers count from 1 while
 * rows and the lists of facts count from 0, so both functions convert between the two.
 */
#include "trackchoicebox.h"

#include "choicebox.h"
#include "visibletext.h"

#include <QListWidgetItem>
#include <QStringList>

QString gpxTrackLine(const GpxFileDescription &file, int number)
{
    // number must lie within 1 to file.tracks(): 0 would wrap round to a huge unsigned index.
    const auto index = std::size_t(number - 1);
    const GpxFileDescription::TrackFacts &facts = file.trackFacts[index];
    QStringList parts { QStringLiteral("%1 本目").arg(number) };
    if (!facts.name.isEmpty())
        parts.append(QStringLiteral("「%1」").arg(visibleText(facts.name)));
    parts.append(QStringLiteral("点 %1 個").arg(facts.points));
    parts.append(QStringLiteral("セグメント %1").arg(file.trackSegments[index]));
    if (facts.firstTime.isValid())
        parts.append(QStringLiteral("%1 から").arg(
            facts.firstTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return parts.join(QStringLiteral("　"));
}

std::optional<int> chooseGpxTrack(
    QWidget *parent, const QString &subject, const GpxFileDescription &file)
{
    QList<QListWidgetItem *> items;
    for (int number = 1; number <= file.tracks(); ++number)
        items.append(new QListWidgetItem(gpxTrackLine(file, number)));
    const int row = chooseFromList(parent,
        { "trackChoice", "trackChoiceText", "trackList", "trackChoiceRead", "trackChoiceCancel" },
        QStringLiteral("%1には点のあるトラックが %2 本あります。読み出すトラックを選んでください。")
            .arg(subject)
            .arg(file.tracks()),
        items, QStringLiteral("読み出す"));
    // A negative row means that no track was picked.
    if (row < 0)
        return std::nullopt;
    return row + 1;
}
