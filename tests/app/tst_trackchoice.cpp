// The box that asks which of a GPX file's tracks to read: what it says of each track, and Enter,
// a double-click and Escape in it.

#include "modaluser.h"
#include "trackchoicebox.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Three tracks: a named one of three segments with times, one without a name or times, and one
// whose name holds a steering character.
GpxFileDescription threeTracks()
{
    GpxFileDescription file;
    file.source = GpxFileDescription::Source::Track;
    file.chosen = 1;
    file.trackSegments = { 3, 1, 1 };
    file.trackFacts = { { u"鴨川"_qs, 120, QDateTime(QDate(2024, 5, 1), QTime(9, 0, 5), Qt::UTC) },
        { QString(), 40, QDateTime() }, { u"a\tb"_qs, 2, QDateTime() } };
    return file;
}

} // namespace

class TestTrackChoice : public QObject
{
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void theBox_data();
    void theBox();
};

void TestTrackChoice::lines_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("line");

    // The times are local, and the tests' zone is UTC.
    QTest::newRow("named, segments and a time")
        << 1 << u"1 本目　「鴨川」　点 120 個　セグメント 3　2024-05-01 09:00:05 から"_qs;
    QTest::newRow("no name, no time") << 2 << u"2 本目　点 40 個　セグメント 1"_qs;
    QTest::newRow("a name shown, not obeyed")
        << 3 << u"3 本目　「a\\x09b」　点 2 個　セグメント 1"_qs;
}

void TestTrackChoice::lines()
{
    QFETCH(int, number);
    QTEST(gpxTrackLine(threeTracks(), number), "line");
}

void TestTrackChoice::theBox_data()
{
    QTest::addColumn<QList<Qt::Key>>("keys"); // pressed in the list; none: a double-click on row 3
    QTest::addColumn<int>("chosen"); // 0: none

    QTest::newRow("Enter: the first track") << QList<Qt::Key> { Qt::Key_Return } << 1;
    QTest::newRow("the keypad's Enter") << QList<Qt::Key> { Qt::Key_Enter } << 1;
    QTest::newRow("Down, Enter: the second")
        << QList<Qt::Key> { Qt::Key_Down, Qt::Key_Return } << 2;
    QTest::newRow("a double-click on the third") << QList<Qt::Key>() << 3;
    QTest::newRow("Escape") << QList<Qt::Key> { Qt::Key_Escape } << 0;
}

void TestTrackChoice::theBox()
{
    QFETCH(QList<Qt::Key>, keys);
    QWidget parent;
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QString text;
    QStringList items;
    bool listHasTheKeyboard = false;
    ModalUser user;
    user.expect(QStringLiteral("trackChoice"), [&](QWidget *box) {
        auto *list = box->findChild<QListWidget *>(QStringLiteral("trackList"));
        text = box->findChild<QLabel *>(QStringLiteral("trackChoiceText"))->text();
        for (int row = 0; row < list->count(); ++row)
            items.append(list->item(row)->text());
        listHasTheKeyboard = box->focusWidget() == list;
        if (keys.isEmpty()) {
            const QRect row = list->visualItemRect(list->item(2));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
            return;
        }
        for (Qt::Key key : keys)
            QTest::keyClick(list, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    });
    const std::optional<int> answer
        = chooseGpxTrack(&parent, QStringLiteral("ファイル「two.gpx」"), threeTracks());
    QVERIFY(user.allAnswered());
    QCOMPARE(user.unexpected(), QStringList());
    QFETCH(int, chosen);
    QCOMPARE(answer.value_or(0), chosen);
    QVERIFY(listHasTheKeyboard);
    QCOMPARE(text,
        u"ファイル「two.gpx」には点のあるトラックが 3 本あります。読み出すトラックを選んでください。"_qs);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], gpxTrackLine(threeTracks(), 1));
}

QTEST_MAIN(TestTrackChoice)
#include "tst_trackchoice.moc"
