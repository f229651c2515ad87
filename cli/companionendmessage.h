#pragma once

#include "transferend.h"

#include <QString>

// The companion's message for the end of a transfer, in Japanese: what happened (endStatement()),
// with the companion's advice, which names its command and what it wrote; on Completed the
// warning that the track may be out of step, empty when it came in step, which also says when no
// record can be pointed to (a script may look for the record). When the points can be kept it does
// not say whether they are written: --keep-partial decides. Empty while Running.
QString companionEndMessage(const TransferEnd &end);
