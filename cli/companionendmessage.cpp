/*
 * Builds the closing message from endStatement(), then appends as they apply the out-of-step
 * advice, the request to wait for the logger and send again, and the note that nothing was
 * written, in that order.
 */
#include "companionendmessage.h"

#include "endstatement.h"

QString companionEndMessage(const TransferEnd &end)
{
    QString message = endStatement(end);
    if (end.mayBeOutOfStep()) {
        // Only bytes after the last group showed it.
        if (end.outOfStepRecords == 0)
            message += QStringLiteral("どのレコードからずれたかは分かりません。");
        message += outOfStepAdvice();
    }
    if (end.loggerMayGoOn()) {
        message
            += QStringLiteral("ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が"
                              "終わるのを待つか送信を止めてから、もう一度 qelvo-track receive "
                              "を実行し、ＱＥＬＶＯで送信をやり直してください。");
    }
    if (end.endedWithNothing())
        message += QStringLiteral("航跡は何も書いていません。");
    return message;
}
