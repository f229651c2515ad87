/*
 * Turns termination signals into a flag that the caller polls, and lets a second guard postpone
 * them. The flag, the saved dispositions and the saved mask are file-wide, so only one object of
 * each class may live at a time: a second would overwrite the state the first has to restore.
 */
#include "interruptcatcher.h"

#include <QtGlobal>

#include <csignal>
#include <iterator>

namespace {

volatile std::sig_atomic_t caught = 0;

void onInterrupt(int)
{
    caught = 1;
}

#ifdef Q_OS_UNIX
constexpr int SIGNALS[] = { SIGINT, SIGTERM, SIGHUP };
struct sigaction before[std::size(SIGNALS)] = {};
#endif

} // namespace

InterruptCatcher::InterruptCatcher()
{
    caught = 0;
#ifdef Q_OS_UNIX
    for (std::size_t k = 0; k < std::size(SIGNALS); ++k) {
        struct sigaction catcher
        {
        };
        catcher.sa_handler = onInterrupt;
        // Many interrupted system calls resume instead of failing with EINTR, so a signal shows
        // only in the flag.
        catcher.sa_flags = SA_RESTART;
        sigemptyset(&catcher.sa_mask);
        ::sigaction(SIGNALS[k], nullptr, &before[k]);
        // before[k] is already filled here even when no handler is installed, so the destructor
        // can restore every entry alike.
        if (SIGNALS[k] != SIGHUP || before[k].sa_handler != SIG_IGN)
            ::sigaction(SIGNALS[k], &catcher, nullptr);
    }
#else
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#endif
}

InterruptCatcher::~InterruptCatcher()
{
#ifdef Q_OS_UNIX
    for (std::size_t k = 0; k < std::size(SIGNALS); ++k)
        ::sigaction(SIGNALS[k], &before[k], nullptr);
#else
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#endif
}

bool InterruptCatcher::interrupted() const
{
    return caught != 0;
}

#ifdef Q_OS_UNIX
namespace {
sigset_t heldBefore;
}

SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : SIGNALS)
        sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &heldBefore);
}

// Putting back the whole mask keeps a signal blocked that was blocked before the holder.
SignalsHeld::~SignalsHeld()
{
    ::sigprocmask(SIG_SETMASK, &heldBefore, nullptr);
}
#else
SignalsHeld::SignalsHeld() = default;
SignalsHeld::~SignalsHeld() = default;
#endif
