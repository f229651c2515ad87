/*
 * Builds the closing message by starting from the shared statement and appending up to three
 * pieces of advice, each under its own condition, in a fixed order.
 */
#include "windowendmessage.h"

#include "endstatement.h"

QString windowEndMessage(const TransferEnd &end)
{
    QString message = endStatement(end);
    if (end.mayBeOutOfStep())
        message += outOfStepAdvice();
    if (end.loggerMayGoOn()) {
        message
            += QStringLiteral("ＱＥＬＶＯはまだ送信を続けているかもしれません。ＱＥＬＶＯの送信が"
                              "終わるのを待つか送信を止めてから、もう一度受信ボタンを押し、"
                              "ＱＥＬＶＯで送信をやり直してください。");
    }
    if (end.endedWithNothing())
        message += QStringLiteral("保持しているデータは変わっていません。");
    return message;
}
