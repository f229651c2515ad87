/*
 * Finds controls by object name and drives or reads them. The clicking helpers report a missed
 * lookup as a failed check; the reading ones return false or a placeholder text instead.
 */
#include "windowcontrols.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

void clickControl(QWidget &window, const QString &name)
{
    auto *control = window.findChild<QWidget *>(name);
    // The null test must come first, since the later operands use the pointer.
    QVERIFY2(control && control->isVisibleTo(&window) && control->isEnabled(), qPrintable(name));
    QTest::mouseClick(control, Qt::LeftButton);
}

bool isSeen(const QWidget &window, const QString &name)
{
    const auto *control = window.findChild<QWidget *>(name);
    return control && control->isVisibleTo(&window);
}

QStringList seenOf(const QWidget &window, const QStringList &names)
{
    QStringList seen;
    for (const QString &name : names) {
        if (isSeen(window, name))
            seen.append(name);
    }
    return seen;
}

QString textOf(const QWidget &window, const QString &name)
{
    const auto *box = window.findChild<QLineEdit *>(name);
    return box ? box->text() : QStringLiteral("(no text box %1)").arg(name);
}

void clickListEntry(QWidget &window, const QString &list, const QString &text)
{
    auto *entries = window.findChild<QListWidget *>(list);
    QVERIFY2(entries, qPrintable(list));
    const QList<QListWidgetItem *> items = entries->findItems(text, Qt::MatchExactly);
    // With duplicates the click could take the wrong row, and with no match first() would have
    // nothing to give.
    QCOMPARE(items.size(), 1);
    // A row scrolled out of view would have a rectangle outside the viewport that is clicked.
    entries->scrollToItem(items.first());
    QTest::mouseClick(
        entries->viewport(), Qt::LeftButton, {}, entries->visualItemRect(items.first()).center());
}
