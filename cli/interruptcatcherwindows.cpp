#include "interruptcatcher.h"

#include <atomic>

#include <windows.h>

namespace {

// The console's handlers run on a thread of their own that the system starts for each event.
std::atomic<bool> caught = false;
std::atomic<int> catchers = 0;
std::atomic<bool> cameWhileHeld = false;

bool isInterrupt(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

BOOL WINAPI onInterrupt(DWORD event)
{
    if (!isInterrupt(event))
        return FALSE;
    caught = true;
    return TRUE;
}

BOOL WINAPI whileHeld(DWORD event)
{
    if (!isInterrupt(event))
        return FALSE;
    cameWhileHeld = true;
    return TRUE;
}

} // namespace

// Ctrl+C and Ctrl+Break in the console stand for SIGINT; a closed console window ends the program
// as the system decides.
InterruptCatcher::InterruptCatcher()
{
    caught = false;
    ++catchers;
    ::SetConsoleCtrlHandler(onInterrupt, TRUE);
}

InterruptCatcher::~InterruptCatcher()
{
    ::SetConsoleCtrlHandler(onInterrupt, FALSE);
    --catchers;
}

bool InterruptCatcher::interrupted() const
{
    return caught;
}

// The handler added last is asked first, so while one is held a key press reaches no other.
SignalsHeld::SignalsHeld()
{
    cameWhileHeld = false;
    ::SetConsoleCtrlHandler(whileHeld, TRUE);
}

// What came meanwhile takes the course it would have taken: a catcher remembers it, else the
// program ends as the system would have ended it.
SignalsHeld::~SignalsHeld()
{
    ::SetConsoleCtrlHandler(whileHeld, FALSE);
    if (!cameWhileHeld)
        return;
    if (catchers > 0)
        caught = true;
    else
        ::ExitProcess(STATUS_CONTROL_C_EXIT);
}
