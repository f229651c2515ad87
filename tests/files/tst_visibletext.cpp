/*
 * Pins how text and file names are put on screen: ordinary characters pass through, while control
 * and direction characters and undecodable bytes become \xNN escapes. Each test runs once per row
 * of its _data function, which must name the same columns the test fetches. File names go from
 * bytes to QString first, then both back to bytes and on to visible text.
 */
#include "filenames.h"
#include "visibletext.h"

#include <QTest>

class TestVisibleText : public QObject
{
    Q_OBJECT
private slots:
    void visibleText_data();
    void visibleText();
    void fileNameBytes_data();
    void fileNameBytes();
};

void TestVisibleText::visibleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain Japanese and a backslash")
        << QStringLiteral("散歩 2005\\トラック.trk") << QStringLiteral("散歩 2005\\トラック.trk");
    QTest::newRow("character beyond the BMP")
        << QStringLiteral("道🚶.trk") << QStringLiteral("道🚶.trk");
    // The escapes spell the UTF-8 bytes, not the code point: U+202E becomes E2 80 AE.
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202Egpj.trk") << QStringLiteral("\\xE2\\x80\\xAEgpj.trk");
    QTest::newRow("C0 controls") << QStringLiteral("a\tb\r\nc\x1b[31m")
                                 << QStringLiteral("a\\x09b\\x0D\\x0Ac\\x1B[31m");
    QTest::newRow("DEL and C1") << QStringLiteral("x\x7f\u0085\u009fy")
                                << QStringLiteral("x\\x7F\\xC2\\x85\\xC2\\x9Fy");
    QTest::newRow("marks, embeddings, isolates")
        << QStringLiteral("\u200E\u200F\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069\u061C")
        << QStringLiteral("\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xE2\\x80\\xAA\\xE2\\x80\\xAB"
                          "\\xE2\\x80\\xAC\\xE2\\x80\\xAD\\xE2\\x81\\xA6\\xE2\\x81\\xA7"
                          "\\xE2\\x81\\xA8\\xE2\\x81\\xA9\\xD8\\x9C");
    QTest::newRow("line separator, byte-order mark")
        << QStringLiteral("a\u2028b\uFEFF") << QStringLiteral("a\\xE2\\x80\\xA8b\\xEF\\xBB\\xBF");
    // These sit just outside the escaped ranges, U+2065 and U+206A on either side of U+2066 to
    // U+2069, so a bound off by one fails here.
    QTest::newRow("neighbours stay")
        << QStringLiteral("\u200D\u2065\u206A\u00A0") << QStringLiteral("\u200D\u2065\u206A\u00A0");
}

void TestVisibleText::visibleText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The :: is needed because the slot of the same name hides the free function.
    QCOMPARE(::visibleText(text), shown);
    // The same rule as for bytes quoted from a file.
    QCOMPARE(visibleBytes(text.toUtf8()), shown);
}

// A name's bytes come back as they were, whatever they are, and show as their characters where
// they are UTF-8 and as escapes where they are not.
void TestVisibleText::fileNameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("UTF-8") << QByteArray("散歩.trk") << QStringLiteral("散歩.trk");
    // The second byte, 0x55, is ASCII, so it shows as U between escapes.
    QTest::newRow("Shift_JIS") << QByteArray("\x8E\x55\x95\xE0.trk")
                               << QStringLiteral("\\x8EU\\x95\\xE0.trk");
    QTest::newRow("bytes of no encoding")
        << QByteArray("\xFF\xFE.trk") << QStringLiteral("\\xFF\\xFE.trk");
    QTest::newRow("a sequence cut short")
        << QByteArray("a\xE6\x95.trk") << QStringLiteral("a\\xE6\\x95.trk");
    // Decoded loosely this would be U+DC80, a lone surrogate, which UTF-8 forbids; all three bytes
    // must survive.
    QTest::newRow("a surrogate written as UTF-8")
        << QByteArray("\xED\xB2\x80") << QStringLiteral("\\xED\\xB2\\x80");
    QTest::newRow("a character beyond the first plane beside a held byte")
        << QByteArray("\xF0\x9F\x97\xBB\xFF") << QStringLiteral("🗻\\xFF");
    QTest::newRow("a control character") << QByteArray("a\nb") << QStringLiteral("a\\x0Ab");
}

void TestVisibleText::fileNameBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString name = fileNameFromBytes(bytes);
    // One name must satisfy both checks, so an undecodable byte has to stay recoverable inside the
    // QString.
    QCOMPARE(::fileNameBytes(name), bytes);
    QCOMPARE(::visibleText(name), shown);
}

QTEST_APPLESS_MAIN(TestVisibleText)
#include "tst_visibletext.moc"
