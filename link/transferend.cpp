/*
 * Judges an ended transfer from its outcome, and from its counts where the outcome alone does not
 * settle it.
 */
#include "transferend.h"

bool TransferEnd::mayBeOutOfStep() const
{
    // Out-of-step records in a transfer that ended any other way give false here.
    return outcome == Outcome::Completed && (outOfStepRecords > 0 || leftoverBytes > 0);
}

bool TransferEnd::canKeepPartial() const
{
    switch (outcome) {
    case Outcome::Stalled:
    case Outcome::HungUp:
    case Outcome::ReadFailed:
    case Outcome::Cancelled:
        return keptPoints > 0;
    default:
        return false;
    }
}

bool TransferEnd::loggerMayGoOn() const
{
    switch (outcome) {
    case Outcome::Stalled:
    case Outcome::Cancelled:
    case Outcome::TooManyPoints:
    case Outcome::ValueOutOfRange:
        return true;
    default:
        return false;
    }
}

bool TransferEnd::endedWithNothing() const
{
    switch (outcome) {
    case Outcome::Running:
    case Outcome::Completed:
    case Outcome::OpenFailed:
        return false;
    default:
        // HungUp with 0 kept points gives true, with 5 false; ValueOutOfRange gives true even with
        // 5, as canKeepPartial() rejects that outcome. An outcome added later also lands here.
        return !canKeepPartial();
    }
}
