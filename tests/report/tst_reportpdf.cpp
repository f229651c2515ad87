#include "reportpdf.h"
#include "reportprinting.h"
#include "reportsample.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <limits>
#include <memory>

namespace {

constexpr double MM_PER_POINT = 25.4 / 72;
// The PDF's printable area starts this far from the sheet's edges.
constexpr double MARGIN_MM = 5;
constexpr double TOLERANCE_MM = 1;

struct Word
{
    QString text;
    QRectF mm; // relative to the top-left corner of the printable area
};

struct PdfPage
{
    QSizeF sizeMm;
    QList<Word> words;
};

// Qt's PDF maps a glyph back to the lowest code point that the font gives it, so ideographs that
// share their glyph with a radical (月, 日, 西, 高) are extracted as that radical. Kangxi radicals
// decompose to their ideographs; of the supplement's radicals only 西's occurs on the page.
QString sameIdeographs(const QString &text)
{
    QString result;
    for (QChar c : text) {
        if (c.unicode() == 0x2EC4) {
            result += QChar(0x897F);
            continue;
        }
        const bool radical = c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF;
        result += radical ? QString(c).normalized(QString::NormalizationForm_KC) : QString(c);
    }
    return result;
}

QString text(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

QString unescape(QString text)
{
    return text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// The words of page 1 as pdftotext finds them, or an error text.
QString readWords(const QString &pdf, PdfPage &page)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
            QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ")
            + QString::fromLocal8Bit(pdftotext.readAllStandardError());
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression pageTag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
    const QRegularExpressionMatch size = pageTag.match(html);
    if (!size.hasMatch())
        return QStringLiteral("no page in the PDF");
    page.sizeMm = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) * MM_PER_POINT;
    for (const QRegularExpressionMatch &m : wordTag.globalMatch(html)) {
        const QPointF topLeft(m.captured(1).toDouble() * MM_PER_POINT - MARGIN_MM,
            m.captured(2).toDouble() * MM_PER_POINT - MARGIN_MM);
        const QPointF bottomRight(m.captured(3).toDouble() * MM_PER_POINT - MARGIN_MM,
            m.captured(4).toDouble() * MM_PER_POINT - MARGIN_MM);
        page.words.append(
            { sameIdeographs(unescape(m.captured(5))), QRectF(topLeft, bottomRight) });
    }
    return {};
}

// Dark pixels of page 1 in a square of 1 mm about (x, y) mm of the printable area.
int inkAt(const QString &pdf, double xMm, double yMm)
{
    constexpr int dotsPerMm = 10;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(25.4 * dotsPerMm),
            QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
            QStringLiteral("-x"), QString::number(qRound((xMm + MARGIN_MM - 0.5) * dotsPerMm)),
            QStringLiteral("-y"), QString::number(qRound((yMm + MARGIN_MM - 0.5) * dotsPerMm)),
            QStringLiteral("-W"), QString::number(dotsPerMm), QStringLiteral("-H"),
            QString::number(dotsPerMm), pdf });
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return -1;
    const QByteArray pgm = render.readAllStandardOutput();
    int dark = 0;
    for (char c : pgm.right(dotsPerMm * dotsPerMm))
        dark += uchar(c) < 128;
    return dark;
}

} // namespace

class TestReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textsStandInPlace_data();
    void textsStandInPlace();
    void everyTextOnThePage();
    void noteInNextZone();
    void unwritablePath();
    void viewOnThePage();

private:
    QTemporaryDir m_dir;
    QString m_pdf;
    PdfPage m_page;
};

void TestReportPdf::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_dir.isValid());
    m_pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    auto track = sampleTrack();
    QCOMPARE(printReportToPdf(m_pdf, *track, sampleTexts()), QString());
    const QString error = readWords(m_pdf, m_page);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A4 landscape.
    QVERIFY(std::abs(m_page.sizeMm.width() - 297) < 0.5);
    QVERIFY(std::abs(m_page.sizeMm.height() - 210) < 0.5);
}

void TestReportPdf::textsStandInPlace_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("at");
    QTest::newRow("title") << "ＱＥＬＶＯ" << QPointF(30, 20);
    QTest::newRow("note label") << "注釈：" << QPointF(130, 25);
    QTest::newRow("north") << "北" << QPointF(127, 32);
    QTest::newRow("south") << "南" << QPointF(127, 175);
    QTest::newRow("west") << "西" << QPointF(52, 108);
    QTest::newRow("east") << "東" << QPointF(195, 108);
    QTest::newRow("scale") << "800m" << QPointF(190, 100);
    QTest::newRow("points label") << "測定点数" << QPointF(202, 20);
    QTest::newRow("points") << "3" << QPointF(210, 25);
    QTest::newRow("interval label") << "サンプリング時間" << QPointF(202, 30);
    QTest::newRow("interval") << "5s" << QPointF(210, 35);
    QTest::newRow("origin") << "原点" << QPointF(202, 40);
    QTest::newRow("origin longitude") << "139.75°" << QPointF(210, 50);
    QTest::newRow("origin altitude") << "13ｍ" << QPointF(210, 70);
    QTest::newRow("end") << "終点" << QPointF(202, 75);
    QTest::newRow("end longitude") << "-139.75°" << QPointF(210, 85);
    QTest::newRow("end altitude label") << "高度" << QPointF(205, 100);
    QTest::newRow("end altitude") << "-3ｍ" << QPointF(210, 105);
}

// pdftotext puts the top of a word at the ascent of the font that drew it; the report's
// position is the top of the character cell of the default font. Where a fallback font draws the
// first character of a word (the Japanese), its top lies higher by the difference of the ascents.
double fallbackAscentShiftMm(const QString &text, double points)
{
    QPdfWriter device(QStringLiteral("/dev/null"));
    device.setResolution(600);
    QFont font;
    font.setPointSizeF(points);
    QTextLayout layout(text, font, &device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    double firstX = std::numeric_limits<double>::max();
    double firstAscent = QFontMetricsF(font, &device).ascent();
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (QPointF position : run.positions()) {
            if (position.x() < firstX) {
                firstX = position.x();
                firstAscent = run.rawFont().ascent();
            }
        }
    }
    return (QFontMetricsF(font, &device).ascent() - firstAscent) / (600 / 25.4);
}

void TestReportPdf::textsStandInPlace()
{
    QFETCH(QString, text);
    QFETCH(QPointF, at);
    at.ry() += fallbackAscentShiftMm(text, text == QStringLiteral("ＱＥＬＶＯ") ? 15 : 10);
    QStringList near;
    for (const Word &word : std::as_const(m_page.words)) {
        if (word.text != text) {
            if (std::abs(word.mm.left() - at.x()) <= 3 && std::abs(word.mm.top() - at.y()) <= 3)
                near << QStringLiteral("\"%1\"").arg(word.text);
            continue;
        }
        if (std::abs(word.mm.left() - at.x()) <= TOLERANCE_MM
            && std::abs(word.mm.top() - at.y()) <= TOLERANCE_MM)
            return;
        near << QStringLiteral("(%1, %2)").arg(word.mm.left()).arg(word.mm.top());
    }
    QFAIL(qPrintable(QStringLiteral("\"%1\" not at (%2, %3); found at: %4")
                         .arg(text)
                         .arg(at.x())
                         .arg(at.y())
                         .arg(near.join(QLatin1String(", ")))));
}

void TestReportPdf::everyTextOnThePage()
{
    QVERIFY(m_page.words.size() > 20);
    const QRectF printable(
        0, 0, m_page.sizeMm.width() - 2 * MARGIN_MM, m_page.sizeMm.height() - 2 * MARGIN_MM);
    for (const Word &word : std::as_const(m_page.words)) {
        QVERIFY2(printable.contains(word.mm),
            qPrintable(QStringLiteral("\"%1\" at %2,%3 to %4,%5")
                           .arg(word.text)
                           .arg(word.mm.left())
                           .arg(word.mm.top())
                           .arg(word.mm.right())
                           .arg(word.mm.bottom())));
    }
    // The page must fit a printer's default paper in landscape, US Letter with quarter-inch
    // margins being the smallest common one.
    const QRectF letter(0, 0, 279.4 - 2 * 6.35, 215.9 - 2 * 6.35);
    for (const Word &word : std::as_const(m_page.words))
        QVERIFY2(letter.contains(word.mm), qPrintable(word.text));

    // The date line joins its items, numbers with a space on either side.
    QStringList line;
    for (const Word &word : std::as_const(m_page.words)) {
        if (std::abs(word.mm.top() - 25) <= 2 && word.mm.left() < 128)
            line << word.text;
    }
    QCOMPARE(line.join(QLatin1Char(' ')), QStringLiteral("2005 年 2 月 7 日 9 : 5"));
}

void TestReportPdf::noteInNextZone()
{
    // Zones are 14 average character widths of the 10 pt default font, counted from x = 0.
    QPdfWriter device(m_dir.filePath(QStringLiteral("metrics.pdf")));
    device.setResolution(600);
    QFont font;
    font.setPointSizeF(10);
    const QFontMetricsF metrics(font, &device);
    const double dotsPerMm = 600 / 25.4;
    const double zone = metrics.averageCharWidth() * 14 / dotsPerMm;
    const double labelEnd = 130 + metrics.horizontalAdvance(QStringLiteral("注釈：")) / dotsPerMm;
    const double expected = std::ceil(labelEnd / zone) * zone;

    const auto note = std::find_if(m_page.words.cbegin(), m_page.words.cend(),
        [](const Word &w) { return w.text == QStringLiteral("テスト"); });
    QVERIFY(note != m_page.words.cend());
    QVERIFY2(std::abs(note->mm.left() - expected) <= TOLERANCE_MM,
        qPrintable(QStringLiteral("note at %1, zone at %2").arg(note->mm.left()).arg(expected)));
    QVERIFY(std::abs(note->mm.top() - 25 - fallbackAscentShiftMm(note->text, 10)) <= TOLERANCE_MM);
}

void TestReportPdf::unwritablePath()
{
    auto track = sampleTrack();
    const QString path = m_dir.filePath(QStringLiteral("missing/dir/report.pdf"));
    const QString error = printReportToPdf(path, *track, sampleTexts());
    QVERIFY(error.startsWith(QStringLiteral("PDFファイル「")));
    QVERIFY(!QFile::exists(path));
}

void TestReportPdf::viewOnThePage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    // Point 2 of the sample at the centre, 200 m to the frame: the track runs from the bottom
    // edge up to the centre and on to the top-left corner; the page of the automatic view runs
    // from the centre up to the right.
    auto track = sampleTrack();
    ReportTexts texts = sampleTexts();
    texts.scaleText = QStringLiteral("200m");
    texts.view = PlotView { 300, 400, 200, ViewAxis::Width };
    const QString pdf = m_dir.filePath(QStringLiteral("view.pdf"));
    QCOMPARE(printReportToPdf(pdf, *track, texts), QString());
    PdfPage page;
    const QString error = readWords(pdf, page);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const auto scale = std::find_if(page.words.cbegin(), page.words.cend(),
        [](const Word &w) { return w.text == QStringLiteral("200m"); });
    QVERIFY(scale != page.words.cend());
    QVERIFY(std::abs(scale->mm.left() - 190) <= TOLERANCE_MM);
    QVERIFY(std::abs(scale->mm.top() - 100) <= TOLERANCE_MM);

    const QPointF onView[] = { { 87.5, 67.5 }, { 96.875, 142.5 } };
    const QPointF onAutomatic[] = { { 139.0625, 86.25 }, { 134.375, 48.75 } };
    for (QPointF p : onView) {
        QVERIFY2(inkAt(pdf, p.x(), p.y()) > 10, qPrintable(text(p)));
        QCOMPARE(inkAt(m_pdf, p.x(), p.y()), 0);
    }
    for (QPointF p : onAutomatic) {
        QCOMPARE(inkAt(pdf, p.x(), p.y()), 0);
        QVERIFY2(inkAt(m_pdf, p.x(), p.y()) > 10, qPrintable(text(p)));
    }
    // Outside the frame, where the view's track would run on, the page stays white.
    QCOMPARE(inkAt(pdf, 45, 25), 0);
    QCOMPARE(inkAt(pdf, 62, 190), 0);
}

QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
