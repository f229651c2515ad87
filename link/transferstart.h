#pragma once

#include <QByteArrayView>

// What the first bytes of a line say about whether a transfer has begun on it.
enum class TransferStart {
    TooShort, // nothing can be told yet: more bytes are needed
    Plausible,
    Implausible,
};

// Whether bytes can be the start of a transfer, as a logger sends it: a header the receiver
// accepts (no more points than it can store), then a first record (the origin fix's in mode 1,
// the first point's otherwise) whose sign code is 0 to 3 and whose digit bytes are the byte values
// 0 to 9. Lines of text never pass, whatever their header would say. A transfer that is a header
// alone (no point and no fix) and one whose first record has a sign code above 3 are Implausible:
// nothing tells them from chance. Bytes beyond the first record are not looked at.
TransferStart judgeTransferStart(QByteArrayView bytes);
