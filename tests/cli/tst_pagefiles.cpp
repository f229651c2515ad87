// The page as the companion writes it: a PDF, a PNG or an SVG by the name's ending or by --to,
// each what `file` and its own reader take it for, the PNG the PDF's page pixel for pixel; names
// of formats it cannot write refused before anything is read or written.

#include "filecontents.h"
#include "programrun.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Runs the companion's `page` command on a sample ride and judges the result from outside, by its
// exit status, its output streams, the files left in a temporary folder and what other tools
// report of them. Data slots supply rows of names, options and expected results, and their partner
// slots fetch them by column name. One test checks the type and size of each format, another
// compares the PNG with a rendering of the PDF, and the last checks that bad names and options are
// turned away. Each row works in a temporary folder of its own, so no row depends on another.
const QString RIDE = QStringLiteral(QELVO_SOURCE_DIR "/examples/ride-metres.trk");

using Run = ProgramRun;

// Why a reader the test asks is missing, or empty.
QString missingTools()
{
    // The search stops at the first absent tool, so the skip message names one tool even when
    // several are absent.
    for (const char *tool : { "file", "pdfinfo", "pdftoppm", "identify", "xmllint" }) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QStringLiteral("%1 is needed (build.sh installs it)").arg(QLatin1String(tool));
    }
    return {};
}

// The size of a page at dpi as a PDF renderer gives it: A4 landscape, 842 x 595 points.
QSize pageSize(int dpi)
{
    // Fractions round up because a partly covered pixel still needs a whole one: at 150 dpi 842
    // points give 1754.17 and 595 give 1239.58, so the page is 1755 x 1240 pixels.
    return { int(std::ceil(842.0 * dpi / 72)), int(std::ceil(595.0 * dpi / 72)) };
}

} // namespace

class TestPageFiles : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others and takes each `_data` slot as the row table
    // of the slot it is named after, so the two names must change together.
    void initTestCase();
    void formats_data();
    void formats();
    void pngIsThePdfsPage_data();
    void pngIsThePdfsPage();
    void refusedNames_data();
    void refusedNames();
};

// A skip raised here skips the whole class, the refusal rows included, though those start none of
// these tools.
void TestPageFiles::initTestCase()
{
    if (const QString missing = missingTools(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
}

void TestPageFiles::formats_data()
{
    // The dpi column is read for PNG rows alone; the others carry 0. A PNG row without `--dpi`
    // expects the default of 150.
    QTest::addColumn<QString>("name"); // "-": standard output
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("format"); // pdf, png or svg
    QTest::addColumn<int>("dpi"); // of a PNG
    QTest::newRow(".pdf") << QStringLiteral("walk.pdf") << QStringList() << "pdf" << 0;
    QTest::newRow(".png") << QStringLiteral("walk.png") << QStringList() << "png" << 150;
    QTest::newRow(".PNG at 96 dpi")
        << QStringLiteral("walk.PNG") << QStringList { "--dpi", "96" } << "png" << 96;
    QTest::newRow(".Svg") << QStringLiteral("walk.Svg") << QStringList() << "svg" << 0;
    QTest::newRow("no ending: a PDF") << QStringLiteral("walk") << QStringList() << "pdf" << 0;
    QTest::newRow("another ending: a PDF")
        << QStringLiteral("walk.gpx") << QStringList() << "pdf" << 0;
    QTest::newRow("standard output: a PDF") << QStringLiteral("-") << QStringList() << "pdf" << 0;
    QTest::newRow("standard output, --to png")
        << QStringLiteral("-") << QStringList { "--to", "png" } << "png" << 150;
    // `--to` decides the format but leaves the name alone: the SVG must still land in walk.png.
    // The capitals show that its value is matched without regard to case.
    QTest::newRow("--to svg over .png")
        << QStringLiteral("walk.png") << QStringList { "--to", "SVG" } << "svg" << 0;
    // The ending .jpg is refused by itself, as refusedNames() checks, but is accepted once `--to`
    // names the format. This row also covers the `--dpi=300` spelling.
    QTest::newRow("--to png over .jpg, at 300 dpi")
        << QStringLiteral("walk.jpg") << QStringList { "--to", "png", "--dpi=300" } << "png" << 300;
}

// Each file is what its name or --to says, as `file` and the format's own reader see it.
void TestPageFiles::formats()
{
    QFETCH(QString, name);
    QFETCH(QStringList, options);
    QFETCH(QString, format);
    QFETCH(int, dpi);
    QTemporaryDir dir;
    // The companion runs inside the temporary folder, so the relative name resolves there and the
    // listing below shows whatever it created.
    const Run r = runCompanion(
        QStringList { "page", RIDE, "-o", name } + options, { .folder = dir.path() });
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(r.err, QString());
    QString path = dir.filePath(name);
    if (name == QLatin1String("-")) {
        // The readers need a path, so the bytes from standard output are saved to a file first.
        path = writeFileIn(dir.path(), QStringLiteral("out"), r.out);
        QVERIFY(!path.isEmpty());
    } else {
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { name });
    }
    // `-b` leaves the file name out of the answer, which lets the checks below match from its
    // first character.
    const QString kind = QString::fromUtf8(runProgram(QStringLiteral("file"), { "-b", path }).out);
    if (format == QLatin1String("pdf")) {
        QVERIFY2(kind.startsWith(QStringLiteral("PDF document")), qPrintable(kind));
        const Run info = runProgram(QStringLiteral("pdfinfo"), { path });
        QCOMPARE(info.status, 0);
        const QString said = QString::fromUtf8(info.out);
        // The line break after the 1 keeps a count such as 10 from matching.
        QVERIFY2(
            said.contains(QRegularExpression(QStringLiteral("\nPages: +1\n"))), qPrintable(said));
        QVERIFY2(said.contains(QRegularExpression(QStringLiteral("\nPage size: +842 x 595 pts"))),
            qPrintable(said));
    } else if (format == QLatin1String("png")) {
        const QSize size = pageSize(dpi);
        // The comma after the height ends the number, so 1240 cannot match the start of a longer
        // one.
        QVERIFY2(
            kind.startsWith(
                QStringLiteral("PNG image data, %1 x %2,").arg(size.width()).arg(size.height())),
            qPrintable(kind));
        const Run identify = runProgram(QStringLiteral("identify"),
            { "-units", "PixelsPerInch", "-format", "%m %w %h %x", path });
        QCOMPARE(identify.status, 0);
        const QStringList v = QString::fromUtf8(identify.out).split(QLatin1Char(' '));
        QCOMPARE(v.value(0), QStringLiteral("PNG"));
        QCOMPARE(QSize(v.value(1).toInt(), v.value(2).toInt()), size);
        // PNG stores its resolution as whole pixels per metre, so dpi seldom comes back exact: 150
        // dpi is 5905.5 per metre, and 5906 reads back as 150.01.
        QVERIFY2(std::fabs(v.value(3).toDouble() - dpi) < 0.5, qPrintable(identify.out));
    } else {
        QVERIFY2(kind.startsWith(QStringLiteral("SVG Scalable Vector Graphics image")),
            qPrintable(kind));
        QCOMPARE(runProgram(QStringLiteral("xmllint"), { "--noout", path }).status, 0);
        // The sheet's size, and the page's texts as texts.
        const QByteArray sheet = runProgram(
            QStringLiteral("xmllint"), { "--xpath", "concat(/*/@width, ' ', /*/@height)", path })
                                     .out;
        // This is the same A4 sheet in millimetres: 842 / 72 * 25.4 = 297.04 and 595 / 72 * 25.4 =
        // 209.90.
        QCOMPARE(sheet.trimmed(), QByteArray("297.04mm 209.90mm"));
        // SVG elements live in a namespace, so a plain `//text` would find nothing; local-name()
        // matches them without a prefix.
        const QString texts = QString::fromUtf8(runProgram(
            QStringLiteral("xmllint"), { "--xpath", "//*[local-name()='text']/text()", path })
                                                    .out);
        QVERIFY2(texts.contains(QStringLiteral("ride-metres.trk"))
                && texts.contains(QStringLiteral("測定点数"))
                && texts.contains(QStringLiteral("400")),
            qPrintable(texts));
    }
}

void TestPageFiles::pngIsThePdfsPage_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("150 dpi, the default") << 150;
    QTest::newRow("96 dpi") << 96;
    QTest::newRow("300 dpi") << 300;
}

// The PNG is the page a PDF renderer makes of the PDF at the same resolution: the same size, and
// at most 1 % of its pixels differ by more than a quarter of the grey range.
void TestPageFiles::pngIsThePdfsPage()
{
    QFETCH(int, dpi);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QCOMPARE(runCompanion({ "page", RIDE, "-o", pdf, "--note", "朝の走行" }).status, 0);
    QStringList options { "page", RIDE, "-o", png, "--note", "朝の走行" };
    // The 150 row passes no `--dpi`, so it also proves that the default is 150.
    if (dpi != 150)
        options << "--dpi" << QString::number(dpi);
    QCOMPARE(runCompanion(options).status, 0);
    // `-singlefile` keeps the page number out of the output name, which makes it exactly pdf.png.
    const Run rendered = runProgram(QStringLiteral("pdftoppm"),
        { "-r", QString::number(dpi), "-png", "-singlefile", pdf,
            dir.filePath(QStringLiteral("pdf")) });
    QVERIFY2(rendered.status == 0, qPrintable(rendered.err));
    const QImage expected(dir.filePath(QStringLiteral("pdf.png")));
    const QImage written(png);
    // Equal sizes must be settled before the pixel loop, which walks both images by the bounds of
    // one. The fixed size after it also catches two images that both failed to load and so compare
    // equal as empty.
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written.size(), pageSize(dpi));
    // One grey byte per pixel lets the loop index a scan line directly by x.
    const QImage a = written.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = expected.convertToFormat(QImage::Format_Grayscale8);
    qint64 differing = 0, ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y), *q = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            // The integer division gives 63, so a difference of 64 counts and one of 63 does not.
            differing += std::abs(int(p[x]) - int(q[x])) > 255 / 4 ? 1 : 0;
            ink += q[x] < 128 ? 1 : 0;
        }
    }
    const qint64 pixels = qint64(a.width()) * a.height();
    // At 150 dpi the page has 2,176,200 pixels, so up to 21,762 may differ.
    QVERIFY2(differing * 100 <= pixels,
        qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(pixels)));
    // The page is there to compare: the frame, the track and the texts are ink.
    QVERIFY(ink * 200 > pixels);
    // The comparison includes alpha, so a transparent margin would fail as well as a coloured one.
    QCOMPARE(written.pixelColor(2, 2), QColor(Qt::white));
}

void TestPageFiles::refusedNames_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reason");
    const QString three
        = QStringLiteral("ページを書ける形式は PDF（.pdf）、PNG（.png）、SVG（.svg）"
                         "だけです。");
    for (const auto &[name, format] : { std::pair { "walk.jpg", "JPEG" },
             std::pair { "walk.JPEG", "JPEG" }, std::pair { "walk.gif", "GIF" },
             std::pair { "walk.bmp", "BMP" }, std::pair { "walk.tif", "TIFF" },
             std::pair { "walk.tiff", "TIFF" }, std::pair { "walk.webp", "WebP" },
             std::pair { "walk.kml", "KML" }, std::pair { "walk.csv", "CSV" } })
        QTest::addRow("%s", name) << QStringList { "-o", name }
                                  << QStringLiteral("「%1」は名前が %2 の形式を指していますが、")
                                         .arg(QLatin1String(name), QLatin1String(format))
                + three;
    // The ending is fine here, so the refusal has to come from the option's value.
    QTest::newRow("--to jpg") << QStringList { "-o", "walk.png", "--to", "jpg" }
                              << QStringLiteral("page の「--to」には pdf、png か svg を指定して");
    // 29 and 601 lie just outside the accepted range; the others are zero, a word, a fraction and
    // an empty value.
    for (const char *dpi : { "0", "29", "601", "x", "150.5", "" })
        QTest::addRow("--dpi %s", dpi) << QStringList { "-o", "walk.png", "--dpi",
            dpi } << QStringLiteral("「--dpi」には 30 から 600 までの整数を指定してください");
}

// Refused with status 2 before the track is read, nothing written.
void TestPageFiles::refusedNames()
{
    QFETCH(QStringList, options);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    // No missing.trk exists in the new folder, so an attempt to read it should show up as a
    // complaint naming it. The check that the name is absent from the message relies on this.
    const Run r
        = runCompanion(QStringList { "page", "missing.trk" } + options, { .folder = dir.path() });
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out, QByteArray());
    QVERIFY2(r.err.contains(reason) && !r.err.contains(QStringLiteral("missing.trk")),
        qPrintable(r.err));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestPageFiles)
#include "tst_pagefiles.moc"
