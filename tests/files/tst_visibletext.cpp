/*
 * Checks that control characters and invisible direction marks in a text come out as \xNN escapes
 * of their UTF-8 bytes while other characters stay, and that visibleText and visibleBytes agree on
 * each row.
 */
#include "visibletext.h"

#include <QTest>

class TestVisibleText : public QObject
{
    Q_OBJECT
private slots:
    void visibleText_data();
    void visibleText();
};

void TestVisibleText::visibleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain Japanese and a backslash")
        << QStringLiteral("散歩 2005\\トラック.trk") << QStringLiteral("散歩 2005\\トラック.trk");
    QTest::newRow("character beyond the BMP")
        << QStringLiteral("道🚶.trk") << QStringLiteral("道🚶.trk");
    // Shown raw, the override would turn the rest around, and the name would read krt.jpg.
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202Egpj.trk") << QStringLiteral("\\xE2\\x80\\xAEgpj.trk");
    QTest::newRow("C0 controls") << QStringLiteral("a\tb\r\nc\x1b[31m")
                                 << QStringLiteral("a\\x09b\\x0D\\x0Ac\\x1B[31m");
    // DEL is one byte in UTF-8, but U+0085 is two, C2 85, so a single character can give several
    // escapes.
    QTest::newRow("DEL and C1") << QStringLiteral("x\x7f\u0085\u009fy")
                                << QStringLiteral("x\\x7F\\xC2\\x85\\xC2\\x9Fy");
    QTest::newRow("marks, embeddings, isolates")
        << QStringLiteral("\u200E\u200F\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u061C")
        << QStringLiteral("\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x80\\xAB"
                          "\\xE2\\x80\\xAC\\xE2\\x80\\xAD\\xE2\\x81\\xA6\\xE2\\x81\\xA7"
                          "\\xE2\\x81\\xA8\\xE2\\x81\\xA9\\xD8\\x9C");
    QTest::newRow("line separator, byte-order mark")
        << QStringLiteral("a\u2028b\uFEFF") << QStringLiteral("a\\xE2\\x80\\xA8b\\xEF\\xBB\\xBF");
    // These lie directly beside escaped ranges, such as U+2065 before U+2066 and U+00A0 after
    // U+009F, and catch a bound that is off by one.
    QTest::newRow("neighbours stay")
        << QStringLiteral("\u200D\u2065\u206A\u00A0") << QStringLiteral("\u200D\u2065\u206A\u00A0");
}

void TestVisibleText::visibleText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The slot has the same name, so the colons are needed to reach the function under test.
    QCOMPARE(::visibleText(text), shown);
    // The same rule as for bytes quoted from a file.
    QCOMPARE(visibleBytes(text.toUtf8()), shown);
}

QTEST_APPLESS_MAIN(TestVisibleText)
#include "tst_visibletext.moc"
