/*
 * Calls makeApplicationJapanese() and checks what it leaves in the running application: translated
 * texts, the default locale and the font. initTestCase() makes the first call for the whole class
 * and keeps its answer in m_qtTranslated, which later decides whether the rows that need Qt's own
 * translation run. againChangesNothing() calls it a second time and compares the count of language
 * changes and the answer with those of the first call.
 */
#include "designfonts.h"
#include "englishtext.h"
#include "japaneseapplication.h"
#include "testlocale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTest>
#include <QTranslator>

namespace {

// Counts the language changes the application is told of.
class LanguageChanges : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Installed on the application, the filter sees events for its other objects too, so one
        // change may count more than once. Only a comparison of counts tells anything.
        if (event->type() == QEvent::LanguageChange)
            ++count;
        // False lets the event go on to its receiver, so that counting does not alter what is
        // tested.
        return false;
    }
};

} // namespace

// The programs speak Japanese whatever the locale they are started in: Qt's texts they show, the
// default locale and, where they paint, the design's face.
class TestJapaneseApplication : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void qtTextsInJapanese_data();
    void qtTextsInJapanese();
    void japaneseLocaleAndFace();
    void againChangesNothing();

private:
    LanguageChanges m_changes;
    bool m_qtTranslated = false;
};

void TestJapaneseApplication::initTestCase()
{
    if (const QString problem = missingLocale(); !problem.isEmpty())
        QSKIP(qPrintable(problem));
    // The filter has to be in place before the call, or the first change goes uncounted and
    // againChangesNothing() fails on a count of 0.
    qApp->installEventFilter(&m_changes);
    m_qtTranslated = makeApplicationJapanese();
    // Delivers what the call may have posted, so that no late event is counted during a later
    // test.
    QCoreApplication::processEvents();
    QTranslator probe;
    // The answer must be true exactly when Qt's catalogue, qt_ja.qm for example, can be loaded.
    // The probe is never installed and so translates nothing.
    QCOMPARE(m_qtTranslated,
        probe.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"),
            QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
}

void TestJapaneseApplication::qtTextsInJapanese_data()
{
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("ours"); // Qt's translation leaves it untranslated
    QTest::newRow("help option") << QByteArray("QCommandLineParser")
                                 << QByteArray("Displays help on commandline options.") << true;
    QTest::newRow("help-all option")
        << QByteArray("QCommandLineParser")
        << QByteArray("Displays help including Qt specific options.") << true;
    for (const char *type : { "Drive", "Folder", "Unknown" })
        QTest::addRow("file dialog's type %s", type)
            << QByteArray("QAbstractFileIconProvider") << QByteArray(type) << true;
    QTest::newRow("version option")
        << QByteArray("QCommandLineParser") << QByteArray("Displays version information.") << false;
    QTest::newRow("file dialog's folder field")
        << QByteArray("QFileDialog") << QByteArray("Look in:") << false;
}

void TestJapaneseApplication::qtTextsInJapanese()
{
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(bool, ours);
    // Rows marked as ours run even without Qt's translation, since their Japanese must not depend
    // on it.
    if (!ours && !m_qtTranslated)
        QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
    // translate() returns the source text itself when no translator knows it, so a missing
    // translation shows up as English below.
    const QString text = QCoreApplication::translate(context.constData(), source.constData());
    QVERIFY2(hasJapanese(text) && englishLine(text).isEmpty(), qPrintable(text));
}

void TestJapaneseApplication::japaneseLocaleAndFace()
{
    QCOMPARE(QLocale().language(), QLocale::Japanese);
    QCOMPARE(QLocale().territory(), QLocale::Japan);
    QCOMPARE(QGuiApplication::font().pointSizeF(), UI_FONT_POINTS);
    // Looked up only after the locale and the size are checked, so that a missing face does not
    // skip those.
    const QStringList names = designFaceNames();
    if (names.isEmpty())
        QSKIP("fc-list (fontconfig) does not know IPAPGothic (fonts-ipafont-gothic)");
    QVERIFY2(names.contains(QFontInfo(QGuiApplication::font()).family()),
        qPrintable(QFontInfo(QGuiApplication::font()).family()));
}

// A second call installs no translator again: the application hears of no new language.
void TestJapaneseApplication::againChangesNothing()
{
    const int before = m_changes.count;
    // Without this, a filter that hears nothing would pass the comparison below as 0 against 0.
    QVERIFY(before > 0);
    QCOMPARE(makeApplicationJapanese(), m_qtTranslated);
    QCoreApplication::processEvents();
    QCOMPARE(m_changes.count, before);
    QCOMPARE(QLocale().language(), QLocale::Japanese);
    QCOMPARE(QGuiApplication::font().pointSizeF(), UI_FONT_POINTS);
}

QTEST_MAIN(TestJapaneseApplication)
#include "tst_japaneseapplication.moc"
