// The facts of a transfer's end and what both programs say of them: every outcome's statement
// whole, and which ends leave the complete points to keep, call for a check of the track, leave
// the logger sending or took nothing.

#include "endstatement.h"
#include "transferends.h"

#include <QTest>

using namespace TransferEnds;

class TestTransferEnd : public QObject
{
    Q_OBJECT
private slots:
    void statementAndFacts_data() { addRows(); }
    void statementAndFacts();
};

void TestTransferEnd::statementAndFacts()
{
    QFETCH(TransferEnd, end);
    QFETCH(int, kind);
    QFETCH(QString, statement);

    QCOMPARE(end.canKeepPartial(), bool(kind & Keepable));
    QCOMPARE(end.mayBeOutOfStep(), bool(kind & OutOfStep));
    QCOMPARE(end.loggerMayGoOn(), bool(kind & LoggerGoesOn));
    QCOMPARE(end.endedWithNothing(), bool(kind & NothingTaken));
    QCOMPARE(endStatement(end), statement);
}

QTEST_APPLESS_MAIN(TestTransferEnd)
#include "tst_transferend.moc"
