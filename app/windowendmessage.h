#pragma once

#include "transferend.h"

#include <QString>

// The window's message for the end of a transfer, in Japanese: what happened (endStatement()),
// with the window's advice, which names its receive button and the track it holds; on Completed
// the warning that the track may be out of step, empty when it came in step. When the points can
// be kept it does not say what becomes of the held track: the window asks. Empty while Running.
QString windowEndMessage(const TransferEnd &end);
