#pragma once

// While one lives, SIGINT, SIGTERM and SIGHUP (the terminal closed) ask the program to stop what
// it is doing; a SIGHUP ignored when the program started (under nohup) stays ignored. On Windows
// Ctrl+C and Ctrl+Break in the console do. The signals are remembered, not acted on: the caller
// looks on a tick. The dispositions from before come back with its end.
class InterruptCatcher
{
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher &) = delete;
    InterruptCatcher &operator=(const InterruptCatcher &) = delete;

    // One of the signals came since the catcher was made.
    bool interrupted() const;
};

// While one lives, SIGINT, SIGTERM and SIGHUP wait: a received track is saved whole before any of
// them ends the program (the logger sends a track once). A signal that came meanwhile takes its
// course once the holder ends.
class SignalsHeld
{
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld &) = delete;
    SignalsHeld &operator=(const SignalsHeld &) = delete;
};
