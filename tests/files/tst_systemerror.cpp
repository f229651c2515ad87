// The reasons of failed system calls stand in Japanese messages: they are the program's own words
// whatever the locale, never the C library's English.

#include "systemerror.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>

class TestSystemError : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noEnglishWhateverTheError();
    void knownReasons_data();
    void knownReasons();
};

void TestSystemError::initTestCase()
{
    // The C library speaks English here, as it does for a user whose session runs under C.
    std::setlocale(LC_ALL, "C");
}

void TestSystemError::noEnglishWhateverTheError()
{
    const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (int error = 1; error < 134; ++error) {
        const QString text = systemErrorText(error);
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(error)));
        QVERIFY2(!word.match(text).hasMatch(), qPrintable(text));
        QVERIFY2(text != QString::fromLocal8Bit(std::strerror(error)), qPrintable(text));
    }
}

void TestSystemError::knownReasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("says");
    QTest::newRow("a device that went away") << int(EIO) << "入出力エラー";
    QTest::newRow("no such device") << int(ENOENT) << "ありません";
    QTest::newRow("no permission") << int(EACCES) << "権限がありません";
    QTest::newRow("not a terminal") << int(ENOTTY) << "シリアル装置ではありません";
    QTest::newRow("busy") << int(EBUSY) << "使用中";
    QTest::newRow("without words of its own") << 999 << "エラー番号 999";
}

void TestSystemError::knownReasons()
{
    QFETCH(int, error);
    QFETCH(QString, says);
    QVERIFY2(systemErrorText(error).contains(says), qPrintable(systemErrorText(error)));
}

QTEST_GUILESS_MAIN(TestSystemError)
#include "tst_systemerror.moc"
