/*
 * Prints sample reports to PDF through printReportToPdf and checks the files with the poppler
 * tools: pdftotext gives the words and their boxes, pdftoppm gives pixels. initTestCase makes one
 * reference page, whose path and parsed words the later tests share and leave unchanged. Tests
 * that need other texts, another track or another view print to a file name of their own and parse
 * that. Positions are compared in millimetres from the corner of the printable area, after
 * correction for the font that drew the word. A missing tool, locale or mount leads to a skip
 * instead of a failure.
 */
#include "designfonts.h"
#include "formatpattern.h"
#include "reportpdf.h"
#include "reportprinting.h"
#include "reportsample.h"
#include "smalltmpfs.h"
#include "testlocale.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <limits>
#include <memory>

namespace {

// A PDF point is 1/72 inch, so 842 points across come to about 297 mm, the long side of A4.
constexpr double MM_PER_POINT = 25.4 / 72;
// The PDF's printable area starts this far from the sheet's edges.
constexpr double MARGIN_MM = 5;
// How far a word's left or top edge may lie from the position a test expects.
constexpr double TOLERANCE_MM = 1;

// One word as pdftotext splits the page, so a text printed with spaces arrives as several of
// these.
struct Word
{
    QString text;
    QRectF mm; // relative to the top-left corner of the printable area
};

// Here sizeMm covers the whole sheet, while the word boxes are counted from inside the margin;
// tests take 2 * MARGIN_MM off the size before comparing the two.
struct PdfPage
{
    QSizeF sizeMm;
    QList<Word> words;
};

QString text(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// The ampersand has to be replaced last. A printed "&lt;" arrives as "&amp;lt;" and must become
// "&lt;" again; with the ampersand first it would go on to turn into "<".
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
    // An empty return value means success. Words are appended to the page without clearing it, so
    // callers pass a fresh PdfPage.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
            QStringLiteral("-") });
    // waitForFinished also returns false when the program cannot be started; the message then ends
    // after the prefix, as there is no error output to add.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("pdftotext failed: ")
            + QString::fromLocal8Bit(pdftotext.readAllStandardError());
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression pageTag(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    // Coordinates may be negative here, unlike in the page tag, since a word can stick out past
    // the sheet's edge and must still be seen by the tests that look for that.
    static const QRegularExpression wordTag(QStringLiteral(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re"));
    const QRegularExpressionMatch size = pageTag.match(html);
    if (!size.hasMatch())
        return QStringLiteral("no page in the PDF");
    page.sizeMm = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) * MM_PER_POINT;
    for (const QRegularExpressionMatch &m : wordTag.globalMatch(html)) {
        // Points become millimetres on the sheet, then the margin comes off. An xMin of 99.21
        // points is 35 mm on the sheet and 30 mm in the printable area, which is where the title
        // is expected.
        const QPointF topLeft(m.captured(1).toDouble() * MM_PER_POINT - MARGIN_MM,
            m.captured(2).toDouble() * MM_PER_POINT - MARGIN_MM);
        const QPointF bottomRight(m.captured(3).toDouble() * MM_PER_POINT - MARGIN_MM,
            m.captured(4).toDouble() * MM_PER_POINT - MARGIN_MM);
        page.words.append({ unescape(m.captured(5)), QRectF(topLeft, bottomRight) });
    }
    return {};
}

// Dark pixels of page 1 in a square of 1 mm about (x, y) mm of the printable area.
int inkAt(const QString &pdf, double xMm, double yMm)
{
    // 10 dots per mm is 254 dpi, so the square of 1 mm is cropped as 10 by 10 pixels. For x = 87.5
    // the crop starts at pixel (87.5 + 5 - 0.5) * 10 = 920, counted from the sheet's edge.
    constexpr int dotsPerMm = 10;
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
        { QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(25.4 * dotsPerMm),
            QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
            QStringLiteral("-x"), QString::number(qRound((xMm + MARGIN_MM - 0.5) * dotsPerMm)),
            QStringLiteral("-y"), QString::number(qRound((yMm + MARGIN_MM - 0.5) * dotsPerMm)),
            QStringLiteral("-W"), QString::number(dotsPerMm), QStringLiteral("-H"),
            QString::number(dotsPerMm), pdf });
    // The -1 fits neither kind of check made on the result, "more than 10" or "exactly 0", so a
    // failed rendering cannot pass for a white spot.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return -1;
    const QByteArray pgm = render.readAllStandardOutput();
    int dark = 0;
    // A binary greyscale image holds one byte per pixel after its header, so the last 100 bytes
    // are the square itself. The cast matters where char is signed: white, 255, would otherwise
    // read as -1 and count as dark.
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
    void textCopiesAsPrinted();
    void lineWidthsInDots();
    void outsideTextsFit_data();
    void outsideTextsFit();
    void noteInNextZone();
    void outsideTextsShownNotObeyed();
    void unwritablePath();
#ifdef Q_OS_UNIX
    void ontoFullDisk_data();
    void ontoFullDisk();
#endif
    void viewOnThePage();

private:
    // Removed with its contents when the test object goes. The tests choose file names other than
    // report.pdf in it, because that file is read again by ontoFullDisk and viewOnThePage.
    QTemporaryDir m_dir;
    // The reference page, printed with the unchanged sample track and texts; m_page holds its
    // words.
    QString m_pdf;
    PdfPage m_page;
};

// Runs before the other tests; a skip or failure in here keeps them from running, so they may rely
// on m_pdf and m_page being filled.
void TestReportPdf::initTestCase()
{
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_dir.isValid());
    // The page is drawn in the default font, which the program makes the design's face at start.
    installDesignFonts();
    // QFontInfo tells which family really gets used, whereas QFont would only repeat the one asked
    // for. With another face the widths and ascents behind the expected positions would differ.
    QVERIFY2(designFaceNames().contains(QFontInfo(QFont()).family()),
        qPrintable(QFontInfo(QFont()).family()));
    m_pdf = m_dir.filePath(QStringLiteral("report.pdf"));
    auto track = sampleTrack();
    QCOMPARE(printReportToPdf(m_pdf, *track, sampleTexts()), QString());
    const QString error = readWords(m_pdf, m_page);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A4 landscape.
    QVERIFY(std::abs(m_page.sizeMm.width() - 297) < 0.5);
    QVERIFY(std::abs(m_page.sizeMm.height() - 210) < 0.5);
}

// Positions are in mm of the printable area and name the top of the character cell; the test
// itself adds the shift for texts drawn by a fallback font.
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
    // The writer serves only as a 600 dpi device to measure on; nothing is painted to it.
    QPdfWriter device(QStringLiteral("/dev/null"));
    device.setResolution(600);
    QFont font;
    font.setPointSizeF(points);
    QTextLayout layout(text, font, &device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Looks for the leftmost glyph and keeps the ascent of the font that drew it. Runs are split
    // by font and need not come in order of x, hence the search through all positions. A text
    // without glyphs keeps the default font's ascent and gives a shift of 0.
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
    // Dots are turned into mm at 600 / 25.4, about 23.6 per mm. If the fallback's ascent is 20
    // dots larger, the result is about -0.85 mm, and adding it moves the expected top upwards.
    return (QFontMetricsF(font, &device).ascent() - firstAscent) / (600 / 25.4);
}

void TestReportPdf::textsStandInPlace()
{
    QFETCH(QString, text);
    QFETCH(QPointF, at);
    // The size must match the one the report prints with, since the ascent difference grows with
    // it: 15 points for the title, 10 for the other rows.
    at.ry() += fallbackAscentShiftMm(text, text == QStringLiteral("ＱＥＬＶＯ") ? 15 : 10);
    QStringList near;
    for (const Word &word : std::as_const(m_page.words)) {
        // Words with another text are noted only when within 3 mm of the expected spot, to show in
        // the failure message what stands there instead.
        if (word.text != text) {
            if (std::abs(word.mm.left() - at.x()) <= 3 && std::abs(word.mm.top() - at.y()) <= 3)
                near << QStringLiteral("\"%1\"").arg(word.text);
            continue;
        }
        // One match is enough. A text may occur in several places, so an occurrence elsewhere is
        // only noted and the search goes on.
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
    // Without a minimum count, a page on which no words were found would pass the loops below
    // without checking anything.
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
        // The limit of 128 mm keeps out the note, whose label starts at 130 on the same line. The
        // words are joined in the order pdftotext gives them, without sorting.
        if (std::abs(word.mm.top() - 25) <= 2 && word.mm.left() < 128)
            line << word.text;
    }
    QCOMPARE(line.join(QLatin1Char(' ')), QStringLiteral("2005 年 2 月 7 日 9 : 5"));
}

// Text copied or searched in the page gives the characters printed: ideographs whose glyphs a
// font shares with a radical (月, 日, 西, 高) come out as the ideographs, never as the radicals.
void TestReportPdf::textCopiesAsPrinted()
{
    QString text;
    for (const Word &word : std::as_const(m_page.words))
        text += word.text;
    for (const QChar ideograph : QStringLiteral("月日西高"))
        QVERIFY2(text.contains(ideograph), qPrintable(QString(ideograph) + " missing in " + text));
    // U+2E80 to U+2FDF takes in the two Unicode blocks of CJK and Kangxi radicals. The ideograph 月
    // is U+6708 and passes; its look-alike radical is U+2F49 and would be reported.
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF,
            qPrintable(QStringLiteral("radical U+%1 in %2").arg(c.unicode(), 4, 16).arg(text)));
}

void TestReportPdf::lineWidthsInDots()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    const QString pdf = m_dir.filePath(QStringLiteral("lines.pdf"));
    auto track = straightSegmentTrack();
    QCOMPARE(printReportToPdf(pdf, *track, sampleTexts()), QString());
    QString error;
    // The page is rendered and measured at the same 600 dpi; the number has to agree in both calls
    // for the line widths to come out right.
    const QImage page = renderFirstPage(pdf, 600, error);
    QVERIFY2(!page.isNull(), qPrintable(error));
    const QString problems = lineWidthProblems(straightLines(page, 600, 60), REPORT_PDF_RESOLUTION);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

namespace {

// The words of one line of the page between two x positions, joined without spaces.
QString lineText(const PdfPage &page, double top, double left, double right)
{
    // Both ends of the range are moved left by 0.5 mm, so neighbouring columns never share a word:
    // with a border at 202, a word at 201.8 belongs to the right column only. A word counts by its
    // left edge, even if it reaches beyond the border.
    QList<Word> words;
    for (const Word &word : page.words) {
        // A text set smaller stands on the line's baseline, so its top lies lower.
        if (word.mm.top() >= top - 1 && word.mm.top() <= top + 2 && word.mm.left() >= left - 0.5
            && word.mm.left() < right - 0.5)
            words.append(word);
    }
    std::sort(words.begin(), words.end(),
        [](const Word &a, const Word &b) { return a.mm.left() < b.mm.left(); });
    QString text;
    for (const Word &word : std::as_const(words))
        text += word.text;
    return text;
}

// lineText joins words without the spaces between them, so the expected text must lose its spaces
// too, including the full-width one, U+3000.
QString withoutSpaces(QString text)
{
    return text.remove(QLatin1Char(' ')).remove(QChar(0x3000));
}

} // namespace

// The names in the last column must equal those in the test's table of expected texts. A name that
// matches none of them has no effect, and the text is then expected whole.
void TestReportPdf::outsideTextsFit_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<float>("longitude");
    // Which of the file name, note, scale and longitude must come out shortened; the others
    // must come out whole, set smaller where needed.
    QTest::addColumn<QStringList>("shortened");

    // Sixteen full-width characters take about 56 mm at 10 points. Three times that, after a label
    // that starts at 130 mm, runs past the printable width of 287 mm, whereas the row with 20
    // characters only reaches into the point count's column.
    const QString note16 = QStringLiteral("北の峠を越えて湖の東岸まで歩いた");
    const QString path94 = QStringLiteral("/home/hiker/tracks/2005/february/"
                                          "the-long-walk-around-the-northern-lake-shore.trk");
    QTest::newRow("as usual") << QStringLiteral("trk1.txt") << QStringLiteral("テスト")
                              << QStringLiteral("800m") << 139.75f << QStringList {};
    QTest::newRow("note past the point count")
        << QStringLiteral("trk1.txt") << note16 + QStringLiteral("。晴れ") << QStringLiteral("800m")
        << 139.75f << QStringList {};
    QTest::newRow("note past the sheet")
        << QStringLiteral("trk1.txt") << note16 + note16 + note16 << QStringLiteral("800m")
        << 139.75f << QStringList { "note" };
    QTest::newRow("file name into the point count")
        << path94 << QStringLiteral("テスト") << QStringLiteral("800m") << 139.75f
        << QStringList {};
    QTest::newRow("file name far too long")
        << path94 + path94 + path94 << QStringLiteral("テスト") << QStringLiteral("800m") << 139.75f
        << QStringList { "file name" };
    QTest::newRow("scale into the altitude label")
        << QStringLiteral("trk1.txt") << QStringLiteral("テスト") << QStringLiteral("12345678m")
        << 139.75f << QStringList {};
    QTest::newRow("scale far too wide")
        << QStringLiteral("trk1.txt") << QStringLiteral("テスト")
        << QStringLiteral("123456789012345678m") << 139.75f << QStringList { "scale" };
    // Close to the largest float, so the number has 39 digits before the decimal point, and is
    // still expected whole.
    QTest::newRow("longitude past the sheet")
        << QStringLiteral("trk1.txt") << QStringLiteral("テスト") << QStringLiteral("800m")
        << -3.0e38f << QStringList {};
    QTest::newRow("everything at once")
        << path94 + path94 << note16 + note16 << QStringLiteral("123456789012345678m") << -3.0e38f
        << QStringList { "file name", "note", "scale" };
}

// Every character of each text from outside is on the page, or its shortened form with "…",
// inside the printable area, and no two words overprint.
void TestReportPdf::outsideTextsFit()
{
    QFETCH(QString, fileName);
    QFETCH(QString, note);
    QFETCH(QString, scale);
    QFETCH(float, longitude);
    QFETCH(QStringList, shortened);

    auto track = sampleTrack();
    track->originFix.x = longitude;
    ReportTexts texts = sampleTexts();
    texts.fileName = fileName;
    texts.note = note;
    texts.scaleText = scale;
    const QString pdf = m_dir.filePath(QStringLiteral("fit.pdf"));
    QCOMPARE(printReportToPdf(pdf, *track, texts), QString());
    PdfPage page;
    const QString error = readWords(pdf, page);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QRectF printable(
        0, 0, page.sizeMm.width() - 2 * MARGIN_MM, page.sizeMm.height() - 2 * MARGIN_MM);
    struct Expected
    {
        // The field right is where the next text on the same line begins, such as the altitude
        // label at 205 for the scale; lineText stops just before it. The caption is printed in
        // front of the text and is cut off before comparing.
        const char *name;
        QString caption;
        QString text;
        QPointF at;
        double right;
    };
    const Expected expected[] = {
        { "file name", QStringLiteral("描写ファイル名"), fileName, { 80, 20 }, 202 },
        { "note", QStringLiteral("注釈："), note, { 130, 25 }, 210 },
        { "scale", QString(), scale, { 190, 100 }, 205 },
        { "longitude", QString(), formatPattern(longitude, QStringLiteral("####.#####°")),
            { 210, 50 }, printable.right() },
    };
    for (const Expected &e : expected) {
        const QString found = lineText(page, e.at.y(), e.at.x(), e.right);
        QVERIFY2(found.startsWith(e.caption), qPrintable(e.caption + " missing: " + found));
        const QString text = found.mid(e.caption.size());
        const QString whole = withoutSpaces(e.text);
        if (shortened.contains(QLatin1String(e.name))) {
            // At least one character must remain before the "…", and what remains must be the
            // beginning of the full text, so neither a lone ellipsis nor a cut in the middle
            // passes.
            QVERIFY2(text.size() > 1 && text.endsWith(QStringLiteral("…"))
                    && whole.startsWith(text.chopped(1)),
                qPrintable(QStringLiteral("%1 not shortened: %2").arg(e.name, text)));
        } else {
            QCOMPARE(text, whole);
        }
    }

    for (qsizetype i = 0; i < page.words.size(); ++i) {
        const Word &word = page.words[i];
        QVERIFY2(printable.contains(word.mm), qPrintable(word.text + " leaves the sheet"));
        // Starting at i + 1 compares each pair once and never a word with itself. The box is
        // shrunk by 0.05 mm on each side so that words which merely touch do not count as
        // overprinted.
        for (qsizetype j = i + 1; j < page.words.size(); ++j) {
            const Word &other = page.words[j];
            QVERIFY2(!word.mm.adjusted(0.05, 0.05, -0.05, -0.05).intersects(other.mm),
                qPrintable(QStringLiteral("\"%1\" overprints \"%2\"").arg(word.text, other.text)));
        }
    }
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
    // Rounds the label's end up to the next zone border. With zones of 25 mm, say, a label ending
    // at 140.6 gives 5.62, rounded up to 6, and the note is expected at 150 mm.
    const double expected = std::ceil(labelEnd / zone) * zone;

    const auto note = std::find_if(m_page.words.cbegin(), m_page.words.cend(),
        [](const Word &w) { return w.text == QStringLiteral("テスト"); });
    QVERIFY(note != m_page.words.cend());
    QVERIFY2(std::abs(note->mm.left() - expected) <= TOLERANCE_MM,
        qPrintable(QStringLiteral("note at %1, zone at %2").arg(note->mm.left()).arg(expected)));
    QVERIFY(std::abs(note->mm.top() - 25 - fallbackAscentShiftMm(note->text, 10)) <= TOLERANCE_MM);
}

void TestReportPdf::outsideTextsShownNotObeyed()
{
    auto track = sampleTrack();
    ReportTexts texts = sampleTexts();
    texts.fileName = QStringLiteral("\u202Egpj.trk");
    texts.note = QStringLiteral("a\tb\nc\u2067d\x7f");
    const QString pdf = m_dir.filePath(QStringLiteral("controls.pdf"));
    QCOMPARE(printReportToPdf(pdf, *track, texts), QString());
    PdfPage page;
    const QString error = readWords(pdf, page);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList words;
    for (const Word &word : std::as_const(page.words))
        words << word.text;
    const QString all = words.join(QLatin1Char(' '));
    // The name's letters in their stored order, the note on its one line.
    QVERIFY2(words.contains(QStringLiteral("\\xE2\\x80\\xAEgpj.trk")), qPrintable(all));
    QVERIFY2(words.contains(QStringLiteral("a\\x09b\\x0Ac\\xE2\\x81\\xA7d\\x7F")), qPrintable(all));
    // pdftotext may part the reversed glyphs into words of their own.
    const QString joined = words.join(QString());
    QVERIFY2(!joined.contains(QStringLiteral("krt.jpg")) && !joined.contains(QChar(0x202E)),
        qPrintable(all));
}

void TestReportPdf::unwritablePath()
{
    auto track = sampleTrack();
    // The folders "missing/dir" do not exist in the temporary directory, so the file cannot be
    // created. Only the start of the message is compared, up to where the folder is named.
    const QString path = m_dir.filePath(QStringLiteral("missing/dir/report.pdf"));
    const QString error = printReportToPdf(path, *track, sampleTexts());
    QVERIFY2(
        error.startsWith(QStringLiteral("PDFファイル「%1」に保存できません。フォルダ「").arg(path)),
        qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

#ifdef Q_OS_UNIX
void TestReportPdf::ontoFullDisk_data()
{
    QTest::addColumn<int>("left"); // bytes free before the save
    QTest::addColumn<bool>("overExisting");
    QTest::newRow("4 KiB left, over a page") << 4096 << true;
    QTest::newRow("nothing left, over a page") << 0 << true;
    QTest::newRow("4 KiB left, new name") << 4096 << false;
    QTest::newRow("nothing left, new name") << 0 << false;
}
#endif

#ifdef Q_OS_UNIX
void TestReportPdf::ontoFullDisk()
{
    QFETCH(int, left);
    QFETCH(bool, overExisting);
    QFile page(m_pdf);
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray old = page.readAll();
    // The page kept for comparison must be a complete PDF, which ends with this marker; otherwise
    // the later check for unchanged content would mean little.
    QVERIFY(old.endsWith("%%EOF\n"));

    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    // The size leaves room for the copy of the page plus 64 KiB, which fillLeaving then uses up to
    // the wanted rest.
    if (const QString problem = mountSmallTmpfs(full, old.size() + 64 * 1024); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // Local objects are destroyed in reverse order: the file opened below on the small disk closes
    // first, then the disk is unmounted, and only then does QTemporaryDir remove the folder it was
    // mounted on.
    auto unmount = qScopeGuard([&] { unmountSmallTmpfs(full); });
    const QString existing = QDir(full).filePath(QStringLiteral("walk.pdf"));
    QVERIFY(QFile::copy(m_pdf, existing));
    QVERIFY(fillLeaving(full, left));
    // Taken after filling, so it holds the filler as well. Hidden files are listed too, so that a
    // temporary file left behind by the failed save would show up in the comparison at the end.
    const QStringList before = QDir(full).entryList(QDir::Files | QDir::Hidden);

    const QString path = overExisting ? existing : QDir(full).filePath(QStringLiteral("new.pdf"));
    auto track = sampleTrack();
    const QString error = printReportToPdf(path, *track, sampleTexts());
    QCOMPARE(error,
        QStringLiteral("PDFファイル「%1」に保存できません。ディスクの空き容量が足りません。")
            .arg(path));
    QFile kept(existing);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The existing page must survive byte for byte, both when it was the target and when the save
    // went to a new name.
    QCOMPARE(kept.readAll(), old);
    QCOMPARE(QDir(full).entryList(QDir::Files | QDir::Hidden), before);
}
#endif

void TestReportPdf::viewOnThePage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils) is not installed");
    // Point 2 of the sample at the centre, 200 m to the frame: the track runs from the bottom
    // edge up to the centre and on to the top-left corner; the page of the automatic view runs
    // from the centre up to the right.
    auto track = sampleTrack();
    ReportTexts texts = sampleTexts();
    // The printed scale text is set separately from the view, so both have to be given the same
    // 200 m.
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

    // The points agree with a frame centred on (125, 105) with 75 mm to each side. At 200 m,
    // (87.5, 67.5) is 37.5 mm left and up, or 100 m each way from point 2. At the automatic view's
    // 800 m, (139.0625, 86.25) is 150 m right and 200 m up from the centre.
    const QPointF onView[] = { { 87.5, 67.5 }, { 96.875, 142.5 } };
    const QPointF onAutomatic[] = { { 139.0625, 86.25 }, { 134.375, 48.75 } };
    for (QPointF p : onView) {
        // Each spot is checked on both pages: dark on one and fully white on the other. This shows
        // that the view moved the track, and not just that something was drawn there.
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

// The class is declared in this source file, so the code moc generates for it has to be included
// here at the end, after the declaration.
QTEST_MAIN(TestReportPdf)
#include "tst_reportpdf.moc"
