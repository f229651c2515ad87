/*
 * Turns the three signals into a flag that callers poll, or blocks them while a holder lives. The
 * earlier dispositions and mask are kept in statics, so one catcher and one holder at a time is
 * the rule.
 */
#include "interruptcatcher.h"

#include <csignal>
#include <iterator>

namespace {

volatile std::sig_atomic_t caught = 0;

void onInterrupt(int)
{
    caught = 1;
}

constexpr int SIGNALS[] = { SIGINT, SIGTERM, SIGHUP };
struct sigaction before[std::size(SIGNALS)] = {};

sigset_t heldBefore;

} // namespace

InterruptCatcher::InterruptCatcher()
{
    caught = 0;
    for (std::size_t k = 0; k < std::size(SIGNALS); ++k) {
        struct sigaction catcher
        {
        };
        catcher.sa_handler = onInterrupt;
        // A read that the signal interrupts is resumed instead of failing with EINTR.
        catcher.sa_flags = SA_RESTART;
        sigemptyset(&catcher.sa_mask);
        ::sigaction(SIGNALS[k], nullptr, &before[k]);
        // The old disposition has to be fetched first, as this test depends on it.
        if (SIGNALS[k] != SIGHUP || before[k].sa_handler != SIG_IGN)
            ::sigaction(SIGNALS[k], &catcher, nullptr);
    }
}

InterruptCatcher::~InterruptCatcher()
{
    for (std::size_t k = 0; k < std::size(SIGNALS); ++k)
        ::sigaction(SIGNALS[k], &before[k], nullptr);
}

bool InterruptCatcher::interrupted() const
{
    return caught != 0;
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : SIGNALS)
        sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &heldBefore);
}

SignalsHeld::~SignalsHeld()
{
    ::sigprocmask(SIG_SETMASK, &heldBefore, nullptr);
}
