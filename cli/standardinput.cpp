#include "standardinput.h"

#include "standardoutput.h"

QString standardInputFailure(int error)
{
    return QStringLiteral("標準入力を読み出せません。")
        + standardStreamReason(QStringLiteral("標準入力"), error);
}
