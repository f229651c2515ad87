#include "formatpattern.h"

#include <QTest>

#include <limits>

// Each row names the type the value reaches formatPattern with: single and double precision
// take different significant digits first, whole numbers none.
enum class Kind { Single, Double, Whole };
Q_DECLARE_METATYPE(Kind)

class TestFormatPattern : public QObject
{
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void resultDoesNotDependOnEarlierCalls();
};

void TestFormatPattern::format_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("whole");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    auto single = [](const char *name, float v, const QString &pattern, const QString &text) {
        QTest::newRow(name) << Kind::Single << double(v) << qint64(0) << pattern << text;
    };
    auto dbl = [](const char *name, double v, const QString &pattern, const QString &text) {
        QTest::newRow(name) << Kind::Double << v << qint64(0) << pattern << text;
    };
    auto whole = [](const char *name, qint64 v, const QString &pattern, const QString &text) {
        QTest::newRow(name) << Kind::Whole << 0.0 << v << pattern << text;
    };

    // The screen's fields.
    whole("points 345", 345, u"#####"_qs, u"345"_qs);
    whole("points 0", 0, u"#####"_qs, QString());
    whole("sampling 10", 10, u"###s"_qs, u"10s"_qs);
    single("scale .0123", 0.012345f, u"##.####°"_qs, u".0123°"_qs);
    single("scale 12", 12.0f, u"##.####°"_qs, u"12.°"_qs);
    single("scale 523.5", 523.5f, u"######m"_qs, u"524m"_qs);
    single("east 139.74567", 139.74567f, u"東経###.####°"_qs, u"東経139.7457°"_qs);
    single("sea level 35.5", 35.5f, u"海抜＋####ｍ"_qs, u"海抜＋36ｍ"_qs);
    single("sea level 0", 0.0f, u"海抜＋####ｍ"_qs, u"海抜＋ｍ"_qs);
    single("east 0", 0.0f, u"東経###.####°"_qs, u"東経.°"_qs);

    // The page's column.
    single("page scale .0125", 0.0125f, u"##.####°"_qs, u".0125°"_qs);
    single("page scale 0°", 0.0f, u"##.####°"_qs, u".°"_qs);
    single("page scale 1234.4", 1234.4f, u"######m"_qs, u"1234m"_qs);
    single("page scale 0m", 0.0f, u"######m"_qs, u"m"_qs);
    whole("page points 120", 120, u"#####"_qs, u"120"_qs);
    whole("page sampling 5", 5, u"###s"_qs, u"5s"_qs);
    whole("page sampling 0", 0, u"###s"_qs, u"s"_qs);
    single("page longitude", 139.75f, u"####.#####°"_qs, u"139.75°"_qs);
    single("page longitude west", -139.75f, u"####.#####°"_qs, u"-139.75°"_qs);
    single("page latitude", 35.5f, u" ###.####°"_qs, u" 35.5°"_qs);
    single("page latitude south", -35.5f, u" ###.####°"_qs, u"- 35.5°"_qs);
    single("page altitude 12.5", 12.5f, u"#####ｍ"_qs, u"13ｍ"_qs);
    single("page altitude -3", -3.0f, u"#####ｍ"_qs, u"-3ｍ"_qs);
    single("page altitude 0", 0.0f, u"#####ｍ"_qs, u"ｍ"_qs);
    // Seven significant digits come first: the float nearest 139.74567 is 139.7456665...
    single("page longitude 7 digits", 139.74567f, u"####.#####°"_qs, u"139.7457°"_qs);

    // Half away from zero, on the decimal text.
    single("half up", 2.5f, u"#"_qs, u"3"_qs);
    single("half down negative", -2.5f, u"#"_qs, u"-3"_qs);
    single("half of one", 0.5f, u"#"_qs, u"1"_qs);
    single("below half", 0.49f, u"#"_qs, QString());
    single("carry into whole", 9.99996f, u"##.####"_qs, u"10."_qs);
    single("carry into new digit", 99.5f, u"#"_qs, u"100"_qs);
    // 0.00005f is 4.99999987e-05 in binary; its seven-digit text 5.000000e-05 rounds up.
    single("decimal text not binary", 0.00005f, u"##.####"_qs, u".0001"_qs);
    // 1234568.5 is exact in single precision; half-to-even would keep 1234568.
    single("seventh digit half", 1234568.5f, u"#"_qs, u"1234569"_qs);
    single("large magnitude", 1e20f, u"#"_qs, u"100000000000000000000"_qs);
    single("small magnitude", 1.25e-6f, u"#.#########"_qs, u".00000125"_qs);
    // The sign belongs to the value, not to its rounded digits; -0.0 is not below zero.
    single("negative rounds to zero", -0.00001f, u"##.####"_qs, u"-."_qs);
    single("negative rounds to zero before text", -0.00004f, u" ###.####°"_qs, u"- .°"_qs);
    single("page altitude -0.4", -0.4f, u"#####ｍ"_qs, u"-ｍ"_qs);
    single("negative zero", -0.0f, u"海抜＋####ｍ"_qs, u"海抜＋ｍ"_qs);
    dbl("double negative zero", -0.0, u"#####ｍ"_qs, u"ｍ"_qs);
    single("negative before text", -523.5f, u"距離######m"_qs, u"-距離524m"_qs);
    single("single keeps 7 digits", 1.2345678901f, u"#.##############"_qs, u"1.234568"_qs);

    // Fifteen significant digits for double precision.
    dbl("double keeps 15 digits", 1.23456789012345678, u"#.##############"_qs,
        u"1.23456789012346"_qs);
    dbl("double binary noise", 0.1 + 0.2, u"#.####################"_qs, u".3"_qs);
    // 2.675 is 2.67499999999999982... in binary; at 15 digits it is 2.675.
    dbl("double decimal text", 2.675, u"#.##"_qs, u"2.68"_qs);
    dbl("double negative", -35.5, u" ###.####°"_qs, u"- 35.5°"_qs);

    // Whole numbers exactly, beyond what a double holds.
    whole("whole beyond double", 9007199254740993, u"#"_qs, u"9007199254740993"_qs);
    whole("whole lowest", std::numeric_limits<qint64>::min(), u"#"_qs, u"-9223372036854775808"_qs);
    whole("whole negative", -3, u"###s"_qs, u"-3s"_qs);
    whole("whole more digits than places", 123456, u"##"_qs, u"123456"_qs);
    whole("whole with point", 7, u"##.##"_qs, u"7."_qs);
}

void TestFormatPattern::format()
{
    QFETCH(Kind, kind);
    QFETCH(double, value);
    QFETCH(qint64, whole);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    QString text;
    switch (kind) {
    case Kind::Single:
        text = formatPattern(float(value), pattern);
        break;
    case Kind::Double:
        text = formatPattern(value, pattern);
        break;
    case Kind::Whole:
        text = formatPattern(whole, pattern);
        break;
    }
    QCOMPARE(text, expected);
}

// A value's text must not pick up anything from the text of the value formatted before it,
// such as the longer exponent of a tiny value.
void TestFormatPattern::resultDoesNotDependOnEarlierCalls()
{
    for (const double earlier : { 1e-300, 1e-45, 1e300, 4.9e-324 }) {
        formatPattern(earlier, QStringLiteral("#"));
        QCOMPARE(formatPattern(200.0, QStringLiteral("######m")), QStringLiteral("200m"));
        formatPattern(float(earlier), QStringLiteral("#"));
        QCOMPARE(formatPattern(0.012345f, QStringLiteral("##.####°")), QStringLiteral(".0123°"));
    }
}

QTEST_APPLESS_MAIN(TestFormatPattern)
#include "tst_formatpattern.moc"
