// The window's message for every end of a transfer, whole: what both programs say, then the
// window's advice, which names its receive button and the track it holds. Where the points can be
// kept it leaves the choice to the window's question; where no record can be pointed to it says
// nothing of it.

#include "transferends.h"
#include "windowendmessage.h"

#include <QTest>

using namespace TransferEnds;

namespace {

const ProgramWords WINDOW {
    .noRecordNamed = {},
    .sendAgain = QStringLiteral(
        "ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が終わるのを待つか送信を"
        "止めてから、もう一度受信ボタンを押し、ＱＥＬＶＯで送信をやり直してください。"),
    .nothingTaken = QStringLiteral("保持しているデータは変わっていません。"),
};

} // namespace

class TestWindowEndMessage : public QObject
{
    Q_OBJECT
private slots:
    void message_data() { addRows(); }
    void message();
};

void TestWindowEndMessage::message()
{
    QFETCH(TransferEnd, end);
    QFETCH(int, kind);
    QFETCH(QString, statement);

    QCOMPARE(windowEndMessage(end), wholeMessage(statement, kind, WINDOW));
}

QTEST_APPLESS_MAIN(TestWindowEndMessage)
#include "tst_windowendmessage.moc"
