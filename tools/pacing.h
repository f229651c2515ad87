#pragma once

// Pacing of the tools that play devices on a serial line: the monotonic clock, sleeping until a
// time on it, and the flag a signal sets to stop them. Sleeps end early once the flag is set, so
// that a tool told to stop does not first sleep out its pause.

#include <cerrno>
#include <csignal>
#include <ctime>

inline volatile std::sig_atomic_t g_stop = 0;

// A handler for SIGTERM and SIGINT.
inline void requestStop(int)
{
    g_stop = 1;
}

inline double clockSeconds(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

inline double nowSeconds()
{
    return clockSeconds(CLOCK_MONOTONIC);
}

// Waits until when (on nowSeconds()'s clock) or until a stop is requested.
inline void sleepUntil(double when)
{
    timespec ts {};
    ts.tv_sec = time_t(when);
    ts.tv_nsec = long((when - double(ts.tv_sec)) * 1e9);
    while (!g_stop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) { }
}

inline void sleepFor(double seconds)
{
    sleepUntil(nowSeconds() + seconds);
}
