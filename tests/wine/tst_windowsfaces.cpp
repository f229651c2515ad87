// The design's face in every kind of widget of the window program on Windows: on Qt's Windows
// platform, whose theme (here Wine's) gives message boxes, menus, tips, item views, status bars
// and buttons faces of their own, the program's start (makeApplicationJapanese, then
// useApplicationFontEverywhere) leaves each of them in IPAPGothic at 9 pt, as the application's
// own font is.
#include "designfonts.h"
#include "japaneseapplication.h"
#include "windowsystem.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

namespace {

// The kinds of widget the theme may give a face of its own, by the class names Qt keeps their
// fonts under.
const char *const KINDS[] = {
    "QMessageBox",
    "QMenu",
    "QMenuBar",
    "QMenuItem",
    "QTipLabel",
    "QLabel",
    "QStatusBar",
    "QTitleBar",
    "QMdiSubWindowTitleBar",
    "QDockWidgetTitle",
    "QPushButton",
    "QCheckBox",
    "QRadioButton",
    "QToolButton",
    "QAbstractItemView",
    "QListView",
    "QHeaderView",
    "QListBox",
    "QComboMenuItem",
    "QComboLineEdit",
    "QSmallFont",
    "QMiniFont",
};

QString described(const QFont &font)
{
    return QStringLiteral("%1 %2 pt").arg(font.family()).arg(font.pointSizeF());
}

} // namespace

class TestWindowsFaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void themeGivesFacesOfItsOwn();
    void everyKindTakesTheDesignFace_data();
    void everyKindTakesTheDesignFace();
    void widgetsDrawInTheDesignFace_data();
    void widgetsDrawInTheDesignFace();

private:
    QMap<QByteArray, QFont> m_themeFonts;
};

void TestWindowsFaces::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("windows"));
    makeApplicationJapanese();
    QCOMPARE(QApplication::font().family(), DESIGN_UI_FAMILY);
    QCOMPARE(QApplication::font().pointSizeF(), UI_FONT_POINTS);
    // What the theme gave each kind, before the program's start replaces it.
    for (const char *kind : KINDS)
        m_themeFonts.insert(kind, QApplication::font(kind));
    useApplicationFontEverywhere();
}

// Without this the rest would prove nothing: the theme gives the message boxes, menus and tips
// (at least) a face other than the design's.
void TestWindowsFaces::themeGivesFacesOfItsOwn()
{
    for (const char *kind : { "QMessageBox", "QMenu", "QTipLabel", "QStatusBar" }) {
        const QFont themed = m_themeFonts.value(kind);
        QVERIFY2(themed.family() != DESIGN_UI_FAMILY,
            qPrintable(QStringLiteral("%1 had %2 from the theme").arg(kind, described(themed))));
    }
}

void TestWindowsFaces::everyKindTakesTheDesignFace_data()
{
    QTest::addColumn<QByteArray>("kind");
    for (const char *kind : KINDS)
        QTest::newRow(kind) << QByteArray(kind);
}

void TestWindowsFaces::everyKindTakesTheDesignFace()
{
    QFETCH(QByteArray, kind);
    const QFont font = QApplication::font(kind.constData());
    QVERIFY2(font.family() == DESIGN_UI_FAMILY && font.pointSizeF() == UI_FONT_POINTS,
        qPrintable(QStringLiteral("%1 has %2 (the theme gave %3)")
                       .arg(QString::fromLatin1(kind), described(font),
                           described(m_themeFonts.value(kind)))));
}

void TestWindowsFaces::widgetsDrawInTheDesignFace_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("a message box's text") << QStringLiteral("message");
    QTest::newRow("a menu") << QStringLiteral("menu");
    QTest::newRow("a tip") << QStringLiteral("tip");
    QTest::newRow("a status bar") << QStringLiteral("status");
    QTest::newRow("a list") << QStringLiteral("list");
    QTest::newRow("a button") << QStringLiteral("button");
}

// The widgets themselves, as the program makes them, and the face the font system matched for
// them: the design's, loaded from fonts/ beside the program.
void TestWindowsFaces::widgetsDrawInTheDesignFace()
{
    QFETCH(QString, what);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("ＱＥＬＶＯ"),
        QStringLiteral("シリアルポート COM1 を開けません。"), QMessageBox::Ok);
    QMenu menu;
    QStatusBar status;
    QListWidget list;
    QPushButton button(QStringLiteral("開始"));
    QFont font;
    if (what == QLatin1String("message")) {
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        font = label->font();
    } else if (what == QLatin1String("menu")) {
        font = menu.font();
    } else if (what == QLatin1String("tip")) {
        font = QToolTip::font();
    } else if (what == QLatin1String("status")) {
        font = status.font();
    } else if (what == QLatin1String("list")) {
        font = list.font();
    } else {
        font = button.font();
    }
    QCOMPARE(font.family(), DESIGN_UI_FAMILY);
    QCOMPARE(font.pointSizeF(), UI_FONT_POINTS);
    QCOMPARE(QFontInfo(font).family(), DESIGN_UI_FAMILY);
}

QTEST_MAIN(TestWindowsFaces)
#include "tst_windowsfaces.moc"
