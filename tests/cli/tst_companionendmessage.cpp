// The companion's message for every end of a transfer, whole: what both programs say, then the
// companion's advice. It has no button and holds no track: it names its command and what it
// wrote, and to a script that would look for the record where an out-of-step track went wrong it
// says when none can be pointed to.

#include "companionendmessage.h"
#include "transferends.h"

#include <QTest>

using namespace TransferEnds;

namespace {

const ProgramWords COMPANION {
    .noRecordNamed = QStringLiteral("どのレコードからずれたかは分かりません。"),
    .sendAgain = QStringLiteral(
        "ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が終わるのを待つか送信を"
        "止めてから、もう一度 qelvo-track receive を実行し、ＱＥＬＶＯで送信をやり直して"
        "ください。"),
    .nothingTaken = QStringLiteral("航跡は何も書いていません。"),
};

} // namespace

class TestCompanionEndMessage : public QObject
{
    Q_OBJECT
private slots:
    void message_data() { addRows(); }
    void message();
};

void TestCompanionEndMessage::message()
{
    QFETCH(TransferEnd, end);
    QFETCH(int, kind);
    QFETCH(QString, statement);

    const QString message = companionEndMessage(end);
    QCOMPARE(message, wholeMessage(statement, kind, COMPANION));
    QVERIFY2(
        !message.contains(QStringLiteral("ボタン")) && !message.contains(QStringLiteral("保持")),
        qPrintable(message));
}

QTEST_APPLESS_MAIN(TestCompanionEndMessage)
#include "tst_companionendmessage.moc"
